#pragma once
// The window's door to the catalog: every part of a window reaches the catalog through its
// hub's session instead of calling the client entry points itself. The session owns the
// window's catalog handle, turns the client's status codes into true or false where its
// callers only need that, keeps the ids of four asset types once looked up, and carries the
// operations that combine several client calls. Every call reports by its result alone:
// items call it while they hold their record lock, often from scanner threads, so nothing
// here may show a window or wait for the user. The session has no lock of its own: the
// client hands out and serialises the connections.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/local_database.h"
#include "catalog/client/protocols.h"
#include "catalog/storage/calendar_date_range.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/field_set_field_table.h"

class ItemHub;
class FunctionTimeTable;
class CDirEntry;
class ItemMetadata;
namespace plugins {
class PlugInManager;
}  // namespace plugins
class CVirtualFolder;
namespace app {
class COptions;
}  // namespace app

namespace imaging {
class SharedDib;
}  // namespace imaging
namespace plugins {
class ID_PlugIn;
}  // namespace plugins

// One catalog query: what the found assets must match. Empty lists set no condition.
struct CatalogQuery {
  // File-name patterns, split at blanks and semicolons ("" keeps blanks inside one).
  std::string namePatterns;
  // Folder items limiting the query to their catalog folders; null: every folder.
  const std::vector<std::shared_ptr<CDirEntry>>* folders = nullptr;
  std::vector<std::int64_t> categoryIds;
  // Spans of the date field `dateFieldId`, which must then be a date field.
  std::vector<catalog::CCalendarDateRange> dateRanges;
  std::int64_t dateFieldId = 0;
  std::vector<catalog::CDBQueryPhraseRec> phrases;
  // Under flag 0x10: words sought in the text fields and the lookup field's list items.
  std::vector<std::string> searchWords;
  std::vector<std::int64_t> textFieldIds;
  std::int64_t lookupFieldId = 0;
  std::uint16_t flags = 0;
};

class CDatabaseSession {
 public:
  // The format of stored thumbnail images.
  static constexpr int kThumbnailFormat = 90;
  // The number each stored thumbnail carries in its "QUALITY": made from the page turned
  // upright by its orientation. Thumbnails of another number (older catalogs wrote the JPEG
  // quality there) are made again when their file is next catalogued.
  static constexpr int kStoredThumbnailMark = 2;

  // A session over the catalog folder; an empty path gives a session without a catalog,
  // whose every operation answers false, 0 or 512. The options are deleted with the session
  // when `ownsOptions` is set (through the hub's host).
  CDatabaseSession(ItemHub* hub, FunctionTimeTable* timing, const std::string& catalogPath,
                   app::COptions* options, bool ownsOptions);
  virtual ~CDatabaseSession();
  CDatabaseSession(const CDatabaseSession&) = delete;
  CDatabaseSession& operator=(const CDatabaseSession&) = delete;

  catalog::CLocalDatabase* GetHandle() const { return handle_.get(); }
  const std::string& GetCatalogPath() const { return catalogPath_; }
  app::COptions* GetOptions() const { return options_; }
  int GetThumbnailFormat() const { return thumbnailFormat_; }

  // ---- connections and backup
  bool CloseIdleConnections();
  bool OpenOptimizedConnection(std::uint32_t flags);
  bool CloseOptimizedConnection();
  bool BeginBackup();
  bool EndBackup();
  bool BackupCatalog(const std::string& targetPath, std::int64_t categoryId);
  bool AddBackupRecord(std::int64_t assetId, const std::string& path);

  // ---- assets
  // The catalog's asset information for the records, each found by its asset ID or, with ID
  // 0, by folder ID and name: the columns of `mask` and the listed field values are copied
  // into the record, whose found byte tells whether the asset exists. True when the client
  // answered success.
  virtual bool GetAssetInfo(catalog::RecordPtrVector<catalog::CDBAssetRec>& records,
                            std::uint32_t& mask, const std::vector<std::int64_t>& fieldIds);
  // The asset ID of a name in a catalog folder; `found` tells whether the row exists (any
  // answer of the client but success means it does not). Answers the client's status.
  virtual int GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t& assetId,
                         bool& found);
  // Writes the columns of the record's changed mask and its field values; a missing row is
  // added when `add` is set. The record's found byte tells what happened (1 updated, 3
  // missing, 4 cannot be added, 5 added). Answers the client's status.
  virtual int UpdateAsset(catalog::CDBAssetRec& record, bool add);
  // Adds an asset of the name, folder and file type; `assetId` receives the new row's id.
  bool AddAsset(const std::string& name, std::int64_t folderId, std::int64_t& assetId,
                std::int64_t fileTypeId);
  bool GetAssetInfoListByFields(const std::vector<std::int64_t>& assetIds,
                                const std::vector<std::int64_t>& fieldIds, std::uint32_t* mask,
                                catalog::CollectionClass<catalog::CDBAssetRec>& out);
  bool DeleteAsset(std::int64_t assetId);
  // Copies an asset into a folder under a name; `assetId` becomes the copy's id on success.
  bool CopyAsset(std::int64_t& assetId, std::int64_t folderId, const std::string& name);
  bool SetAssetFolder(std::int64_t assetId, std::int64_t folderId);
  // Gives every asset the rating in one catalog request; false when any write failed.
  bool SetAssetsRating(const std::vector<std::int64_t>& assetIds, std::int32_t rating);
  // Gives an asset a new name; true only when the catalog took it.
  bool RenameAsset(std::int64_t assetId, const std::string& name);
  bool GetScanInfo(catalog::CDBAssetRec& record, std::uint32_t fieldsToLoad,
                   const std::vector<std::int64_t>& fieldIds, int checkThumbnail, int thumbnailSize,
                   int thumbnailMark, int thumbnailWidth, int thumbnailHeight);
  // One flag per item: whether its known asset is in the categories (by the match mode).
  bool AreAssetsInCategories(const std::vector<std::shared_ptr<CDirEntry>>& items,
                             std::vector<std::int32_t>& flags,
                             const std::vector<std::int64_t>& categoryIds, int matchMode);
  virtual bool GetLookupListItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out);
  virtual bool GetAssetCategoryIds(std::int64_t assetId, std::vector<std::int64_t>& ids);

  // ---- folders and folder roots
  bool GetFolderInfo(std::int64_t folderId, catalog::CDBFolderRec& record);
  bool EditFolder(catalog::CDBFolderRec& record);
  bool RenameFolder(std::int64_t folderId, const std::string& name);
  bool SetFolderAttributes(std::int64_t folderId, const std::int32_t* attributes);
  bool DeleteFolder(std::int64_t folderId, bool recursive);
  bool SetFolderExclusionState(std::int64_t folderId, bool excluded);
  bool GetExclusionPaths(std::int64_t rootId, std::vector<std::string>& paths);
  bool MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId);
  bool GetFolderIDByPath(std::int64_t rootId, const std::string& path, std::int64_t& folderId,
                         bool create, bool excluded);
  bool GetFolderInfoByPath(std::int64_t rootId, const std::string& path, bool create, bool excluded,
                           catalog::CDBFolderRec& record);
  bool GetFolderInfoByName(std::int64_t rootId, std::int64_t parentId, const std::string& name,
                           bool create, bool excluded, catalog::CDBFolderRec& record);
  bool GetFolderPath(std::int64_t folderId, std::string& path);
  bool GetFolderRootList(std::vector<catalog::CDBFolderRootRec>& rows);
  bool AddFolderRoot(const std::string& catalogRootPath, const std::string& systemPath,
                     const std::string& discId, const std::string& rootType, std::int64_t& rootId,
                     std::int64_t* secondId);
  bool DeleteFolderRoot(std::int64_t rootId);
  bool FindPhotoDiscRoot(const std::string& name, std::int64_t& rootId);
  // Appends name, disc id and root id of every root of the type; false only when the list
  // could not be read.
  bool ListFolderRoots(const std::string& rootType, std::vector<std::string>& names,
                       std::vector<std::string>* discIds, std::vector<std::int64_t>* rootIds);
  bool RenamePhotoDisc(const std::string& oldName, const std::string& newName);

  // ---- a disc's own catalogue (catalog_session_photo_discs.cpp)
  // Imports the catalogue folder a disc carries under a new photo-disc root named `label`
  // with the disc's ID, converting a catalogue of an older version first. True when the
  // catalog took the import; `conversionFailed` tells a failed conversion (nothing imported)
  // from a refused import.
  bool ImportPhotoDiscCatalog(const std::string& folder, const std::string& label,
                              const std::string& discId, bool* conversionFailed = nullptr);
  // Builds a converted copy of an older catalogue in the conversion folder (the out path);
  // true only when the conversion answered success.
  bool ConvertCatalog(const std::string& oldFolder, int oldVersion,
                      const catalog::CDBConvertParamsRec& info, std::string& convertedPath);
  // Deletes the files of a folder (not its sub-folders), then the folder when it became
  // empty; true when it is gone (or was not there).
  static bool DeleteFolderFiles(const std::string& folder);
  // Where conversions are built: a folder inside the user's private temporary folder.
  static std::string ConversionFolder();
  // The field, list and group ids a conversion needs, from the window's metadata manager.
  static catalog::CDBConvertParamsRec MakeConversionInfo(ItemMetadata* metadata);

  // ---- file types, asset types and field sets
  // The file type whose extension list holds the extension as a whole entry, compared
  // without case; 0 when none or the catalog cannot be asked.
  virtual std::int64_t GetFileTypeIdForExtension(const std::string& extension);
  std::int64_t AddAssetType(const std::string& name, const std::string& description);
  // Also learns the id of the asset type "Folder".
  bool GetAssetTypeList(std::vector<catalog::CDBAssetTypeRec>& rows);
  std::int64_t GetImageAssetTypeId() const { return imageAssetTypeId_; }
  std::int64_t GetMediaAssetTypeId() const { return mediaAssetTypeId_; }
  std::int64_t GetArchiveAssetTypeId() const { return archiveAssetTypeId_; }
  std::int64_t GetFolderAssetTypeId() const { return folderAssetTypeId_; }
  virtual int GetFieldSetDefnListForFileType(std::int64_t fileTypeId,
                                             std::vector<std::int64_t>& rows);
  int GetFieldSetDefnIDsOrderByClientID(catalog::CDBIDVector& out);
  int GetFieldSetFieldIDsOrderByClientID(catalog::ClientFieldMap& fields,
                                         catalog::ClientListPairs& lookupLists);

  // ---- file-type registration (catalog_session_file_types.cpp)
  // What RegisterFileType found for a format.
  enum FileTypeRegistered { kNewFileType = 0, kFileTypeExists = 1, kFileTypeTakenOver = 2 };
  // The catalog's file types as one synchronisation reads them once, and what it collected.
  struct FileTypeRegistration {
    bool rowsRead = false;
    bool rowsOk = false;
    std::vector<catalog::CDBFileTypeRec> rows;
    std::vector<std::int64_t> takenOver;   // of the last format registered
    std::vector<std::int64_t> superseded;  // of every format so far: deleted at the end
  };
  // Brings the catalog's asset and file types in line with the formats of the enabled
  // decoder and archive plug-ins (of `plugIns`, else the process's), each type with the
  // field sets of the manager's groups for its kind, and fills the image-type list. Run by
  // the metadata manager's Init before the window uses the catalog.
  void SyncFileTypes(ItemMetadata& manager, plugins::PlugInManager* plugIns = nullptr);
  // 0 when the format needs a new file type, 1 when a type of its name exists, 2 when a
  // generic type of one of its extensions was taken over (renamed to the format).
  int RegisterFileType(const std::string& name, const std::string& extensions,
                       FileTypeRegistration& state);
  // Adds a file type with the field sets; its id, 0 when the catalog refused it.
  virtual std::int64_t AddFileType(const std::string& name, const std::string& extensions,
                                   const std::int64_t* fieldSetIds, int count);
  std::int64_t AddFileTypeWithFieldSets(const std::string& name, const std::string& extensions,
                                        const std::vector<std::int64_t>& fieldSetIds);
  // Gives the catalog's first two file types (folders, files without extension) every
  // listed field set they lack.
  void EnsureBaseFieldSets(const std::int64_t* fieldSetIds, int count);
  // The first row whose name equals `name` without case.
  static bool FindAssetType(const std::vector<catalog::CDBAssetTypeRec>& rows,
                            const std::string& name, std::int64_t& id);
  // A plug-in's extension list (NUL-terminated entries ended by an empty one) as one text
  // with "," between the entries; bounded by the bytes given.
  static std::string JoinExtensionList(const std::string& list);
  // Fills the image-type list of a new or converted catalog with every enabled decoder's
  // formats (the media decoder's last), over a handle of its own.
  static bool RegisterDecoderFormats(std::int64_t lookupListId, const std::string& catalogPath,
                                     plugins::PlugInManager* plugIns = nullptr);

  // ---- lookup lists
  bool GetLookupListItemArray(std::int64_t listId, std::vector<catalog::CDBLookupListItemRec>& out);
  bool GetLookupListItemList(std::int64_t listId,
                             catalog::CollectionClass<catalog::CDBLookupListItemRec>& out);
  bool AddLookupListItem(catalog::CDBLookupListItemRec& record);
  bool EditLookupListItem(catalog::CDBLookupListItemRec& record);
  bool DeleteLookupListItem(std::int64_t itemId);
  int GetLookupListItemInfo(std::int64_t itemId, catalog::CDBLookupListItemRec& out);

  // ---- categories, devices and shares
  bool GetCategoryInfo(std::int64_t categoryId, catalog::CDBCategoryRec& out);
  bool EditCategory(catalog::CDBCategoryRec& record);
  bool GetCategoryStatusList(std::int64_t value, const std::vector<std::int64_t>& assetIds,
                             std::vector<catalog::CategoryStatusEntry>& out);
  bool GetSyncDeviceList(catalog::CollectionClass<catalog::CDBSyncDeviceRec>& out);
  bool AddSyncDevice(catalog::CDBSyncDeviceRec& record);
  bool EditSyncDevice(catalog::CDBSyncDeviceRec& record);
  bool DeleteSyncDevice(std::int64_t deviceId);
  bool GetJoinSyncDeviceAssetListBySyncDevice(
      std::int64_t deviceId, int value,
      catalog::CollectionClass<catalog::CDBJoinSyncDeviceAssetRec>& out);
  bool AddJoinSyncDeviceAsset(catalog::CDBJoinSyncDeviceAssetRec& record);
  bool DeleteJoinSyncDeviceAsset(std::int64_t rowId);
  bool AddShareDefinition(catalog::CDBShareDefinitionRec& record);
  bool DeleteShareDefinition(std::int64_t shareId);
  bool GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t& folderId);
  bool GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t& categoryId);

  // ---- stored thumbnails (the item's images use these; a session without a thumbnail
  // store answers "none"). Definition 1 holds the large thumbnail, 2 the small one. Each is
  // the stored-thumbnail member of the same meaning below, under the name the items call.
  // The decoded thumbnail of the definition as a new holder with one reference; false (and
  // `out` null) when none is stored.
  virtual bool ReadStoredThumbnail(std::int64_t assetId, imaging::SharedDib*& out, int definition) {
    return GetThumbnail(assetId, out, definition == kSmallThumbnailDefinition);
  }
  virtual bool ReadStoredThumbnailByName(std::int64_t folderId, const std::string& name,
                                         imaging::SharedDib*& out, int definition) {
    return GetThumbnailByFolder(folderId, name, out, definition == kSmallThumbnailDefinition);
  }
  // Stores the picture as the asset's large thumbnail and its fitted copy as the small one;
  // `stored` receives the small picture (one reference). Asset ID 0 stores nothing.
  virtual bool StoreThumbnail(std::int64_t assetId, imaging::SharedDib* picture, int /*option*/,
                              imaging::SharedDib*& stored) {
    return StoreThumbnails(assetId, picture, stored);
  }
  // Deletes the asset's stored thumbnails of definitions 2 and 1.
  virtual bool DeleteStoredThumbnails(std::int64_t assetId) { return DeleteThumbnails(assetId); }

  // ---- stored thumbnail images (catalog_session_thumbnails.cpp)
  static constexpr int kLargeThumbnailDefinition = 1;
  static constexpr int kSmallThumbnailDefinition = 2;
  // Encodings of a stored image: a packed bitmap (header, colour table, rows), PNG, or JPEG
  // with any other value as its quality.
  static constexpr int kPackedDibEncoding = 0;
  static constexpr int kPngEncoding = -1;
  // Format ids of the encoder and decoder plug-ins: the format's letters in memory order.
  static constexpr std::uint32_t kPngFormatId = 0x00474E50;
  static constexpr std::uint32_t kJpegFormatId = 0x0047504A;

  // The picture encoded into `bytes` (replaced); true only when bytes were produced. No
  // picture, an empty one, or an encoder that fails gives false and leaves `bytes` empty.
  bool EncodeThumbnail(const imaging::SharedDib* picture, std::string& bytes, int encoding);
  // A new holder (one reference) of the image the bytes hold; false with `out` null for no
  // bytes, a length of 0, bytes no decoder reads, or a packed bitmap shorter than its header
  // says.
  bool DecodeThumbnail(const void* bytes, std::size_t length, imaging::SharedDib*& out,
                       int encoding);
  // The stored small (`small`) or large thumbnail of an asset, decoded; asset ID 0, a missing
  // or unreadable thumbnail give false with `out` null.
  bool GetThumbnail(std::int64_t assetId, imaging::SharedDib*& out, bool small);
  // The same, found by the asset's catalog folder and file name.
  bool GetThumbnailByFolder(std::int64_t folderId, const std::string& name,
                            imaging::SharedDib*& out, bool small);
  // Stores the picture as definition 1 and its copy fitted to the thumbnail cell as
  // definition 2; `small` receives the fitted picture (one reference). True only when both
  // were encoded and written; a failed write leaves neither stored and `small` null.
  bool StoreThumbnails(std::int64_t assetId, imaging::SharedDib* large, imaging::SharedDib*& small);
  // Rewrites the item's small thumbnail from its stored large one and puts it into the
  // window's thumbnail cache. Excluded items and items without an asset are left alone.
  bool RebuildSmallThumbnail(const std::shared_ptr<CDirEntry>& item);
  // Deletes definitions 2 and 1 of the asset; a missing one counts as deleted. False for
  // asset ID 0 or a delete the catalog refused.
  bool DeleteThumbnails(std::int64_t assetId);
  // The size of the small thumbnail of a width x height picture for the cell: the longer
  // side fills the cell's side, the other keeps the proportion (at least 1). A picture that
  // fits the cell on both sides keeps its size.
  static void FitSmallThumbnail(int width, int height, int cellWidth, int cellHeight, int& newWidth,
                                int& newHeight);
  // The thumbnail cell of the window's settings (width, height).
  virtual void GetThumbnailCellSize(int& width, int& height);

  // ---- catalog queries into items (catalog_session_queries.cpp)
  // Leaves out the records whose file type is the "unknown" type.
  static constexpr std::uint16_t kQueryLeaveOutUnknownTypes = 0x400;
  // The asset columns a query asks for: enough to make an item.
  static constexpr std::int32_t kQueryColumnMask = 0x40000017;
  // The columns a folder's records start with, before the view's own.
  static constexpr std::int32_t kFolderRecordsColumnMask = 0x200417;

  // Runs the query and appends an item for every found asset whose folder opens; the
  // result is unchanged on failure. True when the catalog answered success.
  bool QueryItems(const CatalogQuery& query, std::vector<std::shared_ptr<CDirEntry>>& result);
  // The asynchronous form: posts the query (flags as given) over a connection of its own;
  // the batches reach `callback` with `context` on the client's worker thread. False (and no
  // callback ever) when the query could not be posted.
  virtual bool StartQuery(catalog::AssetListCallback callback, void* context,
                          const CatalogQuery& query, const std::vector<std::int64_t>& fieldIds,
                          const std::int32_t* columnMask);
  // How many records the query finds (flags as given); `count` is untouched on failure.
  bool CountQueryResults(const CatalogQuery& query, int& count);
  // The asset records of one catalog folder with the columns and fields the window's lists
  // show; true when the catalog answered success.
  bool GetFolderAssetRecords(std::int64_t folderId,
                             catalog::CollectionClass<catalog::CDBAssetRec>& out);
  // The folder that a folder path lies in when that is an archive or lies inside one; empty
  // otherwise.
  std::shared_ptr<CVirtualFolder> GetArchiveParentFolder(const std::string& folderPath);

 protected:
  // A session without a catalog, for doubles that state what they have.
  CDatabaseSession() = default;
  void SetAssetTypeIds(std::int64_t image, std::int64_t media, std::int64_t archive,
                       std::int64_t folder);
  // The enabled decoder plug-in of a format id, or null.
  virtual plugins::ID_PlugIn* FindThumbnailDecoder(std::uint32_t formatId);

 private:
  FunctionTimeTable* timing_ = nullptr;
  ItemHub* hub_ = nullptr;
  std::unique_ptr<catalog::CLocalDatabase> handle_;
  std::string catalogPath_;
  std::int64_t imageAssetTypeId_ = 0;
  std::int64_t mediaAssetTypeId_ = 0;
  std::int64_t archiveAssetTypeId_ = 0;
  std::int64_t folderAssetTypeId_ = 0;
  app::COptions* options_ = nullptr;
  bool ownsOptions_ = false;
  int thumbnailFormat_ = kThumbnailFormat;
};

// True when `extension` is one whole entry of a comma-separated extension list, compared
// without case (an empty extension matches nothing).
bool ExtensionListHas(const std::string& list, const std::string& extension);

class FileTypeTable {
 public:
  virtual ~FileTypeTable() = default;
  // The catalog's file type of an upper-case extension, added (named after the extension
  // followed by " Files") when the catalog has none; 0 when the catalog cannot be asked.
  virtual std::int64_t GetFileTypeId(const std::string& upperExtension) = 0;
  // The field-set definitions of a file type; the array stays the table's (none here).
  virtual void GetFieldSets(std::int64_t /*fileTypeId*/, const std::int64_t*& ids, int& count) {
    ids = nullptr;
    count = 0;
  }
  // Whether the file type carries the field-set definition.
  virtual bool HasFieldSet(std::int64_t fileTypeId, std::int64_t fieldSetDefnId) {
    const std::int64_t* ids = nullptr;
    int count = 0;
    GetFieldSets(fileTypeId, ids, count);
    for (int i = 0; i < count; ++i)
      if (ids[i] == fieldSetDefnId) return true;
    return false;
  }
};
