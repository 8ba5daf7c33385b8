#pragma once
// The protocol run in this process: each operation runs one request against the catalog of
// the handle's folder (see request_frame.h). Families whose requests are not built here
// keep the base's answer 512.
#include "catalog/client/protocols.h"

namespace catalog {

class CLocalProtocols : public CDBProtocolsBase {
 public:
  CLocalProtocols() = default;
  ~CLocalProtocols() override = default;

  // Registers the handlers every request's notification guard delivers to.
  void SetNotificationHandlers(CNotificationHandlers* handlers) override;
  CNotificationHandlers* GetNotificationHandlers() const { return handlers_; }

  int CreateCatalog(CLocalDatabase* db) override;
  int OpenExclusiveConnection(CLocalDatabase* db, std::int32_t* ticket) override;
  int OpenOptimizedConnection(CLocalDatabase* db, std::uint32_t flags,
                              std::int32_t* ticket) override;
  int CloseExclusiveConnection(CLocalDatabase* db) override;
  int CloseOptimizedConnection(CLocalDatabase* db) override;
  int DeleteCatalog(CLocalDatabase* db) override;
  int CloseIdleConnections(const char* path) override;

  // Delivers queued notifications and touches no catalog; both words are ignored. 513.
  int NoOp(CLocalDatabase* db, std::int32_t, std::int32_t) override;
  int NoOp2(CLocalDatabase* db, std::int32_t, std::int32_t) override;

  // ----- Asset requests (asset_requests.cpp).
  int GetAssetInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                   CDBIDVector* fieldIds) override;
  int GetAssetInfoListByFieldSet(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                                 std::int64_t defnId, std::int32_t longValues, std::int32_t unread,
                                 CDBAssetRec** rows, std::int32_t* rowCount) override;
  int GetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                           const std::int64_t* fieldIds, std::int32_t fieldCount,
                           std::int32_t unread, CDBAssetRec** rows,
                           std::int32_t* rowCount) override;
  int GetAssetInfoListByFields(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                               const std::int64_t* fieldIds, std::int32_t fieldCount,
                               std::uint32_t* mask, CollectionClass<CDBAssetRec>* out) override;
  int GetAssetInfoByID(CLocalDatabase* db, std::int64_t id, const std::int64_t* fieldIds,
                       std::int32_t fieldCount, CDBAssetRec* record, std::uint32_t* mask) override;
  int GetAssetBasicInfo(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                        const std::int64_t* fieldIds, std::int32_t fieldCount,
                        CDBAssetBasicRec** rows, std::int32_t* rowCount) override;
  int AddAsset(CLocalDatabase* db, CDBAssetRec* record) override;
  int EditAsset(CLocalDatabase* db, CDBAssetRec* record) override;
  // Writes each asset's sort order.
  int UpdateAssetsByIDs(CLocalDatabase* db, std::int32_t, std::int32_t, const std::int64_t* ids,
                        const std::int32_t* sortOrders, std::int32_t count) override;
  int UpdateAssets(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count,
                   std::int32_t* missing, std::int32_t addMissing) override;
  int DeleteAsset(CLocalDatabase* db, std::int64_t assetId) override;
  int SetAssetFolder(CLocalDatabase* db, std::int64_t assetId, std::int64_t folderId) override;
  int InitFieldsByFieldSet(CLocalDatabase* db, std::int64_t defnId, std::int32_t longValues,
                           FieldValueSet* values) override;
  int InitFieldsByFieldArray(CLocalDatabase* db, const std::int64_t* fieldIds, std::int32_t count,
                             FieldValueSet* values) override;
  int CopyAsset(CLocalDatabase* db, std::int64_t sourceId, std::int64_t folderId, const char* name,
                CDBAssetRec* copy) override;
  // The pattern written over each listed asset; one change notification for the batch.
  int UpdateAssetsAndNotify(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                            CDBAssetRec* pattern) override;
  int GetScanInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records, std::uint32_t* mask,
                  CDBIDVector* fieldIds, std::int32_t checkThumbnail, std::int32_t thumbnailSize,
                  std::int32_t thumbnailFormat, std::int32_t width, std::int32_t height) override;
  int GetRatingStatusList(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                          RatingStatusMap* out) override;
  int UpdateFileAndImageTypes(CLocalDatabase* db, const FileTypeChangeMap* changes) override;

  // ----- The asynchronous asset list (async_asset_list.cpp).
  void AsyncGetAssetList(CLocalDatabase* db, AssetListCallback callback, void* context,
                         const AssetListQueryArgs& query) override;

  // ----- Query and date requests (query_requests.cpp).
  // Every result lands in `out` before the request returns.
  int GetAssetList(CLocalDatabase* db, const char* fileMask, const std::int64_t* folders,
                   std::int32_t folderCount, const std::int64_t* categories,
                   std::int32_t categoryCount, const CDBDateRangeRec* ranges,
                   std::int32_t rangeCount, std::int64_t dateFieldId,
                   const CDBQueryPhraseRec* phrases, std::int32_t phraseCount,
                   const char* const* words, std::int32_t wordCount, const std::int64_t* textFields,
                   std::int32_t textFieldCount, std::int64_t lookupFieldId,
                   std::int16_t searchFlags, const std::int64_t* resultFields,
                   std::int32_t resultFieldCount, std::int32_t* recordMask,
                   CollectionClass<CDBAssetRec>* out) override;
  // One flag per asset of `assets` into `results`, which must have that many places.
  int AreAssetsInCategories(CLocalDatabase* db, CDBIDVector* assets, std::int32_t* results,
                            CDBIDVector* categories, std::int32_t flags) override;
  int GetAssetID(CLocalDatabase* db, std::int64_t folderId, const char* name,
                 std::int64_t* assetId) override;
  // Rows and count are cleared on entry; a range without assets gives none and 513.
  int GetDateCount(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, std::int64_t ignored, DBDateTime from, DBDateTime to,
                   std::int32_t unit, const std::int64_t* assetTypes, std::int32_t assetTypeCount,
                   CDBDateCountRec** rows, std::int32_t* rowCount) override;
  int GetDateRange(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, std::int64_t ignored, DBDateTime from, DBDateTime to,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount, DBDateTime* first,
                   DBDateTime* last) override;
  int GetNextDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                  std::int32_t filterValue, std::int64_t ignored, const std::int64_t* assetTypes,
                  std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out) override;
  int GetPreviousDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                      std::int32_t filterValue, std::int64_t ignored,
                      const std::int64_t* assetTypes, std::int32_t assetTypeCount, DBDateTime start,
                      DBDateTime* out) override;
  // Both answer 513 without touching the catalog for an empty entry list.
  int GetAssetIDList(CLocalDatabase* db, CDBAssetLookupRec* entries, std::int32_t count,
                     std::int32_t create) override;
  int GetBrowseInfo(CLocalDatabase* db, CDBAssetLookupRec* entries, std::int32_t count,
                    const std::int64_t* fieldIds, std::int32_t fieldCount, std::int32_t flags,
                    CDBAssetBasicRec** rows, std::int32_t* rowCount) override;
  int GetReScanVector(CLocalDatabase* db, CDBIDVector** out) override;
  int GetPhotoDiscVersion(CLocalDatabase* db, std::int32_t* version, const char* folder) override;

  // ----- File-type and asset-type requests (file_type_requests.cpp).
  int GetFileTypeList(CLocalDatabase* db, const char* filter, CDBFileTypeRec** rows,
                      std::int32_t* rowCount) override;
  int AddFileType(CLocalDatabase* db, CDBFileTypeRec* record) override;
  int EditFileType(CLocalDatabase* db, CDBFileTypeRec* record) override;
  int DeleteFileType(CLocalDatabase* db, std::int64_t fileTypeId) override;
  int GetAssetTypeList(CLocalDatabase* db, CDBAssetTypeRec** rows, std::int32_t* rowCount) override;
  int AddAssetType(CLocalDatabase* db, CDBAssetTypeRec* record) override;
  int EditAssetType(CLocalDatabase* db, CDBAssetTypeRec* record) override;
  int DeleteAssetType(CLocalDatabase* db, std::int64_t assetTypeId) override;
  int AddFileTypeToAssetType(CLocalDatabase* db, std::int64_t fileTypeId,
                             std::int64_t assetTypeId) override;
  int RemoveFileTypeFromAssetType(CLocalDatabase* db, std::int64_t fileTypeId,
                                  std::int64_t assetTypeId) override;
  // Clears the row pointer and count first.
  int GetFileTypeListForAssetType(CLocalDatabase* db, std::int64_t assetTypeId,
                                  CDBFileTypeRec** rows, std::int32_t* rowCount) override;

  // ----- Lookup-list requests (lookup_list_requests.cpp).
  int GetLookupListList(CLocalDatabase* db, CDBLookupListRec** rows,
                        std::int32_t* rowCount) override;
  int AddLookupList(CLocalDatabase* db, CDBLookupListRec* record) override;
  int EditLookupList(CLocalDatabase* db, CDBLookupListRec* record) override;
  int DeleteLookupList(CLocalDatabase* db, std::int64_t listId) override;
  int GetLookupListItemArray(CLocalDatabase* db, std::int64_t listId, CDBLookupListItemRec** rows,
                             std::int32_t* rowCount) override;
  int GetLookupListItemList(CLocalDatabase* db, std::int64_t listId,
                            CollectionClass<CDBLookupListItemRec>* out) override;
  int GetLookupListItemInfo(CLocalDatabase* db, std::int64_t itemId,
                            CDBLookupListItemRec* record) override;
  int AddLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) override;
  int EditLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) override;
  int DeleteLookupListItem(CLocalDatabase* db, std::int64_t itemId) override;

  // ----- Field-set requests (field_set_requests.cpp).
  int GetFieldSetDefnList(CLocalDatabase* db, CDBFieldSetDefnRec** rows,
                          std::int32_t* rowCount) override;
  int GetFieldSetDefnIDsOrderByClientID(CLocalDatabase* db, CDBIDVector* ids) override;
  int AddFieldSetDefn(CLocalDatabase* db, CDBFieldSetDefnRec* record) override;
  int EditFieldSetDefn(CLocalDatabase* db, CDBFieldSetDefnRec* record) override;
  int DeleteFieldSetDefn(CLocalDatabase* db, std::int64_t defnId, std::int32_t force) override;
  int AddFieldSetDefnToFileType(CLocalDatabase* db, std::int64_t defnId, std::int64_t fileTypeId,
                                std::int64_t* joinId) override;
  int RemoveFieldSetDefnFromFileType(CLocalDatabase* db, std::int64_t joinId) override;
  int GetFieldSetDefnListForFileType(CLocalDatabase* db, std::int64_t fileTypeId,
                                     std::int64_t** rows, std::int32_t* rowCount) override;
  int GetFieldSetFieldList(CLocalDatabase* db, std::int64_t defnId, CDBFieldSetFieldRec** rows,
                           std::int32_t* rowCount) override;
  int GetFieldSetFieldIDsOrderByClientID(CLocalDatabase* db, ClientFieldMap* fields,
                                         ClientListPairs* links) override;
  int GetFieldSetFieldInfo(CLocalDatabase* db, std::int64_t fieldId,
                           CDBFieldSetFieldRec* record) override;
  // Changes the Asset table's columns: on the handle's exclusive connection, or on one the
  // request opens and closes itself when the handle has no ticket.
  int DeleteFieldSetFields(CLocalDatabase* db, const std::int64_t* fieldIds,
                           std::int32_t count) override;
  int AddFieldToFieldDefn(CLocalDatabase* db, std::int64_t fieldId, std::int64_t defnId,
                          std::int64_t* joinId) override;
  int RemoveFieldFromDefn(CLocalDatabase* db, std::int64_t joinId) override;
  int AddFieldSetFields(CLocalDatabase* db, CDBFieldSetFieldRec* fields, std::int32_t count,
                        const FieldSetFieldPair* pairs, std::int32_t pairCount) override;
  int RemoveAllFieldSetDefnForFileType(CLocalDatabase* db, std::int64_t fileTypeId) override;

  // ----- Thumbnail requests (thumbnail_requests.cpp).
  int GetThumbDefnList(CLocalDatabase* db, CDBThumbDefnRec** rows,
                       std::uint32_t* rowCount) override;
  int AddThumbDefn(CLocalDatabase* db, CDBThumbDefnRec* record) override;
  int EditThumbDefn(CLocalDatabase* db, CDBThumbDefnRec* record) override;
  int DeleteThumbDefn(CLocalDatabase* db, std::int64_t defnId) override;
  int GetThumbnailInfoByFolder(CLocalDatabase* db, std::int64_t defnId, std::int64_t folderId,
                               const char* name, CDBThumbnailRec* record) override;
  int GetThumbnailInfo(CLocalDatabase* db, std::int64_t defnId, std::int64_t assetId,
                       CDBThumbnailRec* record) override;
  // Stores the ID into the record; the lookup by thumbnail ID is not offered (1042).
  int GetThumbnailInfoUnsupported(CLocalDatabase* db, std::int64_t thumbnailId,
                                  CDBThumbnailRec* record) override;
  int AddThumbnail(CLocalDatabase* db, CDBThumbnailRec* record) override;
  int EditThumbnail(CLocalDatabase* db, CDBThumbnailRec* record) override;
  int DeleteThumbnail(CLocalDatabase* db, std::int64_t defnId, std::int64_t thumbnailId) override;
  int DoesThumbnailExist(CLocalDatabase* db, std::int64_t defnId, std::int64_t assetId,
                         std::int32_t* exists) override;
  // A count of 0 answers 512 at once, without a connection.
  int GetThumbnailBatch(CLocalDatabase* db, std::int64_t defnId, CDBThumbnailRec* records,
                        std::int32_t count) override;
  int SetThumbnailInfo(CLocalDatabase* db, CDBThumbnailRec* record) override;
  int DoAnyThumbnailsExistInFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t* exists,
                                   std::int32_t withSubfolders) override;
  int DeleteThumbnailsInFolder(CLocalDatabase* db, std::int64_t folderId,
                               std::int32_t withSubfolders) override;
  int GetThumbnailCount(CLocalDatabase* db, std::int32_t* count,
                        std::int32_t byRecordCount) override;
  // ----- Folder requests (folder_requests.cpp). Paths pass in the forms the folder service
  // takes and gives. A folder's deletion leaves its notifications queued for the next
  // request that drains.
  int GetFolderRootList(CLocalDatabase* db, CDBFolderRootRec** rows,
                        std::int32_t* rowCount) override;
  int AddFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record, std::int64_t* id) override;
  int EditFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record) override;
  int DeleteFolderRoot(CLocalDatabase* db, std::int64_t rootId) override;
  int GetFolderIDByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                        std::int32_t create, std::int32_t inherit, std::int32_t* created,
                        std::int64_t* folderId) override;
  int GetFolderInfoByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                          std::int32_t create, std::int32_t inherit, std::int32_t* created,
                          CDBFolderRec* record) override;
  int GetFolderInfoByName(CLocalDatabase* db, std::int64_t rootId, std::int64_t parentId,
                          const char* name, std::int32_t create, std::int32_t inherit,
                          std::int32_t* created, CDBFolderRec* record) override;
  int GetFolderInfo(CLocalDatabase* db, std::int64_t folderId, CDBFolderRec* record) override;
  int GetFolderPath(CLocalDatabase* db, std::int64_t folderId, std::string* path) override;
  int AddFolder(CLocalDatabase* db, std::int64_t parentId, CDBFolderRec* record) override;
  int EditFolder(CLocalDatabase* db, CDBFolderRec* record) override;
  int DeleteFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t force) override;
  int GetFolderTree(CLocalDatabase* db, std::int64_t rootId, std::int64_t folderId,
                    std::int32_t unread, CollectionClass<CDBFolderRec>* out) override;
  int MoveFolderTree(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                     std::int64_t parentId) override;
  int GetFolderIDByName(CLocalDatabase* db, std::int64_t rootId, std::int64_t parentId,
                        const char* name, std::int32_t create, std::int32_t inherit,
                        std::int32_t* created, std::int64_t* folderId) override;
  int SetFolderExclusionState(CLocalDatabase* db, std::int64_t folderId,
                              std::int32_t exclude) override;
  int GetChildList(CLocalDatabase* db, std::int64_t folderId,
                   CollectionClass<CDBFolderRec>* out) override;
  int GetExclusionPaths(CLocalDatabase* db, std::int64_t rootId,
                        std::vector<std::string>* paths) override;
  int RebindFolder(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                   const char* path) override;

  // ----- Category requests (category_requests.cpp).
  int GetCategoryRootList(CLocalDatabase* db, CDBCategoryRootRec** rows,
                          std::int32_t* rowCount) override;
  int AddCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record, std::int64_t* categoryId,
                      std::int32_t createTop) override;
  int EditCategoryRoot(CLocalDatabase* db, CDBCategoryRootRec* record) override;
  int DeleteCategoryRoot(CLocalDatabase* db, std::int64_t rootId) override;
  int GetCategoryIDByRootID(CLocalDatabase* db, std::int64_t rootId,
                            std::int64_t* categoryId) override;
  int GetCategoryInfo(CLocalDatabase* db, std::int64_t categoryId, CDBCategoryRec* record) override;
  int AddCategory(CLocalDatabase* db, std::int64_t parentId, std::int64_t ignored,
                  CDBCategoryRec* record) override;
  int EditCategory(CLocalDatabase* db, CDBCategoryRec* record) override;
  int DeleteCategory(CLocalDatabase* db, std::int64_t categoryId, std::int32_t force) override;
  int GetCategoryTree(CLocalDatabase* db, std::int64_t ignored, std::int64_t categoryId,
                      std::int32_t unread, CollectionClass<CDBCategoryRec>* out) override;
  int MoveCategoryTree(CLocalDatabase* db, std::int64_t categoryId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored) override;
  int AddAssetsToCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                          std::int32_t count) override;
  int RemoveAssetsFromCategory(CLocalDatabase* db, std::int64_t categoryId, const std::int64_t* ids,
                               std::int32_t count) override;
  int GetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                   std::int32_t* order) override;
  int SetSortOrder(CLocalDatabase* db, std::int64_t categoryId, std::int64_t assetId,
                   std::int32_t order) override;
  // Rows in ascending category ID; the outputs stay as they were when the service fails.
  int GetCategoryStatusList(CLocalDatabase* db, std::int64_t ignored, const std::int64_t* ids,
                            std::int32_t count, CategoryStatusEntry** rows,
                            std::int32_t* rowCount) override;
  int CopyCategoryTree(CLocalDatabase* db, std::int64_t sourceId, std::int64_t rootId,
                       std::int64_t parentId, std::int64_t ignored, std::int64_t* newId) override;
  int MergeCategories(CLocalDatabase* db, std::int64_t sourceId, std::int64_t targetId) override;
  int IsAssetCategorized(CLocalDatabase* db, const std::int64_t* ids, std::int32_t* flags,
                         std::int32_t count) override;
  int UncategorizeAssets(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count) override;

  // ----- Sync-device and photo-share requests (sync_share_requests.cpp): the list requests
  // fill the caller's collection.
  int GetSyncDeviceList(CLocalDatabase* db, CollectionClass<CDBSyncDeviceRec>* out) override;
  int AddSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) override;
  int EditSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) override;
  int DeleteSyncDevice(CLocalDatabase* db, std::int64_t deviceId) override;
  int GetJoinSyncDeviceAssetListBySyncDevice(
      CLocalDatabase* db, std::int64_t deviceId, std::int32_t deletedOnly,
      CollectionClass<CDBJoinSyncDeviceAssetRec>* out) override;
  int GetJoinSyncDeviceAssetInfo(CLocalDatabase* db, std::int64_t rowId,
                                 CDBJoinSyncDeviceAssetRec* record) override;
  int AddJoinSyncDeviceAsset(CLocalDatabase* db, CDBJoinSyncDeviceAssetRec* record) override;
  int EditJoinSyncDeviceAsset(CLocalDatabase* db, CDBJoinSyncDeviceAssetRec* record) override;
  int DeleteJoinSyncDeviceAsset(CLocalDatabase* db, std::int64_t rowId) override;
  int DeleteJoinRecsMarkedForDeletion(CLocalDatabase* db, std::int64_t deviceId) override;
  int GetShareDefinitionList(CLocalDatabase* db,
                             CollectionClass<CDBShareDefinitionRec>* out) override;
  int AddShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) override;
  int EditShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) override;
  int DeleteShareDefinition(CLocalDatabase* db, std::int64_t shareId) override;
  // The service sets the out ID to 0 before it looks.
  int GetShareDefinitionFolderID(CLocalDatabase* db, std::int64_t shareId,
                                 std::int64_t* folderId) override;
  int GetShareDefinitionCategoryID(CLocalDatabase* db, std::int64_t shareId,
                                   std::int64_t* categoryId) override;

  // ----- Maintenance requests (maintenance_requests.cpp). Each runs under one ticket policy:
  // own if none (an exclusive connection of its own when the handle holds no ticket), always
  // own, the caller's ticket, or a ticket required (617 without). A request that opened an
  // exclusive connection closes it before it returns and leaves the handle's ticket as it
  // found it; only a successful BackupInit keeps its connection open, its ticket in the
  // handle and the output.
  int SetImageTypeMap(CLocalDatabase* db, const ImageTypeMap* map) override;
  // The handle's catalog is the target; `target` names it for the caller only.
  int ConvertDatabase(CLocalDatabase* db, std::int32_t kind, const char* target,
                      const char* source) override;
  int BackupInit(CLocalDatabase* db, std::int32_t* ticket) override;
  int BackupUninit(CLocalDatabase* db, std::int32_t close) override;
  int BackupCatalogFiles(CLocalDatabase* db, std::int64_t unitId, const char* folder,
                         std::int32_t skipThumbnails) override;
  // The category ID arrives as its low and high 32-bit halves.
  int BackupCatalog(CLocalDatabase* db, const char* path, std::int32_t options,
                    std::int32_t categoryLow, std::int32_t categoryHigh) override;
  int ExportCatalog(CLocalDatabase* db, std::int32_t form, std::int32_t value, std::int16_t options,
                    const char* target, const std::int64_t* ids, std::int32_t count,
                    const char* documents, const char* desktop) override;
  int BackupAddAssetBackupRecs(CLocalDatabase* db, CDBBackupAssetRec* rows,
                               std::int32_t count) override;
  int BackupGenerateBackupRecs(CLocalDatabase* db, const char* path, std::int32_t flags,
                               std::int64_t categoryId, CDBBackupAssetRec** rows,
                               std::int32_t* rowCount) override;
  // The output is 0 first; the service's answer comes back as it is.
  int GetLastFullBackupInfo(CLocalDatabase* db, std::int64_t* out, std::int32_t) override;
  int GetLastIncrementalBackupInfo(CLocalDatabase* db, std::int64_t* out, std::int32_t) override;
  int OptimizeDB(CLocalDatabase* db, std::int32_t options) override;
  int RemoveOrphans(CLocalDatabase* db, const std::int64_t* folderEntryIds,
                    std::int32_t folderEntryCount, const std::int64_t* assetIds,
                    std::int32_t assetCount) override;
  int RestoreCatalog(CLocalDatabase* db, const char* folder) override;
  int RestoreCatalogSimple(CLocalDatabase* db, const char* path, std::int32_t flags) override;
  int ImportCatalog(CLocalDatabase* db, std::int32_t form, const char* source, std::int16_t options,
                    std::int32_t value, const char* documents, const char* desktop) override;
  // 621 without the settings; the conversion's lines as a string array the caller owns.
  int ConvertDatabaseEx(CLocalDatabase* db, std::int32_t kind, const char* first,
                        const char* second, const CDBConvertParamsRec* params,
                        std::string** messages, std::int32_t* count) override;
  int ImportCatalogFromCD(CLocalDatabase* db, const char* source, CDBFolderRootRec* root,
                          std::int32_t option) override;
  int RemoveFolderContents(CLocalDatabase* db, const std::int64_t* folderEntryIds,
                           std::int32_t count) override;
  // Only on a handle holding the ticket of an exclusive connection opened in upgrade mode.
  int UpgradeDatabase(CLocalDatabase* db) override;
  int GetBackupSize(CLocalDatabase* db, const CDBBackupRec* rec, double* catalogBytes,
                    double* thumbnailBytes, double* assetBytes, std::int32_t* assetCount) override;
  int GetBackupList(CLocalDatabase* db, std::vector<CDBBackupRec>* out) override;
  int AddBackupUnit(CLocalDatabase* db, std::int64_t unitId, CDBBackupRec* rec) override;
  int RemoveBackupUnit(CLocalDatabase* db, std::int64_t unitId) override;
  int GetBackupAssets(CLocalDatabase* db, std::int64_t unitId,
                      std::vector<CDBJoinBackupAssetRec>* out) override;
  int AddBackupAssetInfo(CLocalDatabase* db, std::int64_t unitId,
                         const std::vector<CDBJoinBackupAssetRec>* assets) override;
  int GetRestoreAssets(CLocalDatabase* db, const CDBIDVector* unitIds,
                       std::vector<CDBJoinBackupAssetRec>* out) override;
  int AddBackupSpanDiscID(CLocalDatabase* db, std::int64_t unitId, std::int64_t discId) override;
  int SetBackupUnitSerial(CLocalDatabase* db, std::int64_t unitId, std::int32_t serial) override;
  int RebindSpecialFolder(CLocalDatabase* db, const char* newPath, const char* oldPath) override;

  // ----- Asynchronous maintenance requests (async_maintenance_requests.cpp): each starts
  // its operation as a query and hands every message to the callback until the last one,
  // a failure or a cancel (the callback's answer 1).
  void AsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncProgressCallback callback,
                                      void* context) override;
  void AsyncRestoreGenerateRestoreRecs(CLocalDatabase* db, AsyncProgressCallback callback,
                                       void* context, const char* path,
                                       std::int32_t value) override;
  void AsyncOptimizeDB(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                       std::int32_t options) override;
  void AsyncExportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                          std::int32_t form, std::int32_t value, std::int16_t options,
                          const char* target, const std::int64_t* ids, std::int32_t count,
                          const char* documents, const char* desktop) override;
  void AsyncImportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                          std::int32_t form, const char* source, std::int16_t options,
                          std::int32_t value, const char* documents, const char* desktop) override;
  void AsyncBackupCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                          std::int64_t unitId, const char* folder, std::int32_t flag) override;
  void AsyncRestoreCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                           const char* path, std::int32_t value) override;
  void AsyncConvertDatabase(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                            std::int32_t kind, const char* first, const char* second,
                            const CDBConvertParamsRec* params) override;
  void AsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncProgressCallback callback,
                                        void* context, std::int16_t options, const char* source,
                                        std::int32_t sourceTicket) override;
  void AsyncBackupGenerateBackupRecs(CLocalDatabase* db, AsyncProgressCallback callback,
                                     void* context, const char* path, std::int32_t value,
                                     std::int64_t categoryId) override;
  void AsyncConvertPhotoDisc(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                             const char* discId, const char* discName, const char* storePath,
                             const CDBConvertParamsRec* params) override;

  int CreatePooledConnectionHeld(CLocalDatabase* db) override;
  int CreatePooledExclusiveConnection(CLocalDatabase* db) override;
  int CreatePooledConnectionOnce(CLocalDatabase* db) override;
  int CreatePooledConnectionChecked(CLocalDatabase* db) override;

 private:
  CNotificationHandlers* handlers_ = nullptr;
};

}  // namespace catalog
