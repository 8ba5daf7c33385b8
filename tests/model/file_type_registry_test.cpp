// The hub's file-type registry over a real catalog made by the catalog client: generic types
// made on first use, answers from memory afterwards (the session's calls are counted),
// whole-entry matching without case, failures that are not kept, and first look-ups from
// several threads at once.
#include "model/file_type_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "../catalog/catalog_fixture.h"
#include "../catalog/client/request_fixture.h"
#include "browse/metadata_manager.h"
#include "catalog/client/db_entry_points.h"
#include "item_doubles.h"

namespace {

using namespace catalog;

// The real session over the catalog, counting what the registry asks of it.
class CountingSession : public CDatabaseSession {
 public:
  explicit CountingSession(const std::string& folder)
      : CDatabaseSession(nullptr, nullptr, folder, nullptr, false) {}
  // Each override counts the call and then forwards it to the real session, so a test can tell an
  // answer given from memory (counter unchanged) from one that went to the catalog.
  std::int64_t GetFileTypeIdForExtension(const std::string& extension) override {
    ++lookups;
    return CDatabaseSession::GetFileTypeIdForExtension(extension);
  }
  std::int64_t AddFileType(const std::string& name, const std::string& extensions,
                           const std::int64_t* ids, int count) override {
    // Counted before the refusal check, so a refused attempt adds to the total just like a
    // successful one.
    ++adds;
    // Each refusal uses up one unit of refuseAdds and returns 0 without touching the catalog; once
    // the budget is spent, calls reach the real session again.
    if (refuseAdds > 0) {
      --refuseAdds;
      return 0;
    }
    return CDatabaseSession::AddFileType(name, extensions, ids, count);
  }
  int GetFieldSetDefnListForFileType(std::int64_t fileTypeId,
                                     std::vector<std::int64_t>& rows) override {
    ++fieldSetFetches;
    return CDatabaseSession::GetFieldSetDefnListForFileType(fileTypeId, rows);
  }
  // Atomic because the eight-thread test makes registry calls, and so these increments, from
  // several threads at once.
  std::atomic<int> lookups{0}, adds{0}, fieldSetFetches{0};
  // A plain int is enough: the threaded test leaves it at 0, so its threads only read it. Set it
  // before starting threads.
  int refuseAdds = 0;
};

struct FileTypeRegistryTest : test::RequestTest {
  // The order matters: the manager is built on the session's handle, and the hub must point at
  // both before the registry is given the hub. The hub gets raw pointers; the fixture keeps
  // ownership.
  void SetUp() override {
    RequestTest::SetUp();
    folder = test::NewCatalog("registry");
    session = std::make_unique<CountingSession>(folder);
    metadata = std::make_unique<CMetadataManager>(nullptr, session->GetHandle());
    metadata->Init();
    hub.database = session.get();
    hub.metadata = metadata.get();
    registry = std::make_unique<FileTypeRegistry>(&hub);
  }
  // Releases in the reverse order of SetUp, so the registry goes before the manager and session
  // its hub points at, and the manager before the session whose handle it was given.
  void TearDown() override {
    registry.reset();
    metadata.reset();
    session.reset();
    RequestTest::TearDown();
  }
  std::int64_t AddType(const std::string& name, const std::string& extensions) {
    CDBFileTypeRec rec;
    rec.name = name;
    rec.extensions = extensions;
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value. The id returned below is the one the call writes into rec.
    EXPECT_EQ(DBAddFileType(session->GetHandle(), &rec), kClientOk);
    return rec.id;
  }
  std::vector<CDBFileTypeRec> Types() {
    CDBFileTypeRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(DBGetFileTypeList(session->GetHandle(), "", &rows, &count), kClientOk);
    // The caller owns the array the list call allocates; this frees it with delete[] after the
    // rows have been copied into the returned vector. A null pointer gives an empty vector.
    std::unique_ptr<CDBFileTypeRec[]> owned(rows);
    return rows ? std::vector<CDBFileTypeRec>(rows, rows + count) : std::vector<CDBFileTypeRec>{};
  }
  std::int64_t GroupId(int group) {
    std::int64_t id = 0;
    EXPECT_TRUE(metadata->GetGroupId(group, id));
    return id;
  }

  std::string folder;
  std::unique_ptr<CountingSession> session;
  std::unique_ptr<CMetadataManager> metadata;
  model_test::Hub hub;
  std::unique_ptr<FileTypeRegistry> registry;
};

TEST_F(FileTypeRegistryTest, AnUnknownExtensionGetsAGenericTypeWithTheBaseFieldSets) {
  const std::int64_t id = registry->GetFileTypeId("XYZ");
  ASSERT_GT(id, 0);
  int named = 0;
  for (const CDBFileTypeRec& row : Types())
    if (row.id == id) {
      EXPECT_EQ(row.name, "XYZ Files");
      EXPECT_EQ(row.extensions, "XYZ");
      ++named;
    }
  EXPECT_EQ(named, 1);
  const std::int64_t* sets = nullptr;
  int count = 0;
  registry->GetFieldSets(id, sets, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(sets[0], GroupId(1));
  EXPECT_EQ(sets[1], GroupId(2));
  EXPECT_TRUE(registry->HasFieldSet(id, GroupId(2)));
  EXPECT_FALSE(registry->HasFieldSet(id, GroupId(3)));

  // Later questions, in any letter case, are answered from memory.
  const int lookups = session->lookups, adds = session->adds, fetches = session->fieldSetFetches;
  // The three counters were copied just before this point, so the comparisons below fail if any of
  // these repeated questions reaches the session.
  EXPECT_EQ(registry->GetFileTypeId("XYZ"), id);
  EXPECT_EQ(registry->GetFileTypeId("xyz"), id);
  EXPECT_EQ(registry->GetFileTypeId("Xyz"), id);
  registry->GetFieldSets(id, sets, count);
  EXPECT_TRUE(registry->HasFieldSet(id, GroupId(1)));
  EXPECT_EQ(session->lookups, lookups);
  EXPECT_EQ(session->adds, adds);
  EXPECT_EQ(session->fieldSetFetches, fetches);
}

TEST_F(FileTypeRegistryTest, ExtensionsMatchWholeEntriesOfACatalogTypeWithoutCase) {
  const std::int64_t eps = AddType("Encapsulated PostScript", "EPS,PSD");
  const std::int64_t jpeg = AddType("Joint Photographic", "jpeg");
  const struct {
    const char* extension;
    std::int64_t expected;  // 0: a generic type of its own
  } cases[] = {
      {"EPS", eps},   {"psd", eps}, {"PS", 0},   // "PS" lies inside "EPS,PSD" but is no entry
      {"JPEG", jpeg}, {"JPE", 0},   {"PEG", 0},  // nor is "JPE" an entry of "jpeg"
  };
  for (const auto& c : cases) {
    const std::int64_t id = registry->GetFileTypeId(c.extension);
    ASSERT_GT(id, 0) << c.extension;
    if (c.expected != 0) {
      EXPECT_EQ(id, c.expected) << c.extension;
    } else {
      EXPECT_NE(id, eps) << c.extension;
      EXPECT_NE(id, jpeg) << c.extension;
    }
  }
  // Three of the six cases expect 0 (PS, JPE and PEG), and each must have left its own row, named
  // after the extension.
  int generic = 0;
  for (const CDBFileTypeRec& row : Types())
    if (row.name == "PS Files" || row.name == "JPE Files" || row.name == "PEG Files") ++generic;
  EXPECT_EQ(generic, 3);
}

TEST_F(FileTypeRegistryTest, ARefusedCreationIsAskedAgainNextTime) {
  session->refuseAdds = 1;
  EXPECT_EQ(registry->GetFileTypeId("QQQ"), 0);
  // The refused call brought adds to 1 and this retry brings it to 2. The third call must leave it
  // at 2, since a successful answer is kept.
  const std::int64_t id = registry->GetFileTypeId("QQQ");
  EXPECT_GT(id, 0);
  EXPECT_EQ(session->adds, 2);
  EXPECT_EQ(registry->GetFileTypeId("QQQ"), id);
  EXPECT_EQ(session->adds, 2);
}

TEST_F(FileTypeRegistryTest, ATypeWithoutFieldSetsIsAskedOnce) {
  const std::int64_t bare = AddType("Bare", "BARE");
  EXPECT_FALSE(registry->HasFieldSet(bare, GroupId(1)));
  EXPECT_FALSE(registry->HasFieldSet(bare, 0));
  const std::int64_t* sets = nullptr;
  // Starts at -1 so that the 0 expected below proves GetFieldSets wrote the count.
  int count = -1;
  registry->GetFieldSets(bare, sets, count);
  EXPECT_EQ(count, 0);
  // Three questions about the type cost one fetch, so an empty list has to be remembered as an
  // answer and not mistaken for "not loaded yet".
  EXPECT_EQ(session->fieldSetFetches, 1);
}

TEST_F(FileTypeRegistryTest, EightThreadsAtAFirstLookUpMakeOneType) {
  constexpr int kThreads = 8;
  std::vector<std::int64_t> ids(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Each thread announces itself and then spins until all eight have arrived, which makes the
      // first look-ups overlap as closely as possible.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      // Odd threads ask in lower case, even ones in upper case. Each writes its own element of a
      // vector sized beforehand, so ids needs no lock.
      ids[std::size_t(i)] = registry->GetFileTypeId(i % 2 ? "thr" : "THR");
      const std::int64_t* sets = nullptr;
      int count = 0;
      registry->GetFieldSets(ids[std::size_t(i)], sets, count);
      EXPECT_EQ(count, 2);
    });
  // Joining first makes the ids and counters safe to read below.
  for (auto& t : threads) t.join();
  for (std::int64_t id : ids) EXPECT_EQ(id, ids[0]);
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(session->adds, 1);
  int rows = 0;
  // Adds 1 for each matching row. The upper-case name is expected even if a thread asking for
  // "thr" came first.
  for (const CDBFileTypeRec& row : Types()) rows += row.name == "THR Files";
  EXPECT_EQ(rows, 1);
}

TEST_F(FileTypeRegistryTest, AHubWithoutCatalogGetsNoType) {
  struct NoCatalog : model_test::Hub {
    CDatabaseSession* GetDatabase() override { return nullptr; }
  } bare;
  FileTypeRegistry alone(&bare);
  EXPECT_EQ(alone.GetFileTypeId("JPG"), 0);
  EXPECT_FALSE(alone.HasFieldSet(1, 1));
}

}  // namespace
