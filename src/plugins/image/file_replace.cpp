#include "plugins/image/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "plugins/plugin_manager.h"

namespace plugins {
namespace {

std::atomic<RenameFn> g_rename{::rename};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The mode a new file gets from the process's umask, read without changing it (umask(2)
// would change it for every thread for a moment).
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = mode_t(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

std::string MakeTempNameBeside(const std::string& target, const char* prefix,
                               const std::string& suffix) {
  std::string name = FolderOf(target) + "/" + (prefix ? prefix : "") + "XXXXXX" + suffix;
  const int fd = ::mkstemps(name.data(), int(suffix.size()));
  if (fd < 0) return {};
  ::close(fd);
  ::unlink(name.c_str());
  return name;
}

std::string MakeTempNameLike(const std::string& target, const char* prefix) {
  const std::string extension = ExtensionOf(target);
  return MakeTempNameBeside(target, prefix, extension.empty() ? "" : "." + extension);
}

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
  const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    (void)::fchmod(fd, old.st_mode & 07777);
    (void)::fchown(fd, old.st_uid, old.st_gid);  // allowed only to root or within our groups
  } else {
    (void)::fchmod(fd, NewFileMode());
  }
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || g_rename.load()(temp.c_str(), target.c_str()) != 0) return false;
  SyncFolder(FolderOf(target));
  return true;
}

void SetReplaceRenameForTesting(RenameFn rename) {
  g_rename = rename ? rename : ::rename;
}

}  // namespace plugins
