#include "acquire/devices/acquire_fl_controller_msd.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>

#include "model/data_manager.h"
#include "model/file_operations.h"
#include "model/virtual_folder.h"
#include "platform/mounts.h"

namespace acquire {
namespace {

constexpr int kThumbnailStopMs = 8000;

bool IsNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::isalnum(b) || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What the copy tells its progress callback, turned into the run's bytes; the kind-2 report
// of a failure carries its errno.
struct CardCopy {
  const DownloadProgress* progress = nullptr;
  std::uint64_t bytesBefore = 0;
  int error = 0;
};

int CardCopyProgress(void* data, int /*kind*/, void* record) {
  auto* copy = static_cast<CardCopy*>(data);
  auto* status = static_cast<FileOperationProgress*>(record);
  if (!copy || !status) return 0;
  switch (status->kind) {
    case 0:
      return copy->progress->Report(copy->bytesBefore + status->bytesDone) ? 2 : 0;
    case 1:
      // The copy thread made the name free; a file that took it since is not overwritten.
      copy->error = EEXIST;
      return -1;
    default:
      copy->error = status->systemError;
      return 0;
  }
}

}  // namespace

bool IsDcfFilePath(std::string_view p) {
  // DCIM/ddd?????/????dddd.???
  constexpr std::size_t kLength = 5 + 8 + 1 + 8 + 1 + 3;
  if (p.size() != kLength) return false;
  static constexpr std::string_view kDcim = "DCIM/";
  for (std::size_t i = 0; i < kDcim.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(p[i])) != kDcim[i]) return false;
  std::size_t at = kDcim.size();
  if (!(p[at] >= '1' && p[at] <= '9') || !IsDigit(p[at + 1]) || !IsDigit(p[at + 2])) return false;
  at += 3;
  for (int i = 0; i < 5; ++i, ++at)
    if (!IsNameChar(p[at])) return false;
  if (p[at++] != '/') return false;
  for (int i = 0; i < 4; ++i, ++at)
    if (!IsNameChar(p[at])) return false;
  bool anyNonZero = false;
  for (int i = 0; i < 4; ++i, ++at) {
    if (!IsDigit(p[at])) return false;
    anyNonZero = anyNonZero || p[at] != '0';
  }
  if (!anyNonZero || p[at++] != '.') return false;
  for (int i = 0; i < 3; ++i, ++at)
    if (!IsNameChar(p[at])) return false;
  return at == p.size();
}

CAcquireFLControllerMSD::CAcquireFLControllerMSD(IBrowser* browser, const std::string& folder)
    : CAcquireFLController(browser), folder_(folder) {
  ListPictures();
}

CAcquireFLControllerMSD::CAcquireFLControllerMSD(DataManager* hub, app::COptions* options,
                                                 const std::string& folder)
    : CAcquireFLController(hub, options), folder_(folder) {
  ListPictures();
}

void CAcquireFLControllerMSD::ListPictures() {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  CDirRefTable items;
  if (DataManager* hub = GetDataManager()) {
    EnumerateFolderArgs args;
    args.recurse = true;
    args.includeArchives = true;
    args.quiet = true;
    args.imagesOnly = true;
    hub->EnumerateFolder(folder_, nullptr, items, args);
  }
  std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !item || item->IsFolder(); });
  StoreItems(std::move(items));
  RebuildIdMap();
  ResetChecks();
}

std::int64_t CAcquireFLControllerMSD::GetItemSize(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  struct stat info {};
  if (!entry || ::stat(entry->GetPath().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return std::int64_t(info.st_size);
}

std::string CAcquireFLControllerMSD::GetItemFileName(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? NameOf(entry->GetPath()) : std::string();
}

std::string CAcquireFLControllerMSD::GetItemDevicePath(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetPath() : std::string();
}

bool CAcquireFLControllerMSD::DownloadItem(int item, const std::string& target,
                                           std::uint64_t bytesBefore,
                                           const DownloadProgress& progress, int& error) {
  error = 0;
  const DirEntryRefCountPtr entry = GetItem(item);
  DataManager* hub = GetDataManager();
  if (!entry || !hub) return false;
  if (!IsFile(entry->GetPath())) {
    error = ENOENT;
    return false;
  }
  CardCopy copy{&progress, bytesBefore, 0};
  FileOperationRequest request;
  request.operation = FileOperationKind::Copy;
  request.items = {entry};
  request.newName = NameOf(target);
  request.targetFolder = hub->GetFolder(FolderOf(target), nullptr, {});
  request.callback = &CardCopyProgress;
  request.callbackData = &copy;
  if (!request.targetFolder) {
    error = ENOENT;
    return false;
  }
  const int result = request.targetFolder->DoFileOperation(&request, hub);
  error = copy.error;
  if (result != kFileOperationDone || !IsFile(target)) {
    if (error == 0) error = result == kFileOperationCancelled ? ECANCELED : EIO;
    return false;
  }
  return true;
}

bool CAcquireFLControllerMSD::CanDeleteFromDevice() {
  struct statvfs info {};
  if (::statvfs(folder_.c_str(), &info) != 0 || (info.f_flag & ST_RDONLY)) return false;
  return platform::GetDriveType(folder_) != platform::DRIVE_CDROM;
}

std::string CAcquireFLControllerMSD::CompanionOf(const std::string& path) const {
  const std::string root = folder_ == "/" ? std::string("/") : folder_ + "/";
  if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return {};
  if (!IsDcfFilePath(std::string_view(path).substr(root.size()))) return {};
  const std::string stem = path.substr(0, path.size() - 4);
  for (const char* extension : {".THM", ".thm"})
    if (IsFile(stem + extension)) return stem + extension;
  return {};
}

bool CAcquireFLControllerMSD::DeleteTakenItems(const std::vector<int>& items) {
  DataManager* hub = GetDataManager();
  if (!hub || items.empty()) return items.empty();
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetListWindow();
  request.flags = FileOperationFlags::DeletePermanently | FileOperationFlags::NoConfirmFiles |
                  FileOperationFlags::NoConfirmReadOnly | FileOperationFlags::NoRemoveNotification;
  std::vector<std::string> paths;
  for (const int index : items) {
    const DirEntryRefCountPtr entry = GetItem(index);
    if (!entry) return false;
    request.items.push_back(entry);
    paths.push_back(entry->GetPath());
  }
  // A companion goes with its picture, once, and never one that is a taken item itself.
  for (std::size_t i = 0, n = request.items.size(); i < n; ++i) {
    const std::string companion = CompanionOf(paths[i]);
    if (companion.empty() || std::find(paths.begin(), paths.end(), companion) != paths.end())
      continue;
    if (DirEntryRefCountPtr item = hub->GetItem(companion)) {
      request.items.push_back(item);
      paths.push_back(companion);
    }
  }
  // The list's thumbnail thread may hold a picture open.
  StopThumbnailThread(kThumbnailStopMs);
  const FolderPtr folder = hub->GetFolder(folder_, nullptr, {});
  if (!folder) return false;
  folder->DoFileOperation(&request, hub);
  for (const std::string& path : paths)
    if (IsFile(path)) return false;
  return true;
}

}  // namespace acquire
