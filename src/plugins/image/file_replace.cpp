#include "plugins/image/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/file_copy.h"
#include "platform/files.h"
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

namespace {

// Gives the open file `fd` the owner and mode wanted, touching only what differs: a change
// of either is an inode change the fsync after it has to commit, and a file an encoder has
// synced already needs no second commit of its own when nothing about it changes.
void TakeOwnerAndMode(int fd, const struct stat* old) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) return;
  if (old && (own.st_uid != old->st_uid || own.st_gid != old->st_gid)) {
    // Allowed only to root or within our groups; it may clear the set-id bits, so the mode
    // is looked at after it.
    (void)::fchown(fd, old->st_uid, old->st_gid);
    if (::fstat(fd, &own) != 0) return;
  }
  const mode_t mode = old ? old->st_mode & 07777 : platform::NewFileMode();
  if ((own.st_mode & 07777) != mode) (void)::fchmod(fd, mode);
}

}  // namespace

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
  const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  TakeOwnerAndMode(fd, exists ? &old : nullptr);
  // The data on disk before the rename: after a power cut the name holds the whole old file
  // or the whole new one, never a new name over blocks not yet written.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || g_rename.load()(temp.c_str(), target.c_str()) != 0) return false;
  SyncFolder(FolderOf(target));
  return true;
}

bool PlaceNewFileWith(const std::string& temp, const std::string& target) {
  const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  TakeOwnerAndMode(fd, nullptr);
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return false;
  // A test's rename stands in for the kernel's; the kernel's own never replaces here.
  const RenameFn rename = g_rename.load();
  if (rename != RenameFn(::rename)) {
    if (rename(temp.c_str(), target.c_str()) != 0) return false;
  } else if (const int error = platform::RenameNoReplace(temp, target); error != 0) {
    errno = error;
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

void SetReplaceRenameForTesting(RenameFn rename) {
  g_rename = rename ? rename : ::rename;
}

}  // namespace plugins
