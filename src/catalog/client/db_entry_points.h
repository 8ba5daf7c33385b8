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

inline constexpr auto& DBCreateCatalog = Entry<&CDBProtocolsBase::CreateCatalog>;
inline constexpr auto& DBOpenExclusiveConnection =
    Entry<&CDBProtocolsBase::OpenExclusiveConnection>;
inline constexpr auto& DBOpenOptimizedConnection =
    Entry<&CDBProtocolsBase::OpenOptimizedConnection>;
inline constexpr auto& DBCloseExclusiveConnection =
    Entry<&CDBProtocolsBase::CloseExclusiveConnection>;
inline constexpr auto& DBCloseOptimizedConnection =
    Entry<&CDBProtocolsBase::CloseOptimizedConnection>;
inline constexpr auto& DBDeleteCatalog = Entry<&CDBProtocolsBase::DeleteCatalog>;
inline constexpr auto& DBGetAssetInfo = Entry<&CDBProtocolsBase::GetAssetInfo>;
inline constexpr auto& DBGetAssetInfoListByFields =
    Entry<&CDBProtocolsBase::GetAssetInfoListByFields>;
inline constexpr auto& DBAddAsset = Entry<&CDBProtocolsBase::AddAsset>;
inline constexpr auto& DBEditAsset = Entry<&CDBProtocolsBase::EditAsset>;
inline constexpr auto& DBUpdateAssets = Entry<&CDBProtocolsBase::UpdateAssets>;
inline constexpr auto& DBUpdateAssetsAndNotify = Entry<&CDBProtocolsBase::UpdateAssetsAndNotify>;
inline constexpr auto& DBDeleteAsset = Entry<&CDBProtocolsBase::DeleteAsset>;
inline constexpr auto& DBSetAssetFolder = Entry<&CDBProtocolsBase::SetAssetFolder>;
inline constexpr auto& DBCopyAsset = Entry<&CDBProtocolsBase::CopyAsset>;
inline constexpr auto& DBGetScanInfo = Entry<&CDBProtocolsBase::GetScanInfo>;
inline constexpr auto& DBUpdateFileAndImageTypes =
    Entry<&CDBProtocolsBase::UpdateFileAndImageTypes>;
inline constexpr auto& DBGetAssetList = Entry<&CDBProtocolsBase::GetAssetList>;
inline constexpr auto& DBGetAssetID = Entry<&CDBProtocolsBase::GetAssetID>;
inline constexpr auto& DBAreAssetsInCategories = Entry<&CDBProtocolsBase::AreAssetsInCategories>;
inline constexpr auto& DBGetFieldSetDefnIDsOrderByClientID =
    Entry<&CDBProtocolsBase::GetFieldSetDefnIDsOrderByClientID>;
inline constexpr auto& DBAddFieldSetDefnToFileType =
    Entry<&CDBProtocolsBase::AddFieldSetDefnToFileType>;
inline constexpr auto& DBGetFieldSetDefnListForFileType =
    Entry<&CDBProtocolsBase::GetFieldSetDefnListForFileType>;
inline constexpr auto& DBGetFieldSetFieldIDsOrderByClientID =
    Entry<&CDBProtocolsBase::GetFieldSetFieldIDsOrderByClientID>;
inline constexpr auto& DBRemoveAllFieldSetDefnForFileType =
    Entry<&CDBProtocolsBase::RemoveAllFieldSetDefnForFileType>;
inline constexpr auto& DBGetThumbnailInfoByFolder =
    Entry<&CDBProtocolsBase::GetThumbnailInfoByFolder>;
inline constexpr auto& DBGetThumbnailInfo = Entry<&CDBProtocolsBase::GetThumbnailInfo>;
inline constexpr auto& DBDeleteThumbnail = Entry<&CDBProtocolsBase::DeleteThumbnail>;
inline constexpr auto& DBSetThumbnailInfo = Entry<&CDBProtocolsBase::SetThumbnailInfo>;
inline constexpr auto& DBDoAnyThumbnailsExistInFolder =
    Entry<&CDBProtocolsBase::DoAnyThumbnailsExistInFolder>;
inline constexpr auto& DBDeleteThumbnailsInFolder =
    Entry<&CDBProtocolsBase::DeleteThumbnailsInFolder>;
inline constexpr auto& DBGetThumbnailCount = Entry<&CDBProtocolsBase::GetThumbnailCount>;
inline constexpr auto& DBGetFolderRootList = Entry<&CDBProtocolsBase::GetFolderRootList>;
inline constexpr auto& DBAddFolderRoot = Entry<&CDBProtocolsBase::AddFolderRoot>;
inline constexpr auto& DBEditFolderRoot = Entry<&CDBProtocolsBase::EditFolderRoot>;
inline constexpr auto& DBDeleteFolderRoot = Entry<&CDBProtocolsBase::DeleteFolderRoot>;
inline constexpr auto& DBGetFolderIDByPath = Entry<&CDBProtocolsBase::GetFolderIDByPath>;
inline constexpr auto& DBGetFolderInfoByPath = Entry<&CDBProtocolsBase::GetFolderInfoByPath>;
inline constexpr auto& DBGetFolderInfoByName = Entry<&CDBProtocolsBase::GetFolderInfoByName>;
inline constexpr auto& DBGetFolderInfo = Entry<&CDBProtocolsBase::GetFolderInfo>;
inline constexpr auto& DBGetFolderPath = Entry<&CDBProtocolsBase::GetFolderPath>;
inline constexpr auto& DBEditFolder = Entry<&CDBProtocolsBase::EditFolder>;
inline constexpr auto& DBDeleteFolder = Entry<&CDBProtocolsBase::DeleteFolder>;
inline constexpr auto& DBMoveFolderTree = Entry<&CDBProtocolsBase::MoveFolderTree>;
inline constexpr auto& DBSetFolderExclusionState =
    Entry<&CDBProtocolsBase::SetFolderExclusionState>;
inline constexpr auto& DBGetChildList = Entry<&CDBProtocolsBase::GetChildList>;
inline constexpr auto& DBGetExclusionPaths = Entry<&CDBProtocolsBase::GetExclusionPaths>;
inline constexpr auto& DBRebindFolder = Entry<&CDBProtocolsBase::RebindFolder>;
inline constexpr auto& DBGetFileTypeList = Entry<&CDBProtocolsBase::GetFileTypeList>;
inline constexpr auto& DBAddFileType = Entry<&CDBProtocolsBase::AddFileType>;
inline constexpr auto& DBEditFileType = Entry<&CDBProtocolsBase::EditFileType>;
inline constexpr auto& DBDeleteFileType = Entry<&CDBProtocolsBase::DeleteFileType>;
inline constexpr auto& DBGetAssetTypeList = Entry<&CDBProtocolsBase::GetAssetTypeList>;
inline constexpr auto& DBAddAssetType = Entry<&CDBProtocolsBase::AddAssetType>;
inline constexpr auto& DBAddFileTypeToAssetType = Entry<&CDBProtocolsBase::AddFileTypeToAssetType>;
inline constexpr auto& DBGetCategoryRootList = Entry<&CDBProtocolsBase::GetCategoryRootList>;
inline constexpr auto& DBAddCategoryRoot = Entry<&CDBProtocolsBase::AddCategoryRoot>;
inline constexpr auto& DBEditCategoryRoot = Entry<&CDBProtocolsBase::EditCategoryRoot>;
inline constexpr auto& DBDeleteCategoryRoot = Entry<&CDBProtocolsBase::DeleteCategoryRoot>;
inline constexpr auto& DBGetCategoryIDByRootID = Entry<&CDBProtocolsBase::GetCategoryIDByRootID>;
inline constexpr auto& DBGetCategoryInfo = Entry<&CDBProtocolsBase::GetCategoryInfo>;
inline constexpr auto& DBAddCategory = Entry<&CDBProtocolsBase::AddCategory>;
inline constexpr auto& DBEditCategory = Entry<&CDBProtocolsBase::EditCategory>;
inline constexpr auto& DBDeleteCategory = Entry<&CDBProtocolsBase::DeleteCategory>;
inline constexpr auto& DBGetCategoryTree = Entry<&CDBProtocolsBase::GetCategoryTree>;
inline constexpr auto& DBMoveCategoryTree = Entry<&CDBProtocolsBase::MoveCategoryTree>;
inline constexpr auto& DBAddAssetsToCategory = Entry<&CDBProtocolsBase::AddAssetsToCategory>;
inline constexpr auto& DBRemoveAssetsFromCategory =
    Entry<&CDBProtocolsBase::RemoveAssetsFromCategory>;
inline constexpr auto& DBGetCategoryStatusList = Entry<&CDBProtocolsBase::GetCategoryStatusList>;
inline constexpr auto& DBCopyCategoryTree = Entry<&CDBProtocolsBase::CopyCategoryTree>;
inline constexpr auto& DBMergeCategories = Entry<&CDBProtocolsBase::MergeCategories>;
inline constexpr auto& DBIsAssetCategorized = Entry<&CDBProtocolsBase::IsAssetCategorized>;
inline constexpr auto& DBUncategorizeAssets = Entry<&CDBProtocolsBase::UncategorizeAssets>;
inline constexpr auto& DBGetLookupListItemArray = Entry<&CDBProtocolsBase::GetLookupListItemArray>;
inline constexpr auto& DBGetLookupListItemList = Entry<&CDBProtocolsBase::GetLookupListItemList>;
inline constexpr auto& DBGetLookupListItemInfo = Entry<&CDBProtocolsBase::GetLookupListItemInfo>;
inline constexpr auto& DBAddLookupListItem = Entry<&CDBProtocolsBase::AddLookupListItem>;
inline constexpr auto& DBEditLookupListItem = Entry<&CDBProtocolsBase::EditLookupListItem>;
inline constexpr auto& DBDeleteLookupListItem = Entry<&CDBProtocolsBase::DeleteLookupListItem>;
inline constexpr auto& DBGetReScanVector = Entry<&CDBProtocolsBase::GetReScanVector>;
inline constexpr auto& DBSetImageTypeMap = Entry<&CDBProtocolsBase::SetImageTypeMap>;
inline constexpr auto& DBGetPhotoDiscVersion = Entry<&CDBProtocolsBase::GetPhotoDiscVersion>;
inline constexpr auto& DBConvertDatabase = Entry<&CDBProtocolsBase::ConvertDatabase>;
inline constexpr auto& DBBackupInit = Entry<&CDBProtocolsBase::BackupInit>;
inline constexpr auto& DBBackupUninit = Entry<&CDBProtocolsBase::BackupUninit>;
inline constexpr auto& DBBackupCatalog = Entry<&CDBProtocolsBase::BackupCatalog>;
inline constexpr auto& DBBackupAddAssetBackupRecs =
    Entry<&CDBProtocolsBase::BackupAddAssetBackupRecs>;
inline constexpr auto& DBRemoveOrphans = Entry<&CDBProtocolsBase::RemoveOrphans>;
inline constexpr auto& DBRestoreCatalog = Entry<&CDBProtocolsBase::RestoreCatalog>;
inline constexpr auto& DBImportCatalogFromCD = Entry<&CDBProtocolsBase::ImportCatalogFromCD>;
inline constexpr auto& DBGetBackupSize = Entry<&CDBProtocolsBase::GetBackupSize>;
inline constexpr auto& DBGetBackupList = Entry<&CDBProtocolsBase::GetBackupList>;
inline constexpr auto& DBAddBackupUnit = Entry<&CDBProtocolsBase::AddBackupUnit>;
inline constexpr auto& DBRemoveBackupUnit = Entry<&CDBProtocolsBase::RemoveBackupUnit>;
inline constexpr auto& DBGetBackupAssets = Entry<&CDBProtocolsBase::GetBackupAssets>;
inline constexpr auto& DBAddBackupAssetInfo = Entry<&CDBProtocolsBase::AddBackupAssetInfo>;
inline constexpr auto& DBGetRestoreAssets = Entry<&CDBProtocolsBase::GetRestoreAssets>;
inline constexpr auto& DBAddBackupSpanDiscID = Entry<&CDBProtocolsBase::AddBackupSpanDiscID>;
inline constexpr auto& DBSetBackupUnitSerial = Entry<&CDBProtocolsBase::SetBackupUnitSerial>;
inline constexpr auto& DBRebindSpecialFolder = Entry<&CDBProtocolsBase::RebindSpecialFolder>;
inline constexpr auto& DBGetSyncDeviceList = Entry<&CDBProtocolsBase::GetSyncDeviceList>;
inline constexpr auto& DBAddSyncDevice = Entry<&CDBProtocolsBase::AddSyncDevice>;
inline constexpr auto& DBEditSyncDevice = Entry<&CDBProtocolsBase::EditSyncDevice>;
inline constexpr auto& DBDeleteSyncDevice = Entry<&CDBProtocolsBase::DeleteSyncDevice>;
inline constexpr auto& DBGetJoinSyncDeviceAssetListBySyncDevice =
    Entry<&CDBProtocolsBase::GetJoinSyncDeviceAssetListBySyncDevice>;
inline constexpr auto& DBAddJoinSyncDeviceAsset = Entry<&CDBProtocolsBase::AddJoinSyncDeviceAsset>;
inline constexpr auto& DBDeleteJoinSyncDeviceAsset =
    Entry<&CDBProtocolsBase::DeleteJoinSyncDeviceAsset>;
inline constexpr auto& DBGetShareDefinitionList = Entry<&CDBProtocolsBase::GetShareDefinitionList>;
inline constexpr auto& DBAddShareDefinition = Entry<&CDBProtocolsBase::AddShareDefinition>;
inline constexpr auto& DBEditShareDefinition = Entry<&CDBProtocolsBase::EditShareDefinition>;
inline constexpr auto& DBDeleteShareDefinition = Entry<&CDBProtocolsBase::DeleteShareDefinition>;
inline constexpr auto& DBGetShareDefinitionFolderID =
    Entry<&CDBProtocolsBase::GetShareDefinitionFolderID>;
inline constexpr auto& DBGetShareDefinitionCategoryID =
    Entry<&CDBProtocolsBase::GetShareDefinitionCategoryID>;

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
