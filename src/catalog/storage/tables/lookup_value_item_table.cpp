#include "catalog/storage/tables/lookup_value_item_table.h"

#include <algorithm>
#include <cstdio>

#include "catalog/storage/catalog.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kFieldColumn = "FLD_SET_ID";
constexpr const char* kAssetColumn = "ASSET_ID";
constexpr const char* kItemColumn = "LLITEM_ID";
constexpr const char* kCombinedColumn = "FSF_LLI_CB";
constexpr const char* kAssetFieldTag = "AFSFID_TAG";
constexpr const char* kAssetLiveTag = "AID_ND_TAG";
constexpr const char* kItemLiveTag = "LLIT_ND_TG";

}  // namespace

xbase::TagList CDBLookupValueItemTable::OwnTags() {
  return {
      {"FSF_ID_TAG", kFieldColumn, "", false, false},
      {"ASS_ID_TAG", kAssetColumn, "", false, false},
      {"LLI_ID_TAG", kItemColumn, "", false, false},
      {kAssetFieldTag, "STRZERO(ASSET_ID, 10) + STRZERO(FLD_SET_ID, 10)", ".NOT. DELETED()", false,
       false},
      {kAssetLiveTag, kAssetColumn, ".NOT. DELETED()", false, false},
      {kItemLiveTag, kItemColumn, ".NOT. DELETED()", false, false},
      {"FSF_LLI_TG", kCombinedColumn, "", false, false},
  };
}

std::string CDBLookupValueItemTable::AssetFieldKey(std::int64_t assetId, std::int64_t fieldId) {
  char key[48];
  std::snprintf(key, sizeof key, "%010lld%010lld", static_cast<long long>(assetId),
                static_cast<long long>(fieldId));
  return key;
}

std::string CDBLookupValueItemTable::FieldItemKey(std::int64_t fieldId, std::int64_t itemId) {
  KeyBuffer buffer;
  return std::string(FieldItemKey(fieldId, itemId, buffer));
}

std::string_view CDBLookupValueItemTable::FieldItemKey(std::int64_t fieldId, std::int64_t itemId,
                                                       KeyBuffer& key) {
  // Written digit by digit for the IDs the catalog hands out (a key for every list value
  // a scan adds); anything else as the format has it.
  constexpr std::int64_t kWidest = 99999999999999999;  // 17 digits
  if (fieldId >= 0 && itemId >= 0 && fieldId <= kWidest && itemId <= kWidest) {
    std::fill(key.begin(), key.begin() + 34, '0');
    for (auto [v, end] : {std::pair{fieldId, 17}, std::pair{itemId, 34}})
      for (int at = end - 1; v > 0; --at, v /= 10) key[std::size_t(at)] = char('0' + v % 10);
    return std::string_view(key.data(), 34);
  }
  const int n = std::snprintf(key.data(), key.size(), "%017lld%017lld",
                              static_cast<long long>(fieldId), static_cast<long long>(itemId));
  return std::string_view(key.data(), std::size_t(std::clamp(n, 0, int(key.size()) - 1)));
}

xbase::FieldList CDBLookupValueItemTable::Columns() {
  return {
      {kFieldColumn, xbase::kTypeDouble, 8},
      {kAssetColumn, xbase::kTypeDouble, 8},
      {kItemColumn, xbase::kTypeDouble, 8},
      {kCombinedColumn, xbase::kTypeText, 38},
  };
}

int CDBLookupValueItemTable::AddRecord(CDBLookupValueItemRec& rec) {
  return UnlockAll(AppendItem(rec));
}

int CDBLookupValueItemTable::AddRecords(std::vector<CDBLookupValueItemRec>& recs) {
  // Held as long as other users' appends may keep the table busy, as a name test waits.
  static std::recursive_mutex processLock;
  TableNameLock hold(processLock, *this);
  if (hold.Result() != kDbOk) return hold.Result();
  int rc = kDbOk;
  for (std::size_t i = 0; i < recs.size() && rc == kDbOk; ++i)
    rc = AppendItem(recs[i], i > 0 ? &recs[i - 1] : nullptr);
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

int CDBLookupValueItemTable::AppendItem(CDBLookupValueItemRec& rec,
                                        const CDBLookupValueItemRec* checked) {
  if (!IsOpen()) return kDbNotOpen;
  // The references are checked before the append starts, so a refusal leaves no started
  // record behind. The field and asset of the row just added before it in the same call
  // (an asset's keywords) are not looked up again.
  const bool newField = !checked || checked->fieldSetFieldId != rec.fieldSetFieldId;
  const bool newAsset = !checked || checked->assetId != rec.assetId;
  if (const int rc = CheckReferences({{TableSlot::kFieldSetField, rec.fieldSetFieldId, newField},
                                      {TableSlot::kAsset, rec.assetId, newAsset},
                                      {TableSlot::kLookupListItem, rec.lookupItemId}});
      rc != kDbOk)
    return rc;
  const int rc = AppendFilled([&] {
    int rc = SetInt64(kFieldColumn, rec.fieldSetFieldId);
    if (rc == kDbOk) rc = SetInt64(kAssetColumn, rec.assetId);
    if (rc == kDbOk) rc = SetInt64(kItemColumn, rec.lookupItemId);
    if (rc == kDbOk) {
      KeyBuffer key;
      rc = SetString(kCombinedColumn, FieldItemKey(rec.fieldSetFieldId, rec.lookupItemId, key));
    }
    return rc;
  });
  if (rc == kDbOk) {
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
  }
  return rc;
}

int CDBLookupValueItemTable::RowsOf(std::int64_t assetId, std::int64_t fieldId,
                                    std::vector<std::int64_t>& recnos) {
  recnos.clear();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kAssetFieldTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  const std::string key = AssetFieldKey(assetId, fieldId);
  for (rc = t->Seek(key); SeekFound(rc); rc = t->SeekNext(key)) recnos.push_back(t->RecNo());
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBLookupValueItemTable::StoreItem(std::int64_t itemId) {
  int rc = SetInt64(kItemColumn, itemId);
  KeyBuffer key;
  if (rc == kDbOk)
    rc = SetString(kCombinedColumn, FieldItemKey(GetInt64(kFieldColumn), itemId, key));
  return rc;
}

int CDBLookupValueItemTable::ReplaceItems(std::int64_t assetId, std::int64_t fieldId,
                                          const CDBIDVector& items) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (items.GetCount() == 0) return kDbOk;
  // The rows are found first and changed after: a deleted row leaves the filtered tag, so
  // walking it while deleting would skip rows.
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOf(assetId, fieldId, rows); rc != kDbOk) return rc;
  const std::vector<std::int64_t>& ids = items.Ids();
  int rc = kDbOk;
  for (std::size_t i = 0; i < rows.size() && rc == kDbOk; ++i) {
    rc = MapResult(t->Go(rows[i]));
    if (rc == kDbOk) rc = LockRecord(rows[i]);
    if (rc != kDbOk) break;
    if (i < ids.size()) {
      rc = StoreItem(ids[i]);
      if (rc == kDbOk) rc = WriteRecord();
    } else {
      rc = MapResult(t->Delete());
    }
  }
  if (const int u = UnlockAll(rc); u != kDbOk) return u;
  for (std::size_t i = rows.size(); i < ids.size(); ++i) {
    CDBLookupValueItemRec rec;
    rec.assetId = assetId;
    rec.fieldSetFieldId = fieldId;
    rec.lookupItemId = ids[i];
    if (const int add = AddRecord(rec); add != kDbOk) return add;
  }
  return kDbOk;
}

int CDBLookupValueItemTable::GetItemIDs(std::int64_t assetId, std::int64_t fieldId,
                                        CDBIDVector& out) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOf(assetId, fieldId, rows); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  for (std::int64_t r : rows) {
    if (const int rc = MapResult(t->Go(r)); rc != kDbOk) return rc;
    out.Add(GetInt64(kItemColumn));
  }
  return kDbOk;
}

int CDBLookupValueItemTable::HasItems(std::int64_t assetId, std::int64_t fieldId, bool& found) {
  found = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const int rc = t->Lookup(kAssetFieldTag, AssetFieldKey(assetId, fieldId));
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (SeekFound(rc)) found = true;
  return SeekFound(rc) || SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBLookupValueItemTable::Exists(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId,
                                    bool& found) {
  found = false;
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOf(assetId, fieldId, rows); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  for (std::int64_t r : rows) {
    if (const int rc = MapResult(t->Go(r)); rc != kDbOk) return rc;
    if (GetInt64(kItemColumn) == itemId) {
      found = true;
      break;
    }
  }
  return kDbOk;
}

int CDBLookupValueItemTable::GetIDsOfField(std::int64_t fieldId, CDBIDVector& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("FSF_ID_TAG");
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(fieldId)); SeekFound(rc); rc = t->SeekNext(double(fieldId)))
    if (!t->Deleted()) out.Add(GetInt64(kIdColumn));
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBLookupValueItemTable::DeleteByAsset(std::int64_t assetId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kAssetLiveTag, double(assetId), rows, false); rc != kDbOk) return rc;
  if (rows.empty()) return kDbNotFound;
  return DeleteRecNos(rows, false);
}

int CDBLookupValueItemTable::DeleteByAssetAndField(std::int64_t assetId, std::int64_t fieldId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOf(assetId, fieldId, rows); rc != kDbOk) return rc;
  return DeleteRecNos(rows, false);
}

int CDBLookupValueItemTable::DeleteByItem(std::int64_t itemId) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsOfKey(kItemLiveTag, double(itemId), rows, false); rc != kDbOk) return rc;
  return DeleteRecNos(rows, false);
}

}  // namespace catalog
