#pragma once
// A folder of the item model as its items see it. Every kind of folder (file-system folder,
// archive, photo disc, the offline-media folder, the root) derives from it; the answers here
// are those of a folder that has none of the abilities, so a kind states only what it can.
//
// The base also carries the folder's link to the catalog: the folder-root ID of its volume
// (its catalog ID), its folder record, its own asset ID as an entry of its parent and its
// exclusion state. These are filled under the folder's own lock; the path and names have a
// small lock of their own so that a rename never waits for a catalog request.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "model/item_fwd.h"
#include "model/pidl_holder.h"
#include "platform/wintypes.h"

class ItemHub;
class CDirEntry;
class QIcon;
struct FileOperationRequest;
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

class CVirtualFolder {
 public:
  // The exclusion byte of a folder record and of the cache: 0 unknown.
  static constexpr std::uint8_t kExcludedYes = 1;
  static constexpr std::uint8_t kExcludedNo = 255;
  // What GetDropEffects answers: copy, move and link.
  static constexpr DWORD kDropEffectAll = 7;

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

  // A folder of a kind that keeps its own state (the test doubles).
  CVirtualFolder() = default;
  CVirtualFolder(FolderPtr parent, std::string path, std::string displayName, int kind);
  virtual ~CVirtualFolder() = default;
  CVirtualFolder(const CVirtualFolder&) = delete;
  CVirtualFolder& operator=(const CVirtualFolder&) = delete;

  virtual int GetKind() const { return kind_; }
  virtual int GetDriveType() const { return 0; }
  // The folder record's ID in `record.value`; true when the record was read.
  virtual bool GetFolderRecord(FolderRecord& record) const;
  // True for an ordinary folder on a fixed volume whose catalog value is not set yet: the
  // only kind the exclusion list shows and edits.
  virtual bool IsFolderValueUnset() const { return false; }

  // ---- place and names
  virtual std::string GetPath() const;
  virtual FolderPtr GetParent() const { return parent_; }
  virtual std::string GetDisplayName() const;
  virtual void SetPath(const std::string& path);
  virtual void SetDisplayName(const std::string& name);
  virtual void RefreshDisplayName() {}
  // Lets go of what the folder holds open (an archive's file); the cache calls it at exit.
  virtual void Close() {}
  // True when the other folder has this path (case kept).
  bool IsSamePath(const FolderPtr& other) const;
  // The text of the last failure ("No Error" until one).
  std::string GetLastErrorText() const;
  // The folder in which the names of its items are parsed into item id lists (the folder's
  // own file-system path); empty for a folder whose items have no such names.
  virtual std::string GetShellFolder() const { return {}; }
  virtual void ReleaseShellFolder() {}
  virtual bool IsUnderDesktop() const { return false; }
  virtual bool IsUnderMyDocuments() const { return false; }
  virtual bool IsComputerFolder() const { return false; }
  virtual bool IsNetworkFolder() const { return false; }
  bool IsInDesktop() const { return IsUnderDesktop(); }
  bool IsInMyDocuments() const { return IsUnderMyDocuments(); }
  virtual bool IsInMyComputer() const { return false; }
  virtual bool IsInNetwork() const { return false; }
  virtual bool IsDesktop() const { return false; }
  virtual bool IsMyDocuments() const { return false; }
  virtual bool IsMyComputer() const { return false; }
  virtual bool IsNetwork() const { return false; }
  virtual bool IsSpecialShellFolder() const { return false; }
  virtual bool IsPhotoDisc() const { return false; }
  // True when the named item of this folder is a photo disc.
  virtual bool IsPhotoDisc(const std::string& /*itemName*/) const { return false; }
  virtual bool IsArchiveFolder() const { return false; }
  // The offline-media folder and photo discs.
  virtual bool IsOfflineMedia() const { return false; }
  // False for the top folder and the empty folder.
  virtual bool IsOrdinaryFolder() const { return true; }

  // ---- listing
  // The folder's entries as new asset records (full path, name, file columns) with their
  // item id lists, one of each per entry. False when the folder cannot be listed.
  virtual bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& /*records*/,
                              std::vector<PidlHolder>& /*lists*/, ItemHub* /*hub*/, int /*flags*/) {
    return false;
  }
  virtual bool HasChildren(ItemHub* /*hub*/, bool /*includeHidden*/) { return false; }
  // The icon of an item (or of the folder itself without item): an index into the hub's
  // icon list, -1 for none; and the icon itself (null for none).
  virtual int GetIconIndex(bool /*open*/, bool /*plain*/, const PidlHolder* /*item*/,
                           const std::string* /*path*/) {
    return -1;
  }
  virtual std::shared_ptr<QIcon> GetIcon(bool /*large*/, bool /*plain*/, const PidlHolder* /*item*/,
                                         const std::string* /*path*/) {
    return {};
  }

  // ---- what the folder says of its items
  virtual bool IsFolderItem(const std::string& /*path*/, const PidlHolder& /*list*/,
                            ItemHub* /*hub*/) {
    return false;
  }
  virtual bool CanRename(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanDelete(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanCopy(const std::string&, const PidlHolder&) { return false; }
  virtual bool CanMove(const std::string&, const PidlHolder&) { return false; }
  virtual bool AcceptsDrop() { return false; }
  virtual DWORD GetDropEffects() { return 0; }
  // True when files can be written into the folder; else the reason in `message`.
  virtual bool CheckWritable(std::string* /*message*/) { return false; }
  virtual bool CanReceiveFiles(std::string* /*message*/) { return false; }
  virtual bool IsLinkItem(const PidlHolder* /*item*/) { return false; }
  // Copy, move, link, delete or rename of items into or in this folder (negative: failed).
  virtual int DoFileOperation(FileOperationRequest* /*request*/, ItemHub* /*hub*/) { return -5; }
  virtual bool IsFileSystem(const std::string&, const PidlHolder&) { return false; }
  // True when the folder is excluded from the catalog: the folder's record decides, else
  // its parent's state; the answer is kept. With `cachedOnly` nothing is looked up (a folder
  // whose state is not kept yet answers false).
  virtual bool IsExcluded(ItemHub* hub, bool cachedOnly);
  virtual bool IsExcluded(ItemHub* hub) { return IsExcluded(hub, false); }
  // The state as known now, asking the catalog nothing.
  bool IsExcludedNoLookup(ItemHub* hub);
  // Stores the exclusion in the catalog and gives it to the cached folders below (through
  // the hub). False when the catalog did not take it.
  virtual bool SetExcluded(const FolderPtr& self, ItemHub* hub, bool excluded);
  std::uint8_t GetExcludedState() const;
  // Record byte and kept state become 1 (excluded) or 255, in memory only.
  std::uint8_t SetExcludedState(bool excluded);
  // Fills the five flags that are given (any may be null).
  virtual void GetCapabilities(const std::string& path, const PidlHolder& list, bool* canDelete,
                               bool* canRename, bool* canMove, bool* canCopy, bool* fileSystem) {
    if (canDelete) *canDelete = CanDelete(path, list);
    if (canRename) *canRename = CanRename(path, list);
    if (canMove) *canMove = CanMove(path, list);
    if (canCopy) *canCopy = CanCopy(path, list);
    if (fileSystem) *fileSystem = IsFileSystem(path, list);
  }
  virtual bool HasSubfolders(ItemHub* /*hub*/, int /*a*/, int /*b*/) { return false; }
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
  // The image of an item that is no file of its own (a stream of the folder); null here.
  virtual plugins::Image* OpenItemImage(std::shared_ptr<CDirEntry> /*item*/, int /*mode*/) {
    return nullptr;
  }

  // ---- the catalog
  // The folder's catalog folder ID and its own asset ID, creating the rows when `create`
  // is set; false when the catalog has (or could make) none.
  // A volume without catalog ID gives IDs of 0. A failed request is tried again next time.
  virtual bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub* hub,
                               bool create);
  // Works out the folder-root ID of the folder's volume once (registering the volume with
  // the catalog when it is new).
  virtual void ResolveDatabaseId(ItemHub* hub);
  bool GetDatabaseId(std::int64_t* out, ItemHub* hub);
  // Drops the folder-root ID, the record and the exclusion worked out so far: they belong
  // to the catalog that was open, and the next request asks the one open now.
  void ForgetCatalogLinks();
  // Bit 0 of the folder record's type word.
  virtual bool GetFolderRecordFlag(ItemHub* hub);
  bool GetFolderTypeFlag(ItemHub* hub) { return GetFolderRecordFlag(hub); }
  bool SetFolderTypeFlag(bool on, ItemHub* hub);
  // 1 once the folder's record turned out to be the top folder of its folder root.
  virtual int GetMarker() const;
  bool IsRootFolder() const { return GetMarker() != 0; }
  std::int64_t GetShareDefinitionId() const;
  void SetShareDefinitionId(std::int64_t id);
  // A copy of the folder's item id list (empty when it has none).
  PidlHolder GetPidl() const;

 protected:
  friend class FolderFactory;  // re-parses the id list of a renamed folder
  // The parsed path of the folder; set by the factory at creation, changed only by a rename
  // (under the name lock).
  void SetPidl(const PidlHolder& list);
  // The path the catalog ID and the record are worked out from (the folder's own path).
  virtual std::string GetCatalogPath() const { return GetPath(); }

  FolderPtr parent_;
  // The folder's own lock: catalog ID and record. Taken before a parent's, never while the
  // factory's cache lock is held.
  mutable std::recursive_mutex lock_;
  catalog::CDBFolderRec record_;     // under lock_
  std::int64_t folderAssetId_ = 0;   // under lock_
  std::int64_t catalogId_ = 0;       // under lock_
  bool catalogIdUnresolved_ = true;  // under lock_
  bool recordNotFetched_ = true;     // under lock_
  int rootFlag_ = 0;                 // under lock_
  std::uint8_t exclusionCache_ = 0;  // under lock_
  int kind_ = kNullFolder;

 private:
  mutable std::mutex nameLock_;  // leaf lock: path, names, id list
  std::string path_, displayName_;
  std::string lastError_ = "No Error";
  PidlHolder pidl_;
};
