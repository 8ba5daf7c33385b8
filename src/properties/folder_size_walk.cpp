#include "properties/folder_size_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

constexpr std::int64_t kReportIntervalMs = 300;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FolderSizeWalk::FolderSizeWalk(std::function<bool()> stop, std::function<void(std::int64_t)> report)
    : stop_(std::move(stop)), report_(std::move(report)), lastReportMs_(NowMs()) {}

bool FolderSizeWalk::AfterEntry() {
  const std::int64_t now = NowMs();
  if (now - lastReportMs_ > kReportIntervalMs) {
    if (report_) report_(total_);
    lastReportMs_ = now;
  }
  return !(stop_ && stop_());
}

bool FolderSizeWalk::AddFolder(const std::string& path) {
  // Depth first, each folder's subfolders in the order they were found, without recursion so
  // that no depth of nesting can exhaust the stack.
  std::vector<std::string> pending{path};
  bool top = true;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    std::vector<std::string> subfolders;
    if (!WalkOne(folder, top, subfolders)) return false;
    top = false;
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
      pending.push_back(std::move(*it));
  }
  return true;
}

bool FolderSizeWalk::WalkOne(const std::string& path, bool followTop,
                             std::vector<std::string>& subfolders) {
  // The selected folder itself may be reached through a link; nothing below it is.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followTop ? 0 : O_NOFOLLOW);
  const int fd = ::openat(AT_FDCWD, path.c_str(), flags);
  if (fd < 0) return true;
  struct stat self {};
  if (::fstat(fd, &self) != 0 || !seen_.insert({self.st_dev, self.st_ino}).second) {
    ::close(fd);  // a folder met again (a bind mount of an ancestor) adds nothing
    return true;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return true;
  }
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
  bool go = true;
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(info.st_mode)) {
        subfolders.push_back(prefix + name);
      } else if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // A file with more than one name counts under the first met only.
        if (info.st_nlink <= 1 || seen_.insert({info.st_dev, info.st_ino}).second)
          total_ += std::int64_t(info.st_size);
      }
    }
    if (!AfterEntry()) {
      go = false;
      break;
    }
  }
  ::closedir(dir);
  return go;
}
