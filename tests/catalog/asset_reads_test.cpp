// The asset service's reads: records by ID or name, lists, the field-set form that waits for
// a row another process writes, browse rows, and the empty values a read fills.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "catalog/storage/tables/field_set_defn_tables.h"
#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Returns the ID of the field definition whose values sit in the given column. Entries with a side
// table are passed over, so one that shares the column name cannot match. With no match the test
// is marked failed but goes on with 0.
std::int64_t FieldByColumn(const ServiceCatalog& c, const std::string& column) {
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  EXPECT_EQ(c.Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all), kDbOk);
  for (auto* f = all.GetFirst(); f; f = all.GetNext())
    if (f->columnName == column && f->sideTableId == 0) return f->id;
  ADD_FAILURE() << column;
  return 0;
}

// A field-set definition that holds the keyword field.
std::int64_t KeywordFieldSet(const ServiceCatalog& c) {
  const std::int64_t keyword = c.KeywordField().id;
  std::map<std::int32_t, std::int64_t> sets;
  EXPECT_EQ(c.Table<CDBFieldSetDefnTable>(TableSlot::kFieldSetDefn)->GetIDsOrderByClientID(sets),
            kDbOk);
  // The map is ordered by client ID, so the definition with the lowest client ID that holds the
  // field is returned.
  for (auto [client, id] : sets) {
    // Declared inside the loop so that each definition starts with an empty collection; fields
    // left from an earlier one would make the Lookup below match wrongly.
    foundation::CollectionClass<CDBFieldSetFieldRec> fields;
    c.Table<CDBJoinFieldDefnTable>(TableSlot::kJoinFieldDefn)->GetFieldsOfDefinition(id, fields);
    if (fields.Lookup(keyword)) return id;
  }
  ADD_FAILURE() << "no field set holds the keyword field";
  return 0;
}

}  // namespace

// One batch mixes every way to ask for a record. The call itself returns kDbOk even though three
// records are missing; the outcome of each is in its own found value.
TEST(AssetReads, RecordsFormReadsByIdOrNameAndMarksTheMissing) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t sub = c.Folder(root, "\\photos\\");
  const std::int64_t a = c.NewAsset(sub, "a.jpg", 2);
  c.NewAsset(sub, "b.jpg", 4);

  CDBAssetRec byId, missingName, byName, otherCase, missingId, afterNull;
  byId.id = a;
  missingName.folderId = sub;
  missingName.name = "nothere.jpg";
  byName.folderId = sub;
  byName.name = "b.jpg";
  otherCase.folderId = sub;
  otherCase.name = "B.JPG";  // another file's name
  missingId.id = 4242;
  RecordPtrVector<CDBAssetRec> list;
  for (CDBAssetRec* r : {&byId, &missingName, &byName, &otherCase, &missingId}) list.Add(r);
  // A null entry does not fail the call. The record behind it keeps status 0, which differs from
  // both found (1) and missing (3).
  list.Add(nullptr);
  list.Add(&afterNull);
  ASSERT_EQ(c.Assets()->GetAssetInfo(list, kAssetMaskAllColumns | kAssetMaskFullPath, nullptr),
            kDbOk);
  const struct {
    const CDBAssetRec* rec;
    std::uint8_t status;
    int rating;
    const char* path;
  } expected[] = {{&byId, 1, 2, "/photos/"}, {&missingName, 3, 0, ""}, {&byName, 1, 4, "/photos/"},
                  {&otherCase, 3, 0, ""},    {&missingId, 3, 0, ""},   {&afterNull, 0, 0, ""}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.rec->found, e.status) << e.rec->name;
    EXPECT_EQ(e.rec->rating, e.rating) << e.rec->name;
    EXPECT_EQ(e.rec->fullPath, e.path) << e.rec->name;
  }
  EXPECT_NE(byName.id, 0) << "the ID found by name is filled in";
}

TEST(AssetReads, ListFormsReadEachAssetOnceWithItsPathAndValues) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t a = c.NewAsset(root, "a.jpg");
  const std::int64_t b = c.NewAsset(root, "b.jpg");
  const std::int64_t word = c.KeywordItem("sea");
  c.SetKeywords(b, {word});
  const std::int64_t keyword = c.KeywordField().id;

  // The ID of a is given twice, yet the collection ends with two records, not three.
  const std::int64_t ids[] = {a, b, a};
  AssetCollection out;
  ASSERT_EQ(
      c.Assets()->GetAssetInfo(ids, 3, &keyword, 1, kAssetMaskName | kAssetMaskFullPath, &out),
      kDbOk);
  ASSERT_EQ(out.GetCount(), 2);
  EXPECT_EQ(out.Lookup(a)->fullPath, "/");
  auto* values = out.Lookup(b)->fieldValues.get();
  ASSERT_TRUE(values);
  // The cast gives null if the value is of another class, so the assertion below stops the test
  // before the list is used.
  auto* list = dynamic_cast<FieldValueIDList*>(values->Lookup(keyword));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Ids().Ids(), std::vector<std::int64_t>{word});

  AssetCollection all;
  // This form takes no mask and no fields, so the width is there without being asked for.
  ASSERT_EQ(c.Assets()->GetAssetInfo(ids, 2, nullptr, 0, &all), kDbOk);
  EXPECT_EQ(all.Lookup(b)->width, 640) << "the all-columns form reads every column";

  // The missing ID stands in the middle on purpose: a is read, 4242 ends the read with
  // kDbNotFound, and b is not reached, which leaves a count of 1.
  const std::int64_t withMissing[] = {a, 4242, b};
  AssetCollection partial;
  EXPECT_EQ(c.Assets()->GetAssetInfo(withMissing, 3, nullptr, 0, &partial), kDbNotFound);
  EXPECT_EQ(partial.GetCount(), 1) << "what was read before the missing one stays";
  EXPECT_EQ(c.Assets()->GetAssetInfo(ids, 1, nullptr, 0, nullptr), kDbInvalidArg);
}

TEST(AssetReads, FieldSetFormReadsTheListFieldsOfTheDefinition) {
  ServiceCatalog c;
  const std::int64_t a = c.NewAsset(c.Root(), "a.jpg");
  const std::int64_t word = c.KeywordItem("sky");
  c.SetKeywords(a, {word});
  AssetCollection out;
  // The zero is written as a std::int64_t so that it selects the field-set form; a plain 0 could
  // also convert to the field pointer of the list form. Definition 0 is refused and nothing is
  // added, so the same collection can be used again below.
  EXPECT_EQ(c.Assets()->GetAssetInfo(&a, 1, std::int64_t{0}, false, &out), kDbInvalidArg);
  EXPECT_EQ(out.GetCount(), 0);
  ASSERT_EQ(c.Assets()->GetAssetInfo(&a, 1, KeywordFieldSet(c), false, &out), kDbOk);
  ASSERT_EQ(out.GetCount(), 1);
  auto* list =
      dynamic_cast<FieldValueIDList*>(out.Lookup(a)->fieldValues->Lookup(c.KeywordField().id));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Ids().Ids(), std::vector<std::int64_t>{word});
}

// The parent asks for a row that does not exist yet, and the child adds it while that read is
// waiting. The pipe fixes the order: the child connects, sends a byte, pauses and writes; the
// parent starts its read on that byte.
TEST(AssetReads, FieldSetFormWaitsForARowAnotherProcessWrites) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t first = c.NewAsset(root, "first.jpg");
  // This holds as long as no other asset is added in between; the child checks the prediction and
  // returns 3 if its row got another ID.
  const std::int64_t next = first + 1;  // the engine numbers rows one after another
  const std::int64_t defn = KeywordFieldSet(c);
  // The read starts once the writer is connected: a connect takes seconds on a loaded
  // machine under the sanitizers, longer than the read waits, and is not what is measured.
  int connected[2];
  ASSERT_EQ(pipe(connected), 0);
  // The child's result tells which step failed: 1 for the connect, 4 for the signal, 2 for the
  // add, 3 for an unexpected ID.
  const pid_t child = SpawnChild([&] {
    CDBConnection conn;
    if (conn.Connect(c.folder, kConnNormal) != kDbOk) return 1;
    char byte = 1;
    if (write(connected[1], &byte, 1) != 1) return 4;
    // The pause lets the parent enter its read while the row is still absent. Without it the row
    // could already be there and the wait would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CDBAssetRec rec;
    rec.folderId = root;
    rec.fileTypeId = kUnknownFileType;
    rec.name = "late.jpg";
    if (conn.GetAssetInterface()->AddAsset(&rec) != kDbOk) return 2;
    return rec.id == next ? 0 : 3;
  });
  // The parent gives up its write end before reading. If the child ends without sending its byte,
  // the read then returns 0 instead of blocking for good.
  close(connected[1]);
  char byte = 0;
  const bool ready = read(connected[0], &byte, 1) == 1;
  close(connected[0]);
  AssetCollection out;
  if (ready) {
    EXPECT_EQ(c.Assets()->GetAssetInfo(&next, 1, defn, false, &out), kDbOk);
  }
  // The child is waited for before the assertions that can leave the test, so it is collected even
  // when it never connected.
  EXPECT_EQ(WaitChild(child), 0);
  ASSERT_TRUE(ready) << "the writer did not connect";
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_EQ(out.Lookup(next)->name, "late.jpg");
}

TEST(AssetReads, BasicInfoReadsElevenNamedColumnsAndRefusesListFields) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  CDBAssetRec rec;
  rec.folderId = root;
  rec.fileTypeId = kUnknownFileType;
  rec.name = "a.jpg";
  rec.width = 640;
  rec.height = 480;
  rec.rating = 3;
  rec.notes = "a note";
  ASSERT_EQ(c.Assets()->AddAsset(&rec), kDbOk);
  // The position in this array decides where a value lands: slot 0 goes to basicValue, slot 3 to
  // basicText, slots 4 and 5 to basicNumbers[0] and [1]. A 0 leaves its slot unused, and the slots
  // not listed here are 0 too.
  const std::int64_t columns[11] = {
      FieldByColumn(c, "WIDTH"), 0, 0, FieldByColumn(c, "NOTES"), FieldByColumn(c, "RATING"),
      FieldByColumn(c, "HEIGHT")};
  RecordPtrVector<CDBAssetBasicRec> rows;
  // The rows come from the read rather than from this function's stack, so the vector is made
  // their owner.
  rows.ownsRecords = true;
  ASSERT_EQ(c.Assets()->GetAssetBasicInfo(&rec.id, 1, columns, 11, &rows), kDbOk);
  ASSERT_EQ(rows.GetCount(), 1);
  const CDBAssetBasicRec* row = rows.GetAt(0);
  EXPECT_EQ(row->name, "a.jpg");
  EXPECT_EQ(row->basicValue, 640);
  EXPECT_EQ(row->basicText, "a note");
  EXPECT_EQ(row->basicNumbers[0], 3);
  EXPECT_EQ(row->basicNumbers[1], 480);

  RecordPtrVector<CDBAssetBasicRec> refused;
  refused.ownsRecords = true;
  const std::int64_t keyword = c.KeywordField().id;
  // An ID list does not fit a basic row, so the keyword field is refused before a row is added.
  EXPECT_EQ(c.Assets()->GetAssetBasicInfo(&rec.id, 1, &keyword, 1, &refused), kDbInvalidArg);
  EXPECT_EQ(refused.GetCount(), 0);
  // The row before the missing ID stays, as in the list forms. The vector was still empty after
  // the refusal, so the count of 1 comes from this read alone.
  const std::int64_t ids[] = {rec.id, 4242};
  EXPECT_EQ(c.Assets()->GetAssetBasicInfo(ids, 2, nullptr, 0, &refused), kDbNotFound);
  EXPECT_EQ(refused.GetCount(), 1);
}

TEST(AssetReads, InitFieldsAddsEmptyValuesOfEachKind) {
  ServiceCatalog c;
  const std::int64_t keyword = c.KeywordField().id;
  const std::int64_t notes = FieldByColumn(c, "NOTES");
  FieldValueSet set;
  // A count of 0 and a null set are both invalid arguments, while a field ID that does not exist
  // is reported as kDbNotFound.
  EXPECT_EQ(c.Assets()->InitFields(&set, &keyword, 0), kDbInvalidArg);
  EXPECT_EQ(c.Assets()->InitFields(nullptr, &keyword, 1), kDbInvalidArg);
  const std::int64_t missing = 4242;
  EXPECT_EQ(c.Assets()->InitFields(&set, &missing, 1), kDbNotFound);
  const std::int64_t both[] = {keyword, notes};
  ASSERT_EQ(c.Assets()->InitFields(&set, both, 2), kDbOk);
  ASSERT_TRUE(set.Lookup(keyword));
  EXPECT_EQ(set.Lookup(keyword)->GetKind(), kFieldIDList);
  ASSERT_TRUE(set.Lookup(notes)) << "the array form always makes long values";

  FieldValueSet listed;
  CDBIDVector ids;
  // This form chooses the fields itself and reports their IDs in the vector, so the keyword field
  // must appear in both the vector and the set.
  ASSERT_EQ(c.Assets()->InitFields(&listed, &ids, 0, false), kDbOk);
  EXPECT_NE(std::find(ids.Ids().begin(), ids.Ids().end(), keyword), ids.Ids().end());
  EXPECT_TRUE(listed.Lookup(keyword));
  EXPECT_EQ(std::find(ids.Ids().begin(), ids.Ids().end(), notes), ids.Ids().end())
      << "only list fields";

  // Memo and binary values are made only when long values are asked for; string and rational
  // values do not need the flag. Kind 11 gets no value even with it.
  const struct {
    int kind;
    bool longValues;
    bool added;
  } cases[] = {{kFieldMemo, false, false},    {kFieldMemo, true, true},
               {kFieldBinary, false, false},  {kFieldString, false, true},
               {kFieldRational, false, true}, {11, true, false}};
  for (const auto& k : cases) {
    FieldValueSet s;
    CDBAssetInterface::AddEmptyFieldValue(k.kind, 7, s, k.longValues);
    EXPECT_EQ(s.GetCount(), k.added ? 1 : 0) << k.kind << " " << k.longValues;
  }
  FieldValueSet held;
  auto text = std::make_unique<FieldValueString>(7);
  text->SetValue("kept");
  held.Add(std::move(text));
  // Field 7 already has a value in the set, and adding an empty one must not replace it.
  CDBAssetInterface::AddEmptyFieldValue(kFieldString, 7, held, true);
  EXPECT_EQ(static_cast<FieldValueString*>(held.Lookup(7))->GetValue(), "kept");
}

TEST(AssetReads, RatingStatusSaysAllOrSome) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t a = c.NewAsset(root, "a.jpg", 3);
  const std::int64_t b = c.NewAsset(root, "b.jpg", 3);
  const std::int64_t d = c.NewAsset(root, "d.jpg", 5);
  // Both a and b are rated 3, so 3 maps to 2 (all). Of a and d one is rated 3 and the other 5, so
  // each rating maps to 1 (some). A missing asset fails the whole call and leaves the map empty,
  // although a could be read.
  const struct {
    std::vector<std::int64_t> ids;
    int expected;
    std::map<int, int> statuses;
  } cases[] = {
      {{a, b}, kDbOk, {{3, 2}}}, {{a, d}, kDbOk, {{3, 1}, {5, 1}}}, {{a, 4242}, kDbNotFound, {}}};
  for (const auto& k : cases) {
    std::map<int, int> out;
    EXPECT_EQ(c.Assets()->GetRatingStatusList(k.ids.data(), int(k.ids.size()), &out), k.expected);
    EXPECT_EQ(out, k.statuses);
  }
}

TEST(AssetReads, ScanInfoTellsCataloguedFromChangedAndAbsent) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  CDBAssetRec stored;
  stored.folderId = root;
  stored.fileTypeId = kUnknownFileType;
  stored.name = "a.jpg";
  stored.ftModified.SetToNow();
  stored.lastScanComplete = stored.ftModified;  // scanned when the file had that time
  ASSERT_EQ(c.Assets()->AddAsset(&stored), kDbOk);
  CDBAssetRec same, changed, absent;
  // The three records start out alike and have no ID, so they are matched by folder and name. Each
  // of the last two then differs from the stored asset in one thing.
  for (CDBAssetRec* r : {&same, &changed, &absent}) {
    r->folderId = root;
    r->name = "a.jpg";
    r->ftModified = stored.ftModified;
  }
  // Date values count units of 100 nanoseconds, so this is one second later than the time of the
  // last scan.
  changed.ftModified = DBDateTime::FromValue(stored.ftModified.Value() + 10'000'000);
  absent.name = "b.jpg";
  const std::vector<CDBAssetRec*> records{&same, &changed, &absent};
  ASSERT_EQ(c.Assets()->GetScanInfo(records, kAssetMaskName, nullptr, false, false, 0, 0), kDbOk);
  EXPECT_EQ(same.scanStatus, CDBAssetTable::kScanUpToDate);
  EXPECT_EQ(changed.scanStatus, CDBAssetTable::kScanNeeded);
  EXPECT_EQ(absent.scanStatus, CDBAssetTable::kScanNotCatalogued);
}
