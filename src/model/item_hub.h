#pragma once
// The hub as its items, folders and services see it: the folders and items of paths it
// hands out, and the window's services (catalog session, thumbnail cache, file types,
// metadata), each made on first use and null when it cannot be made. DataManager
// (model/data_manager.h) is the one hub; what it keeps of them reaches them as this, so none
// of them depends on the hub itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/item_fwd.h"
#include "platform/wintypes.h"

class CCategoryManager;
class CDatabaseSession;
class CThumbnailCache;
class FileTypeTable;
class ItemMetadata;
class PidlHolder;
namespace catalog {
class CDBAssetRec;
}  // namespace catalog

class ItemHub {
 public:
  // ---- folders and items
  // The folder of a path (the folder factory); empty when none can be opened.
  virtual FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                              const FolderPtr& parent) = 0;
  // The item of the normalised path, with the item id list, parent and modified time given
  // to a new item; empty for an unusable path and, with `checkExistence`, for a path that
  // does not exist. False when `out` is empty.
  virtual bool GetItem(DirEntryRefCountPtr& out, const std::string& path, const PidlHolder* list,
                       const FolderPtr& parent, bool checkExistence, const FILETIME* modified) = 0;
  // The item of a catalog record carrying its full path; the hub takes the record.
  virtual DirEntryRefCountPtr GetItemForAsset(std::unique_ptr<catalog::CDBAssetRec> record,
                                              PidlHolder* list, const FolderPtr& folder) = 0;
  // Lists a folder's items into the table (the item's own listing of its folder).
  virtual void EnumerateFolder(const std::string& path, const PidlHolder* list, CDirRefTable& table,
                               const FolderPtr& parent, int flags) = 0;
  // Gives the exclusion state to every cached folder below the folder.
  virtual void PropagateFolderExclusion(const FolderPtr& folder, int state) = 0;
  // The icon index of items with this extension: the one the hub keeps, else `make`'s.
  virtual int GetExtensionIconIndex(const std::string& extension,
                                    const std::function<int()>& make) = 0;
  // The asset columns (added to `mask`) and field-set field ids the window's lists show,
  // which a folder's catalog records load besides the session's own.
  virtual void GetFieldsToLoad(std::uint32_t& /*mask*/, std::vector<std::int64_t>& /*fieldIds*/) {}

  // ---- the window's services
  virtual CDatabaseSession* GetDatabase() = 0;
  virtual CThumbnailCache* GetThumbnailCache() = 0;
  virtual FileTypeTable* GetFileTypeTable() = 0;
  // The window's metadata manager as the items see it.
  virtual ItemMetadata* GetMetadataManager() = 0;
  // The window's categories (their names for an item's categories text); null without.
  virtual CCategoryManager* GetCategoryManager() { return nullptr; }
  // Whether the window's thumbnails show the metadata overlay, which an item's annotated
  // flag feeds.
  virtual bool IsMetadataOverlayShown() { return false; }

 protected:
  ItemHub() = default;
  ~ItemHub() = default;
};
