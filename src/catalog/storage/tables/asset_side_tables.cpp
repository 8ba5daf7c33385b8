// The metadata side tables of the Asset table: their fields at catalog creation, and the
// Asset operations that reach every side table (delete, pack, memo pack, reindex).
#include <string>
#include <utility>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_schema.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "resources/strings.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// Field sets by client ID.
enum FieldSetClient : int {
  // The values count on from the last number given: 5 to 9, then 12 and 13. Each is a place in
  // kFieldSetNames plus one, so "Exif Unknown" at index 11 is 12. A change to that array has to be
  // followed here.
  kMultimedia = 5,
  kExifFileInfo,
  kExifCameraInfo,
  kExifImageInfo,
  kExifGpsInfo,
  kExifUnknown = 12,
  kCanonNotes
};

// One side-table field: client code, data type, display string, own lookup list, field set,
// size, indexed.
struct SideField {
  std::int32_t client;
  std::int32_t type;
  int display;
  // True makes DefineSideColumns create a lookup list before the field is registered, so that the
  // field's record can carry the list's ID.
  bool ownList;
  int fieldSet;
  // At creation only a kFieldString column takes its width from this; the other types get a fixed
  // width in DescribeFieldColumns. The value still goes into the field's dictionary record.
  std::int32_t size = 0;
  bool indexed = false;
};

// Row order is the order in which the fields are registered and their columns laid out. It also
// decides which of two equal display texts keeps its plain form and which one gets a number.
constexpr SideField kAssetExif[] = {
    {34, 6, 22657, false, kExifFileInfo},    {35, 6, 22658, false, kExifFileInfo},
    {36, 6, 22659, false, kExifFileInfo},    {37, 6, 22661, false, kExifFileInfo},
    {39, 6, 22515, false, kExifCameraInfo},  {40, 6, 22516, false, kExifCameraInfo},
    {41, 8, 22517, true, kExifCameraInfo},   {42, 10, 22518, false, kExifCameraInfo},
    {43, 10, 22519, false, kExifCameraInfo}, {44, 8, 22520, true, kExifCameraInfo},
    {45, 6, 22521, false, kExifCameraInfo},  {49, 6, 22525, false, kExifCameraInfo},
    {50, 6, 22526, false, kExifCameraInfo},  {51, 8, 22527, true, kExifCameraInfo},
    {52, 6, 22528, false, kExifCameraInfo},  {60, 6, 22536, false, kExifUnknown},
    {75, 6, 22551, false, kExifUnknown},     {80, 6, 22556, false, kExifUnknown},
    {94, 8, 22570, true, kExifUnknown},
};

constexpr int I = kExifImageInfo;
// Client 61 is absent because the EXIFDATE column of the Asset table carries it. Clients 46 and 62
// are the two rows here that ask for an index.
constexpr SideField kExifImage[] = {
    {38, 6, 22514, false, I},          {47, 6, 22523, false, I},
    {48, 6, 22524, false, I},          {53, 6, 22529, false, I},
    {54, 10, 22530, false, I},         {55, 10, 22531, false, I},
    {56, 8, 22532, true, I},           {57, 6, 22533, false, I},
    {58, 0, 22534, false, I},          {59, 6, 22535, false, I},
    {46, 4, 22522, false, I, 0, true}, {62, 4, 22538, false, I, 0, true},
    {63, 5, 22539, false, I, 5},       {64, 10, 22540, false, I},
    {65, 10, 22541, false, I},         {66, 10, 22542, false, I, 8},
    {67, 10, 22543, false, I},         {68, 10, 22544, false, I, 8},
    {69, 10, 22545, false, I, 8},      {70, 10, 22546, false, I},
    {71, 8, 22547, true, I},           {72, 8, 22548, true, I},
    {73, 8, 22549, true, I},           {74, 10, 22550, false, I},
    {76, 6, 22552, false, I},          {77, 6, 22553, false, I},
    {78, 6, 22554, false, I},          {79, 6, 22555, false, I},
    {81, 8, 22557, true, I},           {82, 0, 22558, false, I},
    {83, 0, 22559, false, I},          {84, 6, 22560, false, I},
    {85, 0, 22561, false, I},          {86, 10, 22562, false, I},
    {87, 6, 22563, false, I},          {88, 10, 22564, false, I, 8},
    {89, 10, 22565, false, I, 8},      {90, 8, 22566, true, I},
    {91, 6, 22567, false, I},          {92, 10, 22568, false, I},
    {93, 8, 22569, true, I},           {95, 8, 22571, true, I},
    {96, 6, 22572, false, I},          {97, 6, 22573, false, I},
    {98, 8, 22574, true, I},           {99, 8, 22575, true, I},
    {100, 8, 22576, true, I},          {101, 10, 22577, false, I},
    {102, 0, 22578, false, I},         {103, 8, 22579, true, I},
    {104, 8, 22580, true, I},          {105, 8, 22581, true, I},
    {106, 8, 22582, true, I},          {107, 8, 22583, true, I},
    {108, 6, 22584, false, I},         {109, 8, 22585, true, I},
    {110, 6, 22586, false, I},
};

constexpr int G = kExifGpsInfo;
constexpr SideField kExifGps[] = {
    {111, 6, 22587, false, G},  {112, 8, 22588, true, G},   {113, 6, 22589, false, G},
    {114, 8, 22590, true, G},   {115, 6, 22591, false, G},  {116, 8, 22592, true, G},
    {117, 10, 22593, false, G}, {118, 6, 22594, false, G},  {119, 6, 22595, false, G},
    {120, 8, 22596, true, G},   {121, 8, 22597, true, G},   {122, 10, 22598, false, G},
    {123, 8, 22599, true, G},   {124, 10, 22600, false, G}, {125, 8, 22601, true, G},
    {126, 10, 22602, false, G}, {127, 8, 22603, true, G},   {128, 10, 22604, false, G},
    {129, 6, 22605, false, G},  {130, 8, 22606, true, G},   {131, 6, 22607, false, G},
    {132, 8, 22608, true, G},   {133, 6, 22609, false, G},  {134, 8, 22610, true, G},
    {135, 10, 22611, false, G}, {136, 8, 22612, true, G},   {137, 10, 22613, false, G},
    {138, 6, 22614, false, G},  {139, 6, 22615, false, G},  {140, 6, 22616, false, G},
    {141, 6, 22617, false, G},
};

// AssetMedia after its first field (the media type, whose list is "MediaType").
constexpr int M = kMultimedia;
// The first field is client 142. CreateSideTables adds it just ahead of these rows, because its
// list comes from AddMediaTypeList and not from a display text.
constexpr SideField kAssetMedia[] = {
    {143, 6, 22662, false, M}, {144, 6, 22663, false, M}, {145, 6, 22664, false, M},
    {146, 6, 22665, false, M}, {147, 6, 22666, false, M}, {148, 6, 22667, false, M},
    {149, 6, 22668, false, M}, {150, 6, 22669, false, M}, {151, 6, 22670, false, M},
    {152, 6, 22671, false, M}, {153, 0, 22672, false, M}, {154, 0, 22673, false, M},
    {155, 6, 22674, false, M}, {156, 0, 22675, false, M}, {157, 0, 22676, false, M},
    {158, 0, 22677, false, M}, {159, 0, 22678, false, M}, {160, 0, 22679, false, M},
    {161, 0, 22680, false, M}, {162, 0, 22681, false, M}, {163, 0, 22682, false, M},
    {164, 0, 22683, false, M}, {165, 0, 22684, false, M},
};

// The maker-note tables: memo texts, client codes and display strings in step.
struct MakerRange {
  // Both ends belong to the range: 166 to 186 makes 21 fields.
  std::int32_t firstClient, lastClient;
  int firstDisplay;
  int secondDisplay;  // where the strings go on after a gap (0: none)
  int gapAfter;       // how many strings come before the gap
};
// The index here is the side table's place in kSideTableNames less 4, so the five entries must
// stay in the order of the five maker names there.
constexpr MakerRange kMakers[] = {
    {166, 186, 22685, 0, 0},     {187, 198, 22706, 0, 0}, {199, 204, 22718, 0, 0},
    {205, 220, 22724, 22754, 8}, {221, 235, 22732, 0, 0},
};

// The field of a side-table row at catalog creation.
CDBAssetTable::ColumnDefinition Definition(const SideField& f, const AssetSchema& s,
                                           std::int64_t sideTableId) {
  // The column name stays empty, which later makes AddSchemaColumn tell the dictionary that the
  // field came without one. The list ID is filled in by DefineSideColumns where the row wants a
  // list.
  CDBAssetTable::ColumnDefinition def;
  def.clientId = f.client;
  def.dataType = f.type;
  def.displayId = f.display;
  // The record IDs behind the field sets are stored by CreateFieldSets, so that step has to come
  // before any side field is defined.
  def.fieldSetId = s.FieldSet(f.fieldSet);
  def.sideTableId = sideTableId;
  def.size = f.size;
  def.indexed = f.indexed;
  return def;
}

// N is deduced from the array, so rows can be added to a table without a count to keep up.
template <std::size_t N>
std::vector<SideField> Fields(const SideField (&rows)[N]) {
  return std::vector<SideField>(rows, rows + N);
}

std::vector<SideField> MakerFields(int maker) {
  // The index is used unchecked: maker must be 0 to 4.
  const MakerRange& r = kMakers[maker];
  std::vector<SideField> out;
  for (std::int32_t c = r.firstClient; c <= r.lastClient; ++c) {
    const int i = c - r.firstClient;
    // For the fourth entry, client 212 is i = 7 and gets 22724 + 7 = 22731, the last string before
    // the gap. Client 213 is i = 8 and gets 22754 + 0. Without the jump it would take 22732, which
    // is the first string of the fifth entry.
    const int display = r.secondDisplay && i >= r.gapAfter ? r.secondDisplay + (i - r.gapAfter)
                                                           : r.firstDisplay + i;
    // The sets run in step with the makers: kCanonNotes + 0 is 13 and kCanonNotes + 4 is 17, the
    // last entry of kFieldSetNames.
    out.push_back({c, kFieldMemo, display, false, kCanonNotes + maker});
  }
  return out;
}

}  // namespace

// The table number is an index into kSideTableNames, and the cases must follow that order. Numbers
// 4 to 8 are the maker tables, so table 7 reads kMakers[3].
int CDBAssetTable::DefineSideColumns(AssetSchema& s, int table, std::int64_t sideTableId) {
  std::vector<SideField> rows;
  switch (table) {
    case 0:
      rows = Fields(kAssetExif);
      break;
    case 1:
      rows = Fields(kExifImage);
      break;
    case 2:
      rows = Fields(kExifGps);
      break;
    case 3:
      rows = Fields(kAssetMedia);
      break;
    default:
      rows = MakerFields(table - 4);
      break;
  }
  // The fields go on to s.fields and s.tags, which the caller has cleared for this table. Display
  // names are not cleared, so they stay distinct over all the tables of the catalog.
  for (const SideField& f : rows) {
    ColumnDefinition def = Definition(f, s, sideTableId);
    // An own list is named by the field's display text.
    if (f.ownList) {
      // The list must exist before AddSchemaColumn runs, since def.listId is copied into the
      // field's record there.
      if (const int rc = s.lists->AddNamedList(resources::LoadString(UINT(f.display)), def.listId);
          rc != kDbOk)
        return rc;
    }
    if (const int rc = AddSchemaColumn(s, def); rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBAssetTable::CreateSideTables(AssetSchema& s) {
  CDBFieldSetTableTable* names = Core()->GetCatalog()->GetFieldSetTableTable();
  // RegisterSideTables has to run before this loop: it checks and opens the name table and enters
  // the names whose IDs are looked up here.
  for (std::size_t i = 0; i < kSideTableNames.size(); ++i) {
    s.fields.clear();
    s.tags.clear();
    std::int64_t mediaList = 0;
    if (i == 3) {
      if (const int rc = s.lists->AddMediaTypeList(mediaList); rc != kDbOk) return rc;
    }
    std::int64_t sideId = 0;
    const int found = names->FindByName(kSideTableNames[i], sideId);
    if (found != kDbOk && found != kDbNotFound) return found;
    // A name the list does not hold gets a table of its ID and time stamp only.
    if (found == kDbOk) {
      // Index 3 is AssetMedia. Its media type field is registered before the rows of kAssetMedia,
      // so it becomes the first column after those CreateTable adds.
      if (i == 3) {
        ColumnDefinition media;
        media.clientId = 142;
        media.dataType = kFieldID;
        media.displayId = 22656;
        media.fieldSetId = s.FieldSet(kMultimedia);
        media.sideTableId = sideId;
        media.listId = mediaList;
        if (const int rc = AddSchemaColumn(s, media); rc != kDbOk) return rc;
      }
      if (const int rc = DefineSideColumns(s, int(i), sideId); rc != kDbOk) return rc;
    }
    // This object only makes the table and goes away at the end of the pass; the ones used for
    // reading and writing are made by OpenSideTables. Side rows are found by the asset's own ID,
    // hence the flag against automatic numbering.
    CDBFieldSetSideTable side(Core());
    const int rc = side.CreateTable(kIdColumn, &s.fields, &s.tags, kSideTableNames[i],
                                    kCreateIdNoAuto | kCreateMemoBlock64 | kCreateMemoCompress);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

// ---------------------------------------------------------------- operations over every side

CDBFieldSetSideTable* CDBAssetTable::SideTable(std::int64_t sideTableId) const {
  // The pointer is borrowed from sideTables_ and ends with Close, which clears the map. Null means
  // that no side table is listed under the ID.
  auto it = sideTables_.find(sideTableId);
  return it == sideTables_.end() ? nullptr : it->second.get();
}

int CDBAssetTable::DeleteSideRows(std::int64_t assetId) {
  for (auto& [id, side] : sideTables_) {
    const int rc = side->DeleteByID(assetId);
    // An asset need not have a row in every side table, so a missing one is no failure. Any other
    // code ends the loop with the later tables untouched.
    if (rc != kDbOk && rc != kDbNotFound) return rc;
  }
  return kDbOk;
}

int CDBAssetTable::DeleteRecord(std::int64_t assetId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // Every row is locked before any is deleted: an asset that another user holds keeps its
  // metadata, rather than losing its side rows and staying itself.
  if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  // The row number is kept because DeleteLockedAsset returns to the row by number after its work
  // on the side tables.
  const std::int64_t assetRow = t->RecNo();
  if (const int rc = LockRecord(assetRow); rc != kDbOk) return rc;
  const int rc = DeleteLockedAsset(assetId, assetRow);
  if (rc == kDbOk) Core()->GetCatalog()->FireChangeNotification(255);
  return rc;
}

// The caller must already hold the lock on assetRow. The first loop only finds and locks the side
// rows, and the second deletes them, so a lock refused by any side table ends the call before a
// row is gone. Past the open check, every way out releases the Asset lock through UnlockAll.
int CDBAssetTable::DeleteLockedAsset(std::int64_t assetId, std::int64_t assetRow) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  std::vector<std::pair<CDBFieldSetSideTable*, std::int64_t>> sideRows;
  int rc = kDbOk;
  for (auto& [id, side] : sideTables_) {
    xbase::Table* st = side->GetDataHandle();
    // A side table that is not open is left out of the delete and does not stop it.
    if (!st) continue;
    bool found = false;
    rc = side->FindByID(assetId, found, true);
    if (rc == kDbOk && found) {
      rc = side->LockRecord(st->RecNo());
      if (rc == kDbOk) sideRows.emplace_back(side.get(), st->RecNo());
    }
    if (rc != kDbOk) break;
  }
  if (rc != kDbOk) {
    for (auto& [side, row] : sideRows) side->UnlockAll(kDbOk);
    return UnlockAll(rc);
  }
  // The loop goes on after a failure so that every side row's lock is released, while rc keeps the
  // first failure. The asset itself is deleted only if all its side rows went.
  for (auto& [side, row] : sideRows) {
    xbase::Table* st = side->GetDataHandle();
    int drc = side->MapResult(st->Go(row));
    if (drc == kDbOk) drc = side->MapResult(st->Delete());
    drc = side->UnlockAll(drc);
    if (rc == kDbOk) rc = drc;
  }
  if (rc == kDbOk) {
    rc = MapResult(t->Go(assetRow));
    if (rc == kDbOk) rc = MapResult(t->Delete());
  }
  return UnlockAll(rc);
}

template <class Op>
int CDBAssetTable::Cascade(Op op) {
  // The side tables follow only an Asset table that did it: a refusal there (another user
  // holding the table) leaves them as they were.
  if (const int rc = op(static_cast<CDBTableBase&>(*this)); rc != kDbOk) return rc;
  // The first side table to fail ends the run; the tables before it stay changed.
  for (auto& [id, side] : sideTables_)
    if (const int rc = op(static_cast<CDBTableBase&>(*side)); rc != kDbOk) return rc;
  return kDbOk;
}

// A failure part way returns with the earlier brackets still begun; EndOptimization is the call
// that ends them all.
int CDBAssetTable::StartOptimization(bool lockTable) {
  if (const int rc = CDBTableBase::StartOptimization(lockTable); rc != kDbOk) return rc;
  for (auto& [id, side] : sideTables_)
    if (side->IsOpen())
      if (const int rc = side->StartOptimization(lockTable); rc != kDbOk) return rc;
  return kDbOk;
}

int CDBAssetTable::EndOptimization() {
  // Every table ends its bracket; the first failure is the answer.
  int first = kDbOk;
  // The brackets end in the opposite order to their start: the side tables first, the Asset table
  // last. Side tables that are not open are asked too.
  for (auto& [id, side] : sideTables_) {
    const int rc = side->EndOptimization();
    if (first == kDbOk) first = rc;
  }
  const int rc = CDBTableBase::EndOptimization();
  return first == kDbOk ? rc : first;
}

int CDBAssetTable::Pack() {
  // The qualified name runs the base version on every table. A virtual call on the Asset table
  // itself would come back to this method and recurse without end.
  return Cascade([](CDBTableBase& t) { return t.CDBTableBase::Pack(); });
}

int CDBAssetTable::PackMemo() {
  return Cascade([](CDBTableBase& t) { return t.CDBTableBase::PackMemo(); });
}

int CDBAssetTable::Reindex() {
  return Cascade([](CDBTableBase& t) { return t.CDBTableBase::Reindex(); });
}

}  // namespace catalog
