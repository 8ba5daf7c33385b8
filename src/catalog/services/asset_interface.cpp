// The asset service's changes: adding, editing, moving, copying and deleting assets.
#include "catalog/services/asset_interface.h"

#include "catalog/services/thumbnail_interface.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// "Nothing of that kind to delete" is no failure of a cascade step.
int NoneIsFine(int rc) {
  // For example 1017 becomes 1013 and the cascade goes on, while 1027 for a locked row passes
  // through and stops it.
  return rc == kDbNotFound ? kDbOk : rc;
}

}  // namespace

int CDBAssetInterface::AddAsset(CDBAssetRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::AddAsset");
  // The null test comes first, so the name is read only from a record that exists.
  int rc = CheckArgument(rec && !rec->name.empty());
  // A read-only connection cannot append: it is told so rather than meeting an engine
  // failure that would cost it its connection.
  if (rc == kDbOk) rc = CheckWritable();
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) {
    // Both masks in the caller's record are overwritten, so a narrower mask set for an earlier
    // edit cannot leave columns of the new row unwritten.
    rec->changedMask = kAssetMaskAllColumns;
    rec->columnMask = kAssetMaskAllColumns;  // the columns the table writes
    rc = assets->AddRecord(*rec);
  }
  return FinishResult(core_, rc, "AddAsset");
}

int CDBAssetInterface::EditAsset(CDBAssetRec* rec) {
  return OnTables<CDBAssetTable, CDBFileTypeTable>(
      "CDBAssetInterface::EditAsset", (rec && !rec->name.empty()), kWrites,
      {TableSlot::kAsset, TableSlot::kFileType},
      [&](CDBAssetTable& assets, CDBFileTypeTable& fileTypes) {
        bool found = false;
        // The file type is looked up before the row is written, so an asset is not switched to a
        // type that does not exist. The answer is then the same 1026 that SetAssetFolder gives for
        // a missing folder.
        int rc = fileTypes.FindByID(rec->fileTypeId, found, true);
        if (rc == kDbOk && !found) rc = kDbNoTargetFolder;
        if (rc == kDbOk) rc = assets.EditRecord(*rec);
        return rc;
      },
      {kDbChanged});
}

int CDBAssetInterface::UpdateAssets(CDBAssetRec* records, int count, int* missing,
                                    bool addMissing) {
  return OnTable<CDBAssetTable>(
      "CDBAssetInterface::UpdateAssets", (records != nullptr && count >= 0), kWrites,
      TableSlot::kAsset, [&](CDBAssetTable& assets) {
        int rc = kDbOk;
        int absent = 0;
        // The loop runs only while `rc` is 1013, so each branch steers it through `rc`. With
        // `addMissing` and three records of which the second has no row but can be added, the
        // statuses become 1, 5, 1 and `missing` is 1.
        for (int i = 0; rc == kDbOk && i < count; ++i) {
          CDBAssetRec& rec = records[i];
          rc = assets.UpdateRecord(rec);
          if (rc == kDbOk) {
            rec.found = kAssetStatusFound;
            continue;
          }
          // Any failure other than a missing row, such as a lock, ends the loop and leaves this
          // record's status byte as the caller set it.
          if (rc != kDbNotFound) break;
          ++absent;
          rec.columnMask |= kAssetMaskFolderId;
          if (!addMissing) {
            rec.found = kAssetStatusMissing;
            // A missing row is an expected outcome here; without this reset the loop would end at
            // the first one.
            rc = kDbOk;
          } else if (rec.folderId != 0 && rec.fileTypeId != 0 && !rec.name.empty()) {
            // The table writes the masked columns only: the new row also needs the three that
            // identify it, whatever the caller changed.
            rec.id = 0;
            rec.columnMask |= kAssetMaskFileTypeId | kAssetMaskName;
            rc = assets.AddRecord(rec);
            if (rc == kDbOk) rec.found = kAssetStatusAdded;
          } else {
            // `rc` is still 1017 here, and that is what ends the loop and becomes the answer.
            rec.found = kAssetStatusCannotAdd;
          }
        }
        // Written after an early end too. It counts the records that had no row, including those
        // that were then added.
        if (missing) *missing = absent;
        return rc;
      });
}

int CDBAssetInterface::SetAssetFolder(std::int64_t assetId, std::int64_t folderId) {
  return OnTables<CDBAssetTable, CDBFolderTable>(
      "CDBAssetInterface::SetAssetFolder", (assetId != 0 && folderId != 0), kWrites,
      {TableSlot::kAsset, TableSlot::kFolder}, [&](CDBAssetTable& assets, CDBFolderTable& folders) {
        bool found = false;
        int rc = folders.FindByID(folderId, found, true);
        // The target is checked before the asset row is touched, so an unknown folder gives 1026
        // and the asset stays where it was.
        if (rc == kDbOk && !found) rc = kDbNoTargetFolder;
        if (rc == kDbOk) rc = assets.SetAssetFolder(assetId, folderId);
        return rc;
      });
}

int CDBAssetInterface::DeleteAsset(std::int64_t assetId) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::DeleteAsset");
  int rc = CheckID(assetId);
  if (rc == kDbOk) rc = CheckWritable();
  if (rc == kDbOk) rc = DeleteAssetNoFolderCheck(assetId);
  return FinishResult(core_, rc, "DeleteAsset", {kDbNotFound});
}

int CDBAssetInterface::DeleteDependants(std::int64_t assetId) {
  CDBCatalog* catalog = GetCatalog();
  CDBLookupValueItemTable* values = nullptr;
  CDBJoinCategoryAssetTable* links = nullptr;
  // Both tables are obtained before the first delete, so one that cannot be had fails the call
  // while the thumbnails are still there.
  int rc = GetTable(TableSlot::kLookupValueItem, values);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, links);
  for (const CDBThumbDefnRec& defn : catalog->ThumbDefinitions()) {
    // Catches a failed GetTable above as well as a failed delete in the previous round.
    if (rc != kDbOk) break;
    // Thumbnails lie in one table per definition; a definition without a table has nothing to
    // delete and is skipped.
    if (CDBThumbTable* thumbs = catalog->GetThumbTable(defn.id))
      rc = NoneIsFine(thumbs->DeleteByAsset(assetId));
  }
  if (rc == kDbOk) rc = NoneIsFine(values->DeleteByAsset(assetId));
  if (rc == kDbOk) rc = NoneIsFine(links->DeleteByAsset(assetId));
  return rc;
}

int CDBAssetInterface::DeleteAssetNoFolderCheck(std::int64_t assetId) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::DeleteAssetNoFolderCheck");
  int rc = CheckID(assetId);
  if (rc == kDbOk) rc = CheckWritable();
  CDBAssetTable* assets = nullptr;
  CDBJoinSyncDeviceAssetTable* devices = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, devices);
  if (rc != kDbOk) return FinishResult(core_, rc, "DeleteAssetNoFolderCheck", {kDbNotFound});

  // The row is held before anything that refers to it goes: an asset that another user has
  // locked keeps its thumbnails, values and links instead of losing them and staying.
  rc = assets->SeekAsset(assetId);
  if (rc == kDbNotFound) {
    // Rows left behind by an asset that is gone are cleared all the same.
    rc = DeleteDependants(assetId);
    // The caller learns that the asset was missing even when the leftovers were cleared; a failure
    // while clearing them takes precedence over 1017.
    return FinishResult(core_, rc == kDbOk ? kDbNotFound : rc, "DeleteAssetNoFolderCheck",
                        {kDbNotFound});
  }
  // Locks the row the seek has just positioned the table on. Nothing may move the table between
  // the two calls, or another asset's row would be locked.
  if (rc == kDbOk) rc = assets->LockRecord(assets->GetDataHandle()->RecNo());
  if (rc != kDbOk) return FinishResult(core_, rc, "DeleteAssetNoFolderCheck", {kDbNotFound});
  rc = DeleteDependants(assetId);
  // Sync-device links are marked rather than removed here; DeleteJoinRecsMarkedForDeletion is the
  // separate request that clears marked links for a device.
  if (rc == kDbOk) rc = devices->MarkDeletedByAsset(assetId);
  // Deletes the side rows and the row itself, and releases the row.
  if (rc == kDbOk) rc = assets->DeleteRecord(assetId);
  // Runs on failure too, so a cascade that broke off does not leave the asset locked. It is given
  // the code so far, and its answer becomes the result.
  rc = assets->UnlockAll(rc);
  return FinishResult(core_, rc, "DeleteAssetNoFolderCheck", {kDbNotFound});
}

int CDBAssetInterface::DeleteAssetsByFolderID(std::int64_t folderId) {
  return OnTable<CDBAssetTable>("CDBAssetInterface::DeleteAssetsByFolderID", true, kWrites,
                                TableSlot::kAsset, [&](CDBAssetTable& assets) {
                                  AssetCollection list;
                                  // The whole list is read before the first delete, because the
                                  // deletes change the very table the list comes from. Assets
                                  // deleted before a failure stay deleted.
                                  int rc = assets.GetAssetsInFolder(folderId, true, list);
                                  for (CDBAssetRec* rec = list.GetFirst(); rc == kDbOk && rec;
                                       rec = list.GetNext())
                                    rc = DeleteAssetNoFolderCheck(rec->id);
                                  return rc;
                                });
}

int CDBAssetInterface::CopyCandidates(const std::vector<std::pair<std::int64_t, bool>>*& out) {
  out = nullptr;
  CDBFieldSetFieldTable* fields = nullptr;
  int rc = GetTable(TableSlot::kFieldSetField, fields);
  if (rc != kDbOk) return rc;
  xbase::Table* handle = fields->GetDataHandle();
  if (!handle) return kDbNotOpen;
  const std::int64_t count = handle->RecCount();
  const std::uint64_t counter = handle->IndexChangeCounter();
  // The cached list is used only when all three marks match; a difference in one of them is enough
  // to read the dictionary again.
  if (handle != candidatesHandle_ || count != candidatesCount_ || counter != candidatesCounter_) {
    // Clearing the handle first makes a failed read harmless: the live handle is never null here,
    // so the next call cannot match and reads again instead of using an empty list.
    candidatesHandle_ = nullptr;
    copyCandidates_.clear();
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    rc = fields->GetAll(all);
    if (rc != kDbOk) return rc;
    // An ID-list field 12 is kept as (12, true) and a field 15 with a lookup list as (15, false);
    // a field that is neither is left out.
    for (const CDBFieldSetFieldRec* f = all.GetFirst(); f; f = all.GetNext())
      if (f->dataType == kFieldIDList || f->lookupListId != 0)
        copyCandidates_.emplace_back(f->id, f->dataType == kFieldIDList);
    // The marks are stored only once the list is complete, and they were taken before the read, so
    // a change made during it shows up as a difference on the next call.
    candidatesHandle_ = handle;
    candidatesCount_ = count;
    candidatesCounter_ = counter;
  }
  // The pointer leads to the member itself and its contents hold only until the next call that
  // rebuilds the list.
  out = &copyCandidates_;
  return kDbOk;
}

int CDBAssetInterface::CopiedFieldIds(std::int64_t sourceId, CDBIDVector& out) {
  CDBLookupValueItemTable* values = nullptr;
  const std::vector<std::pair<std::int64_t, bool>>* candidates = nullptr;
  int rc = CopyCandidates(candidates);
  if (rc == kDbOk) rc = GetTable(TableSlot::kLookupValueItem, values);
  if (rc != kDbOk) return rc;
  for (const auto& [fieldId, idList] : *candidates) {
    bool copied = idList;
    // Only lookup-list fields cost a query on the source; ID lists are taken without one. With
    // candidates (12, true) and (15, false) and no items for 15, the result is just 12.
    if (!copied) rc = values->HasItems(sourceId, fieldId, copied);
    if (rc != kDbOk) break;
    if (copied) out.Add(fieldId);
  }
  return rc;
}

int CDBAssetInterface::CopyLinks(std::int64_t sourceId, std::int64_t newId) {
  CDBJoinCategoryAssetTable* links = nullptr;
  int rc = GetTable(TableSlot::kJoinCategoryAsset, links);
  foundation::CollectionClass<CDBJoinCategoryAssetRec> list;
  if (rc == kDbOk) rc = NoneIsFine(links->GetByAsset(sourceId, list));
  for (CDBJoinCategoryAssetRec* link = list.GetFirst(); rc == kDbOk && link;
       link = list.GetNext()) {
    CDBJoinCategoryAssetRec copy = *link;
    // The category and the remaining columns carry over; the ID, asset and sort order belong to
    // the source's link and are replaced for the new row.
    copy.id = 0;
    copy.assetId = newId;
    copy.sortOrder = 0;
    rc = links->AddRecord(copy, true);
  }
  return rc;
}

int CDBAssetInterface::CopyThumbnails(std::int64_t sourceId, std::int64_t newId) {
  CDBThumbnailInterface* thumbnails = core_->GetThumbnailInterface();
  if (!thumbnails) return kDbNoTable;
  foundation::CollectionClass<CDBThumbDefnRec> defns;
  int rc = thumbnails->GetThumbDefnList(&defns);
  for (CDBThumbDefnRec* defn = defns.GetFirst(); rc == kDbOk && defn; defn = defns.GetNext()) {
    // A fresh record for each definition, so nothing read for one thumbnail carries over into the
    // next.
    CDBThumbnailRec thumb;
    rc = thumbnails->GetThumbnailInfo(defn->id, sourceId, &thumb);
    // A source without a thumbnail of this definition is normal. The code must be reset before
    // `continue`, since the loop condition would otherwise end the copy there.
    if (rc == kDbNotFound) {
      rc = kDbOk;
      continue;
    }
    if (rc != kDbOk) break;
    thumb.id = 0;
    thumb.thumbDefnId = defn->id;
    thumb.assetId = newId;
    rc = thumbnails->AddThumbnail(&thumb);
  }
  return rc;
}

int CDBAssetInterface::CopyAsset(std::int64_t sourceId, std::int64_t folderId, const char* name,
                                 CDBAssetRec* out) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::CopyAsset");
  int rc = CheckArgument(out && sourceId != 0 && folderId != 0 && name);
  if (rc == kDbOk) rc = CheckWritable();
  if (rc != kDbOk) return FinishResult(core_, rc, "CopyAsset");

  // Stays in force until the method returns, so it also covers the delete that clears up a failed
  // copy.
  const SilentNotifications quiet(core_);
  CDBIDVector fieldIds;
  // The field IDs must be known before the read, which fetches field values only for the fields
  // listed.
  rc = CopiedFieldIds(sourceId, fieldIds);
  if (rc == kDbOk) rc = GetAssetInfo(sourceId, kAssetMaskAllColumns, &fieldIds, out);
  if (rc != kDbOk) return FinishResult(core_, rc, "CopyAsset");

  // `out` now holds the source asset and is turned into the new one in place. The ID is set to 0
  // so that the source's own ID is not carried into the add.
  out->id = 0;
  out->sortOrder = 0;
  out->folderId = folderId;
  out->name = name;
  // The values come from a read, so they are marked changed for the add to write them with the new
  // asset.
  if (out->fieldValues)
    for (FieldValue* value : out->fieldValues->Values()) value->MarkChanged();
  rc = AddAsset(out);
  if (rc != kDbOk) return FinishResult(core_, rc, "CopyAsset");
  // The add has put the new row's ID in the record. Links and thumbnails both refer to it, so they
  // can only be copied after this point.
  const std::int64_t newId = out->id;
  rc = CopyLinks(sourceId, newId);
  if (rc == kDbOk) rc = CopyThumbnails(sourceId, newId);
  if (rc != kDbOk) {
    // A half copy would hold the name: a retry would meet it as a duplicate.
    DeleteAssetNoFolderCheck(newId);
    // The caller must not keep the ID of the abandoned copy. The delete's own code is ignored, so
    // `rc` still tells why the copy failed.
    out->id = 0;
  }
  return FinishResult(core_, rc, "CopyAsset");
}

int CDBAssetInterface::FireUpdateAssetsNotification() {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::FireUpdateAssetsNotification");
  // Without a catalog nothing is fired, and the answer is the same.
  if (CDBCatalog* catalog = GetCatalog()) catalog->FireChangeNotification(255);
  return kDbOk;
}

int CDBAssetInterface::SetImageTypeMap(const ImageTypeMap* map) {
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  if (rc == kDbOk) rc = assets->SetImageTypeMap(map);
  return FinishResult(core_, rc, "SetImageTypeMap");
}

void CDBAssetInterface::ClearImageTypeMap() {
  CDBAssetTable* assets = nullptr;
  // A null map is how the table is told to drop the caller's map, so this must run before that map
  // is destroyed.
  if (AssetTable(assets) == kDbOk) assets->SetImageTypeMap(nullptr);
}

int CDBAssetInterface::UpdateFileAndImageTypes(
    const std::map<std::int64_t, CDBAssetTable::FileTypeChange>& changes) {
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  if (rc == kDbOk) rc = assets->UpdateFileAndImageTypes(changes);
  return FinishResult(core_, rc, "UpdateFileAndImageTypes");
}

bool CDBAssetInterface::AssetExists(std::int64_t folderId, const std::string& name) {
  CDBAssetTable* assets = nullptr;
  std::int64_t id = 0;
  // Every failure reads as false, so false means that no such asset was found or that the lookup
  // could not be made.
  return AssetTable(assets) == kDbOk && assets->FindByName(folderId, name, id) == kDbOk && id != 0;
}

}  // namespace catalog
