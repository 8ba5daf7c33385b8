#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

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

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    data += put;
    size -= std::size_t(put);
  }
  return true;
}

// Copies up to `length` bytes in the kernel; -1 with errno, or the bytes copied (0 at end).
// `inKernel` goes false for good once the file systems cannot do it.
ssize_t CopyChunk(int in, int out, std::size_t length, bool& inKernel, std::vector<char>& buffer) {
  if (inKernel) {
    for (;;) {
      const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, length, 0);
      if (done >= 0) return done;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
          errno != EBADF)
        return -1;
      inKernel = false;
      break;
    }
  }
  if (buffer.empty()) buffer.resize(kChunk);
  ssize_t got;
  do got = ::read(in, buffer.data(), std::min(length, buffer.size()));
  while (got < 0 && errno == EINTR);
  if (got > 0 && !WriteAll(out, buffer.data(), std::size_t(got))) return -1;
  return got;
}

std::string FolderOf(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : target.substr(0, slash);
}

// The temporary name in the target's folder: hidden, and short enough for any name limit.
std::string TemporaryTemplate(const std::string& target) {
  const std::string folder = FolderOf(target);
  return (folder == "/" ? std::string() : folder) + "/.picora-copy-XXXXXX";
}

// An unnamed file is given its name through its descriptor's entry below /proc; without
// /proc mounted that way the copy takes the named temporary instead.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Where the copy's bytes go before they get the target's name: a file without a name in the
// target's folder (nothing of a failed, cancelled or interrupted copy can then remain), or,
// where the file system has no such files or an existing target is to be replaced, a hidden
// temporary name beside it.
struct Destination {
  Fd out;
  std::string temporary;  // empty for an unnamed file

  // 0 or the errno of the failure.
  int Open(const std::string& target, bool replace, mode_t mode) {
    if (!replace && CanNameUnnamedFiles()) {
      out.fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777);
      if (out.fd >= 0) return 0;
      // Only a file system (or kernel) without unnamed files falls back; a refused, full or
      // missing folder fails as it would for any file.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
        return errno;
    }
    temporary = TemporaryTemplate(target);
    out.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out.fd >= 0) return 0;
    temporary.clear();
    return errno;
  }

  // Drops what was written; answers `error`.
  int Fail(int error) {
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    return error;
  }

  // Closes the complete file and gives it the target's name: replacing what stands there
  // only with `replace`, else failing with EEXIST. 0 or the errno.
  int Finish(const std::string& target, bool replace) {
    if (temporary.empty()) {
      // A link never replaces anything: a name taken meanwhile comes back as EEXIST.
      char path[32];
      std::snprintf(path, sizeof path, "/proc/self/fd/%d", out.fd);
      if (::linkat(AT_FDCWD, path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return Fail(errno);
      const int closed = ::close(out.fd);
      out.fd = -1;
      if (closed == 0) return 0;
      // A file system that reports a failed write only at the close: the copy just named is
      // not whole and goes again.
      const int error = errno;
      ::unlink(target.c_str());
      return error;
    }
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) return Fail(errno);
    const int renamed = replace ? (::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno)
                                : RenameNoReplace(temporary, target);
    if (renamed != 0) return Fail(renamed);
    temporary.clear();
    return 0;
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
  Destination destination;
  if (const int error = destination.Open(target, replace, facts.st_mode); error != 0) return error;
  const int out = destination.out.fd;
  const std::uint64_t total = std::uint64_t(facts.st_size);
  std::uint64_t done = 0;
  bool inKernel = true;
  std::vector<char> buffer;
  for (;;) {
    const ssize_t copied = CopyChunk(in.fd, out, kChunk, inKernel, buffer);
    if (copied < 0) return destination.Fail(errno);
    if (copied == 0) break;
    done += std::uint64_t(copied);
    if (progress && !progress(done, std::max(total, done))) return destination.Fail(ECANCELED);
  }
  if (progress && done == 0 && !progress(0, 0)) return destination.Fail(ECANCELED);
  if (::fchmod(out, facts.st_mode & 07777) != 0) return destination.Fail(errno);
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
