// The item's names, paths, item id list, shortcut target, parent and own folder.
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

#include "foundation/util/mount_points.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/shell_helpers.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/extension_table.h"
#include "model/item_hub.h"
#include "platform/folders.h"

using namespace model_detail;
using foundation::LPITEMIDLIST;

namespace {

// The desktop and documents folders, bound at program start and read by every item.
struct SpecialFolders {
  // Each list belongs with the path after it. A path is left non-empty only when its list is
  // valid, so code that matches a path may parse inside the list without checking it again.
  PidlHolder desktopList;
  std::string desktopPath;
  PidlHolder documentsList;
  std::string documentsPath;
};

// The record is built on the first call, so it does not depend on the order in which globals are
// set up. No lock guards its fields: InitSpecialFolders and ReleaseSpecialFolders need to run
// while no other thread is reading them.
SpecialFolders& Special() {
  static SpecialFolders folders;
  return folders;
}

bool IsUrl(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  // A one-letter scheme is taken for a drive letter, so "c:/a" is no URL, and neither is a plain
  // path or a file URL.
  return url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 && !url.isLocalFile();
}

// `path` below `folder`: the rest after the folder and its separator; nullopt otherwise.
std::optional<std::string> Below(const std::string& path, const std::string& folder) {
  // An empty folder would be a prefix of every path, so it is refused first; this is how an
  // unbound special folder drops out.
  if (folder.empty() || !path.starts_with(folder)) return std::nullopt;
  // The root already ends in its separator, so the boundary check further down would look one
  // character too far: "/a" gives "a" here.
  if (folder == "/") return path.substr(1);
  // The folder itself gives an empty string, which is a match and differs from nullopt.
  if (path.size() == folder.size()) return std::string();
  // The prefix has to end at a separator: with the folder "/u/Doc", the path "/u/Documents" has
  // 'u' at index 6 and is refused.
  if (path[folder.size()] != '/') return std::nullopt;
  return path.substr(folder.size() + 1);
}

// The list of `rest` parsed inside the folder of `folderList`.
LPITEMIDLIST ParseBelow(const PidlHolder& folderList, const std::string& rest) {
  // The caller's holder takes ownership of what is returned, so it gets a copy; handing out the
  // special folder's own list would have it freed twice.
  if (rest.empty()) return foundation::CopyPidl(folderList.Get());
  return foundation::ParseDisplayName(folderList.Get(), rest);
}

}  // namespace

namespace model_detail {

std::string DocumentsPath() {
  return Special().documentsPath;
}

bool IsTopLevelList(const void* raw) {
  const auto* list = static_cast<foundation::LPCITEMIDLIST>(raw);
  if (!list) return false;
  // The empty list is the top of the name space; the desktop's is the other shell root.
  if (foundation::GetPidlSize(list) <= 2) return true;
  return Special().desktopList.IsValid() &&
         foundation::IsSamePidl(list, Special().desktopList.Get());
}

}  // namespace model_detail

foundation::HRESULT CDirEntry::InitSpecialFolders() {
  SpecialFolders& s = Special();
  s.desktopPath = NormalizeItemPath(platform::GetUserFolder(platform::UserFolder::kDesktop));
  s.desktopList.Set(foundation::PathToPidl(s.desktopPath), true);
  s.documentsPath = NormalizeItemPath(platform::GetUserFolder(platform::UserFolder::kDocuments));
  s.documentsList.Set(foundation::PathToPidl(s.documentsPath), true);
  // Clearing the path of a folder whose list failed makes Below refuse it, and GetIDList then
  // parses such items by their full path.
  if (!s.desktopList.IsValid()) s.desktopPath.clear();
  if (!s.documentsList.IsValid()) s.documentsPath.clear();
  return foundation::S_OK;
}

void CDirEntry::ReleaseSpecialFolders() {
  SpecialFolders& s = Special();
  s.desktopList.FreePidl();
  s.documentsList.FreePidl();
  s.desktopPath.clear();
  s.documentsPath.clear();
}

std::string CDirEntry::GetPath(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    // A shortcut without a target gives an empty path here, not its own; GetIDList and
    // GetParentFolder fall back to the shortcut itself instead.
    return target ? target->GetPath() : std::string();
  }
  std::lock_guard lock(recordLock_);
  return asset_->fullPath;
}

std::string CDirEntry::GetName(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target ? target->GetName() : std::string();
  }
  std::lock_guard lock(recordLock_);
  return asset_->name;
}

std::string CDirEntry::GetFolderPath() {
  return parentFolder_ ? parentFolder_->GetPath() : std::string();
}

std::string CDirEntry::GetDisplayName() {
  std::lock_guard lock(recordLock_);
  // An empty held name means not worked out yet. The lock is still held when IsShortcut takes it
  // again on its first call, so recordLock_ must allow the same thread to enter twice.
  std::string& shown = Held().displayName;
  if (!shown.empty()) return shown;
  const std::string& path = asset_->fullPath;
  const std::string name = LastComponent(path);
  if (IsShortcut()) {
    // A shortcut shows as its title: without its extension unless extensions show.
    const std::size_t dot = name.rfind('.');
    // "Notes.lnk" shows as "Notes", while a name whose only dot comes first, such as ".lnk", stays
    // whole because cutting it would leave nothing.
    shown = ExtensionTable::Instance().ShowExtensions() || dot == std::string::npos || dot == 0
                ? name
                : name.substr(0, dot);
  } else if (path.find('.') != std::string::npos) {
    if (ExtensionTable::Instance().ShouldHideExtension(path)) {
      const std::size_t dot = name.rfind('.');
      // The dot found in the path may belong to a folder, as in "/a.b/readme"; the name then has
      // none and is shown whole.
      shown = dot == std::string::npos ? name : name.substr(0, dot);
    } else {
      shown = name;
    }
  } else {
    shown = name;
  }
  return shown;
}

void CDirEntry::SetDisplayName(const std::string& name) {
  std::lock_guard lock(recordLock_);
  // Setting an empty name makes the next GetDisplayName work it out again.
  Held().displayName = name;
}

std::string CDirEntry::GetTypeName() {
  std::lock_guard lock(recordLock_);
  std::string& typeName = Held().typeName;
  if (!typeName.empty()) return typeName;
  static const QMimeDatabase database;
  const QString path = QString::fromStdString(asset_->fullPath);
  // A file on disk is asked by its contents too; an item known only by name by its name.
  const QMimeType type = Exists() ? database.mimeTypeForFile(path)
                                  : database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  // If no valid type is found the held name stays empty, and the next call asks again.
  if (type.isValid()) typeName = type.comment().toStdString();
  return typeName;
}

bool CDirEntry::IsShortcut() {
  // The answer is kept from the first call and goes by the extension alone. Code that renames an
  // item across "lnk" or "url" has to put the state back to unknown, or the old answer stands.
  TriState state = shortcutState_.load();
  if (state == TriState::kUnknown) {
    std::string name;
    {
      std::lock_guard lock(recordLock_);
      name = asset_->name;
    }
    const bool shortcut =
        foundation::HasExtension(name, "lnk") || foundation::HasExtension(name, "url");
    state = shortcut ? TriState::kYes : TriState::kNo;
    shortcutState_ = state;
  }
  return state == TriState::kYes;
}

bool CDirEntry::IsRoot() {
  TriState state = rootState_.load();
  if (state == TriState::kUnknown) {
    const std::string path = GetPath();
    // The separator is added for IsRootPath, and "/" is compared on its own because it would
    // otherwise become "//".
    const bool root = path == "/" || foundation::IsRootPath(path + "/");
    state = root ? TriState::kYes : TriState::kNo;
    rootState_ = state;
  }
  return state == TriState::kYes;
}

DirEntryRefCountPtr CDirEntry::GetShortcutTarget(bool force) {
  // A value of 1 means the target has not been looked for; 255 means it has, and later calls
  // return what was found, even if that is null. Passing force tries again, but only while no
  // target is held.
  if ((targetPending_ == 1 || force) && IsShortcut()) {
    std::lock_guard lock(recordLock_);
    if (!shortcutTarget_) {
      std::string target;
      const foundation::HRESULT hr = foundation::ResolveShortcut(
          nullptr, asset_->fullPath, &target, foundation::SLR_NO_UI, false, true);
      // An Internet shortcut to a local file names it as a file URL: its target is the path.
      if (foundation::SUCCEEDED(hr) && target.starts_with("file:")) {
        const QUrl url(QString::fromStdString(target));
        // toLocalFile also undoes percent encoding, so "a%20b" becomes "a b". A file URL that is
        // not local leaves an empty target, which skips the lookup.
        target = url.isLocalFile() ? NormalizeItemPath(url.toLocalFile().toStdString()) : "";
      }
      if (foundation::SUCCEEDED(hr) && !target.empty()) {
        // A URL has no file attributes to test, so it goes straight to the hub; a path must exist
        // first.
        if (!IsUrl(target) &&
            platform::GetFileAttributes(target) == platform::INVALID_FILE_ATTRIBUTES) {
          targetPending_ = 255;
          return {};
        }
        if (hub_) hub_->GetItem(shortcutTarget_, target, nullptr, {}, false, nullptr);
      }
    }
  }
  targetPending_ = 255;
  std::lock_guard lock(recordLock_);
  return shortcutTarget_;
}

const PidlHolder& CDirEntry::GetIDList(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    // The reference points into the target's record, which stays alive through shortcutTarget_
    // after the local handle is gone.
    if (target) return target->GetIDList();
    return pidl_;
  }
  std::lock_guard lock(recordLock_);
  if (pidlPending_ != 1) return pidl_;
  // Marked before parsing, so a failed parse is not repeated on each call; callers must be ready
  // for an invalid list.
  pidlPending_ = 255;
  if (parentFolder_ && (parentFolder_->IsArchiveFolder() || parentFolder_->IsOfflineMedia()))
    return pidl_;
  if (parentFolder_) {
    const std::string shellFolder = parentFolder_->GetShellFolder();
    const std::string& name = asset_->name;
    // Names such as "..", or ones holding a separator, could lead out of the folder when joined,
    // so they are parsed inside the folder's list instead.
    if (!shellFolder.empty() && !name.empty() && name != "." && name != ".." &&
        name.find('/') == std::string::npos) {
      // A plain name in a folder: one parse of the joined path, which fails as the folder's
      // own parse would if the folder is gone, without a stat of the folder per child.
      pidl_.Set(foundation::PathToPidl(foundation::CombinePath(shellFolder, name)), true);
      if (pidl_.IsValid()) return pidl_;
    } else if (!shellFolder.empty()) {
      PidlHolder folderList;
      folderList.Set(foundation::PathToPidl(shellFolder), true);
      if (folderList.IsValid()) {
        std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> parsed(
            foundation::ParseDisplayName(folderList.Get(), asset_->name));
        if (parsed) {
          // Parsing a name inside a folder already gives the path's whole list.
          pidl_.Set(parsed.release(), true);
          return pidl_;
        }
      }
    }
  }
  const SpecialFolders& s = Special();
  const std::string& path = asset_->fullPath;
  // The test is for a match, not for a non-empty rest: the desktop itself gives "" and receives a
  // copy of the desktop's list. The desktop is tried before documents, so it wins if one lies
  // within the other.
  if (auto rest = Below(path, s.desktopPath)) {
    pidl_.Set(ParseBelow(s.desktopList, *rest), true);
  } else if (auto docs = Below(path, s.documentsPath)) {
    pidl_.Set(ParseBelow(s.documentsList, *docs), true);
  } else {
    pidl_.Set(foundation::PathToPidl(path), true);
  }
  return pidl_;
}

bool CDirEntry::Exists(bool refresh, bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->Exists(refresh);
  }
  std::lock_guard lock(recordLock_);
  // The disk is asked once and the answer held, so a file created or deleted later is noticed only
  // with refresh.
  if (existsState_ == TriState::kUnknown || refresh)
    existsState_ =
        platform::GetFileAttributes(asset_->fullPath) != platform::INVALID_FILE_ATTRIBUTES
            ? TriState::kYes
            : TriState::kNo;
  return existsState_ == TriState::kYes;
}

FolderPtr CDirEntry::GetParentFolder(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    if (target) return target->GetParentFolder();
  }
  return parentFolder_;
}

bool CDirEntry::GetParentItem(DirEntryRefCountPtr& out, bool follow) {
  out.reset();
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    if (target) return target->GetParentItem(out);
  }
  if (!parentFolder_ || !hub_) return false;
  hub_->GetItem(out, parentFolder_->GetPath(), nullptr, {}, false, nullptr);
  // The handle was reset on entry, so it is non-null only if the hub supplied the parent.
  return out != nullptr;
}

FolderPtr CDirEntry::GetFolder(bool follow, bool archivesToo) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    // Passing false stops after one step: a target that is itself a shortcut is not followed
    // further.
    return target ? target->GetFolder(false, archivesToo) : FolderPtr();
  }
  if (!IsFolder(archivesToo)) return {};
  const PidlHolder& list = GetIDList();
  std::lock_guard lock(recordLock_);
  // The folder is made once and kept; a null result is not remembered, so the next call asks the
  // hub again.
  if (!ownFolder_ && hub_) ownFolder_ = hub_->GetFolder(asset_->fullPath, &list, parentFolder_);
  return ownFolder_;
}

int CDirEntry::EnumerateAsFolder(CDirRefTable& table, const FolderPtr& parent, bool archivesToo,
                                 bool follow) {
  if (hub_ && IsFolder(archivesToo, follow)) {
    const PidlHolder& list = GetIDList();
    hub_->EnumerateFolder(GetPath(), &list, table, parent, (archivesToo ? 1 : 0));
  }
  // The result is 0 even when nothing was enumerated, so callers learn the outcome from the table.
  return 0;
}

bool CDirEntry::GetLocalPath(std::string& out, bool extractMembers, ItemProgressProc progress,
                             std::intptr_t context) {
  if (parentFolder_)
    return parentFolder_->GetLocalPath(GetPath(), out, extractMembers, progress, context);
  // Without a parent folder the item's own path is handed back, with no check that a file is
  // there.
  out = GetPath();
  return true;
}

bool CDirEntry::IsExtractedCopy(const std::string& local) {
  // A file of the file system is the user's own, whatever path it was reached by; only a
  // member's copy made in the program's temporary folder is not.
  if (local.empty() || local == GetPath() || IsFileSystem()) return false;
  const std::string temp = foundation::TempFolder();
  // The size test comes first so that indexing stays in range, and it demands a name after the
  // separator. With "/tmp/x", "/tmp/x/a" passes, while "/tmp/x/" is too short and "/tmp/xy/a" has
  // 'y' where the separator belongs. This relies on the temporary folder's path having no trailing
  // separator.
  return !temp.empty() && local.size() > temp.size() + 1 &&
         local.compare(0, temp.size(), temp) == 0 && local[temp.size()] == '/';
}
