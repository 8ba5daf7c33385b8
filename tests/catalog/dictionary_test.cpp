// The temporary ID table and the field dictionary with its cache.
#include <gtest/gtest.h>

#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/temp_id_table.h"
#include "catalog_fixture.h"
#include "xbase/relation.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct Connected {
  std::string folder;
  CDBConnectionCore core{nullptr};
  explicit Connected(std::string f = NewCatalog("dict")) : folder(std::move(f)) {
    EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  }
  CDBFieldSetFieldTable* Fields() {
    return static_cast<CDBFieldSetFieldTable*>(
        core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
  }
};

std::vector<std::int64_t> IdsIn(CDBTempIDTable& t) {
  std::vector<std::int64_t> out;
  xbase::Table* h = t.GetDataHandle();
  h->SelectTag(CDBTempIDTable::kTag);
  for (int r = h->Top(); r == 0 && !h->Eof(); r = h->Skip())
    if (!h->Deleted()) out.push_back(t.GetInt64(CDBTempIDTable::kColumn));
  return out;
}

CDBFieldSetFieldRec Field(const std::string& name, std::int32_t client = 0, std::int64_t list = 0) {
  CDBFieldSetFieldRec r;
  r.displayName = name;
  r.clientId = client;
  r.lookupListId = list;
  r.dataType = kFieldString;
  r.size = 40;
  return r;
}

}  // namespace

TEST(CatalogTempIDTable, HoldsEachIdOnceAndEmptiesForReuse) {
  Connected c;
  CDBTempIDTable t(&c.core);
  EXPECT_EQ(t.Open(false), kDbNotSupported);
  ASSERT_EQ(t.Create(), kDbOk);
  EXPECT_TRUE(t.TableName().empty());
  CDBIDVector ids;
  for (std::int64_t id : {7LL, 3LL, 7LL, 9000000000LL, 3LL, -2LL}) ids.Add(id);
  ASSERT_EQ(t.AddIDs(ids), kDbOk);
  EXPECT_EQ(IdsIn(t), (std::vector<std::int64_t>{-2, 3, 7, 9000000000LL}));

  bool found = false;
  EXPECT_EQ(t.Contains(9000000000LL, found, false), kDbOk);
  EXPECT_TRUE(found);
  EXPECT_EQ(t.RemoveID(8), kDbNotFound);
  EXPECT_EQ(IdsIn(t).size(), 4u);
  EXPECT_EQ(t.RemoveID(7), kDbOk);
  EXPECT_EQ(t.Contains(7, found, false), kDbOk);
  EXPECT_EQ(IdsIn(t), (std::vector<std::int64_t>{-2, 3, 9000000000LL}));

  ASSERT_EQ(t.Clear(), kDbOk);
  EXPECT_EQ(t.GetDataHandle()->RecCount(), 0);
  const std::int64_t again[] = {5, 5, 1};
  ASSERT_EQ(t.AddIDArray(again, 3), kDbOk);
  EXPECT_EQ(IdsIn(t), (std::vector<std::int64_t>{1, 5}));
}

TEST(CatalogTempIDTable, MastersARelationOverACatalogTable) {
  Connected c;
  CDBFieldSetFieldTable* fields = c.Fields();
  std::vector<std::int64_t> added;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
    CDBFieldSetFieldRec r = Field(name);
    ASSERT_EQ(fields->AddRecord(r, true), kDbOk);
    added.push_back(r.id);
  }
  CDBTempIDTable ids(&c.core);
  ASSERT_EQ(ids.Create(), kDbOk);
  xbase::Relation rel(*ids.GetDataHandle());
  ASSERT_GE(rel.AddSlave(-1, *fields->GetDataHandle(), CDBTempIDTable::kColumn, kIdNdTag,
                         xbase::RelationType::kScan),
            0);
  ASSERT_EQ(rel.SetSort("FIELDSETFIELD->DISP_NAME"), 0);
  auto names = [&] {
    std::vector<std::string> out;
    for (int r = rel.Top(); r == 0 && !rel.Eof(); r = rel.Skip())
      out.push_back(fields->GetString("DISP_NAME"));
    return out;
  };
  const std::int64_t first[] = {added[2], added[0], 99999};
  ASSERT_EQ(ids.AddIDArray(first, 3), kDbOk);
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Gamma"}));
  ASSERT_EQ(ids.Clear(), kDbOk);
  const std::int64_t second[] = {added[3], added[1]};
  ASSERT_EQ(ids.AddIDArray(second, 2), kDbOk);
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "Delta"}));
}

TEST(CatalogFieldSetField, AddNamesColumnsAndIsFoundAtOnce) {
  Connected c;
  CDBFieldSetFieldTable* t = c.Fields();
  // The next ID is made 942 (past the fields of a new catalog) so the generated name shows
  // its zero padding.
  ASSERT_EQ(t->GetDataHandle()->SetNextAutoValue(942), 0);
  CDBFieldSetFieldRec a = Field("Caption", 5);
  ASSERT_EQ(t->AddRecord(a, true), kDbOk);
  EXPECT_EQ(a.id, 942);
  EXPECT_EQ(a.columnName, "COL00942");
  CDBFieldSetFieldRec b = Field("Plain", 5);
  b.columnName = "";
  ASSERT_EQ(t->AddRecord(b, false), kDbOk);
  CDBFieldSetFieldRec d = Field("Own", 0);
  d.columnName = "OWN_COL";
  ASSERT_EQ(t->AddRecord(d, false), kDbOk);

  const struct {
    std::int64_t id;
    std::string column;
  } cases[] = {{a.id, "COL00942"}, {b.id, ""}, {d.id, "OWN_COL"}};
  for (const auto& cs : cases) {
    CDBFieldSetFieldRec back;
    ASSERT_EQ(t->GetRecord(cs.id, back), kDbOk);
    EXPECT_EQ(back.columnName, cs.column);
  }
  // The column name is in the file, not only in the cache.
  c.core.Disconnect(true);
  Connected again(c.folder);
  CDBFieldSetFieldRec back;
  ASSERT_EQ(again.Fields()->GetRecordByDisplayName("Caption", back), kDbOk);
  EXPECT_EQ(back.columnName, "COL00942");
  EXPECT_EQ(again.Fields()->GetRecordByDisplayName("caption", back), kDbNotFound);
  EXPECT_EQ(again.Fields()->GetRecord(12345, back), kDbNotFound);
}

TEST(CatalogFieldSetField, SecondDisplayNameIsRefusedAndFirstKept) {
  Connected c;
  CDBFieldSetFieldTable* t = c.Fields();
  // A new catalog holds the fields of its Asset table already.
  foundation::CollectionClass<CDBFieldSetFieldRec> before;
  ASSERT_EQ(t->GetAll(before), kDbOk);
  CDBFieldSetFieldRec a = Field("Title", 1);
  ASSERT_EQ(t->AddRecord(a, true), kDbOk);
  CDBFieldSetFieldRec b = Field("Title", 2);
  EXPECT_EQ(t->AddRecord(b, true), kDbUniqueViolation);
  CDBFieldSetFieldRec back;
  ASSERT_EQ(t->GetRecordByDisplayName("Title", back), kDbOk);
  EXPECT_EQ(back.id, a.id);
  EXPECT_EQ(back.clientId, 1);
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  ASSERT_EQ(t->GetAll(all), kDbOk);
  EXPECT_EQ(all.GetCount(), before.GetCount() + 1);
  // Asked again into the same collection, the IDs are already there.
  EXPECT_EQ(t->GetAll(all), kDbUniqueViolation);
  // A deleted row frees its name.
  ASSERT_EQ(t->DeleteByID(a.id), kDbOk);
  EXPECT_EQ(t->GetRecord(a.id, back), kDbNotFound);
  ASSERT_EQ(t->AddRecord(b, true), kDbOk);
}

TEST(CatalogFieldSetField, ClientCodesListsAndPairs) {
  Connected c;
  CDBFieldSetFieldTable* t = c.Fields();
  // Client code 5 and the lists 77 to 79 and 500 are none of a new catalog's fields.
  ClientFieldMap builtIn;
  ClientListPairs builtInLists;
  ASSERT_EQ(t->GetIDsByClientID(builtIn, builtInLists), kDbOk);
  CDBFieldSetFieldRec first = Field("First", 5, 0);
  CDBFieldSetFieldRec second = Field("Second", 5, 77);
  CDBFieldSetFieldRec none = Field("None", 0, 78);
  CDBFieldSetFieldRec gone = Field("Gone", 6, 79);
  for (auto* r : {&first, &second, &none, &gone}) ASSERT_EQ(t->AddRecord(*r, true), kDbOk);
  ASSERT_EQ(t->DeleteByID(gone.id), kDbOk);

  ClientFieldMap map;
  ClientListPairs lists;
  ASSERT_EQ(t->GetIDsByClientID(map, lists), kDbOk);
  ASSERT_EQ(map.size(), builtIn.size() + 1);
  EXPECT_EQ(map[5].first, first.id);
  EXPECT_EQ(map[5].second, kFieldString);
  ASSERT_EQ(lists.size(), builtInLists.size() + 1);
  EXPECT_EQ(std::count(lists.begin(), lists.end(), std::pair<std::int32_t, std::int64_t>{5, 77}),
            1);

  const struct {
    std::int64_t list;
    int rc;
  } used[] = {
      {77, kDbReferenced}, {78, kDbReferenced}, {79, kDbOk}, {0, kDbReferenced}, {500, kDbOk}};
  for (const auto& u : used) EXPECT_EQ(t->IsLookupListUsed(u.list), u.rc) << u.list;

  ASSERT_EQ(t->SetRelID(first, second.id), kDbOk);
  EXPECT_EQ(first.relatedId, second.id);
  CDBFieldSetFieldRec back;
  ASSERT_EQ(t->GetRecord(first.id, back), kDbOk);
  EXPECT_EQ(back.relatedId, second.id);
  CDBFieldSetFieldRec missing;
  missing.id = gone.id;
  EXPECT_EQ(t->SetRelID(missing, 1), kDbNotFound);
}

TEST(CatalogFieldSetField, ChangesOfAnotherConnectionReachTheCache) {
  Connected one;
  Connected two(one.folder);
  CDBFieldSetFieldRec a = Field("Keep"), b = Field("Drop");
  ASSERT_EQ(one.Fields()->AddRecord(a, true), kDbOk);
  ASSERT_EQ(one.Fields()->AddRecord(b, true), kDbOk);
  CDBFieldSetFieldRec back;
  ASSERT_EQ(two.Fields()->GetRecordByDisplayName("Drop", back), kDbOk);
  // Deleted elsewhere: the record count stays, yet the field is gone here too.
  ASSERT_EQ(one.Fields()->DeleteByID(b.id), kDbOk);
  EXPECT_EQ(two.Fields()->GetRecordByDisplayName("Drop", back), kDbNotFound);
  EXPECT_EQ(two.Fields()->GetRecord(b.id, back), kDbNotFound);
  EXPECT_EQ(two.Fields()->GetRecord(a.id, back), kDbOk);
}

TEST(CatalogFieldSetField, SideTableIndexDeclaresItsIndexedFields) {
  Connected c;
  CDBFieldSetTableRec side;
  side.name = "TestSide";
  ASSERT_EQ(c.core.GetCatalog()->GetFieldSetTableTable()->AddRecord(side), kDbOk);
  const struct {
    const char* name;
    std::int64_t table;
    std::uint8_t indexed;
  } fields[] = {
      {"Make", side.id, 1}, {"Model", side.id, 255}, {"Elsewhere", 0, 1}, {"Last", side.id, 1}};
  std::vector<std::string> expected;
  for (const auto& f : fields) {
    CDBFieldSetFieldRec r = Field(f.name);
    r.sideTableId = f.table;
    r.indexed = f.indexed;
    ASSERT_EQ(c.Fields()->AddRecord(r, true), kDbOk);
    if (f.table == side.id && f.indexed == 1) expected.push_back(r.columnName);
  }
  const struct {
    const char* table;
    std::vector<std::string> tags;
  } cases[] = {{"TestSide", expected}, {"Unlisted", {}}};
  for (const auto& cs : cases) {
    CDBFieldSetSideTable t(&c.core);
    xbase::TagList tags;
    std::string idColumn;
    ASSERT_EQ(t.GetIdColumn(tags, idColumn, cs.table), kDbOk);
    EXPECT_EQ(idColumn, "ASSET_ID");
    std::vector<std::string> names;
    for (const auto& tag : tags) names.push_back(tag.name);
    EXPECT_EQ(names, cs.tags) << cs.table;
  }
}
