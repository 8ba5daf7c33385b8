/*
 * Answers a folder tree's questions about items in two layers. The base source works from an
 * item's normalized path: it asks the platform layer for attributes, mounts and listings, and
 * turns the names it finds into items through the maker it was given. The hub source sends the top
 * item and offline media to the hub's folders, lets items answer for themselves on shortcuts,
 * folders and archives, and leaves other paths to the base. Base methods call the virtual
 * IsShortcut, GetShortcutTarget and IsShortcutName, so a change to an override also changes the
 * base's listing and subfolder answers.
 */
#include "model/folder_tree_source.h"

#include <QString>
#include <QUrl>
#include <algorithm>

#include "catalog/storage/records.h"
#include "foundation/util/shell_helpers.h"
#include "model/data_manager.h"
#include "model/item_images_icons.h"
#include "model/virtual_folder.h"
#include "platform/files.h"

namespace {

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a parent folder: "/a.b/c" has its dot at 2 and its
  // slash at 4, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  // Lowers ASCII letters only, so the bytes of UTF-8 names stay intact and the result does not
  // depend on the locale.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  const DWORD a = platform::GetFileAttributes(path);
  // The failure value is ruled out first, because its bits are not attribute flags.
  return a != platform::INVALID_FILE_ATTRIBUTES && (a & platform::FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDotEntry(const std::string& name) {
  return name == "." || name == "..";
}

std::string Join(const std::string& folder, const std::string& name) {
  // The root already ends in the separator: "/" and "etc" give "/etc", not "//etc".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

FileSystemFolderSource::FileSystemFolderSource(ItemMaker makeItem,
                                               std::vector<std::string> archiveExtensions)
    : makeItem_(std::move(makeItem)), archiveExtensions_(std::move(archiveExtensions)) {}

void FileSystemFolderSource::SetMounts(std::vector<platform::MountPoint> mounts) {
  mounts_ = std::move(mounts);
  // A flag rather than a test for an empty list, so that an empty table handed in still replaces
  // the process's own.
  ownMounts_ = true;
}

std::string FileSystemFolderSource::Normalize(const std::string& path) {
  // Only trailing separators go: "/a//" becomes "/a" and "///" becomes "/", while doubled ones
  // inside the path stay.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string FileSystemFolderSource::GetPath(const DirEntryRefCountPtr& item) {
  // A null item yields the empty path, which the methods below take as no item.
  return item ? Normalize(item->GetPath()) : std::string();
}

std::string FileSystemFolderSource::GetDisplayName(const DirEntryRefCountPtr& item) {
  const std::string path = GetPath(item);
  // The root is returned whole, since its last component would be an empty string.
  return path == "/" ? path : LastComponent(path);
}

bool FileSystemFolderSource::IsSameEntry(const DirEntryRefCountPtr& a,
                                         const DirEntryRefCountPtr& b) {
  if (!a || !b) return false;
  return a == b || GetPath(a) == GetPath(b);
}

bool FileSystemFolderSource::HasArchiveExtension(const std::string& path) const {
  const std::string ext = LowerExtension(path);
  // Only the path's side is lowered, so the configured extensions must be lower case with their
  // dot: "A.ZIP" matches ".zip".
  return !ext.empty() && std::find(archiveExtensions_.begin(), archiveExtensions_.end(), ext) !=
                             archiveExtensions_.end();
}

bool FileSystemFolderSource::IsArchive(const DirEntryRefCountPtr& item) {
  const std::string path = GetPath(item);
  // The extension is tested first, so other names cost no disk access. A directory named "x.zip"
  // is not an archive, nor is a path that cannot be read.
  return HasArchiveExtension(path) && !IsDirectory(path) &&
         platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES;
}

bool FileSystemFolderSource::IsHidden(const DirEntryRefCountPtr& item) {
  const std::string name = GetDisplayName(item);
  return name.size() > 1 && name[0] == '.';
}

bool FileSystemFolderSource::IsShortcut(const DirEntryRefCountPtr& item) {
  const std::string ext = LowerExtension(GetPath(item));
  // A directory with such an extension is no shortcut. A missing file still counts as one;
  // resolving it is left to GetShortcutTarget.
  return (ext == ".url" || ext == ".desktop") && !IsDirectory(GetPath(item));
}

DirEntryRefCountPtr FileSystemFolderSource::GetShortcutTarget(const DirEntryRefCountPtr& item) {
  if (!IsShortcut(item) || !makeItem_) return {};
  std::string target;
  if (foundation::ResolveShortcut(nullptr, GetPath(item), &target, foundation::SLR_NO_UI, true,
                                  true) != 0)
    return {};
  // An Internet shortcut hands its URL back as it stands; only a local file URL leads here.
  if (target.rfind("file:", 0) == 0) {
    const QUrl url(QString::fromStdString(target));
    target = url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
  }
  // Web addresses and relative targets fail the slash test, and dangling ones fail the attribute
  // test. The empty check must come before target[0] is read.
  if (target.empty() || target[0] != '/' ||
      platform::GetFileAttributes(target) == platform::INVALID_FILE_ATTRIBUTES)
    return {};
  return makeItem_(Normalize(target));
}

bool FileSystemFolderSource::IsFolder(const DirEntryRefCountPtr& item, bool countArchives,
                                      bool followShortcuts) {
  if (!item) return false;
  // Shortcuts are settled before the path is looked at. A followed one counts only if its target
  // is a directory; here a target archive does not count, even with countArchives.
  if (IsShortcut(item)) {
    if (!followShortcuts) return false;
    const DirEntryRefCountPtr target = GetShortcutTarget(item);
    return target && IsDirectory(GetPath(target));
  }
  const std::string path = GetPath(item);
  return IsDirectory(path) || (countArchives && IsArchive(item));
}

DirEntryRefCountPtr FileSystemFolderSource::GetParentItem(const DirEntryRefCountPtr& item) {
  const std::string path = GetPath(item);
  if (path.empty() || path == "/") return {};
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // "/a/b" gives "/a". For "/a" the slash is at 0 and the substring would be empty, so the root is
  // named outright.
  return makeItem_ ? makeItem_(slash == 0 ? "/" : path.substr(0, slash)) : DirEntryRefCountPtr();
}

bool FileSystemFolderSource::IsExcluded(const DirEntryRefCountPtr& item) {
  return item && item->IsExcluded();
}

bool FileSystemFolderSource::Exists(const DirEntryRefCountPtr& item) {
  return item && platform::GetFileAttributes(GetPath(item)) != platform::INVALID_FILE_ATTRIBUTES;
}

// Finds the deepest mount containing the path. The pointer leads into mounts_ and is good only
// until SetMounts replaces the table.
const platform::MountPoint* FileSystemFolderSource::MountOf(const std::string& path) const {
  const platform::MountPoint* best = nullptr;
  for (const platform::MountPoint& m : mounts_) {
    const std::string mp = Normalize(m.mountPoint);
    // The character after the prefix must be a separator, so "/mnt/a" holds "/mnt/a/x" but not
    // "/mnt/ab". The root needs its own case because its separator is already part of the prefix.
    const bool inside =
        path == mp || mp == "/" ||
        (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 && path[mp.size()] == '/');
    // The longest mount point wins; with >=, the later of two equal ones does.
    if (inside && (!best || mp.size() >= Normalize(best->mountPoint).size())) best = &m;
  }
  return best;
}

bool FileSystemFolderSource::IsRoot(const DirEntryRefCountPtr& item) {
  const std::string path = GetPath(item);
  if (path == "/") return true;
  if (ownMounts_) {
    const platform::MountPoint* m = MountOf(path);
    // The path is a root only when the nearest mount sits exactly on it, not merely above it.
    return m && Normalize(m->mountPoint) == path;
  }
  const auto m = platform::FindMountPoint(path);
  return m && Normalize(m->mountPoint) == path;
}

UINT FileSystemFolderSource::GetDriveType(const DirEntryRefCountPtr& item) {
  const std::string path = GetPath(item);
  if (ownMounts_) {
    const platform::MountPoint* m = MountOf(path);
    // A path that no mount in the handed-in table covers counts as a fixed drive.
    return m ? m->driveType : platform::DRIVE_FIXED;
  }
  return platform::GetDriveType(path);
}

// An empty result means a null item or a shortcut that did not resolve, and callers must check for
// it. Whether the path is a directory is not tested here.
std::string FileSystemFolderSource::RealFolder(const DirEntryRefCountPtr& item,
                                               bool followShortcuts) {
  if (followShortcuts && IsShortcut(item)) {
    const DirEntryRefCountPtr target = GetShortcutTarget(item);
    return target ? GetPath(target) : std::string();
  }
  return GetPath(item);
}

bool FileSystemFolderSource::HasAnyEntry(const DirEntryRefCountPtr& item) {
  const std::string folder = RealFolder(item, true);
  return !folder.empty() &&
         platform::AnyFolderEntry(folder, [](const std::string&, bool) { return true; });
}

bool FileSystemFolderSource::HasSubfolders(const DirEntryRefCountPtr& item, bool includeArchives,
                                           bool includeHidden) {
  const std::string folder = RealFolder(item, true);
  if (folder.empty()) return false;
  // Judges by name and kind alone, so a file with an archive extension counts without being
  // opened. Hidden names are refused first; EnumerateAsFolder has no such filter and lists them
  // too.
  return platform::AnyFolderEntry(folder, [&](const std::string& name, bool isFolder) {
    if (!includeHidden && name.size() > 1 && name[0] == '.') return false;
    return isFolder || (includeArchives && HasArchiveExtension(name));
  });
}

bool FileSystemFolderSource::EnumerateAsFolder(const DirEntryRefCountPtr& item,
                                               const QuitToken& quit, bool includeArchives,
                                               bool followShortcuts, CDirRefTable& out) {
  // What a tree shows of a folder: its folders, its archives when they count as folders, and
  // where shortcuts are followed (the favourites) its shortcuts. Archives list through their
  // own folder kind; as plain files they have no entries here.
  const std::string folder = RealFolder(item, followShortcuts);
  // False means the folder could not be listed; an empty folder runs through the loop and gives
  // true.
  if (folder.empty() || !IsDirectory(folder) || !makeItem_) return false;
  // Only what is shown is looked at: the files of a folder of a million pictures are passed
  // over by name and kind, never stat'ed.
  const auto shown = [&](const std::string& name, bool isFolder) {
    // The dot entries are refused first, as they would otherwise pass as folders. The shortcut
    // test is virtual, so a derived source picks its own extensions.
    return !IsDotEntry(name) && (isFolder || (includeArchives && HasArchiveExtension(name)) ||
                                 (followShortcuts && IsShortcutName(name)));
  };
  platform::FileFinder finder;
  for (bool more = finder.FindFirst(Join(folder, "*"), shown); more; more = finder.FindNext()) {
    if (quit && quit->IsQuitRequested()) return false;
    const platform::FindData& d = finder.Data();
    if (DirEntryRefCountPtr child = makeItem_(Join(folder, d.name))) {
      // The item keeps what the listing read, so asking whether it is a folder does not
      // stat it again.
      child->FillFromFindData(d);
      out.push_back(child);
    }
  }
  // Asked once more because a quit may arrive after the last entry; then even a complete `out` is
  // reported as false.
  return !(quit && quit->IsQuitRequested());
}

int FileSystemFolderSource::GetIconIndex(const DirEntryRefCountPtr& item, bool isFolder) {
  if (!item) return -1;
  return ItemIconList::Instance().IndexForName(GetDisplayName(item), isFolder);
}

bool FileSystemFolderSource::IsShortcutName(const std::string& name) const {
  const std::string ext = LowerExtension(name);
  return ext == ".url" || ext == ".desktop";
}

// ---------------------------------------------------------------- the hub's items

HubFolderSource::HubFolderSource(DataManager* hub)
    : FileSystemFolderSource([hub](const std::string& path) { return hub->GetItem(path); }),
      hub_(hub) {}

bool HubFolderSource::IsTop(const DirEntryRefCountPtr& item) {
  return item && item->GetPath() == kRootItemPath;
}

FolderPtr HubFolderSource::OfflineFolderOf(const DirEntryRefCountPtr& item) {
  if (!item || !hub_) return {};
  const std::string path = item->GetPath();
  // Local paths and the top item are turned away before the hub is asked for a folder, so ordinary
  // disk items never cost that lookup.
  if (path.empty() || path.front() == '/' || path == kRootItemPath) return {};
  FolderPtr folder = hub_->GetFolder(path, nullptr, {});
  return folder && folder->IsOfflineMedia() ? folder : FolderPtr();
}

DirEntryRefCountPtr HubFolderSource::GetParentItem(const DirEntryRefCountPtr& item) {
  if (IsTop(item)) return {};
  if (item && item->GetPath() == "/") return MakeItem(kRootItemPath);
  // Must come before the base call, which finds no parent for a path without a slash. "Disc/a"
  // leads to "Disc", and "Disc" to the offline media item.
  if (OfflineFolderOf(item)) {
    const std::string path = item->GetPath();
    if (path == kOfflineMediaPath) return MakeItem(kRootItemPath);
    const std::size_t slash = path.rfind('/');
    return MakeItem(slash == std::string::npos ? std::string(kOfflineMediaPath)
                                               : path.substr(0, slash));
  }
  return FileSystemFolderSource::GetParentItem(item);
}

bool HubFolderSource::EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                                        bool includeArchives, bool followShortcuts,
                                        CDirRefTable& out) {
  if (FolderPtr offline = OfflineFolderOf(item)) {
    // The discs of the offline media, and the folders of a disc, as the catalog lists them.
    std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
    std::vector<PidlHolder> lists;
    if (!offline->EnumerateItems(records, lists, hub_, 0)) return false;
    // Directly under the offline media every record is taken; deeper down only those with
    // fileTypeId 1 are. The archive and shortcut flags play no part in this branch.
    const bool discs = offline->GetKind() == CVirtualFolder::kOfflineMediaFolder;
    for (auto& record : records) {
      if (quit && quit->IsQuitRequested()) return false;
      if (!record || (!discs && record->fileTypeId != 1)) continue;
      // The record is moved out here, so its fields must be read before this call.
      if (DirEntryRefCountPtr child = hub_->GetItemForAsset(std::move(record), nullptr, offline))
        out.push_back(child);
    }
    return true;
  }
  if (!IsTop(item))
    return FileSystemFolderSource::EnumerateAsFolder(item, quit, includeArchives, followShortcuts,
                                                     out);
  // The places are the top folder's own entries, listed as the file list lists them.
  FolderPtr top = hub_ ? hub_->GetFolder(kRootItemPath, nullptr, {}) : FolderPtr();
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!top || !top->EnumerateItems(records, lists, hub_, 0)) return false;
  for (const auto& record : records)
    if (DirEntryRefCountPtr place = MakeItem(record->fullPath)) out.push_back(place);
  // The quit token is first looked at here, after all places have been added to `out`.
  return !(quit && quit->IsQuitRequested());
}

bool HubFolderSource::HasSubfolders(const DirEntryRefCountPtr& item, bool includeArchives,
                                    bool includeHidden) {
  if (FolderPtr offline = OfflineFolderOf(item))
    return offline->HasSubfolders(hub_, includeArchives ? 1 : 0, includeHidden ? 0 : 1);
  // The top item answers true without listing its places.
  return IsTop(item) || FileSystemFolderSource::HasSubfolders(item, includeArchives, includeHidden);
}

// The base listing calls this to choose which files to make items for; a shortcut with another
// extension would not appear in the tree.
bool HubFolderSource::IsShortcutName(const std::string& name) const {
  const std::string ext = LowerExtension(name);
  return ext == ".lnk" || ext == ".url";
}

bool HubFolderSource::IsShortcut(const DirEntryRefCountPtr& item) {
  return item && item->IsShortcut();
}

DirEntryRefCountPtr HubFolderSource::GetShortcutTarget(const DirEntryRefCountPtr& item) {
  if (!IsShortcut(item)) return {};
  DirEntryRefCountPtr target = item->GetShortcutTarget();
  const std::string path = target ? target->GetPath() : std::string();
  // The target is the one the item itself gives, not a new one from the maker. It must have an
  // absolute path and exist.
  if (!target || path.empty() || path[0] != '/' || !target->Exists(true)) return {};
  return target;
}

bool HubFolderSource::IsFolder(const DirEntryRefCountPtr& item, bool countArchives,
                               bool followShortcuts) {
  if (!item) return false;
  if (IsShortcut(item)) {
    if (!followShortcuts) return false;
    const DirEntryRefCountPtr target = GetShortcutTarget(item);
    // Passing false stops after one step: a shortcut that leads to another shortcut is not
    // followed further. Unlike in the base, a target archive can count as a folder.
    return target && target->IsFolder(countArchives, false);
  }
  return item->IsFolder(countArchives, false);
}

bool HubFolderSource::IsArchive(const DirEntryRefCountPtr& item) {
  // An item that is a folder even when archives are not counted is a real folder, whatever its
  // archive answer.
  return item && item->IsArchive() && !item->IsFolder(false, false);
}

bool HubFolderSource::IsOffline(const DirEntryRefCountPtr& item) {
  return item && item->IsOffline();
}

int HubFolderSource::GetIconIndex(const DirEntryRefCountPtr& item, bool /*isFolder*/) {
  return item ? item->GetIconIndex(false) : -1;
}
