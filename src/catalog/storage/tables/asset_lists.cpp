// Lists of assets by folder and file type, the ratings of a selection, the calendar's counts
// per date unit, and whether an asset has a row in a side table.
#include <memory>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// Lists, counts and checks assets by walking the Asset table on an index tag, through a relation
// with the category join, or with one seek per asset. The folder and file type lists share one
// keyed walk, while the date count uses the DateWalk helpers to place the table and test its rows.
// These methods move the table's current row and may change its selected tag, so a caller can't
// count on either afterwards.
constexpr const char* kFolderTag = "F_ID_TAG";
constexpr const char* kFileTypeTag = "FTYPID_TAG";
constexpr const char* kFileTypeColumn = "FILE_TP_ID";
constexpr std::int64_t kFolderFileType = 1;
// Ratings run from 0 to this value, so the counting array in GetRatingStatusList needs one slot
// more, six in all.
constexpr int kMaxRating = 5;
// The thumbnail tables a scan checks: the small one against the image, the large one
// against the asked size.
constexpr std::int64_t kSmallThumbDefinition = 1;
constexpr std::int64_t kLargeThumbDefinition = 2;

}  // namespace

int CDBAssetTable::GetAssetsInFolder(std::int64_t folderId, bool withFolders,
                                     foundation::CollectionClass<CDBAssetRec>& out) {
  return AssetsOfKey(kFolderTag, folderId, withFolders, out);
}

int CDBAssetTable::GetAssetsOfFileType(std::int64_t fileTypeId,
                                       foundation::CollectionClass<CDBAssetRec>& out) {
  return AssetsOfKey(kFileTypeTag, fileTypeId, true, out);
}

int CDBAssetTable::AssetsOfKey(const char* tag, std::int64_t key, bool withFolders,
                               foundation::CollectionClass<CDBAssetRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(tag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  const BasicColumns columns = FindBasicColumns();
  // The tag holds numeric keys, hence the cast to double. SeekNext stays within the rows that
  // share the key and reports kAfter or kEof once they run out, which is the normal end and not a
  // failure.
  for (rc = t->Seek(double(key)); rc == 0; rc = t->SeekNext(double(key))) {
    if (t->Deleted()) continue;
    auto rec = std::make_unique<CDBAssetRec>();
    if (const int r = ReadBasic(*rec, columns); r != kDbOk) return r;
    if (!withFolders && rec->fileTypeId == kFolderFileType) continue;
    const std::int64_t id = rec->id;
    // Add takes the record over only when it returns true; one it refuses is still held by the
    // unique_ptr and freed at the end of the pass.
    if (out.Add(id, rec.get())) rec.release();
  }
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

int CDBAssetTable::GetAssetsInCategory(std::int64_t categoryId, bool search,
                                       foundation::CollectionClass<CDBAssetRec>& out) {
  return search ? GetCategoryAssets(categoryId, out) : GetAssetsInCategoryByJoin(categoryId, out);
}

int CDBAssetTable::GetAssetsInCategoryByJoin(std::int64_t categoryId,
                                             foundation::CollectionClass<CDBAssetRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  CDBTableBase* join = Catalogued(TableSlot::kJoinCategoryAsset);
  if (!join || !join->IsOpen()) return kDbNoTable;
  xbase::Relation relation(*join->GetDataHandle());
  // The join table leads and its current row pulls in the asset with that ASSET_ID, so reading t
  // in the loop reads that asset. A negative return is an error code.
  const int slave = relation.AddSlave(-1, *t, "ASSET_ID", kIdTag);
  if (slave < 0) return MapResult(slave);
  const std::string query = "CAT_ID = " + std::to_string(categoryId) + " .AND. .NOT. DELETED()";
  if (const int m = MapResult(relation.SetQuery(query)); m != kDbOk) return m;
  if (const int m = MapResult(relation.SetSort("SORT_ORDER")); m != kDbOk) return m;
  int rc = relation.Top();
  for (; rc == 0; rc = relation.Skip(1)) {
    if (t->Deleted()) continue;  // an asset on its way out
    auto rec = std::make_unique<CDBAssetRec>();
    if (const int r = ReadBasic(*rec); r != kDbOk) return r;
    const std::int64_t id = rec->id;
    if (out.Add(id, rec.get())) rec.release();
  }
  return rc == xbase::kEof ? kDbOk : MapResult(rc);
}

// Writes 2 for a rating the whole selection shares and 1 for one that only part of it has. Ratings
// 4, 4, 5 give out[4] = 1 and out[5] = 1; three assets rated 4 give out[4] = 2. Ratings without an
// asset get no entry, and out is not cleared first.
int CDBAssetTable::GetRatingStatusList(const CDBIDVector& assetIds, std::map<int, int>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int m = MapResult(t->SelectTag(kIdNdTag)); m != kDbOk) return m;
  int counts[kMaxRating + 1] = {};
  for (const std::int64_t id : assetIds.Ids()) {
    const int rc = SeekID(id);
    if (const int m = MapResult(rc); m != kDbOk) return m;
    if (rc != 0) return kDbNotFound;
    const int rating = GetInt("RATING");
    if (rating >= 0 && rating <= kMaxRating) ++counts[rating];
  }
  const int total = assetIds.GetCount();
  for (int r = 0; r <= kMaxRating; ++r)
    if (counts[r] != 0) out[r] = counts[r] == total ? 2 : 1;
  return kDbOk;
}

// Counts matching rows in date order and closes a group when the date unit changes. By month, 3
// May, 20 May and 2 June give 3 May with 2 and 2 June with 1: the first date met names the group.
// This needs the walk to run on the column's tag, which keeps equal units together.
int CDBAssetTable::GetDateCount(std::string_view column, const DateFilter& filter,
                                const DBDateTime& start, const DBDateTime& end, int granularity,
                                DateCountMap& out) {
  std::string text;
  // Formatting serves as a check here: a bound that can't be written as text ends the call before
  // the table is moved.
  if (!start.IsEmpty())
    if (const int rc = FormatDateTime(start, text); rc != kDbOk) return rc;
  if (!end.IsEmpty())
    if (const int rc = FormatDateTime(end, text); rc != kDbOk) return rc;
  DateWalk walk;
  if (const int rc = OpenDateWalk(column, filter, walk); rc != kDbOk) return rc;
  if (const int rc = SeekDate(start, walk.column); rc != kDbOk) return rc;

  xbase::Table* t = walk.table;
  DBDateTime groupDate;
  std::int32_t groupCount = 0;
  int rc = 0;
  for (; rc == 0 && !t->Eof(); rc = t->Skip(1)) {
    const DBDateTime date = WalkDate(walk);
    if (!end.IsEmpty() && date > end) break;
    bool matches = false;
    if (const int m = RowMatches(walk, matches); m != kDbOk) return m;
    if (!matches) continue;
    if (groupCount > 0 && CompareDates(date, groupDate, granularity) == 0) {
      ++groupCount;
      continue;
    }
    if (groupCount > 0) out.Add(groupDate, groupCount);
    groupDate = date;
    groupCount = 1;
  }
  if (rc != 0 && rc != xbase::kEof)
    if (const int m = MapResult(rc); m != kDbOk) return m;
  // A group is added when the next one begins, so the last one has to be added after the loop.
  if (groupCount > 0) out.Add(groupDate, groupCount);
  return kDbOk;
}

bool CDBAssetTable::HasSideRow(std::int64_t assetId, std::int64_t sideTableId) {
  CDBFieldSetSideTable* side = SideTable(sideTableId);
  if (!side) return false;
  bool found = false;
  side->FindByID(assetId, found, false);
  return found;
}

// Sets scanStatus by a chain of tests in which the first that fails decides: name, catalog entry,
// file time, small thumbnail, large thumbnail. A database error ends the call at once, and the
// records after it keep the status they came with. A null entry ends the list.
int CDBAssetTable::GetScanInfo(const std::vector<CDBAssetRec*>& records, std::uint32_t mask,
                               const CDBIDVector* fieldIds, bool checkThumbnails, bool checkSize,
                               std::uint32_t thumbWidth, std::uint32_t thumbHeight,
                               std::int32_t thumbnailFormat) {
  if (!IsOpen()) return kDbNotOpen;
  CDBCatalog* catalog = Core()->GetCatalog();
  for (CDBAssetRec* rec : records) {
    if (!rec) break;
    if (rec->folderId == 0 || rec->name.empty()) {
      rec->scanStatus = kScanInvalid;
      continue;
    }
    std::int64_t id = 0;
    const int found = FindByName(rec->folderId, rec->name, id);
    if (found == kDbNotFound) {
      rec->scanStatus = kScanNotCatalogued;
      continue;
    }
    if (found != kDbOk) return found;
    rec->id = id;
    // GetRecord fills this same record, so the file's own time is saved before stored values can
    // replace it.
    const DBDateTime fileTime = rec->ftModified;
    if (fieldIds) {
      if (!rec->fieldValues) rec->fieldValues = std::make_unique<FieldValueSet>();
      if (const int rc = InitFields(catalog, *rec->fieldValues, *fieldIds); rc != kDbOk) return rc;
    }
    if (const int rc = GetRecord(id, mask | kAssetMaskLastScanComplete, fieldIds, *rec, true);
        rc != kDbOk)
      return rc;
    // Any difference counts, so a file replaced by an older copy is scanned again too.
    if (fileTime != rec->lastScanComplete) {
      rec->scanStatus = kScanNeeded;
      continue;
    }
    if (!checkThumbnails) {
      rec->scanStatus = kScanUpToDate;
      continue;
    }
    bool exists = false, fits = false;
    if (checkSize) {
      CDBThumbTable* small = catalog->GetThumbTable(kSmallThumbDefinition);
      if (!small) return kDbNoTable;
      if (const int rc = SeekAsset(id); rc != kDbOk) return rc;
      const auto imageWidth = std::uint32_t(GetInt("WIDTH"));
      const auto imageHeight = std::uint32_t(GetInt("HEIGHT"));
      if (const int rc = small->CheckThumbnailLargeEnough(id, thumbWidth, thumbHeight, imageWidth,
                                                          imageHeight, exists, fits);
          rc != kDbOk)
        return rc;
      if (!exists || !fits) {
        rec->scanStatus = exists ? kScanThumbTooSmall : kScanNeeded;
        continue;
      }
    }
    CDBThumbTable* large = catalog->GetThumbTable(kLargeThumbDefinition);
    if (!large) return kDbNoTable;
    if (const int rc =
            large->CheckThumbnailMatch(id, thumbWidth, thumbHeight, exists, fits, thumbnailFormat);
        rc != kDbOk)
      return rc;
    rec->scanStatus = !exists ? kScanNeeded : fits ? kScanUpToDate : kScanThumbMismatch;
  }
  return kDbOk;
}

}  // namespace catalog
