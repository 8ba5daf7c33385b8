// The backup relocation list, the search pair tables and the converter's path map.
#include "catalog/storage/tables/temp_tables.h"

#include <gtest/gtest.h>

#include "catalog_fixture.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Members are built in this order, so the catalog folder exists before the constructor body
// connects to it.
struct Connected {
  std::string folder = NewCatalog("temp");
  CDBConnectionCore core{nullptr};
  Connected() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
};

// Remembers the path it was opened with and refuses just "/nowhere". Close returns a number that
// is easy to recognise, so the test can tell the store's own result from one made up by the table.
class FakeStore : public OlderCatalogStore {
 public:
  bool Open(const std::string& path) override {
    opened = path;
    return path != "/nowhere";
  }
  int Close() override { return 4242; }
  std::string opened;
};

}  // namespace

TEST(CatalogTempTables, RelocationListsEachAssetOnce) {
  Connected c;
  auto* rel =
      static_cast<CDBRelocationTable*>(c.core.GetCatalog()->GetTable(TableSlot::kRelocation));
  ASSERT_NE(rel, nullptr);
  // This list cannot be opened as an existing table; Create has to come first.
  EXPECT_EQ(rel->Open(false), kDbNotSupported);
  ASSERT_EQ(rel->Create(), kDbOk);
  // Asset 5 appears twice with different backup paths. The asset ID alone decides what is a
  // duplicate, so three entries give two rows.
  const CDBBackupAssetRec entries[] = {
      {5, "/photos/a.jpg", "/backup/a.jpg", 1, 2, 50},
      {6, "/photos/b.jpg", "/backup/b.jpg", 1, 2, 51},
      {5, "/photos/a.jpg", "/elsewhere/a.jpg", 1, 2, 52},
  };
  ASSERT_EQ(rel->AddRecords(entries, 3), kDbOk);
  ASSERT_EQ(rel->AddRecords(nullptr, 0), kDbOk);
  EXPECT_EQ(rel->GetDataHandle()->RecCount(), 2);
  bool found = false;
  // The return code is kDbOk whether or not the asset is listed; the answer is in found.
  ASSERT_EQ(rel->FindAsset(6, found), kDbOk);
  EXPECT_TRUE(found);
  ASSERT_EQ(rel->FindAsset(7, found), kDbOk);
  EXPECT_FALSE(found);
  // Created again, the list starts empty.
  ASSERT_EQ(rel->Create(), kDbOk);
  EXPECT_EQ(rel->GetDataHandle()->RecCount(), 0);
}

TEST(CatalogTempTables, PairTablesAndTheirSatisfaction) {
  Connected c;
  auto all = std::make_unique<CDBFieldSetLookupTempTable>(&c.core);
  auto any = std::make_unique<CDBFieldSetLookupTempTable>(&c.core);
  ASSERT_EQ(all->Create(), kDbOk);
  ASSERT_EQ(any->Create(), kDbOk);
  // In mode 1 every pair has to be matched; the other table keeps its default mode, where one
  // match is enough.
  all->mode = 1;
  for (std::int64_t item : {11, 12, 13, 12}) ASSERT_EQ(all->AddPair(4, item), kDbOk);
  ASSERT_EQ(any->AddPair(9, 100), kDbOk);
  EXPECT_EQ(all->GetDataHandle()->RecCount(), 3) << "a pair present is kept once";
  bool found = false;
  ASSERT_EQ(all->Exists(4, 13, found), kDbOk);
  EXPECT_TRUE(found);
  // A pair is ordered: (4, 13) is present, (13, 4) is not.
  ASSERT_EQ(all->Exists(13, 4, found), kDbOk);
  EXPECT_FALSE(found);

  FieldSetLookupTableSet set;
  EXPECT_TRUE(set.AllSatisfied()) << "an empty set asks for nothing";
  // Taken before the move, which leaves the unique_ptrs null. The set then owns the tables, and
  // being declared after c it is destroyed before the connection they were made with.
  CDBFieldSetLookupTempTable* allRaw = all.get();
  CDBFieldSetLookupTempTable* anyRaw = any.get();
  ASSERT_TRUE(set.Add(std::move(all)));
  ASSERT_TRUE(set.Add(std::move(any)));
  // Positions count from 1, in the order of adding.
  EXPECT_EQ(set.At(1), allRaw);
  // The first table holds three pairs: 2 matches fall short, 3 satisfy it. The second needs at
  // least one, and its 5 matches cannot make up for 0 in the first.
  const struct {
    int allMatches, anyMatches;
    bool satisfied;
  } cases[] = {{2, 1, false}, {3, 1, true}, {3, 0, false}, {0, 5, false}};
  for (const auto& cs : cases) {
    set.ResetCounts();
    allRaw->matches = cs.allMatches;
    anyRaw->matches = cs.anyMatches;
    EXPECT_EQ(set.AllSatisfied(), cs.satisfied) << cs.allMatches << "/" << cs.anyMatches;
  }
  // A current pair row counts; a blank one (no related pair) does not.
  set.ResetCounts();
  allRaw->GetDataHandle()->Top();
  anyRaw->GetDataHandle()->GoBlank();
  set.CountMatches();
  EXPECT_EQ(allRaw->matches, 1);
  EXPECT_EQ(anyRaw->matches, 0);
}

TEST(CatalogTempTables, PathsAreFoundWholeOnly) {
  Connected c;
  CDBAssetPathTempTable paths(&c.core);
  ASSERT_EQ(paths.Create(), kDbOk);
  // base is 8 + 250 = 258 characters, so longA and longB agree in their first 259. A search that
  // compared only a leading part of that length would mix them up.
  const std::string base = "/photos/" + std::string(250, 'x');
  const std::string longA = base + "/a.jpg", longB = base + "/b.jpg";
  ASSERT_EQ(paths.AddRecord(1, "/photos/one.jpg"), kDbOk);
  ASSERT_EQ(paths.AddRecord(2, longA), kDbOk);
  ASSERT_EQ(paths.AddRecord(3, longB), kDbOk);
  // Both kinds of quote, since a path put into a quoted search expression would end early at one
  // of them.
  ASSERT_EQ(paths.AddRecord(4, "/photos/it's \"quoted\".jpg"), kDbOk);
  // ID 0 marks paths that must not be found: a leading part, another letter case, the long paths'
  // common start, a path one character too long, and the empty one.
  const struct {
    std::string path;
    std::int64_t id;
  } cases[] = {{"/photos/one.jpg", 1},
               {longA, 2},
               {longB, 3},
               {"/photos/it's \"quoted\".jpg", 4},
               {"/photos/one", 0},
               {"/photos/ONE.jpg", 0},
               {base, 0},
               {longA + "x", 0},
               {"", 0}};
  for (const auto& cs : cases) {
    std::int64_t id = -1;
    const int rc = paths.FindByPath(cs.path, id);
    EXPECT_EQ(rc, cs.id ? kDbOk : kDbNotFound) << cs.path.size();
    if (cs.id) {
      EXPECT_EQ(id, cs.id);
    }
  }
}

TEST(CatalogTempTables, SourceStoreComesFromTheConverter) {
  Connected c;
  CDBAssetPathTempTable paths(&c.core);
  // With no store set, opening and closing both answer kDbNoCatalog.
  EXPECT_EQ(paths.OpenSourceStore(), kDbNoCatalog);
  EXPECT_EQ(paths.CloseSourceStore(), kDbNoCatalog);
  FakeStore store;
  paths.SetSourceStore(&store, "/old/catalog");
  EXPECT_EQ(paths.OpenSourceStore(), kDbOk);
  EXPECT_EQ(store.opened, "/old/catalog");
  EXPECT_EQ(paths.CloseSourceStore(), 4242);
  // A store that refuses to open gives the same code as having none.
  paths.SetSourceStore(&store, "/nowhere");
  EXPECT_EQ(paths.OpenSourceStore(), kDbNoCatalog);
}
