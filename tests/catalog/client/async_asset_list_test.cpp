// The asynchronous asset list on real catalogs: batches of 500 reach the callback with
// their codes, progress and last flag; a callback can stop the query; without one the
// batches are freed; failures before and inside the search end the request with one final
// call; the caller's arguments may go the moment the request was posted; and several
// queries on one catalog run at once. The synchronous list and the category test ride on
// the same catalog.
#include "catalog/client/async_asset_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "../query_fixture.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/search.h"
#include "client_fixture.h"
#include "search_catalog.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// What one request delivered to its callback.
struct Calls {
  // rows is 0 both for an empty batch and for a null one, so batch records separately whether
  // there was a collection at all.
  struct Call {
    int code;
    int progress;
    int last;
    int rows;
    bool batch;
  };
  // Guards calls and ids, since the callback may run on another thread than the test that waits.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Call> calls;
  std::vector<std::int64_t> ids;
  int stopAfter = 0;  // answer 1 on this call (1-based); 0 never

  static std::int32_t Callback(void* self, const AsyncQueryStatus* status,
                               CollectionClass<CDBAssetRec>* batch, std::int32_t last) {
    auto* c = static_cast<Calls*>(self);
    // The batch is freed on return, so the ids are copied out below. Declared before the lock
    // guard, it is destroyed after the lock is released.
    std::unique_ptr<CollectionClass<CDBAssetRec>> owned(batch);  // the callback's
    std::lock_guard g(c->lock);
    c->calls.push_back(
        {status->code, status->progress, last, batch ? batch->GetCount() : 0, batch != nullptr});
    for (CDBAssetRec* r = batch ? batch->GetFirst() : nullptr; r; r = batch->GetNext())
      c->ids.push_back(r->id);
    // The waiter is woken while the lock is still held, so it looks at calls only once this
    // callback has finished with them.
    c->changed.notify_all();
    // The size includes the call just recorded: with stopAfter 1 the first call answers 1 and any
    // later one would answer 0.
    return c->stopAfter != 0 && int(c->calls.size()) == c->stopAfter ? 1 : 0;
  }
  // Waits for the call with the last flag.
  bool WaitLast(int ms = 10000) {
    std::unique_lock g(lock);
    // The predicate is checked before sleeping, so a last call that came earlier is not missed,
    // and a spurious wakeup goes back to waiting. The result is false if the time runs out.
    return changed.wait_for(g, std::chrono::milliseconds(ms),
                            [&] { return !calls.empty() && calls.back().last == 1; });
  }
};

// Chosen to give two full batches and a partial one: 500 + 500 + 234.
constexpr int kImages = 1234;

// One catalog for the whole suite: a folder of 1,234 images, an empty folder, a category
// holding three of the images.
struct AssetListCatalog {
  // Initialised before the constructor body runs, which needs the path to open the catalog.
  std::string folder = NewCatalog("alist");
  std::int64_t images = 0, empty = 0, category = 0;
  std::vector<std::int64_t> ids;
  AssetListCatalog() {
    QueryCatalog c(folder);
    const std::int64_t root = c.Root();
    images = c.Folder(root, "\\images\\");
    empty = c.Folder(root, "\\empty\\");
    category = c.Category("Trips");
    CDBAssetTable* rows = c.AssetRows();
    // The rows are added between StartOptimization and EndOptimization; the two calls belong
    // together, so keep every AddRecord of the loop between them.
    EXPECT_EQ(rows->StartOptimization(true), kDbOk);
    for (int i = 0; i < kImages; ++i) {
      CDBAssetRec rec;
      rec.folderId = images;
      rec.fileTypeId = kUnknownFileType;
      char name[32];
      std::snprintf(name, sizeof name, "img%04d.jpg", i);
      // Four digits give img0000.jpg to img1233.jpg, which the wildcard test further down counts
      // on.
      rec.name = name;
      // The mask names the three columns filled in above; a field added to the record needs its
      // bit here as well.
      rec.columnMask = asset_column::kFileType | asset_column::kFolder | asset_column::kName;
      EXPECT_EQ(rows->AddRecord(rec), kDbOk);
      // Tests compare sorted results directly with this vector, so they rely on ids rising in the
      // order the rows are added.
      ids.push_back(rec.id);
    }
    EXPECT_EQ(rows->EndOptimization(), kDbOk);
    // Images 3 and 1000 are in the category and image 4 is not; the category test uses just these.
    for (int i : {3, 500, 1000}) c.Link(ids[std::size_t(i)], category);
  }
};

// A function-local static is built once, on first use, even if several threads ask at the same
// time. The suite shares it, so tests must not change this catalog.
const AssetListCatalog& Shared() {
  static const AssetListCatalog catalog;
  return catalog;
}

struct AsyncAssetList : ::testing::Test {
  void SetUp() override {
    // The thread library and the shared catalog are set up before the client starts, so building
    // the catalog is not part of any test's own work.
    EnsureThreadLib();
    (void)Shared();
    ASSERT_EQ(DBClientStartup(nullptr), 1);
  }
  void TearDown() override {
    // The client is stopped first and shut down second, after every test, to match the startup in
    // SetUp.
    DBClientStop();
    DBClientShutdown();
  }
  // Runs the request on this thread, as the request service's worker would.
  static void Run(const std::string& path, Calls* calls, const AssetListQueryArgs& args) {
    CLocalDatabase db(path);
    // Without a Calls object the callback is null as well, which is how the test without a
    // callback runs. The call delivers everything before it returns, so tests that use Run read
    // the results without waiting or locking.
    RunAsyncGetAssetList(db, calls ? &Calls::Callback : nullptr, calls, args);
  }
  static AssetListQueryArgs FolderArgs(const std::int64_t* folder) {
    AssetListQueryArgs a;
    // Only the pointer is stored, so the folder id must outlive the returned arguments; a
    // temporary would not do.
    a.folders = folder;
    a.folderCount = 1;
    return a;
  }
};

TEST_F(AsyncAssetList, BatchesOf500WithRisingProgressAndTheLastFlag) {
  Calls calls;
  Run(Shared().folder, &calls, FolderArgs(&Shared().images));
  // An ASSERT, because the loop below indexes three calls and would read past the end if there
  // were fewer.
  ASSERT_EQ(calls.calls.size(), 3u);
  const int rows[] = {500, 500, 234};
  const int last[] = {0, 0, 1};
  // Starts below any valid progress, so the first batch passes even at 0.
  int progress = -1;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls.calls[std::size_t(i)].code, kClientOk);
    EXPECT_EQ(calls.calls[std::size_t(i)].rows, rows[i]);
    EXPECT_EQ(calls.calls[std::size_t(i)].last, last[i]);
    EXPECT_GE(calls.calls[std::size_t(i)].progress, progress);
    progress = calls.calls[std::size_t(i)].progress;
  }
  EXPECT_EQ(progress, 100);
  // Sorting takes the delivery order out of the comparison; a missing or repeated id still makes
  // the vectors differ.
  std::vector<std::int64_t> got = calls.ids;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, Shared().ids) << "every image once";
}

TEST_F(AsyncAssetList, EndsWithOneFinalCall) {
  // The value is text where a number belongs, so the search itself has to turn the phrase down.
  CDBQueryPhraseRec badNumber("CRC", kPhraseIs, "0 .OR. .T.");
  // The cases keep the address of this variable, so it must live until the loop is done.
  const std::int64_t folder = Shared().images;
  struct Case {
    const char* name;
    std::string path;
    AssetListQueryArgs args;
    int code;
    // Progress tells how far the request came: 0 if no catalog could be opened, 100 if it ended
    // once the catalog was there, even with an error.
    int progress;
  } cases[] = {
      {"no results", Shared().folder, FolderArgs(&Shared().empty), kClientOk, 100},
      {"no catalog path", "", FolderArgs(&folder), kClientNoCatalogEntry, 0},
      {"a folder without a catalog", "/nonexistent/catalog/", FolderArgs(&folder), kDbNoCatalog, 0},
      {"nothing to search for", Shared().folder, AssetListQueryArgs{}, kDbInvalidArg, 100},
      {"a failure inside the search", Shared().folder,
       [&] {
         // The lambda runs while the table is being built; the arguments point at badNumber, which
         // lives as long as the test.
         AssetListQueryArgs a = FolderArgs(&folder);
         a.phrases = &badNumber;
         a.phraseCount = 1;
         return a;
       }(),
       kDbBadOperator, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Calls calls;
    Run(k.path, &calls, k.args);
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_EQ(calls.calls[0].code, k.code);
    EXPECT_EQ(calls.calls[0].last, 1);
    EXPECT_EQ(calls.calls[0].rows, 0);
    EXPECT_EQ(calls.calls[0].progress, k.progress);
    // A search without results may hand over an empty collection or none, but a failure must come
    // with a null batch.
    if (k.code != kClientOk) {
      EXPECT_FALSE(calls.calls[0].batch);
    }
  }
}

TEST_F(AsyncAssetList, ACallbackAnsweringOneStopsTheQuery) {
  CConnectionManager& manager = CConnectionManager::Instance();
  Calls calls;
  calls.stopAfter = 1;
  Run(Shared().folder, &calls, FolderArgs(&Shared().images));
  // 734 images are still undelivered at this point, yet there is no second call, not even one with
  // the last flag.
  ASSERT_EQ(calls.calls.size(), 1u);
  EXPECT_EQ(calls.calls[0].rows, 500);
  // The query stops at its next post and gives its connection back.
  EXPECT_TRUE(WaitFor([&] { return manager.LiveCount() == manager.IdleCount(); }));
  // Tick is called on each poll before the count is read, so the stopped query has to disappear
  // from the manager within the waiting time.
  EXPECT_TRUE(WaitFor([&] {
    CAsyncQueryManager::Instance().Tick();
    return CAsyncQueryManager::Instance().LiveCount() == 0;
  }));
}

TEST_F(AsyncAssetList, WithoutACallbackEveryBatchIsFreed) {
  CConnectionManager& manager = CConnectionManager::Instance();
  Run(Shared().folder, nullptr, FolderArgs(&Shared().images));
  // With no callback there are no calls to look at; the test watches that live and idle
  // connections become equal, which means that none is still in use.
  EXPECT_TRUE(WaitFor([&] { return manager.LiveCount() == manager.IdleCount(); }));
}

TEST_F(AsyncAssetList, TheCallerFreesItsArgumentsAtOnce) {
  Calls calls;
  auto folders = std::make_unique<std::int64_t[]>(1);
  folders[0] = Shared().images;
  // make_unique fills the 16 characters with zeros, of which the mask takes six with its
  // terminator.
  auto mask = std::make_unique<char[]>(16);
  std::strcpy(mask.get(), "*.jpg");
  auto words = std::make_unique<const char*[]>(1);
  // The literal has static storage; what goes away below is the array holding the pointer to it.
  words[0] = "";
  auto recordMask = std::make_unique<std::int32_t>(int(kSearchDefaultMask));
  EXPECT_EQ(DBAsyncGetAssetList(new CLocalDatabase(Shared().folder), &Calls::Callback, &calls,
                                mask.get(), folders.get(), 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                                words.get(), 1, nullptr, 0, 0, 0, nullptr, 0, recordMask.get()),
            kClientOk);
  // The arguments are spoilt before they are freed, because freed memory often keeps its old
  // content. A query still reading them would look for folder -1 and a mask of X's and find the
  // wrong number of images. The last byte stays 0, so the mask remains a terminated string.
  std::memset(mask.get(), 'X', 15);
  folders[0] = -1;
  mask.reset();
  folders.reset();
  words.reset();
  recordMask.reset();
  // Here the request runs on another thread and writes into calls on this stack, so the test waits
  // for the final call before it reads the results.
  ASSERT_TRUE(calls.WaitLast());
  std::lock_guard g(calls.lock);
  // Every image name ends in .jpg, so a correctly copied mask and folder yield all 1,234.
  EXPECT_EQ(calls.ids.size(), std::size_t(kImages));
  EXPECT_EQ(calls.calls.back().code, kClientOk);
}

TEST_F(AsyncAssetList, EightQueriesAtOnceEachDeliverEveryImageOnce) {
  constexpr int kQueries = 8;
  std::vector<std::unique_ptr<Calls>> calls;
  std::vector<std::thread> threads;
  // Calls holds a mutex and cannot be moved, so the vector keeps pointers; the objects also stay
  // put while the threads use them.
  for (int i = 0; i < kQueries; ++i) calls.push_back(std::make_unique<Calls>());
  for (int i = 0; i < kQueries; ++i)
    threads.emplace_back([&, i] {
      // i is captured by value because the loop goes on changing it. Each thread writes only to
      // its own Calls.
      Run(Shared().folder, calls[std::size_t(i)].get(), FolderArgs(&Shared().images));
    });
  // All threads must have ended before the results are read without a lock.
  for (auto& t : threads) t.join();
  for (int i = 0; i < kQueries; ++i) {
    SCOPED_TRACE(i);
    std::vector<std::int64_t> got = calls[std::size_t(i)]->ids;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, Shared().ids);
    EXPECT_EQ(calls[std::size_t(i)]->calls.back().last, 1);
  }
}

// Eight different random requests over a generated catalog at once, each compared with
// the catalog's in-memory model.
TEST_F(AsyncAssetList, EightRandomQueriesAtOnceMatchTheModel) {
  using namespace catalog::searchgen;
  const std::string folder = NewCatalog("agen");
  SearchModel model;
  {
    // The connection lives only in this block and is gone before the queries open the catalog on
    // their own.
    CDBConnection conn;
    ASSERT_EQ(conn.Connect(folder, kConnNormal), kDbOk);
    GenerateOptions options;
    options.seed = 4343;
    options.assets = 400;
    ASSERT_EQ(Generate(conn, options, model), kDbOk);
  }
  constexpr int kQueries = 8;
  // A fixed seed gives the same requests on each run, so a failure can be repeated.
  std::mt19937 rng(4343);
  // Owns everything one request points to. The arguments hold bare pointers into these vectors, so
  // a Query must stay alive and unchanged until its thread is joined.
  struct Query {
    SearchRequest request;
    std::vector<CDBDateRangeRec> ranges;
    std::vector<const char*> words;
    Calls calls;
  };
  std::vector<std::unique_ptr<Query>> queries;
  for (int i = 0; i < kQueries; ++i) {
    auto q = std::make_unique<Query>();
    // The requests are drawn here, on one thread, because the generator is shared and not
    // synchronised.
    q->request = RandomRequest(model, rng);
    for (const CCalendarDateRange& r : q->request.ranges) {
      CDBDateRangeRec rec;
      rec.from = r.start;
      rec.to = r.end;
      q->ranges.push_back(rec);
    }
    // The pointers lead into the strings of q->request. Moving the unique_ptr afterwards leaves
    // the Query where it is, so they stay valid.
    for (const std::string& w : q->request.words) q->words.push_back(w.c_str());
    queries.push_back(std::move(q));
  }
  std::vector<std::thread> threads;
  for (auto& q : queries)
    threads.emplace_back([&folder, &q] {
      // q refers to the vector's element, not to a loop copy, and the vector no longer grows, so
      // the reference holds after the iteration ends.
      const SearchRequest& r = q->request;
      AssetListQueryArgs a;
      // A request without masks passes null, which is not the same as an empty mask.
      a.fileMask = r.masks ? r.masks->c_str() : nullptr;
      a.folders = r.folders.data();
      a.folderCount = std::int32_t(r.folders.size());
      a.categories = r.categories.data();
      a.categoryCount = std::int32_t(r.categories.size());
      a.ranges = q->ranges.data();
      a.rangeCount = std::int32_t(q->ranges.size());
      a.dateFieldId = r.dateFieldId;
      a.phrases = r.phrases.data();
      a.phraseCount = std::int32_t(r.phrases.size());
      a.words = q->words.data();
      a.wordCount = std::int32_t(q->words.size());
      a.textFields = r.textFields.data();
      a.textFieldCount = std::int32_t(r.textFields.size());
      a.lookupFieldId = r.lookupFieldId;
      a.searchFlags = std::int16_t(r.flags);
      Run(folder, &q->calls, a);
    });
  for (auto& t : threads) t.join();
  for (auto& q : queries) {
    SCOPED_TRACE(q->request.Describe());
    int rc = 0;
    // The model computes the expected ids and, through rc, the expected result code, so requests
    // that must fail are covered as well.
    const std::set<std::int64_t> expected = Expected(model, q->request, rc);
    ASSERT_FALSE(q->calls.calls.empty());
    EXPECT_EQ(q->calls.calls.back().last, 1);
    // Success is translated from the storage code to the client code; an error must arrive
    // unchanged.
    EXPECT_EQ(q->calls.calls.back().code, rc == kDbOk ? kClientOk : rc);
    const std::set<std::int64_t> got(q->calls.ids.begin(), q->calls.ids.end());
    // The set drops duplicates, so a smaller size than the delivered list means that an id came
    // twice.
    EXPECT_EQ(got.size(), q->calls.ids.size()) << "an asset delivered twice";
    if (rc == kDbOk) {
      EXPECT_EQ(got, expected);
    }
  }
}

TEST_F(AsyncAssetList, TheSynchronousListAndTheCategoryTest) {
  CLocalDatabase db(Shared().folder);
  const std::int64_t folder = Shared().images;
  CollectionClass<CDBAssetRec> all;
  // The question mark stands for one character, so img0000.jpg to img0009.jpg match: ten files.
  EXPECT_EQ(DBGetAssetList(&db, "img000?.jpg", &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                           nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, &all),
            kClientOk);
  EXPECT_EQ(all.GetCount(), 10) << "every result in the caller's collection";

  const std::vector<std::int64_t>& ids = Shared().ids;
  CDBIDVector assets, categories;
  for (std::int64_t id : {ids[3], ids[4], ids[1000]}) assets.Add(id);
  categories.Add(Shared().category);
  // -1 is neither answer, so a flag the call left untouched would show. Images 3 and 1000 are
  // linked and image 4 is not, which gives 1, 0, 1.
  std::int32_t flags[3] = {-1, -1, -1};
  EXPECT_EQ(DBAreAssetsInCategories(&db, &assets, flags, &categories, 0), kClientOk);
  EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 3), (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_EQ(DBAreAssetsInCategories(&db, &assets, nullptr, &categories, 0), kDbInvalidArg);
}

// The client function above takes a bare pointer and can check it only for null. The service takes
// a vector and can compare its size with the number of assets.
TEST(CatalogQueryService, CategoryTestNeedsOneResultPerAsset) {
  QueryCatalog c;
  CDBIDVector assets, categories;
  for (std::int64_t id : {1, 2, 3}) assets.Add(id);
  categories.Add(c.Category("C"));
  struct Case {
    const char* name;
    std::size_t places;
    int rc;
  } cases[] = {{"two places for three assets", 2, kDbInvalidArg},
               {"no places", 0, kDbInvalidArg},
               {"one place each", 3, kDbOk}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Exactly three places fit the three assets; two or none must be refused rather than filled in
    // part.
    std::vector<std::int32_t> results(k.places, 7);
    EXPECT_EQ(c.Q()->AreAssetsInCategories(&assets, &results, &categories, 0), k.rc);
  }
}

}  // namespace
