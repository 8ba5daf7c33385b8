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

// ----- Synchronous entry points: the table of entries, each the protocol's operation of the
// same name with the same arguments.
template <auto Operation>
struct ProtocolEntry;
template <class... Args, int (CDBProtocolsBase::*Operation)(CLocalDatabase*, Args...)>
struct ProtocolEntry<Operation> {
  static int Call(CLocalDatabase* db, Args... args) {
    return db ? (ProtocolOf(*db).*Operation)(db, args...) : kClientNoHandle;
  }
};
template <auto Operation>
inline constexpr auto& Entry = ProtocolEntry<Operation>::Call;

// Each name is the protocol's operation and, with "DB" before it, the entry point.
// clang-format off
#define PICORA_CATALOG_PROTOCOL_ENTRIES(X) \
  /* catalog and connections */ \
  X(CreateCatalog) X(OpenExclusiveConnection) X(OpenOptimizedConnection) \
  X(CloseExclusiveConnection) X(CloseOptimizedConnection) X(DeleteCatalog) \
  /* assets */ \
  X(GetAssetInfo) X(GetAssetInfoListByFields) X(AddAsset) X(EditAsset) X(UpdateAssets) \
  X(UpdateAssetsAndNotify) X(DeleteAsset) X(SetAssetFolder) X(CopyAsset) X(GetScanInfo) \
  X(UpdateFileAndImageTypes) X(GetAssetList) X(GetAssetID) X(AreAssetsInCategories) \
  /* field sets */ \
  X(GetFieldSetDefnIDsOrderByClientID) X(AddFieldSetDefnToFileType) \
  X(GetFieldSetDefnListForFileType) X(GetFieldSetFieldIDsOrderByClientID) \
  X(RemoveAllFieldSetDefnForFileType) \
  /* thumbnails */ \
  X(GetThumbnailInfoByFolder) X(GetThumbnailInfo) X(DeleteThumbnail) X(SetThumbnailInfo) \
  X(DoAnyThumbnailsExistInFolder) X(DeleteThumbnailsInFolder) X(GetThumbnailCount) \
  /* folder roots and folders */ \
  X(GetFolderRootList) X(AddFolderRoot) X(EditFolderRoot) X(DeleteFolderRoot) \
  X(GetFolderIDByPath) X(GetFolderInfoByPath) X(GetFolderInfoByName) X(GetFolderInfo) \
  X(GetFolderPath) X(EditFolder) X(DeleteFolder) X(MoveFolderTree) X(SetFolderExclusionState) \
  X(GetChildList) X(GetExclusionPaths) X(RebindFolder) \
  /* file and asset types */ \
  X(GetFileTypeList) X(AddFileType) X(EditFileType) X(DeleteFileType) X(GetAssetTypeList) \
  X(AddAssetType) X(AddFileTypeToAssetType) \
  /* categories */ \
  X(GetCategoryRootList) X(AddCategoryRoot) X(EditCategoryRoot) X(DeleteCategoryRoot) \
  X(GetCategoryIDByRootID) X(GetCategoryInfo) X(AddCategory) X(EditCategory) X(DeleteCategory) \
  X(GetCategoryTree) X(MoveCategoryTree) X(AddAssetsToCategory) X(RemoveAssetsFromCategory) \
  X(GetCategoryStatusList) X(CopyCategoryTree) X(MergeCategories) X(IsAssetCategorized) \
  X(UncategorizeAssets) \
  /* lookup lists */ \
  X(GetLookupListItemArray) X(GetLookupListItemList) X(GetLookupListItemInfo) \
  X(AddLookupListItem) X(EditLookupListItem) X(DeleteLookupListItem) \
  /* scanning, photo discs, conversion */ \
  X(GetReScanVector) X(SetImageTypeMap) X(GetPhotoDiscVersion) X(ConvertDatabase) \
  /* backup and restore */ \
  X(BackupInit) X(BackupUninit) X(BackupCatalog) X(BackupAddAssetBackupRecs) X(RemoveOrphans) \
  X(RestoreCatalog) X(ImportCatalogFromCD) X(GetBackupSize) X(GetBackupList) X(AddBackupUnit) \
  X(RemoveBackupUnit) X(GetBackupAssets) X(AddBackupAssetInfo) X(GetRestoreAssets) \
  X(AddBackupSpanDiscID) X(SetBackupUnitSerial) X(RebindSpecialFolder) \
  /* sync devices */ \
  X(GetSyncDeviceList) X(AddSyncDevice) X(EditSyncDevice) X(DeleteSyncDevice) \
  X(GetJoinSyncDeviceAssetListBySyncDevice) X(AddJoinSyncDeviceAsset) \
  X(DeleteJoinSyncDeviceAsset) \
  /* share definitions */ \
  X(GetShareDefinitionList) X(AddShareDefinition) X(EditShareDefinition) X(DeleteShareDefinition) \
  X(GetShareDefinitionFolderID) X(GetShareDefinitionCategoryID)
// clang-format on

#define PICORA_CATALOG_DECLARE_ENTRY(name) \
  inline constexpr auto& DB##name = Entry<&CDBProtocolsBase::name>;
PICORA_CATALOG_PROTOCOL_ENTRIES(PICORA_CATALOG_DECLARE_ENTRY)
#undef PICORA_CATALOG_DECLARE_ENTRY

// The entries whose arguments stand apart from the protocol's: the idle connections of the
// handle's catalog are closed by its path; the unread flag and the ignored word come last.
int DBGetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                           const std::int64_t* fieldIds, std::int32_t fieldCount,
                           CDBAssetRec** rows, std::int32_t* rowCount, std::int32_t unread);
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
// Closes the idle connections of the handle's catalog.
int DBCloseIdleConnections(CLocalDatabase* db);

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
