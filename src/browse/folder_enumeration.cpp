#include "browse/folder_enumeration.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "catalog/storage/records.h"
#include "model/data_manager.h"
#include "platform/last_error.h"

namespace browse {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool IsDotEntry(const platform::FindData& data) {
  return data.IsDirectory() && (data.name == "." || data.name == "..");
}

// Opens the listing of a directory. True with `more` set when it has an entry to read; true
// with `more` clear for a folder that matched nothing; false when the folder cannot be read.
bool OpenListing(platform::FileFinder& finder, const std::string& directory, bool* more) {
  *more = false;
  if (directory.empty()) {
    platform::SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (const auto& fault = FolderOpenFaultHook()) {
    if (const int err = fault(directory)) {
      platform::SetLastErrorFromErrno(err);
      return false;
    }
  }
  if (finder.FindFirstEach(directory)) {
    *more = true;
    return true;
  }
  // The walk includes "." and "..", so an empty answer from a folder that opened means its
  // entries went while it was read: an empty listing, not a failure.
  return platform::GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Calls `take` for each entry but "." and "..", in listing order, until it answers false or
// the job is cancelled. False when the folder could not be read or the job was cancelled.
template <class Take>
bool WalkDirectory(EnumerationJob& job, const std::string& directory, Take take) {
  platform::FileFinder finder;
  bool more = false;
  if (!OpenListing(finder, directory, &more)) return false;
  for (; more; more = finder.FindNext()) {
    const platform::FindData& data = finder.Data();
    if (IsDotEntry(data)) continue;
    if (!take(data)) break;
    if (job.IsCancelled()) return false;
  }
  return !job.IsCancelled();
}

}  // namespace

std::function<int(const std::string&)>& FolderOpenFaultHook() {
  static std::function<int(const std::string&)> hook;
  return hook;
}

FolderEnumerator ChooseFolderEnumerator(CVirtualFolder& folder, const PidlHolder* itemList,
                                        bool desktopThroughShell) {
  // The desktop a tree's recursion reaches is listed as the folder it is, so that its
  // children are not the merged view of the desktop the user browses.
  if (folder.IsSpecialShellFolder() && (desktopThroughShell || !folder.IsDesktop()))
    return FolderEnumerator::kShell;
  if (folder.IsLinkItem(itemList)) return FolderEnumerator::kShell;
  const bool fileSystem = folder.GetKind() == CVirtualFolder::kFileSystemFolder;
  if (folder.IsInNetwork()) return fileSystem ? FolderEnumerator::kShell : FolderEnumerator::kOwn;
  return fileSystem ? FolderEnumerator::kFileSystem : FolderEnumerator::kOwn;
}

bool EnumerateFileSystemFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                               CDirRefTable& out, bool firstFourImages) {
  if (!folder) return false;
  int images = 0;
  std::size_t listed = 0;
  return WalkDirectory(job, folder->GetPath(), [&](const platform::FindData& data) {
    DirEntryRefCountPtr item = hub.GetItemForFindData(data, nullptr, folder);
    if (!item) return true;
    if (!firstFourImages) {
      out.push_back(std::move(item));
      if (++listed == kFirstItemsListed) job.FirstItemsListed(out);
      return true;
    }
    if (!item->IsImage()) return true;
    out.push_back(std::move(item));
    return ++images < 4;
  });
}

bool CollectFindData(EnumerationJob& job, FindDataMap& map, const std::string& folderPath) {
  return WalkDirectory(job, folderPath, [&](const platform::FindData& data) {
    map.insert_or_assign(Join(folderPath, data.name), data);
    return true;
  });
}

bool EnumerateShellFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                          CDirRefTable& out) {
  if (!folder) return false;
  const std::string shellFolder = folder->GetShellFolder();
  if (shellFolder.empty()) return false;
  // However the listing ends, the folder lets go of its shell folder.
  const std::unique_ptr<CVirtualFolder, void (*)(CVirtualFolder*)> release(
      folder.get(), [](CVirtualFolder* f) { f->ReleaseShellFolder(); });
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!folder->EnumerateItems(records, lists, &hub, job.IsWindowJob() ? 0 : 1)) return false;
  FindDataMap findData;
  if (!CollectFindData(job, findData, shellFolder)) return false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (job.IsCancelled()) return false;
    if (!records[i] || records[i]->fullPath.empty()) continue;  // a child without a name
    PidlHolder list;
    if (i < lists.size()) list = lists[i];
    const std::string& name = records[i]->fullPath;
    DirEntryRefCountPtr item;
    if (const auto found = findData.find(name); found != findData.end())
      item = hub.GetItemForFindData(found->second, &list, folder);
    else
      item = hub.LookupItem(name, &list, folder, false, nullptr);
    if (item) out.push_back(std::move(item));
  }
  return !job.IsCancelled();
}

bool EnumerateVirtualFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                            CDirRefTable& out) {
  if (!folder) return false;
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!folder->EnumerateItems(records, lists, &hub, job.IsWindowJob() ? 0 : 1)) return false;
  // Files below the documents folder change often: the catalogue only updates what changed.
  if (folder->IsInMyDocuments()) job.SetScanType(2);
  for (std::size_t i = 0; i < records.size() && records[i]; ++i) {
    if (job.IsCancelled()) return false;
    PidlHolder list;
    if (i < lists.size()) list = lists[i];
    if (DirEntryRefCountPtr item = hub.GetItemForAsset(std::move(records[i]), &list, folder))
      out.push_back(std::move(item));
  }
  return !job.IsCancelled();
}

bool EnumerateFolderItems(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                          const PidlHolder* itemList, CDirRefTable& out, bool desktopThroughShell) {
  if (!folder) return false;
  switch (ChooseFolderEnumerator(*folder, itemList, desktopThroughShell)) {
    case FolderEnumerator::kShell:
      return EnumerateShellFolder(job, hub, folder, out);
    case FolderEnumerator::kFileSystem:
      return EnumerateFileSystemFolder(job, hub, folder, out, false);
    case FolderEnumerator::kOwn:
      break;
  }
  return EnumerateVirtualFolder(job, hub, folder, out);
}

bool FolderAncestry::Enter(const CVirtualFolder& folder) {
  if (folder.GetKind() != CVirtualFolder::kFileSystemFolder) {
    path_.emplace_back(0, 0);
    return true;
  }
  return Enter(folder.GetPath());
}

bool FolderAncestry::Enter(const std::string& directory) {
  struct stat st {};
  // A directory that cannot be asked cannot be listed either; it holds no place to match.
  if (directory.empty() || ::stat(directory.c_str(), &st) != 0) {
    path_.emplace_back(0, 0);
    return true;
  }
  const Id id(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
  if (std::find(path_.begin(), path_.end(), id) != path_.end()) return false;
  if (std::find(walked_.begin(), walked_.end(), id) != walked_.end()) return false;
  if (path_.empty()) AddRoot(directory);
  path_.push_back(id);
  walked_.push_back(id);
  return true;
}

void FolderAncestry::AddRoot(const std::string& directory) {
  char real[PATH_MAX];
  if (!::realpath(directory.c_str(), real)) return;
  if (std::find(roots_.begin(), roots_.end(), real) == roots_.end()) roots_.emplace_back(real);
}

bool FolderAncestry::LinksInside(const std::string& directory) const {
  struct stat st {};
  if (::lstat(directory.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  char real[PATH_MAX];
  if (!::realpath(directory.c_str(), real)) return false;
  const std::string target(real);
  for (const std::string& root : roots_)
    if (target == root ||
        (target.size() > root.size() && target.compare(0, root.size(), root) == 0 &&
         (root == "/" || target[root.size()] == '/')))
      return true;
  return false;
}

void FolderAncestry::Leave() {
  if (!path_.empty()) path_.pop_back();
}

}  // namespace browse
