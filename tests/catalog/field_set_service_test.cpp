// The field-set service: definitions and their joins, and fields added and removed with
// their Asset table columns as one unit, checked with an independent DBF reader.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "../xbase/dbf_reader.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// The service is obtained from the connection on each call and is not deleted here, so the catalog
// object must outlive its use.
CDBFieldSetInterface* FieldSets(const ServiceCatalog& c) {
  return c.conn.GetFieldSetInterface();
}

// The columns of Asset.dbf as the independent reader sees them.
std::set<std::string> AssetColumns(const std::string& folder) {
  // The reader prints one line per column, starting with the word field. The name runs from the
  // seventh character to the next blank, so a line beginning "field COL00042 " gives COL00042. The
  // folder is expected to end in a separator.
  std::istringstream lines(xbase::test::RunReader(folder + "Asset.dbf"));
  std::set<std::string> out;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("field ", 0) == 0) out.insert(line.substr(6, line.find(' ', 6) - 6));
  // Two failed reads would give two empty sets that compare equal, and the checks for unchanged
  // columns would then pass without proving anything.
  EXPECT_FALSE(out.empty()) << "the reader read nothing";
  return out;
}

// A definition ID of 0 asks for the fields of the whole catalog, including those not joined to a
// set.
std::set<std::int64_t> FieldIds(const ServiceCatalog& c) {
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  EXPECT_EQ(FieldSets(c)->GetFieldSetFieldList(0, &all), kDbOk);
  std::set<std::int64_t> ids;
  for (auto* f = all.GetFirst(); f; f = all.GetNext()) ids.insert(f->id);
  return ids;
}

// The default leaves the index flag unset, which is not the same as 0: the width cases below allow
// 200 characters for 0 but stop at 127 for an unset flag.
CDBFieldSetFieldRec TextField(const std::string& name, std::int32_t size = 40,
                              std::uint8_t indexed = kFlagUnset) {
  CDBFieldSetFieldRec rec;
  rec.displayName = name;
  rec.dataType = kFieldString;
  rec.size = size;
  rec.indexed = indexed;
  return rec;
}

CDBFieldSetFieldRec DateField(const std::string& name) {
  CDBFieldSetFieldRec rec;
  rec.displayName = name;
  rec.dataType = kFieldDateTime;
  rec.indexed = kFlagUnset;
  return rec;
}

// A field-set service whose bulk operations fail at a chosen step.
class FailingFieldSets : public CDBFieldSetInterface {
 public:
  using CDBFieldSetInterface::CDBFieldSetInterface;
  int failAt = 0;  // 1-based; 0 never
  int steps = 0;

 protected:
  // Counts its calls and fails exactly one of them. With failAt at 3 the first two succeed, the
  // third answers kDbLocked and a fourth would succeed again. The count is already 1 at the first
  // comparison, so a failAt of 0 never matches.
  int StepDone() override { return ++steps == failAt ? kDbLocked : kDbOk; }
};

// Live rows of a table.
int LiveRows(CDBTableBase* t) {
  // The empty condition filters nothing out, and returning true keeps the walk going to the end of
  // the table.
  int n = 0;
  t->ForEachWhere("", [&] {
    ++n;
    return true;
  });
  return n;
}

}  // namespace

// Follows one definition from its creation through its joins to a forced delete, checking the
// refusals on the way.
TEST(FieldSetService, DefinitionsAndTheirJoins) {
  ServiceCatalog c;
  CDBFieldSetDefnRec defn;
  defn.name = "Travel";
  defn.clientId = 90;
  ASSERT_EQ(FieldSets(c)->AddFieldSetDefn(&defn), kDbOk);
  std::map<std::int32_t, std::int64_t> byClient;
  ASSERT_EQ(FieldSets(c)->GetFieldSetDefnIDsOrderByClientID(&byClient), kDbOk);
  // Indexing the map inserts 0 for a missing key, so an absent client ID shows up as a mismatch.
  EXPECT_EQ(byClient[90], defn.id);

  std::int64_t join = 0;
  // A missing file type answers kDbNoThumbOwner, whereas a missing field or definition in
  // AddFieldToFieldDefn answers kDbNotFound.
  EXPECT_EQ(FieldSets(c)->AddFieldSetDefnToFileType(defn.id, 4242, &join), kDbNoThumbOwner);
  ASSERT_EQ(FieldSets(c)->AddFieldSetDefnToFileType(defn.id, kUnknownFileType, &join), kDbOk);
  EXPECT_EQ(FieldSets(c)->AddFieldSetDefnToFileType(defn.id, kUnknownFileType, &join), kDbExists);
  CDBIDVector sets;
  ASSERT_EQ(FieldSets(c)->GetFieldSetDefnListForFileType(kUnknownFileType, &sets), kDbOk);
  // Looks for the one ID instead of comparing the whole list, since other sets may be attached to
  // this file type.
  EXPECT_NE(std::find(sets.Ids().begin(), sets.Ids().end(), defn.id), sets.Ids().end());

  const std::int64_t keyword = c.KeywordField().id;
  std::int64_t fieldJoin = 0;
  EXPECT_EQ(FieldSets(c)->AddFieldToFieldDefn(4242, defn.id, &fieldJoin), kDbNotFound);
  EXPECT_EQ(FieldSets(c)->AddFieldToFieldDefn(keyword, 4242, &fieldJoin), kDbNotFound);
  ASSERT_EQ(FieldSets(c)->AddFieldToFieldDefn(keyword, defn.id, &fieldJoin), kDbOk);
  EXPECT_EQ(FieldSets(c)->AddFieldToFieldDefn(keyword, defn.id, &fieldJoin), kDbExists);
  foundation::CollectionClass<CDBFieldSetFieldRec> fields;
  ASSERT_EQ(FieldSets(c)->GetFieldSetFieldList(defn.id, &fields), kDbOk);
  EXPECT_EQ(fields.GetCount(), 1);

  // In use: kept without force, taken whole with it.
  EXPECT_EQ(FieldSets(c)->DeleteFieldSetDefn(defn.id, false), kDbReferenced);
  ASSERT_EQ(FieldSets(c)->GetFieldSetDefnListForFileType(kUnknownFileType, &sets), kDbOk);
  ASSERT_EQ(FieldSets(c)->DeleteFieldSetDefn(defn.id, true), kDbOk);
  foundation::CollectionClass<CDBFieldSetDefnRec> defns;
  ASSERT_EQ(FieldSets(c)->GetFieldSetDefnList(&defns), kDbOk);
  EXPECT_FALSE(defns.Lookup(defn.id));
  // A new vector, because the earlier one still holds the deleted ID.
  CDBIDVector after;
  ASSERT_EQ(FieldSets(c)->GetFieldSetDefnListForFileType(kUnknownFileType, &after), kDbOk);
  EXPECT_EQ(std::find(after.Ids().begin(), after.Ids().end(), defn.id), after.Ids().end());

  CDBFieldSetFieldRec byName;
  ASSERT_EQ(FieldSets(c)->GetFieldSetFieldInfo(c.KeywordField().displayName, &byName), kDbOk);
  EXPECT_EQ(byName.id, keyword);
  EXPECT_EQ(FieldSets(c)->GetFieldSetFieldInfo("no such field", &byName), kDbNotFound);
}

TEST(FieldSetService, AddedFieldsGetColumnsAndTextLimits) {
  const std::string folder = NewCatalog("fields");
  {
    // The block closes this connection before the exclusive one below is opened on the same
    // folder.
    ServiceCatalog normal(folder);
    CDBFieldSetFieldRec rec = TextField("Normal");
    EXPECT_EQ(FieldSets(normal)->AddFieldSetFields(&rec, 1, nullptr, 0), kDbNeedsExclusive);
    EXPECT_EQ(FieldSets(normal)->DeleteFieldSetFields(&rec.id, 1), kDbNeedsExclusive);
  }
  const auto columnsBefore = AssetColumns(folder);
  ServiceCatalog c(folder, kConnExclusive);
  // The width allowed depends on the index flag: up to 120 when it is 1, up to 127 when it is
  // unset, and 200 is accepted when it is 0. The pairs 120 and 121, and 127 and 128, stand on
  // either side of their limits.
  const struct {
    std::int32_t size;
    std::uint8_t indexed;
    int expected;
  } cases[] = {{120, 1, kDbOk},
               {121, 1, kDbFieldTooWide},
               {127, kFlagUnset, kDbOk},
               {128, kFlagUnset, kDbFieldTooWide},
               {200, 0, kDbOk}};
  std::set<std::string> expectedColumns = columnsBefore;
  int n = 0;
  for (const auto& k : cases) {
    CDBFieldSetFieldRec rec = TextField("Text" + std::to_string(n++), k.size, k.indexed);
    EXPECT_EQ(FieldSets(c)->AddFieldSetFields(&rec, 1, nullptr, 0), k.expected)
        << k.size << " " << int(k.indexed);
    // A refused field is not added to the expected columns, so a column left behind by it would
    // fail the comparison after the loop.
    if (k.expected != kDbOk) continue;
    char name[32];
    // The column is named after the row ID, padded to five digits: ID 42 gives COL00042. That is 8
    // characters, within the 10 a DBF column name can have.
    std::snprintf(name, sizeof name, "COL%05lld", static_cast<long long>(rec.id));
    EXPECT_EQ(rec.columnName, name);
    expectedColumns.insert(name);
  }
  EXPECT_EQ(AssetColumns(folder), expectedColumns);
  EXPECT_NE(AssetColumns(folder), columnsBefore);

  // A pair: the date and its partner name each other.
  CDBFieldSetFieldRec date = DateField("Taken");
  CDBFieldSetFieldRec zone = TextField("Zone");
  // The pair holds pointers to the two local records, and the service writes the new IDs through
  // them, which the lookups below use.
  const FieldSetFieldPair pair{&date, &zone};
  ASSERT_EQ(FieldSets(c)->AddFieldSetFields(nullptr, 0, &pair, 1), kDbOk);
  CDBFieldSetFieldRec stored;
  ASSERT_EQ(FieldSets(c)->GetFieldSetFieldInfo(date.id, &stored), kDbOk);
  EXPECT_EQ(stored.relatedId, zone.id);
  ASSERT_EQ(FieldSets(c)->GetFieldSetFieldInfo(zone.id, &stored), kDbOk);
  EXPECT_EQ(stored.relatedId, date.id);
  // A call with nothing to add is an error and not an empty success.
  EXPECT_EQ(FieldSets(c)->AddFieldSetFields(nullptr, 0, nullptr, 0), kDbInvalidArg);
}

TEST(FieldSetService, AFailureAtAnyStepOfAnAddLeavesRowsAndColumnsAsBefore) {
  const std::string folder = NewCatalog("undo-add");
  ServiceCatalog c(folder, kConnExclusive);
  const auto fieldsBefore = FieldIds(c);
  const auto columnsBefore = AssetColumns(folder);
  // Fails the first step, then the second, and so on until the chosen step lies beyond the last
  // one and the add succeeds. The number of steps therefore need not be known: if there were six,
  // passes 1 to 6 would fail and pass 7 would go through.
  for (int step = 1;; ++step) {
    // A new service for each pass starts its count at 0 again. It shares the connection's core, so
    // the checks made through c see its work.
    FailingFieldSets service(c.conn.Core());
    service.failAt = step;
    // The records are built again for each pass, so nothing a failed add wrote into them carries
    // over.
    CDBFieldSetFieldRec singles[2] = {TextField("One"), TextField("Two", 20, 1)};
    CDBFieldSetFieldRec date = DateField("When"), partner = TextField("Where");
    const FieldSetFieldPair pair{&date, &partner};
    const int rc = service.AddFieldSetFields(singles, 2, &pair, 1);
    if (rc == kDbOk) {
      // Four rows and the column change make at least five steps, so the first success cannot come
      // before the sixth pass. An earlier one would mean that some step is not counted.
      EXPECT_GT(step, 5) << "every row and the columns are steps";
      EXPECT_EQ(FieldIds(c).size(), fieldsBefore.size() + 4);
      EXPECT_EQ(AssetColumns(folder).size(), columnsBefore.size() + 4);
      break;
    }
    EXPECT_EQ(rc, kDbLocked) << step;
    EXPECT_EQ(FieldIds(c), fieldsBefore) << step;
    EXPECT_EQ(AssetColumns(folder), columnsBefore) << step;
    // Ends the loop if the add never succeeds.
    ASSERT_LT(step, 20);
  }
}

TEST(FieldSetService, DeletedFieldsTakeTheirDataAndPairsKeepLiveColumns) {
  const std::string folder = NewCatalog("delete");
  ServiceCatalog c(folder, kConnExclusive);
  const std::int64_t asset = c.NewAsset(c.Root(), "a.jpg");
  const std::int64_t item = c.KeywordItem("x");
  CDBFieldSetDefnRec defn;
  defn.name = "Set";
  ASSERT_EQ(FieldSets(c)->AddFieldSetDefn(&defn), kDbOk);
  auto* values = c.Table<CDBLookupValueItemTable>(TableSlot::kLookupValueItem);
  auto* joins = c.Table<CDBJoinFieldDefnTable>(TableSlot::kJoinFieldDefn);
  // Two pairs and a single field, each with a join and a value row.
  auto make = [&] {
    CDBFieldSetFieldRec single = TextField("Single");
    CDBFieldSetFieldRec d1 = DateField("D1"), p1 = TextField("P1");
    CDBFieldSetFieldRec d2 = DateField("D2"), p2 = TextField("P2");
    const FieldSetFieldPair pairs[] = {{&d1, &p1}, {&d2, &p2}};
    EXPECT_EQ(FieldSets(c)->AddFieldSetFields(&single, 1, pairs, 2), kDbOk);
    for (const CDBFieldSetFieldRec* f : {&single, &d1, &p1, &d2, &p2}) {
      std::int64_t join = 0;
      EXPECT_EQ(FieldSets(c)->AddFieldToFieldDefn(f->id, defn.id, &join), kDbOk);
      CDBLookupValueItemRec v;
      v.assetId = asset;
      v.fieldSetFieldId = f->id;
      v.lookupItemId = item;
      EXPECT_EQ(values->AddRecord(v), kDbOk);
    }
    return std::vector<CDBFieldSetFieldRec>{single, d1, p1, d2, p2};
  };
  const auto f = make();
  const CDBFieldSetFieldRec &single = f[0], &d1 = f[1], &p1 = f[2], &d2 = f[3], &p2 = f[4];
  const auto fieldsBefore = FieldIds(c);
  const auto columnsBefore = AssetColumns(folder);
  const int valuesBefore = LiveRows(values);
  const int joinsBefore = LiveRows(joins);

  // Every step failing in turn changes nothing.
  const std::int64_t doomed[] = {single.id, p1.id, d2.id};
  for (int step = 1;; ++step) {
    FailingFieldSets service(c.conn.Core());
    service.failAt = step;
    const int rc = service.DeleteFieldSetFields(doomed, 3);
    // The pass that succeeds leaves the loop with the delete done, and the checks below examine
    // that state.
    if (rc == kDbOk) break;
    EXPECT_EQ(rc, kDbLocked) << step;
    EXPECT_EQ(FieldIds(c), fieldsBefore) << step;
    EXPECT_EQ(AssetColumns(folder), columnsBefore) << step;
    EXPECT_EQ(LiveRows(values), valuesBefore) << step;
    EXPECT_EQ(LiveRows(joins), joinsBefore) << step;
    ASSERT_LT(step, 30);
  }
  // The single field and the second pair are gone whole; the first pair's partner lost its
  // data but keeps its row and column, as its date field does.
  const auto fieldsAfter = FieldIds(c);
  // Read once after the delete; the column names are looked up under the values saved in f before
  // it.
  const auto columnsAfter = AssetColumns(folder);
  for (const CDBFieldSetFieldRec* gone : {&single, &d2, &p2}) {
    EXPECT_FALSE(fieldsAfter.count(gone->id)) << gone->displayName;
    EXPECT_FALSE(columnsAfter.count(gone->columnName)) << gone->displayName;
  }
  for (const CDBFieldSetFieldRec* kept : {&d1, &p1}) {
    EXPECT_TRUE(fieldsAfter.count(kept->id)) << kept->displayName;
    EXPECT_TRUE(columnsAfter.count(kept->columnName)) << kept->displayName;
  }
  // Of the five value rows those of the single field, the first partner and both halves of the
  // second pair go, which makes four. The joins lose the same four.
  EXPECT_EQ(LiveRows(values), valuesBefore - 4) << "all but the first date's value";
  EXPECT_EQ(LiveRows(joins), joinsBefore - 4);

  // The partner that stayed is still read and written through its column.
  CDBAssetRec rec;
  ASSERT_EQ(c.Assets()->GetAssetInfo(asset, kAssetMaskAllColumns, nullptr, &rec), kDbOk);
  // Replaces the values that were read with a set holding just the partner's text, so the edit
  // names no other field.
  rec.fieldValues = std::make_unique<FieldValueSet>();
  auto text = std::make_unique<FieldValueString>(p1.id);
  text->SetValue("still here");
  rec.fieldValues->Add(std::move(text));
  // With the mask at 0 the edit asks for no ordinary columns, which leaves the field value as the
  // thing to write.
  rec.columnMask = 0;
  ASSERT_EQ(c.Assets()->EditAsset(&rec), kDbOk);
  CDBIDVector ids;
  ids.Add(p1.id);
  CDBAssetRec back;
  ASSERT_EQ(c.Assets()->GetAssetInfo(asset, 0, &ids, &back), kDbOk);
  // The cast holds because the field was created as text.
  EXPECT_EQ(static_cast<FieldValueString*>(back.fieldValues->Lookup(p1.id))->GetValue(),
            "still here");
}

// Sets up real rows through a writable connection first, so that the refusals concern existing IDs
// and are not just rows that cannot be found.
TEST(FieldSetService, EveryChangeOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  const std::string folder = NewCatalog("ro");
  std::int64_t defnId = 0, join = 0;
  {
    ServiceCatalog c(folder);
    CDBFieldSetDefnRec defn;
    defn.name = "Set";
    ASSERT_EQ(FieldSets(c)->AddFieldSetDefn(&defn), kDbOk);
    defnId = defn.id;
    ASSERT_EQ(FieldSets(c)->AddFieldSetDefnToFileType(defnId, kUnknownFileType, &join), kDbOk);
  }
  // Taken after the writing connection has closed, so what it writes on closing is already in the
  // snapshot.
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBFieldSetInterface* f = FieldSets(c);
    CDBFieldSetDefnRec defn;
    defn.id = defnId;
    defn.name = "x";
    EXPECT_EQ(f->AddFieldSetDefn(&defn), kDbReadOnly);
    EXPECT_EQ(f->EditFieldSetDefn(&defn), kDbReadOnly);
    EXPECT_EQ(f->DeleteFieldSetDefn(defnId, true), kDbReadOnly);
    std::int64_t id = 0;
    EXPECT_EQ(f->AddFieldSetDefnToFileType(defnId, 1, &id), kDbReadOnly);
    EXPECT_EQ(f->RemoveFieldSetDefnFromFileType(join), kDbReadOnly);
    EXPECT_EQ(f->RemoveAllFieldSetDefnForFileType(kUnknownFileType), kDbReadOnly);
    EXPECT_EQ(f->AddFieldToFieldDefn(c.KeywordField().id, defnId, &id), kDbReadOnly);
    EXPECT_EQ(f->RemoveFieldFromDefn(1), kDbReadOnly);
    EXPECT_EQ(f->AddFieldSetDefnToFileTypeDirect(defnId, 1), kDbReadOnly);
    EXPECT_EQ(f->DeleteFSDefnFTJoinRecs(), kDbReadOnly);
    CDBFieldSetFieldRec rec = TextField("New");
    // The demand for an exclusive connection comes before the read-only check, so this call
    // answers differently from the others.
    EXPECT_EQ(f->AddFieldSetFields(&rec, 1, nullptr, 0), kDbNeedsExclusive);
    // The refusals must leave the connection open.
    EXPECT_TRUE(c.conn.IsConnected());
  }
  // Compared after the read-only connection has closed, so a write made on closing would be
  // noticed as well.
  EXPECT_EQ(CatalogBytes(folder), before);
}
