#include "catalog/client/db_entry_points.h"

#include <memory>

#include "catalog/client/async_request_manager.h"

namespace catalog {

int DBCreateCatalog(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).CreateCatalog(db) : kClientNoHandle;
}

int DBOpenExclusiveConnection(CLocalDatabase* db, std::int32_t* ticket) {
  return db ? ProtocolOf(*db).OpenExclusiveConnection(db, ticket) : kClientNoHandle;
}

int DBOpenOptimizedConnection(CLocalDatabase* db, std::uint32_t flags, std::int32_t* ticket) {
  return db ? ProtocolOf(*db).OpenOptimizedConnection(db, flags, ticket) : kClientNoHandle;
}

int DBCloseExclusiveConnection(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).CloseExclusiveConnection(db) : kClientNoHandle;
}

int DBCloseOptimizedConnection(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).CloseOptimizedConnection(db) : kClientNoHandle;
}

int DBDeleteCatalog(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).DeleteCatalog(db) : kClientNoHandle;
}

int DBCloseIdleConnections(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).CloseIdleConnections(db->GetPath().c_str()) : kClientNoHandle;
}

int DBGetAssetInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                   CDBIDVector* fieldIds) {
  return db ? ProtocolOf(*db).GetAssetInfo(db, records, mask, fieldIds) : kClientNoHandle;
}

int DBGetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                           const std::int64_t* fieldIds, std::int32_t fieldCount,
                           CDBAssetRec** rows, std::int32_t* rowCount, std::int32_t unread) {
  return db ? ProtocolOf(*db).GetAssetListByFolder(db, ids, count, fieldIds, fieldCount, unread,
                                                   rows, rowCount)
            : kClientNoHandle;
}

int DBGetAssetInfoListByFields(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                               const std::int64_t* fieldIds, std::int32_t fieldCount,
                               std::uint32_t* mask, CollectionClass<CDBAssetRec>* out) {
  return db ? ProtocolOf(*db).GetAssetInfoListByFields(db, ids, count, fieldIds, fieldCount, mask,
                                                       out)
            : kClientNoHandle;
}

int DBAddAsset(CLocalDatabase* db, CDBAssetRec* record) {
  return db ? ProtocolOf(*db).AddAsset(db, record) : kClientNoHandle;
}

int DBEditAsset(CLocalDatabase* db, CDBAssetRec* record) {
  return db ? ProtocolOf(*db).EditAsset(db, record) : kClientNoHandle;
}

int DBUpdateAssets(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count,
                   std::int32_t* missing, std::int32_t addMissing) {
  return db ? ProtocolOf(*db).UpdateAssets(db, records, count, missing, addMissing)
            : kClientNoHandle;
}

int DBDeleteAsset(CLocalDatabase* db, std::int64_t assetId) {
  return db ? ProtocolOf(*db).DeleteAsset(db, assetId) : kClientNoHandle;
}

int DBSetAssetFolder(CLocalDatabase* db, std::int64_t assetId, std::int64_t folderId) {
  return db ? ProtocolOf(*db).SetAssetFolder(db, assetId, folderId) : kClientNoHandle;
}

int DBCopyAsset(CLocalDatabase* db, std::int64_t sourceId, std::int64_t folderId, const char* name,
                CDBAssetRec* copy) {
  return db ? ProtocolOf(*db).CopyAsset(db, sourceId, folderId, name, copy) : kClientNoHandle;
}

int DBGetScanInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                  CDBIDVector* fieldIds, std::int32_t checkThumbnail, std::int32_t thumbnailSize,
                  std::int32_t thumbnailFormat, std::int32_t width, std::int32_t height) {
  return db ? ProtocolOf(*db).GetScanInfo(db, records, mask, fieldIds, checkThumbnail,
                                          thumbnailSize, thumbnailFormat, width, height)
            : kClientNoHandle;
}

int DBUpdateFileAndImageTypes(CLocalDatabase* db, const FileTypeChangeMap* changes) {
  return db ? ProtocolOf(*db).UpdateFileAndImageTypes(db, changes) : kClientNoHandle;
}

int DBGetAssetList(CLocalDatabase* db, const char* fileMask, const std::int64_t* folders,
                   std::int32_t folderCount, const std::int64_t* categories,
                   std::int32_t categoryCount, const CDBDateRangeRec* ranges,
                   std::int32_t rangeCount, std::int64_t dateFieldId,
                   const CDBQueryPhraseRec* phrases, std::int32_t phraseCount,
                   const char* const* words, std::int32_t wordCount, const std::int64_t* textFields,
                   std::int32_t textFieldCount, std::int64_t lookupFieldId,
                   std::int16_t searchFlags, const std::int64_t* resultFields,
                   std::int32_t resultFieldCount, std::int32_t* recordMask,
                   CollectionClass<CDBAssetRec>* out) {
  return db ? ProtocolOf(*db).GetAssetList(
                  db, fileMask, folders, folderCount, categories, categoryCount, ranges, rangeCount,
                  dateFieldId, phrases, phraseCount, words, wordCount, textFields, textFieldCount,
                  lookupFieldId, searchFlags, resultFields, resultFieldCount, recordMask, out)
            : kClientNoHandle;
}

int DBGetAssetID(CLocalDatabase* db, std::int64_t folderId, const char* name,
                 std::int64_t* assetId) {
  return db ? ProtocolOf(*db).GetAssetID(db, folderId, name, assetId) : kClientNoHandle;
}

int DBGetDateCount(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to, std::int32_t unit,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount,
                   CDBDateCountRec** rows, std::int32_t* rowCount, std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetDateCount(db, dateField, filterField, filterValue, ignored, from,
                                           to, unit, assetTypes, assetTypeCount, rows, rowCount)
            : kClientNoHandle;
}

int DBGetDateRange(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount, DBDateTime* first,
                   DBDateTime* last, std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetDateRange(db, dateField, filterField, filterValue, ignored, from,
                                           to, assetTypes, assetTypeCount, first, last)
            : kClientNoHandle;
}

int DBGetNextDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                  std::int32_t filterValue, const std::int64_t* assetTypes,
                  std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                  std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetNextDate(db, dateField, filterField, filterValue, ignored,
                                          assetTypes, assetTypeCount, start, out)
            : kClientNoHandle;
}

int DBGetPreviousDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                      std::int32_t filterValue, const std::int64_t* assetTypes,
                      std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                      std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetPreviousDate(db, dateField, filterField, filterValue, ignored,
                                              assetTypes, assetTypeCount, start, out)
            : kClientNoHandle;
}

int DBAreAssetsInCategories(CLocalDatabase* db, CDBIDVector* assets, std::int32_t* results,
                            CDBIDVector* categories, std::int32_t flags) {
  return db ? ProtocolOf(*db).AreAssetsInCategories(db, assets, results, categories, flags)
            : kClientNoHandle;
}

int DBGetFieldSetDefnIDsOrderByClientID(CLocalDatabase* db, CDBIDVector* ids) {
  return db ? ProtocolOf(*db).GetFieldSetDefnIDsOrderByClientID(db, ids) : kClientNoHandle;
}

int DBAddFieldSetDefnToFileType(CLocalDatabase* db, std::int64_t defnId, std::int64_t fileTypeId,
                                std::int64_t* joinId) {
  return db ? ProtocolOf(*db).AddFieldSetDefnToFileType(db, defnId, fileTypeId, joinId)
            : kClientNoHandle;
}

int DBGetFieldSetDefnListForFileType(CLocalDatabase* db, std::int64_t fileTypeId,
                                     std::int64_t** rows, std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetFieldSetDefnListForFileType(db, fileTypeId, rows, rowCount)
            : kClientNoHandle;
}

int DBGetFieldSetFieldIDsOrderByClientID(CLocalDatabase* db, ClientFieldMap* fields,
                                         ClientListPairs* links) {
  return db ? ProtocolOf(*db).GetFieldSetFieldIDsOrderByClientID(db, fields, links)
            : kClientNoHandle;
}

int DBRemoveAllFieldSetDefnForFileType(CLocalDatabase* db, std::int64_t fileTypeId) {
  return db ? ProtocolOf(*db).RemoveAllFieldSetDefnForFileType(db, fileTypeId) : kClientNoHandle;
}

int DBGetThumbnailInfoByFolder(CLocalDatabase* db, std::int64_t defnId, std::int64_t folderId,
                               const char* name, CDBThumbnailRec* record) {
  return db ? ProtocolOf(*db).GetThumbnailInfoByFolder(db, defnId, folderId, name, record)
            : kClientNoHandle;
}

int DBGetThumbnailInfo(CLocalDatabase* db, std::int64_t defnId, std::int64_t assetId,
                       CDBThumbnailRec* record) {
  return db ? ProtocolOf(*db).GetThumbnailInfo(db, defnId, assetId, record) : kClientNoHandle;
}

int DBDeleteThumbnail(CLocalDatabase* db, std::int64_t defnId, std::int64_t thumbnailId) {
  return db ? ProtocolOf(*db).DeleteThumbnail(db, defnId, thumbnailId) : kClientNoHandle;
}

int DBSetThumbnailInfo(CLocalDatabase* db, CDBThumbnailRec* record) {
  return db ? ProtocolOf(*db).SetThumbnailInfo(db, record) : kClientNoHandle;
}

int DBDoAnyThumbnailsExistInFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t* exists,
                                   std::int32_t value) {
  return db ? ProtocolOf(*db).DoAnyThumbnailsExistInFolder(db, folderId, exists, value)
            : kClientNoHandle;
}

int DBDeleteThumbnailsInFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t value) {
  return db ? ProtocolOf(*db).DeleteThumbnailsInFolder(db, folderId, value) : kClientNoHandle;
}

int DBGetThumbnailCount(CLocalDatabase* db, std::int32_t* count, std::int32_t value) {
  return db ? ProtocolOf(*db).GetThumbnailCount(db, count, value) : kClientNoHandle;
}

int DBGetFolderRootList(CLocalDatabase* db, CDBFolderRootRec** rows, std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetFolderRootList(db, rows, rowCount) : kClientNoHandle;
}

int DBAddFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record, std::int64_t* id) {
  return db ? ProtocolOf(*db).AddFolderRoot(db, record, id) : kClientNoHandle;
}

int DBEditFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record) {
  return db ? ProtocolOf(*db).EditFolderRoot(db, record) : kClientNoHandle;
}

int DBDeleteFolderRoot(CLocalDatabase* db, std::int64_t rootId) {
  return db ? ProtocolOf(*db).DeleteFolderRoot(db, rootId) : kClientNoHandle;
}

int DBGetFolderIDByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                        std::int32_t create, std::int32_t inherit, std::int32_t* created,
                        std::int64_t* folderId) {
  return db ? ProtocolOf(*db).GetFolderIDByPath(db, rootId, path, create, inherit, created,
                                                folderId)
            : kClientNoHandle;
}

int DBGetFolderInfoByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                          std::int32_t create, std::int32_t inherit, std::int32_t* created,
                          CDBFolderRec* record) {
  return db ? ProtocolOf(*db).GetFolderInfoByPath(db, rootId, path, create, inherit, created,
                                                  record)
            : kClientNoHandle;
}

int DBGetFolderInfoByName(CLocalDatabase* db, std::int64_t rootId, std::int64_t parentId,
                          const char* name, std::int32_t create, std::int32_t inherit,
                          std::int32_t* created, CDBFolderRec* record) {
  return db ? ProtocolOf(*db).GetFolderInfoByName(db, rootId, parentId, name, create, inherit,
                                                  created, record)
            : kClientNoHandle;
}

int DBGetFolderInfo(CLocalDatabase* db, std::int64_t folderId, CDBFolderRec* record) {
  return db ? ProtocolOf(*db).GetFolderInfo(db, folderId, record) : kClientNoHandle;
}

int DBGetFolderPath(CLocalDatabase* db, std::int64_t folderId, std::string* path) {
  return db ? ProtocolOf(*db).GetFolderPath(db, folderId, path) : kClientNoHandle;
}

int DBEditFolder(CLocalDatabase* db, CDBFolderRec* record) {
  return db ? ProtocolOf(*db).EditFolder(db, record) : kClientNoHandle;
}

int DBDeleteFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t force) {
  return db ? ProtocolOf(*db).DeleteFolder(db, folderId, force) : kClientNoHandle;
}

int DBMoveFolderTree(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                     std::int64_t parentId) {
  return db ? ProtocolOf(*db).MoveFolderTree(db, folderId, rootId, parentId) : kClientNoHandle;
}

int DBSetFolderExclusionState(CLocalDatabase* db, std::int64_t folderId, std::int32_t exclude) {
  return db ? ProtocolOf(*db).SetFolderExclusionState(db, folderId, exclude) : kClientNoHandle;
}

int DBGetChildList(CLocalDatabase* db, std::int64_t folderId, CollectionClass<CDBFolderRec>* out) {
  return db ? ProtocolOf(*db).GetChildList(db, folderId, out) : kClientNoHandle;
}

int DBGetExclusionPaths(CLocalDatabase* db, std::int64_t rootId, std::vector<std::string>* paths) {
  return db ? ProtocolOf(*db).GetExclusionPaths(db, rootId, paths) : kClientNoHandle;
}

int DBRebindFolder(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                   const char* path) {
  return db ? ProtocolOf(*db).RebindFolder(db, folderId, rootId, path) : kClientNoHandle;
}

int DBGetFileTypeList(CLocalDatabase* db, const char* filter, CDBFileTypeRec** rows,
                      std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetFileTypeList(db, filter, rows, rowCount) : kClientNoHandle;
}

int DBAddFileType(CLocalDatabase* db, CDBFileTypeRec* record) {
  return db ? ProtocolOf(*db).AddFileType(db, record) : kClientNoHandle;
}

int DBEditFileType(CLocalDatabase* db, CDBFileTypeRec* record) {
  return db ? ProtocolOf(*db).EditFileType(db, record) : kClientNoHandle;
}

int DBDeleteFileType(CLocalDatabase* db, std::int64_t fileTypeId) {
  return db ? ProtocolOf(*db).DeleteFileType(db, fileTypeId) : kClientNoHandle;
}

int DBGetAssetTypeList(CLocalDatabase* db, CDBAssetTypeRec** rows, std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetAssetTypeList(db, rows, rowCount) : kClientNoHandle;
}

int DBAddAssetType(CLocalDatabase* db, CDBAssetTypeRec* record) {
  return db ? ProtocolOf(*db).AddAssetType(db, record) : kClientNoHandle;
}

int DBAddFileTypeToAssetType(CLocalDatabase* db, std::int64_t fileTypeId,
                             std::int64_t assetTypeId) {
  return db ? ProtocolOf(*db).AddFileTypeToAssetType(db, fileTypeId, assetTypeId) : kClientNoHandle;
}

int DBGetCategoryRootList(CLocalDatabase* db, CDBCategoryRootRec** rows, std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetCategoryRootList(db, rows, rowCount) : kClientNoHandle;
}

int DBAddCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record, std::int64_t* categoryId,
                      std::int32_t createTop) {
  return db ? ProtocolOf(*db).AddCategoryRoot(db, record, categoryId, createTop) : kClientNoHandle;
}

int DBEditCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record) {
  return db ? ProtocolOf(*db).EditCategoryRoot(db, record) : kClientNoHandle;
}

int DBDeleteCategoryRoot(CLocalDatabase* db, std::int64_t rootId) {
  return db ? ProtocolOf(*db).DeleteCategoryRoot(db, rootId) : kClientNoHandle;
}

int DBGetCategoryIDByRootID(CLocalDatabase* db, std::int64_t rootId, std::int64_t* categoryId) {
  return db ? ProtocolOf(*db).GetCategoryIDByRootID(db, rootId, categoryId) : kClientNoHandle;
}

int DBGetCategoryInfo(CLocalDatabase* db, std::int64_t categoryId, CDBCategoryRec* record) {
  return db ? ProtocolOf(*db).GetCategoryInfo(db, categoryId, record) : kClientNoHandle;
}

int DBAddCategory(CLocalDatabase* db, std::int64_t parentId, std::int64_t ignored,
                  CDBCategoryRec* record) {
  return db ? ProtocolOf(*db).AddCategory(db, parentId, ignored, record) : kClientNoHandle;
}

int DBEditCategory(CLocalDatabase* db, CDBCategoryRec* record) {
  return db ? ProtocolOf(*db).EditCategory(db, record) : kClientNoHandle;
}

int DBDeleteCategory(CLocalDatabase* db, std::int64_t categoryId, std::int32_t force) {
  return db ? ProtocolOf(*db).DeleteCategory(db, categoryId, force) : kClientNoHandle;
}

int DBGetCategoryTree(CLocalDatabase* db, std::int64_t ignored, std::int64_t categoryId,
                      std::int32_t unread, CollectionClass<CDBCategoryRec>* out) {
  return db ? ProtocolOf(*db).GetCategoryTree(db, ignored, categoryId, unread, out)
            : kClientNoHandle;
}

int DBMoveCategoryTree(CLocalDatabase* db, std::int64_t categoryId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored) {
  return db ? ProtocolOf(*db).MoveCategoryTree(db, categoryId, rootId, parentId, ignored)
            : kClientNoHandle;
}

int DBAddAssetsToCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                          std::int32_t count) {
  return db ? ProtocolOf(*db).AddAssetsToCategory(db, categoryId, ids, count) : kClientNoHandle;
}

int DBRemoveAssetsFromCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                               std::int32_t count) {
  return db ? ProtocolOf(*db).RemoveAssetsFromCategory(db, categoryId, ids, count)
            : kClientNoHandle;
}

int DBGetCategoryStatusList(CLocalDatabase* db, std::int64_t ignored, const std::int64_t* ids,
                            std::int32_t count, CategoryStatusEntry** rows,
                            std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetCategoryStatusList(db, ignored, ids, count, rows, rowCount)
            : kClientNoHandle;
}

int DBCopyCategoryTree(CLocalDatabase* db, std::int64_t sourceId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored, std::int64_t* newId) {
  return db ? ProtocolOf(*db).CopyCategoryTree(db, sourceId, rootId, parentId, ignored, newId)
            : kClientNoHandle;
}

int DBMergeCategories(CLocalDatabase* db, std::int64_t sourceId, std::int64_t targetId) {
  return db ? ProtocolOf(*db).MergeCategories(db, sourceId, targetId) : kClientNoHandle;
}

int DBIsAssetCategorized(CLocalDatabase* db, const std::int64_t* ids, std::int32_t* flags,
                         std::int32_t count) {
  return db ? ProtocolOf(*db).IsAssetCategorized(db, ids, flags, count) : kClientNoHandle;
}

int DBUncategorizeAssets(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count) {
  return db ? ProtocolOf(*db).UncategorizeAssets(db, ids, count) : kClientNoHandle;
}

int DBGetLookupListItemArray(CLocalDatabase* db, std::int64_t listId, CDBLookupListItemRec** rows,
                             std::int32_t* rowCount) {
  return db ? ProtocolOf(*db).GetLookupListItemArray(db, listId, rows, rowCount) : kClientNoHandle;
}

int DBGetLookupListItemList(CLocalDatabase* db, std::int64_t listId,
                            CollectionClass<CDBLookupListItemRec>* out) {
  return db ? ProtocolOf(*db).GetLookupListItemList(db, listId, out) : kClientNoHandle;
}

int DBGetLookupListItemInfo(CLocalDatabase* db, std::int64_t itemId, CDBLookupListItemRec* record) {
  return db ? ProtocolOf(*db).GetLookupListItemInfo(db, itemId, record) : kClientNoHandle;
}

int DBAddLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) {
  return db ? ProtocolOf(*db).AddLookupListItem(db, record) : kClientNoHandle;
}

int DBEditLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) {
  return db ? ProtocolOf(*db).EditLookupListItem(db, record) : kClientNoHandle;
}

int DBDeleteLookupListItem(CLocalDatabase* db, std::int64_t itemId) {
  return db ? ProtocolOf(*db).DeleteLookupListItem(db, itemId) : kClientNoHandle;
}

int DBGetReScanVector(CLocalDatabase* db, CDBIDVector** out) {
  return db ? ProtocolOf(*db).GetReScanVector(db, out) : kClientNoHandle;
}

int DBSetImageTypeMap(CLocalDatabase* db, const ImageTypeMap* map) {
  return db ? ProtocolOf(*db).SetImageTypeMap(db, map) : kClientNoHandle;
}

int DBGetPhotoDiscVersion(CLocalDatabase* db, std::int32_t* version, const char* folder) {
  return db ? ProtocolOf(*db).GetPhotoDiscVersion(db, version, folder) : kClientNoHandle;
}

int DBConvertDatabase(CLocalDatabase* db, std::int32_t kind, const char* target,
                      const char* source) {
  return db ? ProtocolOf(*db).ConvertDatabase(db, kind, target, source) : kClientNoHandle;
}

int DBBackupInit(CLocalDatabase* db, std::int32_t* ticket) {
  return db ? ProtocolOf(*db).BackupInit(db, ticket) : kClientNoHandle;
}

int DBBackupUninit(CLocalDatabase* db, std::int32_t close) {
  return db ? ProtocolOf(*db).BackupUninit(db, close) : kClientNoHandle;
}

int DBBackupCatalog(CLocalDatabase* db, const char* path, std::int32_t options, std::int32_t value1,
                    std::int32_t value2) {
  return db ? ProtocolOf(*db).BackupCatalog(db, path, options, value1, value2) : kClientNoHandle;
}

int DBBackupAddAssetBackupRecs(CLocalDatabase* db, CDBBackupAssetRec* records, std::int32_t count) {
  return db ? ProtocolOf(*db).BackupAddAssetBackupRecs(db, records, count) : kClientNoHandle;
}

int DBRemoveOrphans(CLocalDatabase* db, const std::int64_t* assets, std::int32_t assetCount,
                    const std::int64_t* folders, std::int32_t folderCount) {
  return db ? ProtocolOf(*db).RemoveOrphans(db, assets, assetCount, folders, folderCount)
            : kClientNoHandle;
}

int DBRestoreCatalog(CLocalDatabase* db, const char* folder) {
  return db ? ProtocolOf(*db).RestoreCatalog(db, folder) : kClientNoHandle;
}

int DBImportCatalogFromCD(CLocalDatabase* db, const char* source, CDBFolderRootRec* root,
                          std::int32_t value) {
  return db ? ProtocolOf(*db).ImportCatalogFromCD(db, source, root, value) : kClientNoHandle;
}

int DBGetBackupSize(CLocalDatabase* db, const CDBBackupOptionsRec* options, double* size1,
                    double* size2, double* size3, std::int32_t* count) {
  return db ? ProtocolOf(*db).GetBackupSize(db, options, size1, size2, size3, count)
            : kClientNoHandle;
}

int DBGetBackupList(CLocalDatabase* db, CollectionClass<CDBBackupRec>* out) {
  return db ? ProtocolOf(*db).GetBackupList(db, out) : kClientNoHandle;
}

int DBAddBackupUnit(CLocalDatabase* db, std::int64_t id, CDBBackupUnitRec* unit) {
  return db ? ProtocolOf(*db).AddBackupUnit(db, id, unit) : kClientNoHandle;
}

int DBRemoveBackupUnit(CLocalDatabase* db, std::int64_t unitId) {
  return db ? ProtocolOf(*db).RemoveBackupUnit(db, unitId) : kClientNoHandle;
}

int DBGetBackupAssets(CLocalDatabase* db, std::int64_t unitId,
                      CollectionClass<CDBJoinBackupAssetRec>* out) {
  return db ? ProtocolOf(*db).GetBackupAssets(db, unitId, out) : kClientNoHandle;
}

int DBAddBackupAssetInfo(CLocalDatabase* db, std::int64_t unitId, CDBJoinBackupAssetRec* record) {
  return db ? ProtocolOf(*db).AddBackupAssetInfo(db, unitId, record) : kClientNoHandle;
}

int DBGetRestoreAssets(CLocalDatabase* db, void* first, void* second) {
  return db ? ProtocolOf(*db).GetRestoreAssets(db, first, second) : kClientNoHandle;
}

int DBAddBackupSpanDiscID(CLocalDatabase* db, std::int64_t unitId, std::int64_t discId) {
  return db ? ProtocolOf(*db).AddBackupSpanDiscID(db, unitId, discId) : kClientNoHandle;
}

int DBRebindSpecialFolder(CLocalDatabase* db, const char* first, const char* second) {
  return db ? ProtocolOf(*db).RebindSpecialFolder(db, first, second) : kClientNoHandle;
}

int DBGetSyncDeviceList(CLocalDatabase* db, CollectionClass<CDBSyncDeviceRec>* out) {
  return db ? ProtocolOf(*db).GetSyncDeviceList(db, out) : kClientNoHandle;
}

int DBAddSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) {
  return db ? ProtocolOf(*db).AddSyncDevice(db, record) : kClientNoHandle;
}

int DBEditSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) {
  return db ? ProtocolOf(*db).EditSyncDevice(db, record) : kClientNoHandle;
}

int DBDeleteSyncDevice(CLocalDatabase* db, std::int64_t deviceId) {
  return db ? ProtocolOf(*db).DeleteSyncDevice(db, deviceId) : kClientNoHandle;
}

int DBGetJoinSyncDeviceAssetListBySyncDevice(CLocalDatabase* db, std::int64_t deviceId,
                                             std::int32_t deletedOnly,
                                             CollectionClass<CDBJoinSyncDeviceAssetRec>* out) {
  return db ? ProtocolOf(*db).GetJoinSyncDeviceAssetListBySyncDevice(db, deviceId, deletedOnly, out)
            : kClientNoHandle;
}

int DBAddJoinSyncDeviceAsset(CLocalDatabase* db, CDBJoinSyncDeviceAssetRec* record) {
  return db ? ProtocolOf(*db).AddJoinSyncDeviceAsset(db, record) : kClientNoHandle;
}

int DBDeleteJoinSyncDeviceAsset(CLocalDatabase* db, std::int64_t rowId) {
  return db ? ProtocolOf(*db).DeleteJoinSyncDeviceAsset(db, rowId) : kClientNoHandle;
}

int DBGetShareDefinitionList(CLocalDatabase* db, CollectionClass<CDBShareDefinitionRec>* out) {
  return db ? ProtocolOf(*db).GetShareDefinitionList(db, out) : kClientNoHandle;
}

int DBAddShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) {
  return db ? ProtocolOf(*db).AddShareDefinition(db, record) : kClientNoHandle;
}

int DBEditShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) {
  return db ? ProtocolOf(*db).EditShareDefinition(db, record) : kClientNoHandle;
}

int DBDeleteShareDefinition(CLocalDatabase* db, std::int64_t shareId) {
  return db ? ProtocolOf(*db).DeleteShareDefinition(db, shareId) : kClientNoHandle;
}

int DBGetShareDefinitionFolderID(CLocalDatabase* db, std::int64_t shareId, std::int64_t* folderId) {
  return db ? ProtocolOf(*db).GetShareDefinitionFolderID(db, shareId, folderId) : kClientNoHandle;
}

int DBGetShareDefinitionCategoryID(CLocalDatabase* db, std::int64_t shareId,
                                   std::int64_t* categoryId) {
  return db ? ProtocolOf(*db).GetShareDefinitionCategoryID(db, shareId, categoryId)
            : kClientNoHandle;
}

// ----- Asynchronous entry points.

namespace {

CAsyncDatabaseRequestManager& RequestService() {
  return CDBCommunicationLayer::Instance().RequestService();
}

// The handle is the request's when a worker took it; otherwise it goes here.
int Posted(CLocalDatabase* db, int answer) {
  if (answer != kClientOk) delete db;
  return answer;
}

int PostMaintenance(int code, CLocalDatabase* db, const AsyncMaintenanceArgs& args) {
  if (!db) return kClientNoHandle;
  return Posted(db, RequestService().PostMaintenance(code, db, args));
}

}  // namespace

int DBAsyncGetAssetList(CLocalDatabase* db, AssetListCallback callback, void* context,
                        const char* fileMask, const std::int64_t* folders, std::int32_t folderCount,
                        const std::int64_t* categories, std::int32_t categoryCount,
                        const CDBDateRangeRec* ranges, std::int32_t rangeCount,
                        std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases,
                        std::int32_t phraseCount, const char* const* words, std::int32_t wordCount,
                        const std::int64_t* textFields, std::int32_t textFieldCount,
                        std::int64_t lookupFieldId, std::int16_t searchFlags,
                        const std::int64_t* resultFields, std::int32_t resultFieldCount,
                        const std::int32_t* recordMask) {
  if (!db) return kClientNoHandle;
  AsyncGetAssetListArgs args;
  args.callback = callback;
  args.context = context;
  args.query = MakeAssetListQueryArgs(fileMask, folders, folderCount, categories, categoryCount,
                                      ranges, rangeCount, dateFieldId, phrases, phraseCount, words,
                                      wordCount, textFields, textFieldCount, lookupFieldId,
                                      searchFlags, resultFields, resultFieldCount, recordMask);
  return Posted(db, RequestService().PostGetAssetList(db, args));
}

int DBAsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncProgressCallback callback,
                                     void* context) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  return PostMaintenance(kAsyncGetOrphanAssetCheckRecMap, db, args);
}

int DBAsyncOptimizeDB(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                      std::int32_t options) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = options;
  return PostMaintenance(kAsyncOptimizeDB, db, args);
}

int DBAsyncExportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, std::int32_t value, std::int16_t options,
                         const char* target, const std::int64_t* ids, std::int32_t count,
                         const char* folder1, const char* folder2) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = form;
  args.value2 = value;
  args.options = options;
  args.text1 = target;
  args.ids = ids;
  args.idCount = count;
  args.text2 = folder1;
  args.text3 = folder2;
  return PostMaintenance(kAsyncExportCatalog, db, args);
}

int DBAsyncImportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, const char* source, std::int16_t options,
                         std::int32_t value, const char* folder1, const char* folder2) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = form;
  args.text1 = source;
  args.options = options;
  args.value2 = value;
  args.text2 = folder1;
  args.text3 = folder2;
  return PostMaintenance(kAsyncImportCatalog, db, args);
}

int DBAsyncBackupCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int64_t unitId, const char* folder, std::int32_t flag) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.wide = unitId;
  args.text1 = folder;
  args.value1 = flag;
  return PostMaintenance(kAsyncBackupCatalog, db, args);
}

int DBAsyncConvertDatabase(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                           std::int32_t kind, const char* first, const char* second,
                           const CDBConvertParamsRec* params) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = kind;
  args.text1 = first;
  args.text2 = second;
  args.params = params;
  return PostMaintenance(kAsyncConvertDatabase, db, args);
}

int DBAsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncProgressCallback callback,
                                       void* context, std::int16_t options, const char* source,
                                       std::int32_t sourceTicket) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.options = options;
  args.text1 = source;
  args.value1 = sourceTicket;
  return PostMaintenance(kAsyncImportCatalogFromConnection, db, args);
}

}  // namespace catalog
