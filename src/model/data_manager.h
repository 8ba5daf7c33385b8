#pragma once
// The per-window data hub of the item and folder model. Every browser and viewer window (and
// the command line working without one) owns exactly one. It is the only place item records
// are made for a path, so that within one hub each normalised path has at most one live item;
// it hands out folders through the folder factory, and makes the window's services (catalog
// session, category and date managers, file types, thumbnail cache, browse manager, metadata
// manager, folder tree) on first use.
//
// Test doubles derive from it with the default constructor: such a hub builds no root item
// and no services, and a double states what it has by overriding the virtual slots.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/data_manager_host.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/function_time.h"
#include "model/hub_services.h"
#include "model/hub_window.h"
#include "model/item_hub.h"
#include "model/pidl_holder.h"
#include "model/virtual_folder.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class ItemMetadata;
class CThumbnailCache;
class CCategoryManager;
class CDateManager;
class CBrowseAndScanManager;
class CFolderTree;
class CDBNotificationHandlers;
struct FileOperationRequest;
namespace app {
class COptions;
}  // namespace app

// The arguments of a synchronous folder listing (the browse manager gives them meaning).
struct EnumerateFolderArgs {
  const std::atomic<bool>* quit = nullptr;  // set by another thread to stop the listing
  bool foldersOnly = false;
  bool recurse = false;
  bool includeArchives = true;
  bool quiet = false;
  FolderPtr parentHint;
  bool imagesOnly = false;
  bool keepEverything = false;
};

// The modeless progress window of a copy or move; the trees subsystem fills the slot.
class CFileOperationProgressDlg {
 public:
  virtual ~CFileOperationProgressDlg() = default;
  // Shows the window owned by `owner` (disabled meanwhile) for the operation kind.
  virtual bool Create(HWND owner, int operation, DataManager* hub, app::COptions* options) = 0;
  // Enables the owner again and closes the window.
  virtual void Destroy() = 0;
  // The progress callback the request calls, with this dialog as its data.
  virtual int (*GetCallback())(void* dialog, int kind, void* record) = 0;
};
std::function<std::unique_ptr<CFileOperationProgressDlg>()>& FileOperationProgressDlgFactory();

class DataManager : public ItemHub {
 public:
  // Paths of this many bytes or more give no item.
  static constexpr std::size_t kMaxItemPath = 4096;

  // A hub over a catalog folder: builds the root item and lists the root folder.
  explicit DataManager(std::string catalogPath);
  // A copy is a hub of its own without items or services.
  DataManager(const DataManager&) : DataManager() {}
  DataManager& operator=(const DataManager&) { return *this; }
  virtual ~DataManager();

  // The window the hub serves (null: none); set by the owner after construction.
  // Worker threads (thumbnail fetches, scans) read the host while a window hands it on.
  void SetHostWindow(HubWindow* window) { hostWindow_.store(window); }
  HubWindow* GetHostWindow() const { return hostWindow_.load(); }

  // ---- items
  // The item of a path, found in the hub or made and entered; empty for an unusable path.
  virtual DirEntryRefCountPtr LookupItem(const std::string& path);
  // The same with what a new item takes: its item id list (taken over), its parent folder,
  // and a last-write time (given to an existing item too, in memory). With `checkExistence`
  // an absolute path that does not exist gives no item.
  virtual DirEntryRefCountPtr LookupItem(const std::string& path, PidlHolder* list,
                                         const FolderPtr& parent, bool checkExistence,
                                         const FILETIME* modified);
  // The item of the normalised path (LookupItem), with the item id list, parent and
  // modified time given to a new item; empty for a path of kMaxItemPath bytes or more
  // and, with `checkExistence`, for a path that does not exist. False when `out` is empty.
  bool GetItem(DirEntryRefCountPtr& out, const std::string& path, const PidlHolder* list,
               const FolderPtr& parent, bool checkExistence, const FILETIME* modified) override;
  DirEntryRefCountPtr GetItem(const std::string& path) {
    DirEntryRefCountPtr out;
    GetItem(out, path, nullptr, {}, false, nullptr);
    return out;
  }
  // The item of one listed entry of a folder; an existing item takes the entry's size, times
  // and attributes in memory. Empty without a folder.
  DirEntryRefCountPtr GetItemForFindData(const platform::FindData& data, PidlHolder* list,
                                         const FolderPtr& folder);
  // The item of a catalog record carrying its full path; the hub takes the record (a new
  // item keeps it, an existing one takes its values). Empty for no record or an unusable path.
  DirEntryRefCountPtr GetItemForAsset(std::unique_ptr<catalog::CDBAssetRec> record,
                                      PidlHolder* list, const FolderPtr& folder) override;
  // True when the hub already holds an item for the path.
  virtual bool IsItemCached(const std::string& path);
  // Forgets an item (a folder with every item below it), optionally deleting its catalog
  // records and telling the window the removed paths. Returns 1.
  int RemoveItem(const DirEntryRefCountPtr& item, bool deleteFromCatalog, bool notifyWindow);
  // Moves an item (a folder with every item below it) to its new path after a rename, and
  // renames the folder's catalog record unless `skipCatalog`. Returns 1.
  int OnItemRenamed(const DirEntryRefCountPtr& item, const std::string& oldPath,
                    const std::string& newName, const std::string& newPath,
                    const PidlHolder* newList, bool notifyWindow, bool skipCatalog);
  // Gives one item a new path and moves its entry. Returns 1.
  int UpdateItemPath(const DirEntryRefCountPtr& item, const std::string& oldPath,
                     const std::string& newPath, const PidlHolder* newList);
  // Called as an item's last handle goes: drops the hub's entry when it is that item's.
  void OnItemUnreferenced(CDirEntry* item);
  // Compares a list of a folder's items with the folder on disk: new items into `added`,
  // paths gone into `removed` (with `onlyRemovals`, only the removed items that are the
  // folder's own children are told).
  void DiffFolderContents(const DirEntryRefCountPtr& folderItem, const CDirRefTable& current,
                          CDirRefTable& added, std::vector<std::string>& removed,
                          bool onlyRemovals);
  // The number of items the hub holds now.
  std::size_t CachedItemCount() const;

  // ---- folders and operations
  // The folder of a path (the folder factory); empty when none can be opened.
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override;
  // Lists a folder's items into the table (the item's own listing of its folder).
  void EnumerateFolder(const std::string& path, const PidlHolder* list, CDirRefTable& table,
                       const FolderPtr& parent, int flags) override;
  // Lists a folder synchronously without cataloguing: 0 on success, -1 otherwise.
  int EnumerateFolder(const std::string& path, const PidlHolder* list, CDirRefTable& out,
                      const EnumerateFolderArgs& args);
  // Runs a file operation on its target folder, with the progress window when asked for a
  // copy or move. `result` (when given) receives the folder's answer. True when it was 0.
  bool ExecuteFileOperation(FileOperationRequest* request, app::COptions* options,
                            bool showProgress, int* result);
  // Gives the exclusion state to every cached folder below the folder.
  void PropagateFolderExclusion(const FolderPtr& folder, int state) override;
  void GetCatalogPath(std::string& out) const { out = catalogPath_; }

  // ---- the window's services, made on first use; null when they cannot be made
  // The hub's catalog object; null without a catalog.
  CDatabaseSession* GetDatabase() override;
  CCategoryManager* GetCategoryManager() override;
  bool IsMetadataOverlayShown() override { return DisplaySettings().metadataOverlayShown; }
  CDateManager* GetDateManager();
  CThumbnailCache* GetThumbnailCache() override;
  CBrowseAndScanManager* GetBrowseAndScanManager();
  // The window's metadata manager; its first making opens the catalog layer for the first
  // window. Null while there is none.
  ItemMetadata* GetMetadataManager() override;
  // The hub's file types; null without a catalog.
  FileTypeTable* GetFileTypeTable() override;
  // The columns and field ids the window's lists show (the browse subsystem's table entry).
  void GetFieldsToLoad(std::uint32_t& mask, std::vector<std::int64_t>& fieldIds) override;
  // The same table (FileTypeRegistry in a window, a double in tests).
  FileTypeTable* GetFileTypeRegistry() { return GetFileTypeTable(); }
  CFolderTree* GetFolderTree();
  FunctionTimeTable& GetTimingTable() { return timing_; }
  // Rebuilds the hub's cache of the folder paths the catalog holds.
  virtual void RefreshCataloguedFolderPaths() {}

  // ---- display settings of the window
  bool IsCustomDateFormatSelected();
  void GetCustomDateFormat(std::string& out);
  void GetCustomTimeFormat(std::string& out);

  // ---- icon caches of the items, by extension (their users hold the item's own lock)
  bool GetIconIndexForExtension(const std::string& extension, int& index);
  void SetIconIndexForExtension(const std::string& extension, int index);

  // The process-wide lock over every hub's item map and every item release.
  static std::recursive_mutex& ItemLock();

  // ---- exclusion from the catalog (a hub without a catalog answers "none")
  // The catalog ids of the excluded folders; false when the catalog could not be asked.
  virtual bool GetExcludedFolders(std::vector<std::int64_t>& folderIds) {
    folderIds.clear();
    return false;
  }
  // The paths the catalog records for a folder id, each ending in a separator; false when
  // the catalog could not be asked.
  virtual bool GetFolderPaths(std::int64_t /*folderId*/, std::vector<std::string>& paths) {
    paths.clear();
    return false;
  }
  // Appends the items of the folders a new catalog leaves out (system, temporary and cache
  // folders) to `items`; the catalog is not changed.
  virtual void GetDefaultExcludedFolders(std::vector<DirEntryRefCountPtr>& items);

  // ---- the item icons' per-extension map (the items' icon operations call this)
  // The icon index of items with this extension: the one the hub's map holds, else `make`'s
  // answer, which the hub enters.
  int GetExtensionIconIndex(const std::string& extension,
                            const std::function<int()>& make) override {
    int index = 0;
    if (GetIconIndexForExtension(extension, index)) return index;
    index = make();
    SetIconIndexForExtension(extension, index);
    return index;
  }

 protected:
  // A hub without root item and services, for doubles that state what they have.
  DataManager();

 private:
  struct ItemMap;
  // Makes the handle of a new item, entering it under `key` (ItemLock held).
  DirEntryRefCountPtr EnterItem(const std::string& key, CDirEntry* item);
  // The live item under a key (ItemLock held); empty when none.
  DirEntryRefCountPtr FindLocked(const std::string& key) const;
  // Moves the entry of `oldKey` to `newKey` (ItemLock held); an item already under the new
  // key is forgotten first. An empty new key drops the entry.
  void RekeyLocked(const std::string& oldKey, const std::string& newKey);
  // The live items whose path is `path` or lies below it, with their paths.
  std::vector<std::pair<std::string, DirEntryRefCountPtr>> ItemsAtOrBelow(const std::string& path);
  template <class T, class Make>
  T* LazyService(std::shared_ptr<T>& slot, Make&& make);
  HubDisplaySettings DisplaySettings();

  std::string catalogPath_;
  FunctionTimeTable timing_;
  std::atomic<HubWindow*> hostWindow_{nullptr};
  std::shared_ptr<ItemMap> items_;
  DirEntryRefCountPtr rootItem_;
  std::unique_ptr<CDirRefTable> rootChildren_;
  // Items of several threads share the icon map, each under its own record lock only.
  std::mutex iconLock_;
  std::unordered_map<std::string, int> iconIndexes_;

  std::recursive_mutex servicesLock_;
  std::shared_ptr<FileTypeTable> fileTypes_;
  std::shared_ptr<ItemMetadata> metadata_;
  std::unique_ptr<CDatabaseSession> session_;
  std::shared_ptr<CCategoryManager> categories_;
  std::shared_ptr<CDateManager> dates_;
  std::shared_ptr<CThumbnailCache> thumbnails_;
  std::shared_ptr<CBrowseAndScanManager> browseManager_;
  std::shared_ptr<CFolderTree> folderTree_;
  std::once_flag folderTreeOnce_;
};
