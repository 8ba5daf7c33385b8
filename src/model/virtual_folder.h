#pragma once
// A folder of the item model as its items see it. Every kind of folder (file-system folder,
// archive, photo disc, the offline-media folder, the root) derives from it; the answers here
// are those of a folder that has none of the abilities, so a kind states only what it can.
#include <cstdint>
#include <memory>
#include <string>

#include "model/pidl_holder.h"
#include "platform/wintypes.h"

class DataManager;
namespace plugins {
class Image;
}  // namespace plugins

// Progress of a long item operation (extracting a member): the answer 0 stops it. The shape
// of the image library's progress callback, so a progress dialog serves as it is.
using ItemProgressProc = int (*)(std::intptr_t context, int position, int total);

// A folder's record in the catalog.
struct FolderRecord {
  std::int64_t value = 0;  // positive for a folder the catalog knows
};

class CVirtualFolder;
using FolderPtr = std::shared_ptr<CVirtualFolder>;

class CVirtualFolder {
 public:
  // Folder kinds by number.
  static constexpr int kArchiveFolder = 0;
  static constexpr int kFileSystemFolder = 1;
  static constexpr int kOfflineMediaFolder = 2;
  static constexpr int kPhotoDiscFolder = 3;
  static constexpr int kRootFolder = 4;
  static constexpr int kNullFolder = 5;
  // The kind that keeps its record in the catalog even when its volume is gone.
  static constexpr int kCatalogued = kPhotoDiscFolder;
  // Drive types as the volume reports them.
  static constexpr int kDriveRemovable = 2;
  static constexpr int kDriveFixed = 3;
  static constexpr int kDriveRemote = 4;
  static constexpr int kDriveCdRom = 5;

  virtual ~CVirtualFolder() = default;
  virtual int GetKind() const = 0;
  virtual int GetDriveType() const = 0;
  // True when the folder's catalog record was read.
  virtual bool GetFolderRecord(FolderRecord& record) const = 0;
  // True for an ordinary folder on a fixed volume whose catalog value is not set yet: the
  // only kind the exclusion list shows and edits.
  virtual bool IsFolderValueUnset() const { return false; }

  // ---- place and names
  virtual std::string GetPath() const { return {}; }
  virtual FolderPtr GetParent() const { return {}; }
  virtual std::string GetDisplayName() const { return {}; }
  // The folder in which the names of its items are parsed into item id lists (the folder's
  // own file-system path); empty for a folder whose items have no such names.
  virtual std::string GetShellFolder() const { return {}; }
  virtual bool IsUnderDesktop() const { return false; }
  virtual bool IsUnderMyDocuments() const { return false; }
  virtual bool IsComputerFolder() const { return false; }
  virtual bool IsNetworkFolder() const { return false; }
  virtual bool IsPhotoDisc() const { return false; }
  virtual bool IsArchiveFolder() const { return false; }
  // The offline-media folder and photo discs.
  virtual bool IsOfflineMedia() const { return false; }

  // ---- what the folder says of its items
  virtual bool IsFolderItem(const std::string& /*path*/, const PidlHolder& /*list*/,
                            DataManager* /*hub*/) {
    return false;
  }
  virtual bool CanRename(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanDelete(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanCopy(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanMove(const std::string&, const PidlHolder&) { return false; }
  virtual bool AcceptsDrop() { return false; }
  virtual bool IsFileSystem(const std::string&, const PidlHolder&) { return false; }
  // True when the folder is excluded from the catalog.
  virtual bool IsExcluded(DataManager* /*hub*/) { return false; }
  // Fills the five flags that are given (any may be null).
  virtual void GetCapabilities(const std::string& path, const PidlHolder& list, bool* canDelete,
                               bool* canRename, bool* canMove, bool* canCopy, bool* fileSystem) {
    if (canDelete) *canDelete = CanDelete(path, list);
    if (canRename) *canRename = CanRename(path, list);
    if (canMove) *canMove = CanMove(path, list);
    if (canCopy) *canCopy = CanCopy(path, list);
    if (fileSystem) *fileSystem = IsFileSystem(path, list);
  }
  virtual bool HasSubfolders(DataManager* /*hub*/, int /*a*/, int /*b*/) { return false; }
  // A real file for the item of `itemPath`: the path itself for a file-system folder, an
  // extracted copy for an archive member, a copied file for a disc.
  virtual bool GetLocalPath(const std::string& itemPath, std::string& out, bool /*extract*/,
                            ItemProgressProc /*progress*/, std::intptr_t /*context*/) {
    out = itemPath;
    return true;
  }
  // A new image of the item's file that the caller owns, or null.
  virtual plugins::Image* OpenImage(const std::string& /*path*/, int /*openFlags*/) {
    return nullptr;
  }

  // ---- the catalog
  // The folder's catalog folder ID and its own asset ID, creating the rows when `create`
  // is set; false when the catalog has (or could make) none.
  virtual bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, DataManager* hub,
                               bool create) {
    (void)hub, (void)create;
    folderId = assetId = 0;
    return false;
  }
  // Bit 0 of the folder record's attribute word.
  virtual bool GetFolderRecordFlag(DataManager* /*hub*/) { return false; }
  // 1 once the folder's record turned out to be the root record of its catalog root.
  virtual int GetMarker() const { return 0; }
};
