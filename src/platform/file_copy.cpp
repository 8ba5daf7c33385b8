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

// The temporary name in the target's folder: hidden, and short enough for any name limit.
std::string TemporaryTemplate(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  return (folder.empty() ? std::string() : folder) + "/.picora-copy-XXXXXX";
}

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

int Fail(const std::string& temporary, int error) {
  if (!temporary.empty()) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

int CopyFileContents(const std::string& source, const std::string& target, bool replace,
                     const CopyProgress& progress) {
  if (const int fault = InjectedFault(target); fault != 0) return fault;
  Fd in{OpenRegularFile(source)};
  if (in.fd < 0) return errno;
  struct stat facts {};
  if (::fstat(in.fd, &facts) != 0) return errno;
  ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::string temporary = TemporaryTemplate(target);
  Fd out{::mkostemp(temporary.data(), O_CLOEXEC)};
  if (out.fd < 0) return errno;
  const std::uint64_t total = std::uint64_t(facts.st_size);
  std::uint64_t done = 0;
  bool inKernel = true;
  std::vector<char> buffer;
  for (;;) {
    const ssize_t copied = CopyChunk(in.fd, out.fd, kChunk, inKernel, buffer);
    if (copied < 0) return Fail(temporary, errno);
    if (copied == 0) break;
    done += std::uint64_t(copied);
    if (progress && !progress(done, std::max(total, done))) return Fail(temporary, ECANCELED);
  }
  if (progress && done == 0 && !progress(0, 0)) return Fail(temporary, ECANCELED);
  if (::fchmod(out.fd, facts.st_mode & 07777) != 0) return Fail(temporary, errno);
  const struct timespec times[2] = {facts.st_atim, facts.st_mtim};
  ::futimens(out.fd, times);  // times are kept where the file system allows it
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) return Fail(temporary, errno);
  const int renamed = replace ? (::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno)
                              : RenameNoReplace(temporary, target);
  return renamed == 0 ? 0 : Fail(temporary, renamed);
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
