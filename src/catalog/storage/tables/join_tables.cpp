/*
 * Keeps three link tables of the catalog: sync devices to assets, categories to assets, and
 * field-set fields to field-set definitions. Each AddRecord checks that the linked rows exist, and
 * holds the table lock from the look for an existing pair to the append, so two processes cannot
 * add the same pair. Bulk reads and deletes first gather record numbers by key and then visit
 * them. Category changes end in a change notice once the locks are gone. The field links are
 * answered from a memory cache that the writers here mark stale. The import methods translate the
 * source row's IDs to this catalog's before they match or add.
 */
#include "catalog/storage/tables/join_tables.h"

#include <cstdio>
#include <unordered_set>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr std::uint32_t kCategoryLinkMask = 32;

// The format must give the same text as the STRZERO expression of the tag that is sought, digit
// for digit, or the seek misses rows that are there.
std::string TwoIds(const char* format, std::int64_t a, std::int64_t b) {
  // Two 64-bit numbers take at most 20 characters each with their sign, so 40 and the terminator
  // fit in 48.
  char key[48];
  std::snprintf(key, sizeof key, format, static_cast<long long>(a), static_cast<long long>(b));
  return key;
}

// The look for an existing pair and the append become one step for every process; the
// caller's UnlockAll releases the lock (unless an optimisation bracket holds the table).
int TakeTableLock(xbase::Table* t) {
  // A lock that is already held counts as success and is not asked for again, so an add inside a
  // longer bracket works under the bracket's lock.
  return t->HoldsTableLock() ? xbase::kSuccess : t->LockAll();
}

// Seeks a text key: kDbOk with `found`, or the engine's failure mapped.
int SeekKey(CDBTableBase& table, const char* tag, const std::string& key, bool& found) {
  // A missing key is not a failure: it answers kDbOk with `found` false. When `found` is true the
  // table stands on the matching row, and callers go on to use RecNo or read columns from there.
  found = false;
  xbase::Table* t = table.GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(tag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  rc = t->Seek(key);
  if (SeekFound(rc)) {
    found = true;
    return kDbOk;
  }
  return SeekMissed(rc) ? kDbOk : table.MapResult(rc);
}

}  // namespace

// ================================================================ JoinSyncDeviceAsset

namespace {
constexpr const char* kDeviceColumn = "SYNCDEV_ID";
constexpr const char* kSyncPairTag = "SAJ_TAG";
constexpr const char* kDeviceTag = "SYD_ID_TAG";

}  // namespace

// The pair tag leaves out deleted rows, so a pair whose row was deleted can be added again. The
// IS_DELETED column is separate from that: a row marked with it is still in the tag and still
// blocks a second add.
xbase::TagList CDBJoinSyncDeviceAssetTable::OwnTags() {
  return {
      {kDeviceTag, kDeviceColumn, "", false, false},
      {"ASS_ID_TAG", "ASSET_ID", "", false, false},
      {kSyncPairTag, "STRZERO(SYNCDEV_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()", false,
       false},
  };
}

// Device 12 and asset 345 give "00000000000000012" followed by "00000000000000345", 34 characters.
// The widths of 17 must change together with those in the tag expression.
std::string CDBJoinSyncDeviceAssetTable::PairKey(std::int64_t syncDeviceId, std::int64_t assetId) {
  return TwoIds("%017lld%017lld", syncDeviceId, assetId);
}

// IDs are stored as doubles, which hold whole numbers exactly up to 2 to the power 53. That is 16
// digits, within the 17 of the pair key, and it is why the seeks on the ID tags convert their key
// to double.
xbase::FieldList CDBJoinSyncDeviceAssetTable::Columns() {
  return {
      {kDeviceColumn, xbase::kTypeDouble, 8}, {"ASSET_ID", xbase::kTypeDouble, 8},
      {"FOLDER_ID", xbase::kTypeDouble, 8},   {"IS_DELETED", xbase::kTypeInteger, 4},
      {"DEVFILEPTH", xbase::kTypeMemo, 4},    {"DEVFILEDTE", xbase::kTypeDateTime, 8},
  };
}

int CDBJoinSyncDeviceAssetTable::FindByDeviceAndAsset(std::int64_t syncDeviceId,
                                                      std::int64_t assetId, bool& found) {
  return SeekKey(*this, kSyncPairTag, PairKey(syncDeviceId, assetId), found);
}

// Reads the row the table stands on, so the caller must have positioned it first.
void CDBJoinSyncDeviceAssetTable::ReadRecord(CDBJoinSyncDeviceAssetRec& out) const {
  out.id = GetInt64(kIdColumn);
  out.syncDeviceId = GetInt64(kDeviceColumn);
  out.assetId = GetInt64("ASSET_ID");
  out.deleted = std::uint8_t(GetInt("IS_DELETED"));
  out.devicePath = GetMemo("DEVFILEPTH");
  GetDateTime(out.deviceDate, "DEVFILEDTE");
  GetDateTime(out.ts);
}

// Asset ID 0 is allowed and stands for no asset: its reference is not checked and no duplicate is
// looked for, so a device can have several such rows. For other assets a pair that is present
// answers kDbExists. rec.id is set only when the append succeeds.
int CDBJoinSyncDeviceAssetTable::AddRecord(CDBJoinSyncDeviceAssetRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = CheckReferences({{TableSlot::kSyncDevice, rec.syncDeviceId},
                                      {TableSlot::kAsset, rec.assetId, rec.assetId != 0}});
      rc != kDbOk)
    return rc;
  // From here on each way out goes through UnlockAll, which takes the result code along; a plain
  // return would leave the table locked for other processes.
  if (const int rc = MapResult(TakeTableLock(t)); rc != kDbOk) return rc;
  if (rec.assetId != 0) {
    bool found = false;
    if (const int rc = FindByDeviceAndAsset(rec.syncDeviceId, rec.assetId, found); rc != kDbOk)
      return UnlockAll(rc);
    if (found) return UnlockAll(kDbExists);
  }
  const int rc = AppendFilled([&] {
    int set = SetInt64(kDeviceColumn, rec.syncDeviceId);
    if (set == kDbOk) set = SetInt64("ASSET_ID", rec.assetId);
    if (set == kDbOk) set = SetInt64("FOLDER_ID", 0);
    if (set == kDbOk) set = SetInt("IS_DELETED", rec.deleted);
    if (set == kDbOk) set = SetMemo("DEVFILEPTH", rec.devicePath);
    if (set == kDbOk) set = SetDateTime(rec.deviceDate, "DEVFILEDTE");
    return set;
  });
  if (rc == kDbOk) rec.id = GetInt64(kIdColumn);
  return UnlockAll(rc);
}

// The row is found by its device and asset, not by rec.id, and those two columns are never changed
// here. A table that is not open is answered by the look-up, before the handle is used.
int CDBJoinSyncDeviceAssetTable::EditRecord(const CDBJoinSyncDeviceAssetRec& rec) {
  xbase::Table* t = GetDataHandle();
  bool found = false;
  if (const int rc = FindByDeviceAndAsset(rec.syncDeviceId, rec.assetId, found); rc != kDbOk)
    return rc;
  if (!found) return kDbNotFound;
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  // The record is const, so the date is handed over as a local copy.
  DBDateTime date = rec.deviceDate;
  int rc = SetInt("IS_DELETED", rec.deleted);
  if (rc == kDbOk) rc = SetMemo("DEVFILEPTH", rec.devicePath);
  if (rc == kDbOk) rc = SetDateTime(date, "DEVFILEDTE");
  return UnlockAll(rc);
}

int CDBJoinSyncDeviceAssetTable::GetRecord(std::int64_t id, CDBJoinSyncDeviceAssetRec& out) {
  return ReadLiveRow(id, [&] { ReadRecord(out); });
}

int CDBJoinSyncDeviceAssetTable::GetListBySyncDevice(
    std::int64_t syncDeviceId, bool onlyMarked,
    foundation::CollectionClass<CDBJoinSyncDeviceAssetRec>& out) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kDeviceTag, double(syncDeviceId), rows, true); rc != kDbOk)
    return rc;
  auto walk = [&](const std::function<bool()>& each) {
    // Returning true moves on to the next row. With onlyMarked, a row whose IS_DELETED is not 1 is
    // passed over this way and never reaches the collection.
    return ForEachRecNo(rows, [&] { return (onlyMarked && GetInt("IS_DELETED") != 1) || each(); });
  };
  return CollectRows(
      walk, out, [this](CDBJoinSyncDeviceAssetRec& rec) { ReadRecord(rec); }, true);
}

// Only sets the flag; the rows stay until DeleteMarkedRecords removes them for their device. Each
// row is locked, written and unlocked by itself, so a failure part-way leaves the earlier rows
// marked. No rows for the asset is kDbOk.
int CDBJoinSyncDeviceAssetTable::MarkDeletedByAsset(std::int64_t assetId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey("ASS_ID_TAG", double(assetId), rows, true); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  for (std::int64_t r : rows) {
    int rc = MapResult(t->Go(r));
    if (rc == kDbOk) rc = LockRecord(r);
    if (rc == kDbOk) rc = SetInt("IS_DELETED", 1);
    if (rc == kDbOk) rc = WriteRecord();
    rc = UnlockAll(rc);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

// The marked rows are gathered in full before the first delete, so the walk does not run over rows
// that are being removed. Finding nothing marked is no error of its own, unlike
// DeleteBySyncDevice, which answers kDbNotFound for a device without rows.
int CDBJoinSyncDeviceAssetTable::DeleteMarkedRecords(std::int64_t syncDeviceId) {
  std::vector<std::int64_t> rows, marked;
  if (const int rc = RowsOfKey(kDeviceTag, double(syncDeviceId), rows, true); rc != kDbOk)
    return rc;
  const int rc = ForEachRecNo(rows, [&] {
    if (GetInt("IS_DELETED") == 1) marked.push_back(GetDataHandle()->RecNo());
    return true;
  });
  return rc == kDbOk ? DeleteRecNos(marked, true) : rc;
}

int CDBJoinSyncDeviceAssetTable::DeleteBySyncDevice(std::int64_t syncDeviceId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kDeviceTag, double(syncDeviceId), rows, true); rc != kDbOk)
    return rc;
  if (rows.empty()) return kDbNotFound;
  return DeleteRecNos(rows, true);
}

// ================================================================ JoinCategoryAsset

namespace {
constexpr const char* kCategoryColumn = "CAT_ID";
constexpr const char* kCategoryTag = "CAT_ID_TAG";
constexpr const char* kCategoryPairTag = "CAJ_TAG";
constexpr const char* kAssetLiveTag = "AID_ND_TAG";

}  // namespace

// Two tags on ASSET_ID: the plain one, and AID_ND_TAG, which holds live rows only. CAT_ID_TAG has
// no filter, so it still reaches deleted links, and ImportMatch depends on that to bring them
// back.
xbase::TagList CDBJoinCategoryAssetTable::OwnTags() {
  return {
      {kCategoryTag, kCategoryColumn, "", false, false},
      {"ASS_ID_TAG", "ASSET_ID", "", false, false},
      {kAssetLiveTag, "ASSET_ID", ".NOT. DELETED()", false, false},
      {kCategoryPairTag, "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", ".NOT. DELETED()", false,
       false},
  };
}

// Category 7 and asset 42 give "00000000070000000042": ten digits each here, against 17 in the
// sync table, as the tag expression has it.
std::string CDBJoinCategoryAssetTable::PairKey(std::int64_t categoryId, std::int64_t assetId) {
  return TwoIds("%010lld%010lld", categoryId, assetId);
}

xbase::FieldList CDBJoinCategoryAssetTable::Columns() {
  return {
      {kCategoryColumn, xbase::kTypeDouble, 8},
      {"ASSET_ID", xbase::kTypeDouble, 8},
      {"SORT_ORDER", xbase::kTypeInteger, 4},
  };
}

// False without a core or a catalog, where nobody can be told; the callers here ignore the answer,
// so a change stands whether or not the notice went out.
bool CDBJoinCategoryAssetTable::Notify() {
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  return catalog && catalog->FireChangeNotification(kCategoryLinkMask);
}

void CDBJoinCategoryAssetTable::ReadRecord(CDBJoinCategoryAssetRec& out) const {
  out.id = GetInt64(kIdColumn);
  out.assetId = GetInt64("ASSET_ID");
  out.categoryId = GetInt64(kCategoryColumn);
  out.sortOrder = GetInt("SORT_ORDER");
  GetDateTime(out.ts);
}

// Turns a missing pair into kDbNotFound, for callers that need the row. On kDbOk the table stands
// on it, ready to be locked, read or deleted.
int CDBJoinCategoryAssetTable::SeekPair(std::int64_t categoryId, std::int64_t assetId) {
  bool found = false;
  if (const int rc = SeekKey(*this, kCategoryPairTag, PairKey(categoryId, assetId), found);
      rc != kDbOk)
    return rc;
  return found ? kDbOk : kDbNotFound;
}

int CDBJoinCategoryAssetTable::FindByCategoryAndAsset(std::int64_t categoryId, std::int64_t assetId,
                                                      bool& found) {
  return SeekKey(*this, kCategoryPairTag, PairKey(categoryId, assetId), found);
}

// The caller must hold the table lock and release it afterwards. The pair is looked up before the
// references, so a link that exists answers kDbExists without the cost of checking them. With
// checkCategory false the caller has already checked the category.
int CDBJoinCategoryAssetTable::AddLocked(CDBJoinCategoryAssetRec& rec, bool checkCategory) {
  bool found = false;
  if (const int rc = FindByCategoryAndAsset(rec.categoryId, rec.assetId, found); rc != kDbOk)
    return rc;
  if (found) return kDbExists;
  if (const int rc = CheckReferences({{TableSlot::kAsset, rec.assetId},
                                      {TableSlot::kCategory, rec.categoryId, checkCategory}});
      rc != kDbOk)
    return rc;
  const int rc = AppendFilled([&] {
    int set = SetInt64(kCategoryColumn, rec.categoryId);
    if (set == kDbOk) set = SetInt64("ASSET_ID", rec.assetId);
    if (set == kDbOk) set = SetInt("SORT_ORDER", rec.sortOrder);
    return set;
  });
  if (rc == kDbOk) {
    rec.id = GetInt64(kIdColumn);
    // The row's time stamp is read back so that the caller's record matches what was stored.
    GetDateTime(rec.ts);
  }
  return rc;
}

int CDBJoinCategoryAssetTable::AddRecord(CDBJoinCategoryAssetRec& rec, bool notify) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = MapResult(TakeTableLock(t)); rc != kDbOk) return rc;
  // Unlocking comes before the notice, so whoever reacts to it does not find the table still
  // locked by this add.
  const int rc = UnlockAll(AddLocked(rec, true));
  if (rc == kDbOk && notify) Notify();
  return rc;
}

// Links that exist count as done, so the list may repeat an asset: for 5, 5, 9 the second 5 meets
// kDbExists, which becomes kDbOk, and 9 is still added. Any other failure ends the loop; links
// added before it stay. A null list is accepted only when count is not above 0.
int CDBJoinCategoryAssetTable::AddAssetsToCategory(std::int64_t categoryId,
                                                   const std::int64_t* assetIds, int count) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (count > 0 && !assetIds) return kDbInvalidArg;
  if (const int rc = CheckReference(Catalogued(TableSlot::kCategory), categoryId); rc != kDbOk)
    return rc;
  // One lock over the whole list: the adds of a large selection do not pay for a lock each.
  if (const int rc = MapResult(TakeTableLock(t)); rc != kDbOk) return rc;
  int rc = kDbOk;
  for (int i = 0; i < count && rc == kDbOk; ++i) {
    CDBJoinCategoryAssetRec rec;
    rec.categoryId = categoryId;
    rec.assetId = assetIds[i];
    // The category was checked once before the lock, so it is not checked again for each asset.
    rc = AddLocked(rec, false);
    if (rc == kDbExists) rc = kDbOk;
  }
  rc = UnlockAll(rc);
  if (rc == kDbOk) Notify();
  return rc;
}

int CDBJoinCategoryAssetTable::IsCategoryUsed(std::int64_t categoryId, bool& used) {
  used = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int s = t->SelectTag(kCategoryTag);
  if (s == xbase::kNoTag) return kDbNoTag;
  s = t->Seek(double(categoryId));
  used = SeekFound(s);
  // A seek that finds nothing is a valid answer here, with `used` false; only other engine codes
  // become errors.
  return SeekFound(s) || SeekMissed(s) ? kDbOk : MapResult(s);
}

int CDBJoinCategoryAssetTable::IsAssetCategorized(std::int64_t assetId, bool& found, int) {
  // A seek on the tag of live rows answers at once whatever the position: the deleted rows
  // the walk would have skipped are not in it.
  found = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kAssetLiveTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  rc = t->Seek(double(assetId));
  found = SeekFound(rc);
  return SeekFound(rc) || SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBJoinCategoryAssetTable::CategoriesOfAsset(std::int64_t assetId,
                                                 std::vector<std::int64_t>& categoryIds) {
  categoryIds.clear();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kAssetLiveTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  const double key = double(assetId);
  // The loop ends on the first code that is not a hit. Running out of matching rows is the normal
  // end and gives kDbOk; after a real failure the list holds just the categories read so far.
  for (rc = t->Seek(key); SeekFound(rc); rc = t->SeekNext(key))
    categoryIds.push_back(GetInt64("CAT_ID"));
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

// `order` is left as it was unless the link exists; a missing link answers kDbNotFound.
int CDBJoinCategoryAssetTable::GetSortOrder(std::int64_t categoryId, std::int64_t assetId,
                                            std::int32_t& order) {
  if (const int rc = SeekPair(categoryId, assetId); rc != kDbOk) return rc;
  order = GetInt("SORT_ORDER");
  return kDbOk;
}

int CDBJoinCategoryAssetTable::SetSortOrder(std::int64_t categoryId, std::int64_t assetId,
                                            std::int32_t order) {
  // The seek also positions the table: the record number locked next and the column set after it
  // belong to the row found here.
  if (const int rc = SeekPair(categoryId, assetId); rc != kDbOk) return rc;
  int rc = LockRecord(GetDataHandle()->RecNo());
  if (rc == kDbOk) rc = SetInt("SORT_ORDER", order);
  rc = UnlockAll(rc);
  if (rc == kDbOk) Notify();
  return rc;
}

int CDBJoinCategoryAssetTable::GetByAsset(
    std::int64_t assetId, foundation::CollectionClass<CDBJoinCategoryAssetRec>& out) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kAssetLiveTag, double(assetId), rows, true); rc != kDbOk) return rc;
  auto walk = [&](const std::function<bool()>& each) { return ForEachRecNo(rows, each); };
  return CollectRows(
      walk, out, [this](CDBJoinCategoryAssetRec& rec) { ReadRecord(rec); }, true);
}

// Works in two passes: the asset IDs are gathered from the links first, then each asset is read
// from the Asset table. On a failure the assets read before it remain in `out`.
int CDBJoinCategoryAssetTable::GetAssetsOfCategory(std::int64_t categoryId,
                                                   foundation::CollectionClass<CDBAssetRec>& out) {
  auto* assets = static_cast<CDBAssetTable*>(Catalogued(TableSlot::kAsset));
  if (!assets) return kDbNoTable;
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kCategoryTag, double(categoryId), rows, true); rc != kDbOk)
    return rc;
  std::vector<std::int64_t> assetIds;
  if (const int rc = ForEachRecNo(rows,
                                  [&] {
                                    assetIds.push_back(GetInt64("ASSET_ID"));
                                    return true;
                                  });
      rc != kDbOk)
    return rc;
  // Only these columns are asked for, so the listed records are not complete asset records and
  // should not be written back as such.
  constexpr std::uint32_t kListColumns = asset_column::kFileType | asset_column::kFolder |
                                         asset_column::kName | asset_column::kSortOrder;
  for (std::int64_t id : assetIds) {
    // An asset is listed once even if two links name it, and one that the collection held before
    // the call is left alone.
    if (out.Lookup(id)) continue;
    auto rec = std::make_unique<CDBAssetRec>();
    const int rc = assets->GetRecord(id, kListColumns, nullptr, *rec, true);
    // A link left behind by an asset deleted elsewhere names nothing to list.
    if (rc == kDbNotFound) continue;
    if (rc != kDbOk) return rc;
    rec->found = 1;
    // The collection takes over ownership of the record, under the asset's ID, which is the key
    // the Lookup above tests.
    AddOwned(out, id, std::move(rec));
  }
  return kDbOk;
}

int CDBJoinCategoryAssetTable::RemoveAssetsFromCategory(std::int64_t categoryId,
                                                        const std::int64_t* assetIds, int count) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (count > 0 && !assetIds) return kDbInvalidArg;
  // Every asset is tried; the first failure is the answer, so a later success cannot hide
  // a link that stayed.
  int result = kDbOk;
  for (int i = 0; i < count; ++i) {
    int rc = SeekPair(categoryId, assetIds[i]);
    // An asset that is not in the category is already as wanted, so it does not count as a
    // failure.
    if (rc == kDbNotFound) continue;
    if (rc == kDbOk) rc = LockRecord(t->RecNo());
    if (rc == kDbOk) rc = MapResult(t->Delete());
    if (result == kDbOk) result = rc;
  }
  result = UnlockAll(result);
  if (result == kDbOk) Notify();
  return result;
}

// Removes the live links of each asset in whatever category. Unlike RemoveAssetsFromCategory it
// stops at the first failure; an asset without links is simply passed.
int CDBJoinCategoryAssetTable::UncategorizeAssets(const std::int64_t* assetIds, int count) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (count > 0 && !assetIds) return kDbInvalidArg;
  int rc = kDbOk;
  for (int i = 0; i < count && rc == kDbOk; ++i) {
    std::vector<std::int64_t> rows;
    // The record numbers are collected before deleting because a deleted row drops out of this
    // tag, and stepping along the tag at the same time would lose the place.
    rc = RowsOfKey(kAssetLiveTag, double(assetIds[i]), rows, true);
    for (std::size_t k = 0; k < rows.size() && rc == kDbOk; ++k) {
      rc = MapResult(t->Go(rows[k]));
      if (rc == kDbOk) rc = LockRecord(rows[k]);
      if (rc == kDbOk) rc = MapResult(t->Delete());
    }
  }
  rc = UnlockAll(rc);
  if (rc == kDbOk) Notify();
  return rc;
}

// An asset without live links answers kDbNotFound and sends no notice, so a caller clearing up
// after an asset has to expect that code.
int CDBJoinCategoryAssetTable::DeleteByAsset(std::int64_t assetId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kAssetLiveTag, double(assetId), rows, true); rc != kDbOk) return rc;
  if (rows.empty()) return kDbNotFound;
  const int rc = DeleteRecNos(rows, false);
  if (rc == kDbOk) Notify();
  return rc;
}

int CDBJoinCategoryAssetTable::DeleteByCategory(std::int64_t categoryId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kCategoryTag, double(categoryId), rows, true); rc != kDbOk)
    return rc;
  if (rows.empty()) return kDbNotFound;
  const int rc = DeleteRecNos(rows, true);
  if (rc == kDbOk) Notify();
  return rc;
}

// Finds the row here that stands for the source's current link. kDbOk with matchedId 0 means there
// is none; kDbRemapExcluded means that the asset or category was left out of the import.
int CDBJoinCategoryAssetTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  CDBTableBase* categories = Catalogued(TableSlot::kCategory);
  CDBTableBase* assets = Catalogued(TableSlot::kAsset);
  if (!categories || !assets) return kDbNoTable;
  const std::int64_t categoryId = categories->RemappedID(source->GetInt64(kCategoryColumn));
  const std::int64_t assetId = assets->RemappedID(source->GetInt64("ASSET_ID"));
  if (assetId == -1 || categoryId == -1) return kDbRemapExcluded;
  // Deleted links count: the match is brought back instead of a second row added. A live
  // link wins over a deleted one.
  xbase::Table* t = GetDataHandle();
  // The pair tag would be the direct way but holds no deleted rows, so the category's links are
  // walked and compared by asset.
  int rc = t->SelectTag(kCategoryTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(categoryId)); SeekFound(rc); rc = t->SeekNext(double(categoryId))) {
    if (GetInt64("ASSET_ID") != assetId) continue;
    // Suppose the walk meets deleted row 11 and then live row 15 for the pair: matchedId becomes
    // 11, then 15, and the walk stops. With deleted rows alone, the first one met is kept.
    if (matchedId == 0 || !t->Deleted()) matchedId = GetInt64(kIdColumn);
    if (!t->Deleted()) break;
  }
  return SeekFound(rc) || SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBJoinCategoryAssetTable::ImportUpdate(CDBTableBase* source, std::int64_t id) {
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // The match may be a deleted link, so it is made live before anything is written to it. Of the
  // source's values only the sort order is taken over, as the pair is already the same.
  if (const int rc = UndeleteByID(id); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  int rc = t->SelectTag(kIdTag);
  if (rc == 0) rc = t->Seek(double(id));
  if (const int m = MapResult(rc); m != kDbOk) return m;
  // A code other than 0 that did not map to an error means the seek did not land on the ID, so
  // there is no row to lock.
  if (rc != 0) return kDbNotFound;
  int m = LockRecord(t->RecNo());
  if (m == kDbOk) m = SetInt("SORT_ORDER", source->GetInt("SORT_ORDER"));
  if (m == kDbOk) m = WriteRecord();
  return UnlockAll(m);
}

int CDBJoinCategoryAssetTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  CDBTableBase* categories = Catalogued(TableSlot::kCategory);
  CDBTableBase* assets = Catalogued(TableSlot::kAsset);
  if (!categories || !assets) return kDbNoTable;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // Both ends must have a counterpart here; a link with one end excluded would point at nothing.
  if (assets->RemappedID(source->GetInt64("ASSET_ID")) == -1 ||
      categories->RemappedID(source->GetInt64(kCategoryColumn)) == -1)
    return kDbRemapExcluded;
  return ImportAddJoin(source, {TableSlot::kCategory, kCategoryColumn},
                       {TableSlot::kAsset, "ASSET_ID"}, newId);
}

// ================================================================ JoinFieldDefn

namespace {
// The names are easy to confuse: FLD_SET_ID holds the ID of a field, and FSD_ID that of the
// field-set definition it belongs to. Swapping them would still store valid numbers, but link the
// wrong rows.
constexpr const char* kFieldColumn = "FLD_SET_ID";
constexpr const char* kFieldSetColumn = "FSD_ID";

}  // namespace

xbase::TagList CDBJoinFieldDefnTable::OwnTags() {
  return {
      {"FSF_ID_TAG", kFieldColumn, "", false, false},
      {"FSD_ID_TAG", kFieldSetColumn, "", false, false},
  };
}

xbase::FieldList CDBJoinFieldDefnTable::Columns() {
  return {
      {kFieldColumn, xbase::kTypeDouble, 8},
      {kFieldSetColumn, xbase::kTypeDouble, 8},
  };
}

// The cache is marked stale whatever the result, which costs at most one needless reload.
int CDBJoinFieldDefnTable::DeleteByID(std::int64_t id) {
  const int rc = CDBTableBase::DeleteByID(id);
  MarkStale();
  return rc;
}

int CDBJoinFieldDefnTable::AppendFromRecord(CDBTableBase* source, std::int64_t& newId) {
  MarkStale();
  return AppendCopyOf(source, kIdColumn, newId);
}

int CDBJoinFieldDefnTable::SetPair(std::int64_t fieldId, std::int64_t fieldSetId) {
  const int rc = SetInt64(kFieldColumn, fieldId);
  return rc == kDbOk ? SetInt64(kFieldSetColumn, fieldSetId) : rc;
}

// `id` is written only on a match, so callers must test `found` first. The walk goes over the
// field's links and stops at the first with the wanted definition.
int CDBJoinFieldDefnTable::FindByFieldAndDefinition(std::int64_t fieldId, std::int64_t fieldSetId,
                                                    bool& found, std::int64_t& id) {
  found = false;
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey("FSF_ID_TAG", double(fieldId), rows, true); rc != kDbOk) return rc;
  return ForEachRecNo(rows, [&] {
    if (GetInt64(kFieldSetColumn) != fieldSetId) return true;
    found = true;
    id = GetInt64(kIdColumn);
    return false;
  });
}

int CDBJoinFieldDefnTable::AddRecord(std::int64_t fieldId, std::int64_t fieldSetId,
                                     std::int64_t& id) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = CheckReferences(
          {{TableSlot::kFieldSetDefn, fieldSetId}, {TableSlot::kFieldSetField, fieldId}});
      rc != kDbOk)
    return rc;
  if (const int rc = MapResult(TakeTableLock(t)); rc != kDbOk) return rc;
  MarkStale();
  bool found = false;
  // An existing link's ID is caught in a local, so on kDbExists the caller's `id` keeps its value.
  std::int64_t existing = 0;
  int rc = FindByFieldAndDefinition(fieldId, fieldSetId, found, existing);
  if (rc == kDbOk && found) rc = kDbExists;
  if (rc == kDbOk) rc = AppendFilled([&] { return SetPair(fieldId, fieldSetId); });
  if (rc == kDbOk) id = GetInt64(kIdColumn);
  return UnlockAll(rc);
}

// Loads the links into memory, or keeps what is there. The look-ups below must call it first and
// use cache_ only on kDbOk.
int CDBJoinFieldDefnTable::EnsureCache() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const std::int64_t count = t->RecCount();
  const std::uint64_t counter = t->IndexChangeCounter();
  // The cache holds while the row count has not grown and the index counter is unchanged. Loaded
  // at 10 rows, it is reloaded once the table has 11; a negative cachedCount_ means nothing usable
  // is loaded.
  if (cachedCount_ >= 0 && count <= cachedCount_ && counter == cachedCounter_) return kDbOk;
  cache_.clear();
  std::unordered_set<std::int64_t> seen;
  int rc = MapResult(t->SelectTag(kIdNdTag));
  // Starting from 1 when the tag could not be selected keeps the loop from running at all.
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip()) {
    CDBJoinFieldDefnRec e;
    e.id = GetInt64(kIdColumn);
    e.fieldSetFieldId = GetInt64(kFieldColumn);
    e.fieldSetDefnId = GetInt64(kFieldSetColumn);
    // An ID met twice shows a damaged table or index; the load fails, and the stale mark below
    // keeps the partial list from being used by a later call.
    if (!seen.insert(e.id).second) {
      rc = kDbUniqueViolation;
      break;
    }
    cache_.push_back(e);
  }
  // This count was taken before the walk, so a row appended during it makes the next count larger
  // and forces a reload.
  cachedCount_ = count;
  cachedCounter_ = t->IndexChangeCounter();
  if (rc != kDbOk) MarkStale();
  return rc;
}

int CDBJoinFieldDefnTable::GetFieldsOfDefinition(
    std::int64_t fieldSetId, foundation::CollectionClass<CDBFieldSetFieldRec>& out) {
  auto* fields = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
  if (!fields) return kDbNoTable;
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  // The answer for a definition that no cached link names.
  int result = kDbNotFound;
  for (const CDBJoinFieldDefnRec& e : cache_) {
    if (e.fieldSetDefnId != fieldSetId) continue;
    // A field may appear once per definition. The test also trips on a field already in `out`, so
    // the collection should not hold this definition's fields beforehand.
    if (out.Lookup(e.fieldSetFieldId)) return kDbUniqueViolation;
    auto rec = std::make_unique<CDBFieldSetFieldRec>();
    result = fields->GetRecord(e.fieldSetFieldId, *rec);
    if (result == kDbOk) AddOwned(out, e.fieldSetFieldId, std::move(rec));
  }
  return result;
}

// Appends to `out` without clearing it; a definition without links adds nothing and is still
// kDbOk.
int CDBJoinFieldDefnTable::GetJoinIDsOfDefinition(std::int64_t fieldSetId, CDBIDVector& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  for (const CDBJoinFieldDefnRec& e : cache_)
    if (e.fieldSetDefnId == fieldSetId) out.Add(e.id);
  return kDbOk;
}

int CDBJoinFieldDefnTable::GetJoinIDsOfField(std::int64_t fieldId, CDBIDVector& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  for (const CDBJoinFieldDefnRec& e : cache_)
    if (e.fieldSetFieldId == fieldId) out.Add(e.id);
  return kDbOk;
}

// Gives the two IDs of this catalog for the source's current link. Both are valid only on kDbOk,
// since fieldSetId may already be set when the field turns out to have no match.
int CDBJoinFieldDefnTable::MapSource(CDBTableBase* source, std::int64_t& fieldId,
                                     std::int64_t& fieldSetId) {
  fieldId = fieldSetId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  CDBTableBase* sets = Catalogued(TableSlot::kFieldSetDefn);
  auto* fields = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
  if (!sets || !fields) return kDbNoTable;
  fieldSetId = sets->RemappedID(source->GetInt64(kFieldSetColumn));
  if (fieldSetId <= 0) return kDbRemapExcluded;
  // Field IDs are a catalog's own: the source field is known here by its display name,
  // and only a field of the same data type holds the same values.
  CDBCatalog* sourceCatalog = source->Core() ? source->Core()->GetCatalog() : nullptr;
  auto* sourceFields =
      sourceCatalog
          ? static_cast<CDBFieldSetFieldTable*>(sourceCatalog->GetTable(TableSlot::kFieldSetField))
          : nullptr;
  if (!sourceFields) return kDbRemapExcluded;
  CDBFieldSetFieldRec from, to;
  if (sourceFields->GetRecord(source->GetInt64(kFieldColumn), from) != kDbOk)
    return kDbRemapExcluded;
  // Say source field 12 is called "Location" and field 30 here has that name: fieldId becomes 30
  // if the data types agree. With another type, or no such name, the link is reported as excluded.
  if (fields->GetRecordByDisplayName(from.displayName, to) != kDbOk) return kDbRemapExcluded;
  if (to.dataType != from.dataType) return kDbRemapExcluded;
  fieldId = to.id;
  return kDbOk;
}

int CDBJoinFieldDefnTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  std::int64_t fieldId = 0, fieldSetId = 0;
  if (const int rc = MapSource(source, fieldId, fieldSetId); rc != kDbOk) return rc;
  bool found = false;
  std::int64_t id = 0;
  if (const int rc = FindByFieldAndDefinition(fieldId, fieldSetId, found, id); rc != kDbOk)
    return rc;
  if (found) matchedId = id;
  return kDbOk;
}

// The row holds nothing but the pair, which already matched, so there is no value to copy.
int CDBJoinFieldDefnTable::ImportUpdate(CDBTableBase*, std::int64_t) {
  MarkStale();
  return kDbOk;
}

int CDBJoinFieldDefnTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  std::int64_t fieldId = 0, fieldSetId = 0;
  if (const int rc = MapSource(source, fieldId, fieldSetId); rc != kDbOk) return rc;
  MarkStale();
  // The source row is copied first and its two ID columns are then overwritten with the mapped
  // ones, as the source's own field ID means nothing in this catalog.
  return AppendCopyOf(source, kIdColumn, newId, [&] { return SetPair(fieldId, fieldSetId); });
}

}  // namespace catalog
