#pragma once
// The per-window data hub of the item and folder model as the items and the windows see
// it: it makes one item per normalised path, opens the folders, and reaches the catalog,
// the metadata, the thumbnails and the file types for its items. The answers here are
// those of a hub without any of them; the model's hub states what it has.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/pidl_holder.h"
#include "model/virtual_folder.h"
#include "platform/wintypes.h"

class CMetadataManager;
class CThumbnailCache;
class CCategoryManager;

class DataManager {
 public:
  // Paths of this many characters or more give no item.
  static constexpr std::size_t kMaxItemPath = 261;

  DataManager() = default;
  // A copy is a hub of its own: it shares no lock with the original.
  DataManager(const DataManager&) {}
  DataManager& operator=(const DataManager&) { return *this; }
  virtual ~DataManager() = default;
  // The item of a path, found in the hub or made and entered; empty for an unusable path.
  virtual DirEntryRefCountPtr LookupItem(const std::string& path) = 0;
  // The hub's category manager, made on first use.
  virtual CCategoryManager* GetCategoryManager() = 0;
  // Rebuilds the hub's cache of the folder paths the catalog holds.
  virtual void RefreshCataloguedFolderPaths() = 0;
  // The window's metadata manager; null while there is none.
  virtual CMetadataManager* GetMetadataManager() { return nullptr; }

  // The item of the normalised path (LookupItem), with the item id list, parent and
  // modified time given to a new item; empty for a path of kMaxItemPath characters or more
  // and, with `checkExistence`, for a path that does not exist. False when `out` is empty.
  virtual bool GetItem(DirEntryRefCountPtr& out, const std::string& path, const PidlHolder* list,
                       const FolderPtr& parent, bool checkExistence, const FILETIME* modified);
  DirEntryRefCountPtr GetItem(const std::string& path) {
    DirEntryRefCountPtr out;
    GetItem(out, path, nullptr, {}, false, nullptr);
    return out;
  }
  // The folder of a path (the folder factory); empty when none can be opened.
  virtual FolderPtr GetFolder(const std::string& /*path*/, const PidlHolder* /*list*/,
                              const FolderPtr& /*parent*/) {
    return {};
  }
  // Lists a folder's items into the table.
  virtual void EnumerateFolder(const std::string& /*path*/, const PidlHolder* /*list*/,
                               CDirRefTable& /*table*/, const FolderPtr& /*parent*/,
                               int /*flags*/) {}
  // The hub's catalog object; null without a catalog.
  virtual CDatabaseSession* GetDatabase() { return nullptr; }
  virtual CThumbnailCache* GetThumbnailCache() { return nullptr; }
  // The hub's file types; null without a catalog.
  virtual FileTypeTable* GetFileTypeTable() { return nullptr; }
  // The hub's lock over its item map: items take it (through GetItem) after their own.
  std::recursive_mutex& ItemLock() { return itemLock_; }

  // ---- exclusion from the catalog (a hub without a catalog answers "none")
  // True when the hub already holds an item for the path.
  virtual bool IsItemCached(const std::string& /*path*/) { return false; }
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
  // Appends the items of the folders a new catalog leaves out (system and temporary
  // folders) to `items`.
  virtual void GetDefaultExcludedFolders(std::vector<DirEntryRefCountPtr>& /*items*/) {}

  // ---- the item icons' per-extension map (the items' icon operations call this)
  // The icon index of items with this extension: the one the hub's map holds, else `make`'s
  // answer, which the hub enters. A hub without a map asks `make` every time.
  virtual int GetExtensionIconIndex(const std::string& /*extension*/,
                                    const std::function<int()>& make) {
    return make();
  }

 private:
  std::recursive_mutex itemLock_;
};
