// Field sets: the cached list, client IDs and their attachment to file types.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/type_tables.h"
#include "catalog_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// One connection to a catalog. Without an argument it creates a catalog of its own, and with the
// folder of another instance it opens a second connection to the same files. A failed connect is
// recorded but does not stop the test, because a constructor cannot use ASSERT.
struct Connected {
  std::string folder;
  CDBConnectionCore core{nullptr};
  explicit Connected(std::string f = NewCatalog("sets")) : folder(std::move(f)) {
    EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  }
  CDBFieldSetDefnTable* Sets() {
    // The cast is unchecked, so the slot and the class must belong together; the same holds for
    // the other table accessors.
    return static_cast<CDBFieldSetDefnTable*>(
        core.GetCatalog()->GetTable(TableSlot::kFieldSetDefn));
  }
  CDBJoinFieldSetFileTypeTable* Join() {
    return static_cast<CDBJoinFieldSetFileTypeTable*>(
        core.GetCatalog()->GetTable(TableSlot::kJoinFieldSetFileType));
  }
  // AddRecord stores the new row's ID in the record, which is how the caller gets it. A client ID
  // that is already taken is accepted, as LaterRowOfAClientIdWins needs.
  std::int64_t AddSet(const std::string& name, std::int32_t client) {
    CDBFieldSetDefnRec r;
    r.name = name;
    r.clientId = client;
    EXPECT_EQ(Sets()->AddRecord(r), kDbOk);
    return r.id;
  }
  std::int64_t AddFileType(const std::string& name) {
    CDBFileTypeRec r;
    r.name = name;
    r.extensions = name;
    auto* t = static_cast<CDBFileTypeTable*>(core.GetCatalog()->GetTable(TableSlot::kFileType));
    EXPECT_EQ(t->AddRecord(r), kDbOk);
    return r.id;
  }
  std::vector<std::string> Names() {
    // The collection is new on each call because GetList refuses one that already holds the rows.
    foundation::CollectionClass<CDBFieldSetDefnRec> list;
    EXPECT_EQ(Sets()->GetList(list), kDbOk);
    std::vector<std::string> out;
    // The built-in sets of a new catalog come first; the test's own follow.
    for (auto* r = list.GetFirst(); r; r = list.GetNext())
      if (std::find(CDBAssetTable::kFieldSetNames.begin(), CDBAssetTable::kFieldSetNames.end(),
                    r->name) == CDBAssetTable::kFieldSetNames.end())
        out.push_back(r->name);
    return out;
  }
};

}  // namespace

TEST(CatalogFieldSetDefn, ListIsReadOnceUntilAWrite) {
  Connected c;
  // Client IDs past the seventeen built-in sets.
  const std::int64_t exif = c.AddSet("Exif", 103);
  c.AddSet("IPTC", 104);
  // Taken after the adds, so that the two Names calls below account for exactly one load: the
  // first reads the table and the second is served from the list kept in memory.
  const int loads = c.Sets()->LoadCount();
  EXPECT_EQ(c.Names(), (std::vector<std::string>{"Exif", "IPTC"}));
  EXPECT_EQ(c.Names().size(), 2u);
  EXPECT_EQ(c.Sets()->LoadCount(), loads + 1);

  foundation::CollectionClass<CDBFieldSetDefnRec> list;
  ASSERT_EQ(c.Sets()->GetList(list), kDbOk);
  // Edits a copy, so the row in the collection keeps its old values.
  CDBFieldSetDefnRec rec = *list.Lookup(exif);
  rec.name = "Camera";
  rec.clientId = 99;
  ASSERT_EQ(c.Sets()->EditRecord(rec), kDbOk);
  EXPECT_EQ(c.Names(), (std::vector<std::string>{"Camera", "IPTC"}));
  foundation::CollectionClass<CDBFieldSetDefnRec> again;
  ASSERT_EQ(c.Sets()->GetList(again), kDbOk);
  EXPECT_EQ(again.Lookup(exif)->clientId, 103) << "the client ID never changes";
  // The collection still holds the rows of the previous call, so adding the same IDs again is a
  // violation.
  EXPECT_EQ(c.Sets()->GetList(again), kDbUniqueViolation);

  ASSERT_EQ(c.Sets()->DeleteByID(exif), kDbOk);
  EXPECT_EQ(c.Names(), (std::vector<std::string>{"IPTC"}));
  std::map<std::int32_t, std::int64_t> byClient;
  ASSERT_EQ(c.Sets()->GetIDsOrderByClientID(byClient), kDbOk);
  EXPECT_EQ(byClient.count(103), 0u);
}

// The second connection reads the list before the first one deletes a row, so its kept copy is out
// of date at that point and must be read again.
TEST(CatalogFieldSetDefn, ChangesOfAnotherConnectionReachTheList) {
  Connected one;
  Connected two(one.folder);
  const std::int64_t a = one.AddSet("A", 1);
  one.AddSet("B", 2);
  EXPECT_EQ(two.Names(), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(one.Sets()->DeleteByID(a), kDbOk);
  EXPECT_EQ(two.Names(), (std::vector<std::string>{"B"}));
}

TEST(CatalogFieldSetDefn, LaterRowOfAClientIdWins) {
  Connected c;
  // Client IDs past the seventeen built-in sets.
  c.AddSet("First", 107);
  const std::int64_t second = c.AddSet("Second", 107);
  const std::int64_t other = c.AddSet("Other", 102);
  std::map<std::int32_t, std::int64_t> byClient;
  ASSERT_EQ(c.Sets()->GetIDsOrderByClientID(byClient), kDbOk);
  // Three rows were added, but two share client ID 107 and so take one entry, which leaves two
  // more than the built-in sets.
  EXPECT_EQ(byClient.size(), CDBAssetTable::kFieldSetNames.size() + 2);
  EXPECT_EQ(byClient[102], other);
  EXPECT_EQ(byClient[107], second);
}

TEST(CatalogFieldSetDefn, AttachDetachAndReattach) {
  Connected c;
  const std::int64_t set = c.AddSet("Exif", 3);
  const std::int64_t jpeg = c.AddFileType("jpg");
  std::int64_t join = 0;
  ASSERT_EQ(c.Join()->AddRecord(set, jpeg, join), kDbOk);
  EXPECT_EQ(c.Join()->AddRecord(set, jpeg, join), kDbExists);
  // A missing set and a missing file type give the same code.
  EXPECT_EQ(c.Join()->AddRecord(9999, jpeg, join), kDbNoThumbOwner);
  EXPECT_EQ(c.Join()->AddRecord(set, 9999, join), kDbNoThumbOwner);
  // Detaches and attaches twice. If a deleted join still counted, the AddRecord at the end of a
  // round would answer kDbExists. The join is in place again after the last round, which the check
  // below the loop relies on.
  for (int round = 0; round < 2; ++round) {
    CDBIDVector rows;
    ASSERT_EQ(c.Join()->ListByFileType(jpeg, rows), kDbOk);
    ASSERT_EQ(rows.GetCount(), 1) << round;
    // Takes the ID of the join row, not that of the set or the file type.
    ASSERT_EQ(c.Join()->DeleteByID(rows.Ids()[0]), kDbOk);
    rows.Clear();
    ASSERT_EQ(c.Join()->ListByFileType(jpeg, rows), kDbOk);
    EXPECT_EQ(rows.GetCount(), 0);
    ASSERT_EQ(c.Join()->AddRecord(set, jpeg, join), kDbOk);
  }
  CDBIDVector sets;
  ASSERT_EQ(c.Join()->ListFieldSetsOfFileType(jpeg, sets), kDbOk);
  EXPECT_EQ(sets.Ids(), (std::vector<std::int64_t>{set}));
}

TEST(CatalogFieldSetDefn, ImportMatchesWholeQuotedNames) {
  Connected here;
  const std::int64_t exif = here.AddSet("Exif \"GPS\"", 1);
  Connected there;
  const std::int64_t same = there.AddSet("Exif \"GPS\"", 1);
  // Placed unescaped in an xBase filter, this name would close the string and add a condition that
  // is true for each row. It must match nothing.
  const std::int64_t crafted = there.AddSet("x\" .OR. .T. .OR. \"", 1);
  // An xBase comparison may accept a string that merely begins with the other one, so the shorter
  // name must not match the longer.
  const std::int64_t prefix = there.AddSet("Exif", 1);
  const struct { std::int64_t source, match; } cases[] = {{same, exif}, {crafted, 0}, {prefix, 0}};
  for (const auto& cs : cases) {
    bool found = false;
    // ImportMatch receives just the source table and works on its current record, so the row has
    // to be found first.
    ASSERT_EQ(there.Sets()->FindByID(cs.source, found, true), kDbOk);
    // Starts at -1 so that an expected 0, meaning no match, must really have been written by the
    // call.
    std::int64_t matched = -1;
    ASSERT_EQ(here.Sets()->ImportMatch(there.Sets(), matched), kDbOk);
    EXPECT_EQ(matched, cs.match);
  }
}
