// Adding, editing, refreshing and reading one asset row of the Asset table.
#include <algorithm>
#include <mutex>
#include <optional>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {
namespace {

namespace c = asset_column;

constexpr const char* kNameColumn = "NAME";
constexpr const char* kFolderColumn = "FOLDER_ID";

// Date kinds of the change notification.
constexpr std::uint32_t kDateCreated = 1;
constexpr std::uint32_t kDateModified = 2;
constexpr std::uint32_t kDateZav = 4;
constexpr std::uint32_t kDateExif = 8;

// Shared by every Asset table object of the process: asset names are tested and appended
// under it.
std::recursive_mutex& AssetTableLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

int CDBAssetTable::WriteColumns(const CDBAssetRec& rec, std::uint32_t mask, bool withFolder,
                                std::uint32_t& dateKinds) {
  int rc = kDbOk;
  auto integer = [&](std::uint32_t bit, const char* column, std::int32_t v) {
    if (rc == kDbOk && (mask & bit)) rc = SetInt(column, v);
  };
  auto id = [&](std::uint32_t bit, const char* column, std::int64_t v) {
    if (rc == kDbOk && (mask & bit)) rc = SetInt64(column, v);
  };
  auto date = [&](std::uint32_t bit, const char* column, const DBDateTime& v, std::uint32_t kind) {
    if (rc != kDbOk || !(mask & bit)) return;
    // A date the column cannot hold is left out; the rest of the row is still written.
    DBDateTime value = v;
    const int drc = SetDateTime(value, column);
    if (drc != kDbOk && drc != kDbBadDateTime) rc = drc;
    dateKinds |= kind;
  };
  auto memo = [&](std::uint32_t bit, const char* column, const std::string& v) {
    if (rc == kDbOk && (mask & bit)) rc = SetMemo(column, v);
  };
  if (withFolder) id(c::kFolder, kFolderColumn, rec.folderId);
  id(c::kFileType, "FILE_TP_ID", rec.fileTypeId);
  if (rc == kDbOk && (mask & c::kName)) {
    xbase::Field* f = GetField(kNameColumn);
    if (!f) return kDbInvalidArg;
    AssignFieldText(*f, folder_path::StoredFileName(rec.name));
  }
  integer(c::kCrc, "CRC", rec.crc);
  integer(c::kSortOrder, "SORT_ORDER", rec.sortOrder);
  integer(c::kReadOnly, "ISREADONLY", rec.isReadOnly);
  integer(c::kHidden, "ISHIDDEN", rec.isHidden);
  integer(c::kHasAudio, "HASASAUDIO", rec.hasAudio);
  integer(c::kHasColourProfile, "HASEMCPROF", rec.hasColourProfile);
  integer(c::kExifScanned, "HASEXIFSCN", rec.hasExifScan);
  integer(c::kAttrs, "ATTRS", rec.attrs);
  date(c::kModified, "FTMODIFIED", rec.ftModified, kDateModified);
  date(c::kCreated, "FTCREATED", rec.ftCreated, kDateCreated);
  date(c::kAccessed, "FTACCESSED", rec.ftAccessed, 0);
  date(c::kZavDate, "ZAVDATE", rec.zavDate, kDateZav);
  date(c::kExifDate, "EXIFDATE", rec.exifDate, kDateExif);
  date(c::kLastScan, "LMTSCNCMPL", rec.lastScanComplete, 0);
  if (rc == kDbOk && (mask & c::kSize)) rc = SetDouble("SIZE", rec.size);
  integer(c::kWidth, "WIDTH", rec.width);
  integer(c::kHeight, "HEIGHT", rec.height);
  integer(c::kBpp, "BPP", rec.bpp);
  integer(c::kPages, "NUM_PAGES", rec.numPages);
  id(c::kImageType, "IMAGE_TYPE", rec.imageType);
  memo(c::kCaption, "CAPTION", rec.caption);
  memo(c::kAuthor, "AUTHOR", rec.author);
  memo(c::kNotes, "NOTES", rec.notes);
  integer(c::kRating, "RATING", rec.rating);
  return rc;
}

void CDBAssetTable::NotifyDates(std::uint32_t dateKinds) {
  if (dateKinds == 0) return;
  if (CDBCatalog* catalog = Core()->GetCatalog()) catalog->FireChangeNotification(dateKinds);
}

int CDBAssetTable::HoldForAdd(CDBTableBase* table) {
  if (!heldForAdd_ ||
      std::find(heldForAdd_->begin(), heldForAdd_->end(), table) != heldForAdd_->end())
    return kDbOk;
  if (const int rc = table->HoldWrites(); rc != kDbOk) return rc;
  heldForAdd_->push_back(table);
  return kDbOk;
}

int CDBAssetTable::ReleaseHeldForAdd() {
  int rc = kDbOk;
  if (heldForAdd_)
    for (auto t = heldForAdd_->rbegin(); t != heldForAdd_->rend(); ++t)
      if (const int urc = (*t)->ReleaseWrites(); rc == kDbOk) rc = urc;
  heldForAdd_ = nullptr;
  return rc;
}

void CDBAssetTable::RemoveFailedAdd(std::int64_t assetId) {
  DeleteSideRows(assetId);
  if (CDBLookupValueItemTable* items = ValueItems()) items->DeleteByAsset(assetId);
  xbase::Table* t = GetDataHandle();
  if (t && SeekAsset(assetId) == kDbOk && LockRecord(t->RecNo()) == kDbOk) t->Delete();
}

int CDBAssetTable::AddRecord(CDBAssetRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  if (const int rc = CheckReferences(
          {{TableSlot::kFolder, rec.folderId}, {TableSlot::kFileType, rec.fileTypeId}});
      rc != kDbOk)
    return rc;
  // Two connections adding one name to one folder must see each other's row: the name test
  // and the append run under one hold, between threads and between processes.
  TableNameLock hold(AssetTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  {
    FunctionTimer timer(nullptr, "Duplicate Asset Name Check");
    std::int64_t existing = 0;
    const int found = FindByName(rec.folderId, rec.name, existing);
    if (found == kDbOk) return kDbExists;
    if (found != kDbNotFound) return found;
  }
  std::vector<CDBTableBase*> held;
  heldForAdd_ = &held;
  std::uint32_t dateKinds = 0;
  int rc = AppendFilled([&] {
    int set = SetIdUnlessNumbered(kIdColumn, rec.id);
    rec.recordCreated.SetToNow();
    if (set == kDbOk) set = SetDateTime(rec.recordCreated, "RECCREDATE");
    if (set == kDbOk) set = WriteColumns(rec, rec.columnMask, true, dateKinds);
    return set;
  });
  if (rc != kDbOk) {
    heldForAdd_ = nullptr;
    return rc;
  }
  const std::int64_t newId = GetInt64(kIdColumn);
  rec.id = newId;
  GetDateTime(rec.ts);

  CDBIDVector listFieldIds;
  if (rec.fieldValues) rc = WriteFieldValues(*rec.fieldValues, listFieldIds);
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk && listFieldIds.GetCount() > 0)
    rc = AddListValues(newId, listFieldIds, *rec.fieldValues);
  // The rows beside the asset's reach the files before the asset's row does.
  if (const int urc = ReleaseHeldForAdd(); rc == kDbOk) rc = urc;
  if (rc != kDbOk) {
    // A half-written asset would refuse the retry as a duplicate: the add leaves nothing.
    RemoveFailedAdd(newId);
    hold.Release();
    rec.id = 0;
    return rc;
  }
  GetDateTime(rec.ts);
  if (const int urc = hold.Release(); urc != kDbOk) return urc;
  NotifyDates(dateKinds);
  rec.columnMask = 0;
  return kDbOk;
}

int CDBAssetTable::EditRecord(CDBAssetRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const std::uint32_t mask = rec.columnMask;
  if (const int rc = SeekAsset(rec.id); rc != kDbOk) return rc;
  if (const int rc =
          CheckReferences({{TableSlot::kFolder, rec.folderId, (mask & c::kFolder) != 0},
                           {TableSlot::kFileType, rec.fileTypeId, (mask & c::kFileType) != 0}});
      rc != kDbOk)
    return rc;
  // A rename or move onto a name the target folder has would make two rows that the name
  // look-ups cannot tell apart: tested under the name hold, like an add.
  std::optional<TableNameLock> hold;
  if (mask & (c::kFolder | c::kName)) {
    const int rc = HoldNameFor(rec.id, hold, [&] {
      return std::pair{
          (mask & c::kFolder) ? rec.folderId : GetInt64(kFolderColumn),
          (mask & c::kName) ? rec.name : folder_path::NativeFileName(GetString(kNameColumn))};
    });
    if (rc != kDbOk) return rc;
  }
  if (const int rc = SeekAsset(rec.id); rc != kDbOk) return rc;
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  if (CompareDateTime(rec.ts) != 0) return UnlockAll(kDbChanged);
  return WriteLockedAsset(rec, mask, true, hold);
}

int CDBAssetTable::HoldNameFor(
    std::int64_t assetId, std::optional<TableNameLock>& hold,
    const std::function<std::pair<std::int64_t, std::string>()>& target) {
  hold.emplace(AssetTableLock(), *this);
  if (hold->Result() != kDbOk) return hold->Result();
  if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  const auto [folder, name] = target();
  std::int64_t existing = 0;
  const int found = FindByName(folder, name, existing);
  if (found == kDbOk && existing != assetId) return kDbExists;
  if (found != kDbOk && found != kDbNotFound) return found;
  return kDbOk;
}

int CDBAssetTable::WriteLockedAsset(CDBAssetRec& rec, std::uint32_t mask, bool edit,
                                    std::optional<TableNameLock>& hold) {
  std::uint32_t dateKinds = 0;
  int rc = WriteColumns(rec, mask, edit, dateKinds);
  CDBIDVector listFieldIds;
  if (rc == kDbOk && rec.fieldValues) rc = WriteFieldValues(*rec.fieldValues, listFieldIds);
  // An edit's row is stored by the unlock.
  if (rc == kDbOk && !edit) rc = WriteRecord();
  rc = UnlockAll(rc);
  if (hold) {
    const int urc = hold->Release();
    if (rc == kDbOk) rc = urc;
  }
  if (rc != kDbOk) return rc;
  if (edit) {
    rec.folderId = GetInt64(kFolderColumn);
    GetDateTime(rec.ts);
  }
  if (rec.fieldValues)
    if (const int lrc = ReplaceListValues(rec.id, listFieldIds, *rec.fieldValues); lrc != kDbOk)
      return lrc;
  rec.columnMask = 0;
  NotifyDates(dateKinds);
  return kDbOk;
}

int CDBAssetTable::UpdateRecord(CDBAssetRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const std::uint32_t mask = rec.columnMask;
  if (rec.id != 0) {
    if (const int rc = SeekAsset(rec.id); rc != kDbOk) return rc;
  } else if (const int rc = FindByName(rec.folderId, rec.name, rec.id); rc != kDbOk) {
    return rc;
  }
  if (const int rc =
          CheckReferences({{TableSlot::kFileType, rec.fileTypeId, (mask & c::kFileType) != 0}});
      rc != kDbOk)
    return rc;
  std::optional<TableNameLock> hold;
  if (mask & c::kName) {
    const int rc = HoldNameFor(rec.id, hold, [&] {
      return std::pair{GetInt64(kFolderColumn), rec.name};
    });
    if (rc != kDbOk) return rc;
  }
  if (const int rc = SeekAsset(rec.id); rc != kDbOk) return rc;
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  return WriteLockedAsset(rec, mask, false, hold);
}

int CDBAssetTable::GetRecord(std::int64_t assetId, std::uint32_t mask, const CDBIDVector* fieldIds,
                             CDBAssetRec& rec, bool seek) {
  if (!IsOpen()) return kDbNotOpen;
  if (seek)
    if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  if (const int rc = ReadColumns(rec, mask, seek ? 1 : 0); rc != kDbOk) return rc;
  if (!rec.fieldValues || !fieldIds) return kDbOk;
  return ReadFieldValues(*rec.fieldValues, *fieldIds, assetId);
}

int CDBAssetTable::ReadFieldValues(FieldValueSet& values, const CDBIDVector& fieldIds,
                                   std::int64_t assetId) {
  for (std::int64_t fieldId : fieldIds.Ids()) {
    FieldValue* value = values.Lookup(fieldId);
    if (!value) continue;
    CDBFieldSetFieldRec field;
    if (const int rc = GetFieldSetFieldInfo(Core()->GetCatalog(), fieldId, &field); rc != kDbOk)
      return rc;
    // A value read as another kind than its field's would be read from the wrong bytes.
    if (field.dataType != value->GetKind()) return kDbInvalidArg;
    int rc;
    if (field.sideTableId != 0) {
      CDBFieldSetSideTable* side = SideTable(field.sideTableId);
      rc = side ? side->ReadValue(assetId, *value, field) : kDbNoTable;
    } else {
      rc = LoadFieldValue(*this, assetId, *value, field);
    }
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

}  // namespace catalog
