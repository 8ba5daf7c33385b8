// The backup sets, units and the assets stored in them.
#include "catalog/storage/tables/backup_tables.h"

#include <algorithm>
#include <set>

#include "catalog/storage/catalog.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kLiveFilter = ".NOT. DELETED()";
constexpr const char* kRootTag = "ROOT_TAG";
constexpr const char* kDateTag = "DATE_TAG";
constexpr const char* kUnitTag = "BK_ID_TAG";
constexpr const char* kAssetTag = "ASS_ID_TAG";

// The folder part of a location, with its closing '/', and the file name after it.
std::string FolderOf(const std::string& location) {
  const std::size_t slash = location.rfind('/');
  return slash == std::string::npos ? std::string() : location.substr(0, slash + 1);
}
std::string FileNameOf(const std::string& location) {
  const std::size_t slash = location.rfind('/');
  return slash == std::string::npos ? location : location.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- BackupRoot

xbase::FieldList CDBBackupRootTable::Columns() {
  return {
      {"BKR_NAME", xbase::kTypeMemo, 4},
      {"BKR_LOC", xbase::kTypeMemo, 4},
      {"BKR_TYPE", xbase::kTypeInteger, 4},
      {"BKR_FLDR", xbase::kTypeMemo, 4},
  };
}

int CDBBackupRootTable::AddRecord(CDBBackupRec& rec) {
  auto fill = [&] {
    int rc = SetMemo("BKR_NAME", rec.setName);
    if (rc == kDbOk) rc = SetInt("BKR_TYPE", rec.setType);
    if (rc == kDbOk) rc = SetMemo("BKR_FLDR", rec.setFolder);
    if (rc == kDbOk) rc = SetMemo("BKR_LOC", FolderOf(rec.location));
    return rc;
  };
  const int rc = AppendRow(fill, [&] {
    rec.setId = GetInt64(kIdColumn);
    return kDbOk;
  });
  return rc == kDbOk ? Flush() : rc;
}

int CDBBackupRootTable::GetRecord(CDBBackupRec& rec) {
  return ReadLiveRow(rec.setId, [&] {
    rec.setName = GetMemo("BKR_NAME");
    rec.setType = GetInt("BKR_TYPE");
    rec.setFolder = GetMemo("BKR_FLDR");
    rec.location = GetMemo("BKR_LOC");
  });
}

// ---------------------------------------------------------------- BackupUnit

xbase::FieldList CDBBackupUnitTable::Columns() {
  return {
      {"BKR_ID", xbase::kTypeDouble, 8},     {"BKU_LOC", xbase::kTypeMemo, 4},
      {"BKU_DATE", xbase::kTypeDateTime, 8}, {"BKU_TYPE", xbase::kTypeInteger, 4},
      {"BKU_LBL", xbase::kTypeMemo, 4},      {"BKU_SRL", xbase::kTypeInteger, 4},
      {"BKU_SPAN", xbase::kTypeDouble, 8},
  };
}

xbase::TagList CDBBackupUnitTable::OwnTags() {
  return {{kRootTag, "BKR_ID", kLiveFilter, false, false},
          {kDateTag, "BKU_DATE", kLiveFilter, false, false}};
}

CDBBackupRootTable* CDBBackupUnitTable::Roots() const {
  return static_cast<CDBBackupRootTable*>(Catalogued(TableSlot::kBackupRoot));
}

int CDBBackupUnitTable::AddRecord(std::int64_t unitId, CDBBackupRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  // The file name is checked before a set is made for it: a refused unit leaves no set.
  const std::string fileName = FileNameOf(rec.location);
  if (fileName.size() < 2) return kDbNotFullPath;
  if (unitId > 0) {
    const int rc = ReadLiveRow(unitId, [&] { rec.setId = GetInt64("BKR_ID"); });
    if (rc != kDbOk) return rc;
  } else {
    CDBBackupRootTable* roots = Roots();
    if (!roots) return kDbNoTable;
    if (const int rc = roots->AddRecord(rec); rc != kDbOk) return rc;
  }
  auto fill = [&] {
    int rc = SetInt64("BKR_ID", rec.setId);
    if (rc == kDbOk) rc = SetInt64("BKU_SPAN", rec.span);
    if (rc == kDbOk) rc = SetInt("BKU_SRL", rec.serial);
    if (rc == kDbOk) rc = SetMemo("BKU_LBL", rec.label);
    if (rc == kDbOk) rc = SetMemo("BKU_LOC", fileName);
    if (rc == kDbOk) rc = SetDateTime(rec.unitDate, "BKU_DATE", true);
    return rc;
  };
  const int rc = AppendRow(fill, [&] {
    rec.unitId = GetInt64(kIdColumn);
    return kDbOk;
  });
  return rc == kDbOk ? Flush() : rc;
}

int CDBBackupUnitTable::ReadRecord(CDBBackupRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  rec.unitId = GetInt64(kIdColumn);
  rec.setId = GetInt64("BKR_ID");
  rec.span = GetInt64("BKU_SPAN");
  rec.serial = GetInt("BKU_SRL");
  rec.label = GetMemo("BKU_LBL");
  GetDateTime(rec.unitDate, "BKU_DATE");
  const std::string fileName = GetMemo("BKU_LOC");
  CDBBackupRootTable* roots = Roots();
  if (!roots) return kDbNoTable;
  const int rc = roots->GetRecord(rec);
  rec.location += fileName;
  return rc;
}

int CDBBackupUnitTable::ReadUnit(std::int64_t unitId, CDBBackupRec& rec) {
  bool found = false;
  if (const int rc = FindByID(unitId, found, true); rc != kDbOk) return rc;
  return found ? ReadRecord(rec) : kDbNotFound;
}

int CDBBackupUnitTable::RemoveUnit(std::int64_t unitId, std::int64_t& setId) {
  setId = 0;
  const int rc = ReadLiveRow(unitId, [&] { setId = GetInt64("BKR_ID"); });
  if (rc != kDbOk) return rc;
  const int deleted = DeleteByID(unitId);
  return deleted == kDbOk ? Flush() : deleted;
}

int CDBBackupUnitTable::SetSpan(std::int64_t unitId, std::int64_t span) {
  if (const int rc = LockLiveRow(unitId); rc != kDbOk) return rc;
  const int rc = RewriteRow([&] { return SetInt64("BKU_SPAN", span); });
  return rc == kDbOk ? Flush() : rc;
}

int CDBBackupUnitTable::SetSerial(std::int64_t unitId, std::int32_t serial) {
  if (const int rc = LockLiveRow(unitId); rc != kDbOk) return rc;
  const int rc = RewriteRow([&] { return SetInt("BKU_SRL", serial); });
  return rc == kDbOk ? Flush() : rc;
}

int CDBBackupUnitTable::GetLastBackupDate(DBDateTime& out, const CDBBackupRec* unit) {
  out = DBDateTime();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (t->RecCount() == 0) return kDbOk;
  if (unit && unit->setId <= 0) return kDbNotFound;
  int rc = t->SelectTag(kDateTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Bottom(); rc == 0 && !t->Eof(); rc = t->Skip(-1)) {
    if (unit && (GetInt64("BKR_ID") != unit->setId || GetInt64(kIdColumn) == unit->unitId))
      continue;
    GetDateTime(out, "BKU_DATE");
    return kDbOk;
  }
  if (rc == xbase::kBof || rc == xbase::kEof || rc == 0) return kDbOk;
  return MapResult(rc);
}

int CDBBackupUnitTable::GetUnitIDsOfRoot(std::int64_t setId, CDBIDVector* out) {
  if (setId <= 0 || !out) return kDbSystemError;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kRootTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(setId)); SeekFound(rc); rc = t->SeekNext(double(setId)))
    out->Add(GetInt64(kIdColumn));
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

// ---------------------------------------------------------------- JoinBackupAsset

xbase::FieldList CDBJoinBackupAssetTable::Columns() {
  return {
      {"BKU_ID", xbase::kTypeDouble, 8},
      {"ASSET_ID", xbase::kTypeDouble, 8},
      {"BKJ_LOC", xbase::kTypeMemo, 4},
  };
}

xbase::TagList CDBJoinBackupAssetTable::OwnTags() {
  return {{kUnitTag, "BKU_ID", kLiveFilter, false, false},
          {kAssetTag, "ASSET_ID", kLiveFilter, false, false}};
}

int CDBJoinBackupAssetTable::RemoveUnitRows(std::int64_t unitId) {
  std::vector<std::int64_t> rows;
  int rc = RowsOfKey(kUnitTag, double(unitId), rows, true);
  if (rc == kDbOk) rc = DeleteRecNos(rows, false);
  return rc == kDbOk ? Flush() : rc;
}

int CDBJoinBackupAssetTable::AddRecords(std::int64_t unitId,
                                        const std::vector<CDBJoinBackupAssetRec>& assets) {
  if (!IsOpen()) return kDbNotOpen;
  for (const CDBJoinBackupAssetRec& a : assets) {
    if (a.assetId <= 0) continue;
    const int rc = AppendRow([&] {
      int set = SetInt64("BKU_ID", unitId);
      if (set == kDbOk) set = SetInt64("ASSET_ID", a.assetId);
      if (set == kDbOk) set = SetMemo("BKJ_LOC", a.location);
      return set;
    });
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBJoinBackupAssetTable::RowsNewestFirst(const CDBIDVector& unitIds,
                                             std::vector<std::int64_t>& rows) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  std::vector<std::int64_t> units = unitIds.Ids();
  std::sort(units.begin(), units.end(), std::greater<>());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  int rc = t->SelectTag(kUnitTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (const std::int64_t unit : units) {
    const std::size_t first = rows.size();
    for (rc = t->Seek(double(unit)); SeekFound(rc); rc = t->SeekNext(double(unit)))
      rows.push_back(t->RecNo());
    if (!SeekMissed(rc)) return MapResult(rc);
    std::reverse(rows.begin() + std::ptrdiff_t(first), rows.end());
  }
  return kDbOk;
}

int CDBJoinBackupAssetTable::GetRestoreAssets(const CDBIDVector& unitIds,
                                              std::vector<CDBJoinBackupAssetRec>& out,
                                              std::map<std::int64_t, std::int64_t>& units) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsNewestFirst(unitIds, rows); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  for (const std::int64_t row : rows) {
    if (const int m = MapResult(t->Go(row)); m != kDbOk) return m;
    const std::int64_t asset = GetInt64("ASSET_ID");
    if (units.count(asset)) continue;
    units[asset] = GetInt64("BKU_ID");
    std::string location = GetMemo("BKJ_LOC");
    if (location.empty()) continue;
    CDBJoinBackupAssetRec rec;
    rec.assetId = asset;
    rec.location = std::move(location);
    out.push_back(std::move(rec));
  }
  return kDbOk;
}

int CDBJoinBackupAssetTable::CollectBackedUpAssets(const CDBIDVector& unitIds,
                                                   std::map<std::int64_t, std::int64_t>& assets) {
  std::vector<std::int64_t> rows;
  if (const int rc = RowsNewestFirst(unitIds, rows); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  // An asset whose newest row stored nothing is not backed up, whatever older units hold.
  std::set<std::int64_t> notStored;
  for (const std::int64_t row : rows) {
    if (const int m = MapResult(t->Go(row)); m != kDbOk) return m;
    const std::int64_t asset = GetInt64("ASSET_ID");
    auto it = assets.find(asset);
    if (it != assets.end() && it->second == asset) continue;
    if (GetMemo("BKJ_LOC").empty())
      notStored.insert(asset);
    else if (!notStored.count(asset))
      assets[asset] = asset;
  }
  return kDbOk;
}

}  // namespace catalog
