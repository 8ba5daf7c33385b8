#pragma once
// What the folder tree asks of its items. Most questions may read the disk, a slow mount or
// the catalog, so the tree asks them only on its worker threads and never while it holds its
// lock; GetPath, GetDisplayName and IsSameEntry are asked under the lock and must answer
// from memory. FileSystemFolderSource answers from the items' paths; a hub with richer items (shell
// folders, archives as folders) answers through its own source.
#include <functional>
#include <string>
#include <vector>

#include "foundation/threads/thread_store.h"
#include "model/data_manager.h"
#include "platform/mounts.h"

class FolderTreeSource {
 public:
  using QuitToken = foundation::CThreadStore::Token;

  virtual ~FolderTreeSource() = default;

  virtual std::string GetPath(const DirEntryRefCountPtr& item) = 0;
  // The name a tree shows: the item's folder's display name, else the item's own.
  virtual std::string GetDisplayName(const DirEntryRefCountPtr& item) = 0;
  // Items that are the same entry have paths equal but for letter case.
  virtual bool IsSameEntry(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) = 0;
  // With `countArchives` an archive is a folder; with `followShortcuts` a shortcut is what
  // its target is.
  virtual bool IsFolder(const DirEntryRefCountPtr& item, bool countArchives,
                        bool followShortcuts) = 0;
  virtual bool IsArchive(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsHidden(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsShortcut(const DirEntryRefCountPtr& item) = 0;
  // Empty when the shortcut cannot be resolved (or the item is none).
  virtual DirEntryRefCountPtr GetShortcutTarget(const DirEntryRefCountPtr& item) = 0;
  // The item of the containing folder; empty at the top.
  virtual DirEntryRefCountPtr GetParentItem(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsExcluded(const DirEntryRefCountPtr& item) = 0;
  // Looks at the disk again.
  virtual bool Exists(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsOffline(const DirEntryRefCountPtr& item) = 0;
  // A drive or share root: a mount point.
  virtual bool IsRoot(const DirEntryRefCountPtr& item) = 0;
  // The drive type (platform::DRIVE_*) of the volume the item's folder lies on.
  virtual UINT GetDriveType(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsNetworkFolder(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsComputerFolder(const DirEntryRefCountPtr& item) = 0;
  // Whether the item's real folder holds any entry at all, files included.
  virtual bool HasAnyEntry(const DirEntryRefCountPtr& item) = 0;
  virtual bool HasSubfolders(const DirEntryRefCountPtr& item, bool includeArchives,
                             bool includeHidden) = 0;
  // The item's entries as items, in name order. False when the folder cannot be listed or
  // the quit token was set meanwhile (what was listed so far stays in `out`).
  virtual bool EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                                 bool includeArchives, bool followShortcuts, CDirRefTable& out) = 0;
  // The item's index in the process's icon list, `isFolder` as IsFolder (no archives,
  // shortcuts followed) answered; fetched before a node is announced so the view finds it
  // cached. -1 when unknown.
  virtual int GetIconIndex(const DirEntryRefCountPtr& /*item*/, bool /*isFolder*/) { return -1; }
};

// Items are plain paths on the local file systems. Hidden means a name starting with '.';
// shortcuts are ".url" and ".desktop" link files; archives are the extensions given (".zip"
// unless told otherwise). Drive types come from the mount table, or from a table handed in.
class FileSystemFolderSource : public FolderTreeSource {
 public:
  using ItemMaker = std::function<DirEntryRefCountPtr(const std::string& path)>;

  explicit FileSystemFolderSource(ItemMaker makeItem,
                                  std::vector<std::string> archiveExtensions = {".zip"});

  // Drive types from these mounts instead of the process's mount table.
  void SetMounts(std::vector<platform::MountPoint> mounts);

  std::string GetPath(const DirEntryRefCountPtr& item) override;
  std::string GetDisplayName(const DirEntryRefCountPtr& item) override;
  bool IsSameEntry(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) override;
  bool IsFolder(const DirEntryRefCountPtr& item, bool countArchives, bool followShortcuts) override;
  bool IsArchive(const DirEntryRefCountPtr& item) override;
  bool IsHidden(const DirEntryRefCountPtr& item) override;
  bool IsShortcut(const DirEntryRefCountPtr& item) override;
  DirEntryRefCountPtr GetShortcutTarget(const DirEntryRefCountPtr& item) override;
  DirEntryRefCountPtr GetParentItem(const DirEntryRefCountPtr& item) override;
  bool IsExcluded(const DirEntryRefCountPtr& item) override;
  bool Exists(const DirEntryRefCountPtr& item) override;
  bool IsOffline(const DirEntryRefCountPtr&) override { return false; }
  bool IsRoot(const DirEntryRefCountPtr& item) override;
  UINT GetDriveType(const DirEntryRefCountPtr& item) override;
  // Linux has no shell computer or network folder.
  bool IsNetworkFolder(const DirEntryRefCountPtr&) override { return false; }
  bool IsComputerFolder(const DirEntryRefCountPtr&) override { return false; }
  bool HasAnyEntry(const DirEntryRefCountPtr& item) override;
  bool HasSubfolders(const DirEntryRefCountPtr& item, bool includeArchives,
                     bool includeHidden) override;
  bool EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                         bool includeArchives, bool followShortcuts, CDirRefTable& out) override;
  // From the process's icon list, by the item's name.
  int GetIconIndex(const DirEntryRefCountPtr& item, bool isFolder) override;

  // A path without trailing separators ("/" stays).
  static std::string Normalize(const std::string& path);

 protected:
  // Whether a listed name is a shortcut a tree shows where shortcuts are followed.
  virtual bool IsShortcutName(const std::string& name) const;
  DirEntryRefCountPtr MakeItem(const std::string& path) const {
    return makeItem_ ? makeItem_(path) : DirEntryRefCountPtr();
  }

 private:
  // The folder a shortcut stands for, or the item's own path.
  std::string RealFolder(const DirEntryRefCountPtr& item, bool followShortcuts);
  const platform::MountPoint* MountOf(const std::string& path) const;
  bool HasArchiveExtension(const std::string& path) const;

  ItemMaker makeItem_;
  std::vector<std::string> archiveExtensions_;
  bool ownMounts_ = false;
  std::vector<platform::MountPoint> mounts_;
};

// Items are the hub's own item records, made once per path by the hub: each item answers
// what it knows of itself (its shortcuts of both kinds and their targets, whether it is an
// archive or a folder, exclusion through its folder, offline places, its icon), and the disk
// is walked as the file-system source walks it. The hub's top item ("Picora Root") lists the
// places its folder names (favourites, desktop, documents, pictures, the computer) and is the
// parent of the computer ("/").
class HubFolderSource : public FileSystemFolderSource {
 public:
  explicit HubFolderSource(DataManager* hub);

  DirEntryRefCountPtr GetParentItem(const DirEntryRefCountPtr& item) override;
  bool EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                         bool includeArchives, bool followShortcuts, CDirRefTable& out) override;
  bool HasSubfolders(const DirEntryRefCountPtr& item, bool includeArchives,
                     bool includeHidden) override;

  bool IsFolder(const DirEntryRefCountPtr& item, bool countArchives, bool followShortcuts) override;
  bool IsArchive(const DirEntryRefCountPtr& item) override;
  bool IsShortcut(const DirEntryRefCountPtr& item) override;
  // Only a target on the local disk that exists: a tree cannot show a web address.
  DirEntryRefCountPtr GetShortcutTarget(const DirEntryRefCountPtr& item) override;
  bool IsOffline(const DirEntryRefCountPtr& item) override;
  int GetIconIndex(const DirEntryRefCountPtr& item, bool isFolder) override;

 protected:
  bool IsShortcutName(const std::string& name) const override;

 private:
  bool IsTop(const DirEntryRefCountPtr& item);
  // The folder of an item of the offline media ("Offline Media", a disc or a folder of
  // one), which lists from the catalog; empty for any other item.
  FolderPtr OfflineFolderOf(const DirEntryRefCountPtr& item);

  DataManager* hub_;
};
