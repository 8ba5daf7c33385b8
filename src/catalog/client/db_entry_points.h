#pragma once
// The catalog client's entry points: the only way the program reaches the catalog. Each
// takes the database handle first (null answers 512 without calling anything) and hands
// the request to the handle's protocol, answering what it answers: 513 for success, a
// client code (512 also for a request the protocol does not run) or the catalog's code.
//
// The asynchronous entry points post their request to the request service and return as
// soon as a worker has copied its arguments: the caller may free its texts and arrays
// right after the call. Their handle must be made on the heap for the call and passes to
// the request in every case (it is deleted when the request ends, or at once when the
// request was refused). They answer 513 when a worker took the request, 0 when the service
// is not running or refused it.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/local_database.h"
#include "catalog/client/protocols.h"

namespace catalog {

// ----- Synchronous entry points.
int DBCreateCatalog(CLocalDatabase* db);
int DBOpenExclusiveConnection(CLocalDatabase* db, std::int32_t* ticket);
int DBOpenOptimizedConnection(CLocalDatabase* db, std::uint32_t flags, std::int32_t* ticket);
int DBCloseExclusiveConnection(CLocalDatabase* db);
int DBCloseOptimizedConnection(CLocalDatabase* db);
int DBDeleteCatalog(CLocalDatabase* db);
// Closes the idle connections of the handle's catalog.
int DBCloseIdleConnections(CLocalDatabase* db);
int DBGetAssetInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                   CDBIDVector* fieldIds);
int DBGetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                           const std::int64_t* fieldIds, std::int32_t fieldCount,
                           CDBAssetRec** rows, std::int32_t* rowCount, std::int32_t unread);
int DBGetAssetInfoListByFields(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                               const std::int64_t* fieldIds, std::int32_t fieldCount,
                               std::uint32_t* mask, CollectionClass<CDBAssetRec>* out);
int DBAddAsset(CLocalDatabase* db, CDBAssetRec* record);
int DBEditAsset(CLocalDatabase* db, CDBAssetRec* record);
int DBUpdateAssets(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count,
                   std::int32_t* missing, std::int32_t addMissing);
int DBDeleteAsset(CLocalDatabase* db, std::int64_t assetId);
int DBSetAssetFolder(CLocalDatabase* db, std::int64_t assetId, std::int64_t folderId);
int DBCopyAsset(CLocalDatabase* db, std::int64_t sourceId, std::int64_t folderId, const char* name,
                CDBAssetRec* copy);
int DBGetScanInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                  CDBIDVector* fieldIds, std::int32_t checkThumbnail, std::int32_t thumbnailSize,
                  std::int32_t thumbnailFormat, std::int32_t width, std::int32_t height);
int DBUpdateFileAndImageTypes(CLocalDatabase* db, const FileTypeChangeMap* changes);
int DBGetAssetList(CLocalDatabase* db, const char* fileMask, const std::int64_t* folders,
                   std::int32_t folderCount, const std::int64_t* categories,
                   std::int32_t categoryCount, const CDBDateRangeRec* ranges,
                   std::int32_t rangeCount, std::int64_t dateFieldId,
                   const CDBQueryPhraseRec* phrases, std::int32_t phraseCount,
                   const char* const* words, std::int32_t wordCount, const std::int64_t* textFields,
                   std::int32_t textFieldCount, std::int64_t lookupFieldId,
                   std::int16_t searchFlags, const std::int64_t* resultFields,
                   std::int32_t resultFieldCount, std::int32_t* recordMask,
                   CollectionClass<CDBAssetRec>* out);
int DBGetAssetID(CLocalDatabase* db, std::int64_t folderId, const char* name,
                 std::int64_t* assetId);
int DBGetDateCount(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to, std::int32_t unit,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount,
                   CDBDateCountRec** rows, std::int32_t* rowCount, std::int64_t ignored);
int DBGetDateRange(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount, DBDateTime* first,
                   DBDateTime* last, std::int64_t ignored);
int DBGetNextDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                  std::int32_t filterValue, const std::int64_t* assetTypes,
                  std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                  std::int64_t ignored);
int DBGetPreviousDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                      std::int32_t filterValue, const std::int64_t* assetTypes,
                      std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                      std::int64_t ignored);
int DBAreAssetsInCategories(CLocalDatabase* db, CDBIDVector* assets, std::int32_t* results,
                            CDBIDVector* categories, std::int32_t flags);
int DBGetFieldSetDefnIDsOrderByClientID(CLocalDatabase* db, CDBIDVector* ids);
int DBAddFieldSetDefnToFileType(CLocalDatabase* db, std::int64_t defnId, std::int64_t fileTypeId,
                                std::int64_t* joinId);
int DBGetFieldSetDefnListForFileType(CLocalDatabase* db, std::int64_t fileTypeId,
                                     std::int64_t** rows, std::int32_t* rowCount);
int DBGetFieldSetFieldIDsOrderByClientID(CLocalDatabase* db, ClientFieldMap* fields,
                                         ClientListPairs* links);
int DBRemoveAllFieldSetDefnForFileType(CLocalDatabase* db, std::int64_t fileTypeId);
int DBGetThumbnailInfoByFolder(CLocalDatabase* db, std::int64_t defnId, std::int64_t folderId,
                               const char* name, CDBThumbnailRec* record);
int DBGetThumbnailInfo(CLocalDatabase* db, std::int64_t defnId, std::int64_t assetId,
                       CDBThumbnailRec* record);
int DBDeleteThumbnail(CLocalDatabase* db, std::int64_t defnId, std::int64_t thumbnailId);
int DBSetThumbnailInfo(CLocalDatabase* db, CDBThumbnailRec* record);
int DBDoAnyThumbnailsExistInFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t* exists,
                                   std::int32_t value);
int DBDeleteThumbnailsInFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t value);
int DBGetThumbnailCount(CLocalDatabase* db, std::int32_t* count, std::int32_t value);
int DBGetFolderRootList(CLocalDatabase* db, CDBFolderRootRec** rows, std::int32_t* rowCount);
int DBAddFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record, std::int64_t* id);
int DBEditFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record);
int DBDeleteFolderRoot(CLocalDatabase* db, std::int64_t rootId);
int DBGetFolderIDByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                        std::int32_t create, std::int32_t inherit, std::int32_t* created,
                        std::int64_t* folderId);
int DBGetFolderInfoByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                          std::int32_t create, std::int32_t inherit, std::int32_t* created,
                          CDBFolderRec* record);
int DBGetFolderInfoByName(CLocalDatabase* db, std::int64_t rootId, std::int64_t parentId,
                          const char* name, std::int32_t create, std::int32_t inherit,
                          std::int32_t* created, CDBFolderRec* record);
int DBGetFolderInfo(CLocalDatabase* db, std::int64_t folderId, CDBFolderRec* record);
int DBGetFolderPath(CLocalDatabase* db, std::int64_t folderId, std::string* path);
int DBEditFolder(CLocalDatabase* db, CDBFolderRec* record);
int DBDeleteFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t force);
int DBMoveFolderTree(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                     std::int64_t parentId);
int DBSetFolderExclusionState(CLocalDatabase* db, std::int64_t folderId, std::int32_t exclude);
int DBGetChildList(CLocalDatabase* db, std::int64_t folderId, CollectionClass<CDBFolderRec>* out);
int DBGetExclusionPaths(CLocalDatabase* db, std::int64_t rootId, std::vector<std::string>* paths);
int DBRebindFolder(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                   const char* path);
int DBGetFileTypeList(CLocalDatabase* db, const char* filter, CDBFileTypeRec** rows,
                      std::int32_t* rowCount);
int DBAddFileType(CLocalDatabase* db, CDBFileTypeRec* record);
int DBEditFileType(CLocalDatabase* db, CDBFileTypeRec* record);
int DBDeleteFileType(CLocalDatabase* db, std::int64_t fileTypeId);
int DBGetAssetTypeList(CLocalDatabase* db, CDBAssetTypeRec** rows, std::int32_t* rowCount);
int DBAddAssetType(CLocalDatabase* db, CDBAssetTypeRec* record);
int DBAddFileTypeToAssetType(CLocalDatabase* db, std::int64_t fileTypeId, std::int64_t assetTypeId);
int DBGetCategoryRootList(CLocalDatabase* db, CDBCategoryRootRec** rows, std::int32_t* rowCount);
int DBAddCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record, std::int64_t* categoryId,
                      std::int32_t createTop);
int DBEditCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record);
int DBDeleteCategoryRoot(CLocalDatabase* db, std::int64_t rootId);
int DBGetCategoryIDByRootID(CLocalDatabase* db, std::int64_t rootId, std::int64_t* categoryId);
int DBGetCategoryInfo(CLocalDatabase* db, std::int64_t categoryId, CDBCategoryRec* record);
int DBAddCategory(CLocalDatabase* db, std::int64_t parentId, std::int64_t ignored,
                  CDBCategoryRec* record);
int DBEditCategory(CLocalDatabase* db, CDBCategoryRec* record);
int DBDeleteCategory(CLocalDatabase* db, std::int64_t categoryId, std::int32_t force);
int DBGetCategoryTree(CLocalDatabase* db, std::int64_t ignored, std::int64_t categoryId,
                      std::int32_t unread, CollectionClass<CDBCategoryRec>* out);
int DBMoveCategoryTree(CLocalDatabase* db, std::int64_t categoryId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored);
int DBAddAssetsToCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                          std::int32_t count);
int DBRemoveAssetsFromCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                               std::int32_t count);
int DBGetCategoryStatusList(CLocalDatabase* db, std::int64_t ignored, const std::int64_t* ids,
                            std::int32_t count, CategoryStatusEntry** rows, std::int32_t* rowCount);
int DBCopyCategoryTree(CLocalDatabase* db, std::int64_t sourceId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored, std::int64_t* newId);
int DBMergeCategories(CLocalDatabase* db, std::int64_t sourceId, std::int64_t targetId);
int DBIsAssetCategorized(CLocalDatabase* db, const std::int64_t* ids, std::int32_t* flags,
                         std::int32_t count);
int DBUncategorizeAssets(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count);
int DBGetLookupListItemArray(CLocalDatabase* db, std::int64_t listId, CDBLookupListItemRec** rows,
                             std::int32_t* rowCount);
int DBGetLookupListItemList(CLocalDatabase* db, std::int64_t listId,
                            CollectionClass<CDBLookupListItemRec>* out);
int DBGetLookupListItemInfo(CLocalDatabase* db, std::int64_t itemId, CDBLookupListItemRec* record);
int DBAddLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record);
int DBEditLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record);
int DBDeleteLookupListItem(CLocalDatabase* db, std::int64_t itemId);
int DBGetReScanVector(CLocalDatabase* db, CDBIDVector** out);
int DBSetImageTypeMap(CLocalDatabase* db, const ImageTypeMap* map);
int DBGetPhotoDiscVersion(CLocalDatabase* db, std::int32_t* version, const char* folder);
int DBConvertDatabase(CLocalDatabase* db, std::int32_t kind, const char* target,
                      const char* source);
int DBBackupInit(CLocalDatabase* db, std::int32_t* ticket);
int DBBackupUninit(CLocalDatabase* db, std::int32_t close);
int DBBackupCatalog(CLocalDatabase* db, const char* path, std::int32_t options, std::int32_t value1,
                    std::int32_t value2);
int DBBackupAddAssetBackupRecs(CLocalDatabase* db, CDBBackupAssetRec* records, std::int32_t count);
int DBRemoveOrphans(CLocalDatabase* db, const std::int64_t* assets, std::int32_t assetCount,
                    const std::int64_t* folders, std::int32_t folderCount);
int DBRestoreCatalog(CLocalDatabase* db, const char* folder);
int DBImportCatalogFromCD(CLocalDatabase* db, const char* source, CDBFolderRootRec* root,
                          std::int32_t value);
int DBGetBackupSize(CLocalDatabase* db, const CDBBackupOptionsRec* options, double* size1,
                    double* size2, double* size3, std::int32_t* count);
int DBGetBackupList(CLocalDatabase* db, CollectionClass<CDBBackupRec>* out);
int DBAddBackupUnit(CLocalDatabase* db, std::int64_t id, CDBBackupUnitRec* unit);
int DBRemoveBackupUnit(CLocalDatabase* db, std::int64_t unitId);
int DBGetBackupAssets(CLocalDatabase* db, std::int64_t unitId,
                      CollectionClass<CDBJoinBackupAssetRec>* out);
int DBAddBackupAssetInfo(CLocalDatabase* db, std::int64_t unitId, CDBJoinBackupAssetRec* record);
int DBGetRestoreAssets(CLocalDatabase* db, void* first, void* second);
int DBAddBackupSpanDiscID(CLocalDatabase* db, std::int64_t unitId, std::int64_t discId);
int DBRebindSpecialFolder(CLocalDatabase* db, const char* first, const char* second);
int DBGetSyncDeviceList(CLocalDatabase* db, CollectionClass<CDBSyncDeviceRec>* out);
int DBAddSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record);
int DBEditSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record);
int DBDeleteSyncDevice(CLocalDatabase* db, std::int64_t deviceId);
int DBGetJoinSyncDeviceAssetListBySyncDevice(CLocalDatabase* db, std::int64_t deviceId,
                                             std::int32_t deletedOnly,
                                             CollectionClass<CDBJoinSyncDeviceAssetRec>* out);
int DBAddJoinSyncDeviceAsset(CLocalDatabase* db, CDBJoinSyncDeviceAssetRec* record);
int DBDeleteJoinSyncDeviceAsset(CLocalDatabase* db, std::int64_t rowId);
int DBGetShareDefinitionList(CLocalDatabase* db, CollectionClass<CDBShareDefinitionRec>* out);
int DBAddShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record);
int DBEditShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record);
int DBDeleteShareDefinition(CLocalDatabase* db, std::int64_t shareId);
int DBGetShareDefinitionFolderID(CLocalDatabase* db, std::int64_t shareId, std::int64_t* folderId);
int DBGetShareDefinitionCategoryID(CLocalDatabase* db, std::int64_t shareId,
                                   std::int64_t* categoryId);

// ----- Asynchronous entry points.
int DBAsyncGetAssetList(CLocalDatabase* db, AssetListCallback callback, void* context,
                        const char* fileMask, const std::int64_t* folders, std::int32_t folderCount,
                        const std::int64_t* categories, std::int32_t categoryCount,
                        const CDBDateRangeRec* ranges, std::int32_t rangeCount,
                        std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases,
                        std::int32_t phraseCount, const char* const* words, std::int32_t wordCount,
                        const std::int64_t* textFields, std::int32_t textFieldCount,
                        std::int64_t lookupFieldId, std::int16_t searchFlags,
                        const std::int64_t* resultFields, std::int32_t resultFieldCount,
                        const std::int32_t* recordMask);
int DBAsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncProgressCallback callback,
                                     void* context);
int DBAsyncOptimizeDB(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                      std::int32_t options);
int DBAsyncExportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, std::int32_t value, std::int16_t options,
                         const char* target, const std::int64_t* ids, std::int32_t count,
                         const char* folder1, const char* folder2);
int DBAsyncImportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, const char* source, std::int16_t options,
                         std::int32_t value, const char* folder1, const char* folder2);
int DBAsyncBackupCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int64_t unitId, const char* folder, std::int32_t flag);
int DBAsyncConvertDatabase(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                           std::int32_t kind, const char* first, const char* second,
                           const CDBConvertParamsRec* params);
int DBAsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncProgressCallback callback,
                                       void* context, std::int16_t options, const char* source,
                                       std::int32_t sourceTicket);

}  // namespace catalog
