#include "batch/staged_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "plugins/image/file_replace.h"

namespace batch {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start time of process `pid` in clock ticks since the machine started ("" when there
// is no such process): with the process number it names one process of this boot.
std::string StartTimeOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text;
  if (!std::getline(in, text)) return {};
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // The fields after the command's name start at the third; the start time is the 22nd.
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return {};
  return field;
}

std::string BootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  id = id.substr(0, 8);
  return id.empty() ? "noboot" : id;
}

// "<boot>-<pid>-<start>": this process, among all the machine ran since its last start.
const std::string& OwnTag() {
  static const std::string tag = [] {
    const std::string pid = std::to_string(::getpid());
    return BootId() + "-" + pid + "-" + StartTimeOf(pid);
  }();
  return tag;
}

// Whether the process that named a staging folder `name` may still be writing into it.
bool OwnerRunning(const std::string& name) {
  const std::string tag = name.substr(std::string(kStagingPrefix).size());
  const std::size_t first = tag.find('-');
  const std::size_t second = first == std::string::npos ? first : tag.find('-', first + 1);
  const std::size_t third = second == std::string::npos ? second : tag.find('-', second + 1);
  if (third == std::string::npos) return false;  // not a name this program gives
  if (tag.substr(0, first) != BootId()) return false;
  const std::string pid = tag.substr(first + 1, second - first - 1);
  const std::string start = tag.substr(second + 1, third - second - 1);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return false;
  return !start.empty() && StartTimeOf(pid) == start;
}

// Removes a staging folder: the files in it (never below it, never through a link), then
// the folder.
void RemoveStagingFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::rmdir(path.c_str());
}

}  // namespace

namespace {

std::mutex& LookLock() {
  static std::mutex lock;
  return lock;
}
// The folders looked at in the current run, by the run's number.
std::map<std::string, unsigned>& Looked() {
  static std::map<std::string, unsigned> looked;
  return looked;
}
unsigned& CurrentRun() {
  static unsigned run = 0;
  return run;
}

}  // namespace

void BeginStagingRun() {
  std::lock_guard guard(LookLock());
  ++CurrentRun();
}

void RemoveStaleOutputs(const std::string& folder) {
  {
    std::lock_guard guard(LookLock());
    const auto [it, added] = Looked().emplace(folder, CurrentRun());
    if (!added && it->second == CurrentRun()) return;
    it->second = CurrentRun();
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kStagingPrefix, 0) == 0 && !OwnerRunning(name)) stale.push_back(name);
  }
  ::closedir(dir);
  const std::string base = folder == "/" ? folder : folder + "/";
  for (const std::string& name : stale) {
    struct stat st {};
    if (::lstat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      RemoveStagingFolder(base + name);
  }
}

bool StagedOutput::Make(const std::string& target) {
  Discard();
  const std::string folder = FolderOf(target);
  RemoveStaleOutputs(folder);
  std::string pattern =
      (folder == "/" ? folder : folder + "/") + kStagingPrefix + OwnTag() + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return false;
  folder_ = pattern;
  path_ = folder_ + "/" + NameOf(target);
  return true;
}

bool StagedOutput::Place(const std::string& target, bool replace) {
  if (path_.empty()) {
    errno = ENOENT;
    return false;
  }
  if (replace) {
    if (!plugins::ReplaceFileWith(path_, target)) return false;
  } else if (!plugins::PlaceNewFileWith(path_, target)) {
    return false;
  }
  path_.clear();
  RemoveStagingFolder(folder_);
  folder_.clear();
  return true;
}

void StagedOutput::Discard() {
  if (!folder_.empty()) RemoveStagingFolder(folder_);
  folder_.clear();
  path_.clear();
}

}  // namespace batch
