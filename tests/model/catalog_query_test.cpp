// Catalog queries into items on a real catalog: scope folders, the records of the unknown
// file type, failures that leave the result alone, records whose folder does not open,
// folders inside archives, one folder's records, and the asynchronous form in batches.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalog_hub.h"
#include "item_fixture.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_ref_table.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

// A hub that records the folders it is asked for and refuses some paths.
struct QueryHub : model_test::CatalogHub {
  using CatalogHub::CatalogHub;
  // Logs the request before looking at the refusals, so a refused path still shows in asked. A
  // refusal answers a null folder; other paths go on to the factory with the same arguments.
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override {
    asked.push_back({path, parent});
    if (refused.count(path)) return nullptr;
    return CatalogHub::GetFolder(path, list, parent);
  }
  struct Ask {
    std::string path;
    // Null when the folder is opened on its own; the archive test tells the outer open from the
    // inner one by it.
    FolderPtr parent;
  };
  std::vector<Ask> asked;
  std::set<std::string> refused;
};

// Each test starts from five records: two files in a, two in b, and typeless.dat in a, which has a
// catalog row but no file on disk.
struct CatalogQueries : model_test::CatalogHubTest<QueryHub> {
  // GoogleTest runs these two once for the whole suite, before the first SetUp and after the last
  // TearDown, not around each test.
  static void SetUpTestSuite() { model_test::PlugInSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { model_test::PlugInSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
    // Another window catalogues the files; the queries then run in this one.
    model_test::CatalogHub writer(catalogFolder);
    for (const char* file : {"a/one.jpg", "a/two.jpg", "b/three.jpg", "b/bird.png"}) {
      picora::test::WriteFile(t / file, file);
      DirEntryRefCountPtr item = writer.LookupItem((t / file).string());
      ASSERT_TRUE(item);
      // With 2 the item gets a record when the catalog holds none, so an ID above 0 shows that the
      // file is now catalogued.
      ASSERT_GT(item->GetAssetId(2), 0) << file;
    }
    std::int64_t assetId = 0;
    // Looked up only after the loop: FolderId does not create a row here, and a gets its row when
    // its first file is catalogued.
    aId = FolderId(t / "a");
    ASSERT_TRUE(session().AddAsset("typeless.dat", aId, assetId, 1)) << "file type 1";
  }
  CDatabaseSession& session() { return hub->session; }
  // With create left false the folder must already have its row. The batch test passes true
  // because nothing below its folder has been catalogued yet. A failure is reported but does not
  // end the test.
  std::int64_t FolderId(const fs::path& folder, bool create = false) {
    std::int64_t folderId = 0, assetId = 0;
    EXPECT_TRUE(Folder(folder)->GetFolderRecord(folderId, assetId, hub.get(), create));
    return folderId;
  }
  // Makes each folder on disk before the look-up, so a name like c gives the item of an existing
  // folder that the catalog has no row for. The items stand in the order of the names.
  CDirRefTable Scope(std::initializer_list<const char*> folders) {
    CDirRefTable scope;
    for (const char* folder : folders) {
      fs::create_directories(t / folder);
      DirRefTableAdd(scope, hub->LookupItem((t / folder).string()));
    }
    return scope;
  }
  // Relative paths keep the expectations free of the temporary folder's place. The set ignores
  // order, which the queries are not asked to keep.
  std::set<std::string> Paths(const CDirRefTable& items) {
    std::set<std::string> paths;
    for (const auto& item : items) paths.insert(fs::relative(item->GetPath(), t).string());
    return paths;
  }
  std::int64_t aId = 0;
};

TEST_F(CatalogQueries, ScopesPatternsAndTheUnknownFileType) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> scope;  // empty: no scope
    // A pattern without a wildcard need not cover the whole name, as one finds one.jpg. A name
    // that several patterns match counts once: bird.png fits both *.png and bird, and that case
    // still counts 2.
    const char* patterns;
    std::set<std::string> items;
    int counted;  // CountQueryResults: the unknown type is not left out there
  };
  // typeless.dat lies in a and begins with t, so the first three cases count one more than they
  // list: 3 for 2, 5 for 4 and 3 for 2. The other cases do not reach it, and both numbers agree.
  const Case cases[] = {
      {"one folder", {"a"}, "", {"a/one.jpg", "a/two.jpg"}, 3},
      {"two folders", {"a", "b"}, "", {"a/one.jpg", "a/two.jpg", "b/three.jpg", "b/bird.png"}, 5},
      {"a pattern over every folder", {}, "t*", {"a/two.jpg", "b/three.jpg"}, 3},
      {"patterns split at blanks and semicolons",
       {},
       "one;*.png bird",
       {"a/one.jpg", "b/bird.png"},
       2},
      {"a folder the catalog does not know finds nothing", {"c"}, "", {}, 0},
      {"known and unknown folders", {"c", "b"}, "", {"b/three.jpg", "b/bird.png"}, 2},
  };
  for (const Case& c : cases) {
    const CDirRefTable scope = Scope(c.scope);
    CatalogQuery query;
    query.namePatterns = c.patterns;
    // The query keeps only the address, so the table has to outlive both calls below. A null
    // pointer means every folder, unlike a scope of unknown folders, which finds nothing.
    if (c.scope.size()) query.folders = &scope;
    CDirRefTable result;
    ASSERT_TRUE(session().QueryItems(query, result)) << c.what;
    EXPECT_EQ(Paths(result), c.items) << c.what;
    int count = -1;
    ASSERT_TRUE(session().CountQueryResults(query, count)) << c.what;
    EXPECT_EQ(count, c.counted) << c.what;
  }
}

TEST_F(CatalogQueries, ItemsCarryTheirCatalogRecordAndJoinTheTable) {
  const CDirRefTable scope = Scope({"a"});
  CatalogQuery query;
  query.folders = &scope;
  CDirRefTable result;
  // This item has neither a file nor a record; it only marks the place that the query's items must
  // come after.
  DirRefTableAdd(result, hub->LookupItem((t / "earlier").string()));
  // Opens the scope's own folder before the log is cleared, so that a request made for it is not
  // taken for one of the query's.
  ASSERT_TRUE(scope[0]->GetFolder());
  hub->asked.clear();
  ASSERT_TRUE(session().QueryItems(query, result));
  ASSERT_EQ(result.size(), 3u) << "appended to what the table held";
  EXPECT_EQ(result[0]->GetPath(), (t / "earlier").string());
  for (std::size_t i = 1; i < result.size(); ++i) {
    const DirEntryRefCountPtr& item = result[i];
    EXPECT_GT(item->GetAssetId(0), 0) << item->GetPath();
    EXPECT_EQ(item->GetFolderId(), aId);
    EXPECT_EQ(item, hub->LookupItem(item->GetPath())) << "the hub's one item of the path";
    // The lock is held until UnlockRecord below. A non-fatal check is used in between, since a
    // fatal one would leave the test with the record still locked.
    EXPECT_TRUE(item->LockRecord()->columnMask & kAssetMaskFullPath);
    item->UnlockRecord();
  }
  // Each folder was opened once for all its records.
  int opened = 0;
  for (const auto& ask : hub->asked) opened += ask.path == (t / "a").string();
  EXPECT_EQ(opened, 1);
}

TEST_F(CatalogQueries, AFailedQueryLeavesTheResultAndTheCountAlone) {
  CatalogQuery query;
  // Date ranges over a field that is no date field: the catalog refuses the query.
  query.dateRanges.push_back(CCalendarDateRange(DBDateTime(), DBDateTime()));
  query.dateFieldId = 987654;
  CDirRefTable result;
  DirRefTableAdd(result, hub->LookupItem((t / "kept").string()));
  EXPECT_FALSE(session().QueryItems(query, result));
  ASSERT_EQ(result.size(), 1u);
  // No count is negative, so -7 can only be the value set here.
  int count = -7;
  EXPECT_FALSE(session().CountQueryResults(query, count));
  EXPECT_EQ(count, -7);

  // A session without a catalog has to fail as well. The same result and count go in again, so the
  // last check covers both kinds of failure.
  CDatabaseSession none(nullptr, nullptr, "", nullptr, false);
  EXPECT_FALSE(none.QueryItems(CatalogQuery{}, result));
  EXPECT_FALSE(none.CountQueryResults(CatalogQuery{}, count));
  EXPECT_FALSE(none.StartQuery(nullptr, nullptr, CatalogQuery{}, {}, nullptr));
  EXPECT_EQ(count, -7);
}

TEST_F(CatalogQueries, RecordsWhoseFolderDoesNotOpenAreDropped) {
  // The catalog still finds the two records of b, but there is no folder to make their items in.
  // The query succeeds all the same: a folder that does not open costs its own records, not the
  // others.
  hub->refused.insert((t / "b").string());
  const CDirRefTable scope = Scope({"a", "b"});
  CatalogQuery query;
  query.folders = &scope;
  CDirRefTable result;
  ASSERT_TRUE(session().QueryItems(query, result));
  EXPECT_EQ(Paths(result), (std::set<std::string>{"a/one.jpg", "a/two.jpg"}));
}

TEST_F(CatalogQueries, FoldersInsideAnArchiveOpenInsideIt) {
  fs::create_directories(t / "z/sub/deeper");
  picora::test::WriteFile(t / "z/sub/deeper/in.txt", "x");
  const std::string zip = (t / "x.zip").string();
  // zip runs inside z, so the entries begin with sub/ and not with the temporary path. The test
  // needs a shell with zip on it and ends here if the command fails.
  ASSERT_EQ(std::system(("cd '" + (t / "z").string() + "' && zip -qr '" + zip + "' sub").c_str()),
            0);

  struct Case {
    std::string path;
    std::vector<std::string> opened;  // the folders asked for, in order
  };
  // The path's own folder is not opened, only what encloses it. For x.zip/sub/deeper the hub is
  // asked for x.zip and then for x.zip/sub; for x.zip/sub it is asked for x.zip alone.
  const Case cases[] = {
      {zip + "/sub/deeper", {zip, zip + "/sub"}},
      {zip + "/sub", {zip}},
      {zip, {}},  // the archive itself lies in a plain folder
      {(t / "a").string(), {}},
      {"relative", {}},
      {"/", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    hub->asked.clear();
    const FolderPtr folder = session().GetArchiveParentFolder(c.path);
    std::vector<std::string> opened;
    for (const auto& ask : hub->asked) opened.push_back(ask.path);
    EXPECT_EQ(opened, c.opened) << c.path;
    EXPECT_EQ(folder != nullptr, !c.opened.empty()) << c.path;
    if (c.opened.size() == 2) {
      EXPECT_EQ(hub->asked[0].parent, nullptr) << "the archive opens on its own";
      ASSERT_NE(hub->asked[1].parent, nullptr);
      EXPECT_EQ(hub->asked[1].parent->GetPath(), zip) << "the folder opens inside the archive";
    }
  }
}

TEST_F(CatalogQueries, OneFolderRecordsWithTheColumnsTheListsShow) {
  std::vector<DataManager*> asked;
  // The service table is shared by the whole process, and this hook refers to a local vector, so
  // it must be taken out again before the test ends.
  DataManagerServices().fieldsToLoad = [&](DataManager& window, std::uint32_t& mask,
                                           std::vector<std::int64_t>&) {
    asked.push_back(&window);
    mask |= kAssetMaskRating;
  };
  CollectionClass<CDBAssetRec> records;
  // The answer is kept and checked only after the hook is cleared; a fatal check at this point
  // would return with the hook still pointing at a vector that is gone.
  const bool ok = session().GetFolderAssetRecords(aId, records);
  DataManagerServices().fieldsToLoad = nullptr;
  ASSERT_TRUE(ok);
  EXPECT_EQ(asked, std::vector<DataManager*>{hub.get()}) << "the window's lists say what they show";
  std::set<std::string> names;
  for (CDBAssetRec* r = records.GetFirst(); r; r = records.GetNext()) {
    names.insert(r->name);
    EXPECT_EQ(r->folderId, aId);
  }
  EXPECT_EQ(names, (std::set<std::string>{"one.jpg", "two.jpg", "typeless.dat"}))
      << "every record of the folder";
  CollectionClass<CDBAssetRec> none;
  EXPECT_TRUE(session().GetFolderAssetRecords(FolderId(t / "b"), none));
  EXPECT_EQ(none.GetCount(), 2);
}

// ---------------------------------------------------------------- the asynchronous form

struct Batches {
  // Guards the fields below, because Receive may run on another thread than the one that waits.
  std::mutex lock;
  std::condition_variable done;
  std::vector<int> sizes;
  int lasts = 0;
  std::int32_t code = 0;

  // A plain function that finds its object through the context pointer. The batch belongs to the
  // receiver, so its size is read first and it is then deleted; either the batch or the status may
  // be null in a call.
  static std::int32_t Receive(void* context, const AsyncQueryStatus* status,
                              CollectionClass<CDBAssetRec>* batch, std::int32_t last) {
    auto* self = static_cast<Batches*>(context);
    std::lock_guard hold(self->lock);
    if (batch) self->sizes.push_back(batch->GetCount());
    delete batch;
    if (status) self->code = status->code;
    if (last) {
      ++self->lasts;
      self->done.notify_all();
    }
    return 0;
  }
  // The condition is the number of last calls, so a query that ended before the wait began is
  // noticed at once. After 20 seconds without one the answer is false.
  bool Wait() {
    std::unique_lock hold(lock);
    return done.wait_for(hold, std::chrono::seconds(20), [&] { return lasts > 0; });
  }
};

TEST_F(CatalogQueries, TheAsynchronousFormDeliversBatchesOfAtMost500) {
  const std::int64_t many = FolderId(t / "many", true);
  // 1201 is two full batches of 500 and 201 more, so no fewer than three batches can carry them
  // all.
  constexpr int kAssets = 1201;
  for (int i = 0; i < kAssets; ++i) {
    std::int64_t assetId = 0;
    ASSERT_TRUE(session().AddAsset("p" + std::to_string(i) + ".jpg", many, assetId, 2));
  }
  const CDirRefTable scope = Scope({"many"});
  CatalogQuery query;
  query.folders = &scope;
  Batches batches;
  const std::int32_t mask = CDatabaseSession::kQueryColumnMask;
  ASSERT_TRUE(session().StartQuery(&Batches::Receive, &batches, query, {}, &mask));
  ASSERT_TRUE(batches.Wait());
  // Wait gave the lock back when it returned, so it is taken again for reading the totals.
  std::lock_guard hold(batches.lock);
  int total = 0;
  for (int size : batches.sizes) {
    EXPECT_LE(size, 500);
    total += size;
  }
  EXPECT_EQ(total, kAssets);
  EXPECT_GE(batches.sizes.size(), 3u);
  EXPECT_EQ(batches.lasts, 1);
  EXPECT_EQ(batches.code, kClientOk);
}

}  // namespace
