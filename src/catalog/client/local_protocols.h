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
                  std::int32_t unread, std::int32_t width, std::int32_t height) override;
  int GetRatingStatusList(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                          RatingStatusMap* out) override;
  int UpdateFileAndImageTypes(CLocalDatabase* db, const FileTypeChangeMap* changes) override;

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

  int CreatePooledConnectionHeld(CLocalDatabase* db) override;
  int CreatePooledExclusiveConnection(CLocalDatabase* db) override;
  int CreatePooledConnectionOnce(CLocalDatabase* db) override;
  int CreatePooledConnectionChecked(CLocalDatabase* db) override;

 private:
  CNotificationHandlers* handlers_ = nullptr;
};

}  // namespace catalog
