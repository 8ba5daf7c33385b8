#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/new_file.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

// Large enough that the system call costs nothing beside the bytes, small enough that a
// progress bar moves and a cancel is felt within a fraction of a second.
constexpr std::size_t kChunk = std::size_t(4) << 20;

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::mutex& FaultLock() {
  static std::mutex lock;
  return lock;
}

CopyFaultHook& FaultHook() {
  static CopyFaultHook hook;
  return hook;
}

int InjectedFault(const std::string& target) {
  std::lock_guard lock(FaultLock());
  return FaultHook() ? FaultHook()(target) : 0;
}

}  // namespace

int CopyFileContents(const std::string& source, const std::string& target, bool replace,
                     const CopyProgress& progress) {
  if (const int fault = InjectedFault(target); fault != 0) return fault;
  struct stat facts {};
  Fd in{OpenRegularFile(source, &facts)};
  if (in.fd < 0) return errno;
  ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  NewFile destination;
  if (const int error = destination.Open(target, replace, facts.st_mode, ".picora-copy-");
      error != 0)
    return error;
  const int out = destination.Fd();
  const std::uint64_t total = std::uint64_t(facts.st_size);
  std::uint64_t done = 0;
  ByteCopier copier;
  for (;;) {
    const ssize_t copied = copier.CopySome(in.fd, out, kChunk);
    if (copied < 0) return destination.Discard(errno);
    if (copied == 0) break;
    done += std::uint64_t(copied);
    if (progress && !progress(done, std::max(total, done))) return destination.Discard(ECANCELED);
  }
  if (progress && done == 0 && !progress(0, 0)) return destination.Discard(ECANCELED);
  if (::fchmod(out, facts.st_mode & 07777) != 0) return destination.Discard(errno);
  const struct timespec times[2] = {facts.st_atim, facts.st_mtim};
  ::futimens(out, times);  // times are kept where the file system allows it
  return destination.Finish(target, replace);
}

CopyFaultHook SetCopyFaultHook(CopyFaultHook hook) {
  std::lock_guard lock(FaultLock());
  return std::exchange(FaultHook(), std::move(hook));
}

int RenameNoReplace(const std::string& source, const std::string& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // Not every file system knows the flag; the check and the rename are not one step there.
  struct stat facts {};
  if (::lstat(target.c_str(), &facts) == 0) return EEXIST;
  return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
