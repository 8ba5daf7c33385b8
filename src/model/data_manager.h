#pragma once
// The per-window data hub of the item and folder model, and the items and folders it hands
// out: declared here with the operations the shared helpers call; the model implements them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class CVirtualFolder;
class CMetadataManager;
namespace imaging {
class Dib;
}  // namespace imaging
namespace plugins {
class Image;
}  // namespace plugins

// Progress of a long item operation (extracting a member): the answer 0 stops it. The shape
// of the image library's progress callback, so a progress dialog serves as it is.
using ItemProgressProc = int (*)(std::intptr_t context, int position, int total);

// One item (file or folder) of the model.
class CDirEntry {
 public:
  virtual ~CDirEntry() = default;
  virtual std::string GetPath() const = 0;
  // The item's folder; empty when the item is no folder or it cannot be opened.
  virtual std::shared_ptr<CVirtualFolder> GetFolder() = 0;

  // ---- what the plug-in hosts ask of an item (a model without them answers "none") ----
  // A real file for the item: the path itself for a file, an extracted copy of an archive
  // member when `extractMembers` is set; false when none could be made or `progress` stopped.
  virtual bool GetLocalPath(std::string& out, bool /*extractMembers*/,
                            ItemProgressProc /*progress*/, std::intptr_t /*context*/) {
    out = GetPath();
    return true;
  }
  virtual bool IsFile() const { return false; }
  virtual bool IsImage() const { return false; }
  virtual bool IsFolder() const { return false; }
  virtual bool IsRoot() const { return false; }
  virtual bool IsReadOnly() const { return false; }
  // An integer client field of the item (0 when unset).
  virtual std::int32_t GetFieldInt(int /*field*/) const { return 0; }
  // A new image object of the item, read from the start (an archive member from its
  // archive); empty when the item has no image (a folder, or an item of a kind without one).
  virtual std::shared_ptr<plugins::Image> GetImage() { return {}; }
  // A copy of the item's thumbnail from the window's thumbnail cache; false without one.
  virtual bool GetThumbnail(imaging::Dib& /*out*/) { return false; }
  // Catalog fields. The date is the catalog's file time; false when it holds none.
  virtual std::string GetCaption() { return {}; }
  virtual std::string GetAuthor() { return {}; }
  virtual std::string GetNotes() { return {}; }
  virtual int GetRating() { return 0; }  // 0 (unrated) to 5
  virtual bool GetDatabaseTime(FILETIME& /*out*/) { return false; }
  virtual std::vector<std::string> GetKeywords() { return {}; }
  // Setters: false when the catalog did not take the value.
  virtual bool SetCaption(const std::string& /*text*/) { return false; }
  virtual bool SetAuthor(const std::string& /*text*/) { return false; }
  virtual bool SetNotes(const std::string& /*text*/) { return false; }
  virtual bool SetRating(int /*rating*/) { return false; }
  virtual bool SetDatabaseTime(const FILETIME& /*time*/) { return false; }
  virtual bool SetKeywords(const std::vector<std::string>& /*keywords*/) { return false; }

  // ---- exclusion from the catalog (a model without a catalog answers "none") ----
  // The item of the containing folder; false (and `out` empty) at the top or when none can
  // be made.
  virtual bool GetParentItem(std::shared_ptr<CDirEntry>& out) {
    out.reset();
    return false;
  }
  // True when the item's folder is excluded from the catalog.
  virtual bool IsExcluded() { return false; }
};

// The counted handle of an item; an empty handle holds none.
using DirEntryRefCountPtr = std::shared_ptr<CDirEntry>;
// The table of items handed between windows, the command line and the plug-in hosts.
using CDirRefTable = std::vector<DirEntryRefCountPtr>;

// A folder's record in the catalog.
struct FolderRecord {
  std::int64_t value = 0;  // positive for a folder the catalog knows
};

class CVirtualFolder {
 public:
  // Folder kinds by number; kCatalogued keeps its record in the catalog.
  static constexpr int kCatalogued = 3;
  // Drive types as the volume reports them.
  static constexpr int kDriveRemovable = 2;
  static constexpr int kDriveCdRom = 5;

  virtual ~CVirtualFolder() = default;
  virtual int GetKind() const = 0;
  virtual int GetDriveType() const = 0;
  // True when the folder's catalog record was read.
  virtual bool GetFolderRecord(FolderRecord& record) const = 0;
  // True for an ordinary folder on a fixed volume whose catalog value is not set yet: the
  // only kind the exclusion list shows and edits.
  virtual bool IsFolderValueUnset() const { return false; }
};

class CCategoryManager;

class DataManager {
 public:
  virtual ~DataManager() = default;
  // The item of a path, found in the hub or made and entered; empty for an unusable path.
  virtual DirEntryRefCountPtr LookupItem(const std::string& path) = 0;
  // The hub's category manager, made on first use.
  virtual CCategoryManager* GetCategoryManager() = 0;
  // Rebuilds the hub's cache of the folder paths the catalog holds.
  virtual void RefreshCataloguedFolderPaths() = 0;
  // The window's metadata manager; null while there is none.
  virtual CMetadataManager* GetMetadataManager() { return nullptr; }

  // ---- exclusion from the catalog (a hub without a catalog answers "none") ----
  // The item of a path; empty for an unusable path or when none can be made.
  virtual DirEntryRefCountPtr GetItem(const std::string& path) { return LookupItem(path); }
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
};
