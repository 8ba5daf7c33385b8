#include "model/folder_factory.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <vector>

#include "foundation/util/path_helpers.h"
#include "model/archive_folder.h"
#include "model/catalog_ids.h"
#include "model/dir_entry.h"
#include "model/file_folder.h"
#include "model/offline_folder.h"
#include "model/photo_disc_folder.h"
#include "model/special_folders.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace {

// The cache: path → the folders of that path (several when their id lists differ). The
// lock guards the map only; no folder lock is ever taken while it is held (a folder asks
// the factory for its parent under its own lock, so the other order would deadlock).
struct Cache {
  std::recursive_mutex lock;
  bool initialized = false;
  std::map<std::string, std::vector<FolderPtr>> entries;
};
Cache& C() {
  static Cache cache;
  return cache;
}

// `path` is `prefix` or lies below it, at a component boundary ("/t/a" holds "/t/a/b" but
// not "/t/ab").
bool IsAtOrBelow(const std::string& path, const std::string& prefix) {
  if (prefix.empty()) return false;
  if (prefix == "/") return path.starts_with('/');
  return path == prefix || (path.starts_with(prefix) && path[prefix.size()] == '/');
}

FolderPtr Lookup(const std::string& path, const PidlHolder* pidl) {
  if (path.empty()) return {};
  auto it = C().entries.find(path);
  if (it == C().entries.end()) return {};
  for (const FolderPtr& folder : it->second) {
    if (!pidl || !pidl->IsValid()) return folder;
    if (folder->GetPidl() == *pidl) return folder;
  }
  return {};
}

void Insert(const FolderPtr& folder) {
  const std::string key = folder->GetPath();
  if (!key.empty()) C().entries[key].push_back(folder);
}

// The root is its own name.
std::string NamePart(const std::string& path) {
  return path == "/" ? path : std::string(foundation::GetFileNamePart(path));
}

// A regular file with bytes in it (an empty file is no archive, whatever its name).
bool IsNonEmptyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

FolderPtr NewArchiveFolder(const std::string& path, const FolderPtr& parent) {
  if (FolderPtr hit = Lookup(path, nullptr)) return hit;
  auto folder = std::make_shared<CArchiveFolder>(parent, path);
  Insert(folder);
  return folder;
}

}  // namespace

// The archive step: a member of an archive folder, an archive file claimed by an archive
// plug-in, or a path below one (the first existing prefix is the archive file). Empty when
// the path is none of these.
FolderPtr FolderFactory::GetArchiveFolder(const std::string& path, ItemHub* hub,
                                          const FolderPtr& parent) {
  if (parent && parent->IsArchiveFolder()) return NewArchiveFolder(path, parent);
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (!manager || !path.starts_with('/')) return {};
  if (IsNonEmptyFile(path)) {
    if (!manager->IsArchiveFile(path)) return {};
    FolderPtr above = parent;
    if (!above) {
      const std::string folder = foundation::GetFolderPart(path);
      if (!folder.empty()) above = GetFolder(folder, nullptr, hub, {});
    }
    return NewArchiveFolder(path, above);
  }
  if (Exists(path)) return {};
  // Inside an archive: the folders from the archive file down, each inside the one above.
  std::string prefix = foundation::GetFolderPart(path);
  while (!prefix.empty() && prefix != "/" && !Exists(prefix))
    prefix = foundation::GetFolderPart(prefix);
  if (prefix.empty() || prefix == "/" || !IsNonEmptyFile(prefix) || !manager->IsArchiveFile(prefix))
    return {};
  FolderPtr folder = GetFolder(prefix, nullptr, hub, {});
  std::size_t at = prefix.size();
  while (folder && folder->IsArchiveFolder() && at < path.size()) {
    const std::size_t next = path.find('/', at + 1);
    const std::string step = path.substr(0, next);
    folder = GetFolder(step, nullptr, hub, folder);
    at = next == std::string::npos ? path.size() : next;
  }
  return folder && folder->IsArchiveFolder() ? folder : FolderPtr();
}

void FolderFactory::Init() {
  std::lock_guard lock(C().lock);
  if (C().initialized) return;
  CFileFolder::InitSpecialFolders();
  C().initialized = true;
}

void FolderFactory::Exit() {
  std::map<std::string, std::vector<FolderPtr>> entries;
  {
    std::lock_guard lock(C().lock);
    C().initialized = false;
    entries.swap(C().entries);
  }
  // Closed outside the cache lock: closing may take a folder's own lock.
  for (auto& [key, list] : entries) {
    for (const FolderPtr& folder : list) {
      folder->Close();
      folder->ReleaseShellFolder();
    }
  }
  // Archives whose folders went earlier may still be open: they close while their plug-ins
  // are there.
  CArchiveFolder::CloseAllContents();
  catalog_ids::ClearCatalogIds();
}

bool FolderFactory::IsInitialized() {
  std::lock_guard lock(C().lock);
  return C().initialized;
}

FolderPtr FolderFactory::GetFolder(const std::string& rawPath, PidlHolder* pidl, ItemHub* hub,
                                   const FolderPtr& parent) {
  std::lock_guard lock(C().lock);
  if (!C().initialized) return {};
  if (rawPath.size() >= kMaxFolderPath) return {};
  const std::string path = NormalizeItemPath(rawPath);
  if (FolderPtr hit = Lookup(path, pidl)) return hit;
  if (path == kRootItemPath) return GetRootFolder();
  if (FolderPtr archive = GetArchiveFolder(path, hub, parent)) return archive;
  if (path == kOfflineMediaPath) return GetOfflineMediaFolder();
  // A photo disc or a folder of one: below an offline folder, or a path whose first
  // component names a catalogued disc (item paths of discs are never absolute).
  if (!path.starts_with('/') &&
      ((parent && parent->IsOfflineMedia()) || IsPhotoDiscPath(path, hub))) {
    FolderPtr above = parent;
    const std::size_t slash = path.rfind('/');
    if (!above || !above->IsOfflineMedia())
      above = slash == std::string::npos ? GetOfflineMediaFolder()
                                         : GetFolder(path.substr(0, slash), nullptr, hub, {});
    auto disc = std::make_shared<CPhotoDisc>(above, path, hub);
    Insert(disc);
    return disc;
  }
  if (path.starts_with('/')) {
    PidlHolder parsed;
    PidlHolder& list = pidl ? *pidl : parsed;
    if (!list.IsValid()) list.Set(foundation::PathToPidl(path), true);
    if (list.IsValid()) return GetFileFolderForPidl(path, list, parent);
  }
  return std::make_shared<CNullFolder>(parent, path);
}

FolderPtr FolderFactory::GetRootFolder() {
  std::lock_guard lock(C().lock);
  if (!C().initialized) return {};
  if (FolderPtr hit = Lookup(kRootItemPath, nullptr)) return hit;
  auto root = std::make_shared<CRootFolder>();
  Insert(root);
  return root;
}

FolderPtr FolderFactory::GetOfflineMediaFolder() {
  std::lock_guard lock(C().lock);
  if (!C().initialized) return {};
  if (FolderPtr hit = Lookup(kOfflineMediaPath, nullptr)) return hit;
  auto offline = std::make_shared<COfflineFolder>(GetRootFolder());
  Insert(offline);
  return offline;
}

FolderPtr FolderFactory::GetFileFolderForPidl(const std::string& path, const PidlHolder& pidl,
                                              FolderPtr parent) {
  std::lock_guard lock(C().lock);
  if (!C().initialized || !pidl.IsValid()) return {};
  // The top of the name space ("/") hangs below the top folder; every other folder below
  // the folder of its parent list, made first (so a folder brings its ancestors).
  if (foundation::GetPidlSize(pidl.Get()) <= 2)
    parent = GetRootFolder();
  else if (!parent)
    parent = GetParentFolderFromPidl(pidl);
  if (FolderPtr hit = Lookup(path, &pidl)) return hit;
  auto folder = std::make_shared<CFileFolder>(parent, pidl);
  Insert(folder);
  return folder;
}

FolderPtr FolderFactory::GetParentFolderFromPidl(const PidlHolder& pidl) {
  PidlHolder parentList;
  if (!pidl.GetParent(parentList)) return {};
  const std::string path = foundation::PidlToPath(parentList.Get()).value_or(std::string());
  if (path.empty()) return {};
  return GetFolder(path, &parentList, nullptr, {});
}

void FolderFactory::RemoveFolder(const FolderPtr& folder) {
  if (!folder) return;
  const std::string path = folder->GetPath();
  std::vector<FolderPtr> dropped;  // released after the lock
  std::lock_guard lock(C().lock);
  for (auto it = C().entries.begin(); it != C().entries.end();) {
    if (IsAtOrBelow(it->first, path)) {
      for (FolderPtr& f : it->second) dropped.push_back(std::move(f));
      it = C().entries.erase(it);
    } else {
      ++it;
    }
  }
}

void FolderFactory::RenameFolder(const FolderPtr& folder, const std::string& rawNewPath) {
  if (!folder) return;
  const std::string oldPath = folder->GetPath();
  const std::string newPath = NormalizeItemPath(rawNewPath);
  if (oldPath.empty() || oldPath == "/" || newPath.empty() || oldPath == newPath) return;
  std::vector<FolderPtr> released;  // occupants of the new paths, let go after the lock
  std::lock_guard lock(C().lock);
  std::vector<std::pair<std::string, std::vector<FolderPtr>>> moved;
  for (auto it = C().entries.begin(); it != C().entries.end();) {
    if (IsAtOrBelow(it->first, oldPath)) {
      moved.emplace_back(newPath + it->first.substr(oldPath.size()), std::move(it->second));
      it = C().entries.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, list] : moved) {
    // Folders left at the new path (a folder replaced there) go first; they name what no
    // longer exists.
    if (auto occupied = C().entries.find(key); occupied != C().entries.end()) {
      for (FolderPtr& f : occupied->second) released.push_back(std::move(f));
      C().entries.erase(occupied);
    }
    for (const FolderPtr& f : list) {
      if (auto* archive = dynamic_cast<CArchiveFolder*>(f.get())) {
        // The archive's open contents follow its file; its folders have no id lists.
        if (archive->IsArchiveTop() && !archive->IsNested())
          CArchiveFolder::RenameContents(archive->GetArchiveFilePath(), key);
        f->SetPath(key);
        f->SetDisplayName(NamePart(key));
        continue;
      }
      PidlHolder list2;
      list2.Set(foundation::PathToPidl(key), true);
      if (list2.IsValid()) {
        f->SetPidl(list2);
        f->ReleaseShellFolder();
      }
      f->SetPath(key);
      f->SetDisplayName(NamePart(key));
    }
    C().entries[key] = std::move(list);
  }
}

void FolderFactory::PropagateExclusion(const FolderPtr& folder, bool excluded) {
  if (!folder) return;
  const std::string path = folder->GetPath();
  std::vector<FolderPtr> below;
  {
    std::lock_guard lock(C().lock);
    for (const auto& [key, list] : C().entries) {
      if (key == path || !IsAtOrBelow(key, path)) continue;
      below.insert(below.end(), list.begin(), list.end());
    }
  }
  // Given outside the cache lock: the state is kept under each folder's own lock.
  for (const FolderPtr& f : below) f->SetExcludedState(excluded);
}

namespace {

// Every cached folder's catalog links dropped; taken outside the cache lock, as each
// folder's own lock is.
void ForgetFolderCatalogLinks() {
  std::vector<FolderPtr> folders;
  {
    std::lock_guard lock(C().lock);
    for (const auto& [key, list] : C().entries)
      folders.insert(folders.end(), list.begin(), list.end());
  }
  for (const FolderPtr& folder : folders) folder->ForgetCatalogLinks();
}

}  // namespace

void FolderFactory::LoadCatalogIds(ItemHub* hub) {
  ForgetFolderCatalogLinks();
  catalog_ids::LoadCatalogIds(hub);
}

void FolderFactory::ForgetCatalogIds() {
  ForgetFolderCatalogLinks();
  catalog_ids::ClearCatalogIds();
}

std::size_t FolderFactory::CachedFolderCount() {
  std::lock_guard lock(C().lock);
  std::size_t n = 0;
  for (const auto& [key, list] : C().entries) n += list.size();
  return n;
}
