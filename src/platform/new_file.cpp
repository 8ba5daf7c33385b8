#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_copy.h"

namespace platform {

namespace {

// Large enough that the system call costs nothing beside the bytes, small enough that a
// progress bar moves and a cancel is felt within a fraction of a second.
constexpr std::size_t kChunk = std::size_t(4) << 20;
// The page cache's unit (the least page size of the machines we run on).
constexpr off_t kPage = 4096;

std::string FolderOf(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : target.substr(0, slash);
}

// The temporary name in the target's folder: hidden, and short enough for any name limit.
std::string TemporaryTemplate(const std::string& target, std::string_view prefix) {
  const std::string folder = FolderOf(target);
  return (folder == "/" ? std::string() : folder) + "/" + std::string(prefix) + "XXXXXX";
}

// An unnamed file is given its name through its descriptor's entry below /proc; without
// /proc mounted that way the writer takes the named temporary instead.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes += put;
    size -= std::size_t(put);
  }
  return true;
}

ssize_t ByteCopier::CopySome(int in, int out, std::size_t length, bool inKernel) {
  if (inKernel && inKernel_) {
    for (;;) {
      const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, length, 0);
      if (done >= 0) return done;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
          errno != EBADF)
        return -1;
      inKernel_ = false;
      break;
    }
  }
  if (buffer_.empty()) buffer_.resize(kChunk);
  ssize_t got;
  do got = ::read(in, buffer_.data(), std::min(length, buffer_.size()));
  while (got < 0 && errno == EINTR);
  if (got > 0 && !WriteAll(out, buffer_.data(), std::size_t(got))) return -1;
  return got;
}

std::int64_t ByteCopier::Copy(int in, int out, std::uint64_t length) {
  const off_t from = ::lseek(in, 0, SEEK_CUR), to = ::lseek(out, 0, SEEK_CUR);
  const bool alike = from >= 0 && to >= 0 && (from - to) % kPage == 0;
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t copied =
        CopySome(in, out, std::size_t(std::min<std::uint64_t>(length - done, kChunk)), alike);
    if (copied < 0) return -1;
    if (copied == 0) break;
    done += std::uint64_t(copied);
  }
  return std::int64_t(done);
}

int NewFile::Open(const std::string& target, bool replace, mode_t mode,
                  std::string_view hiddenPrefix) {
  Discard(0);
  if (!replace && CanNameUnnamedFiles()) {
    fd_ = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777);
    if (fd_ >= 0) return 0;
    // Only a file system (or kernel) without unnamed files falls back; a refused, full or
    // missing folder fails as it would for any file.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) return errno;
  }
  temporary_ = TemporaryTemplate(target, hiddenPrefix);
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ >= 0) return 0;
  temporary_.clear();
  return errno;
}

int NewFile::Discard(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  return error;
}

int NewFile::Finish(const std::string& target, bool replace) {
  if (temporary_.empty()) {
    // A link never replaces anything: a name taken meanwhile comes back as EEXIST.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
    if (::linkat(AT_FDCWD, path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return Discard(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed == 0) return 0;
    // A file system that reports a failed write only at the close: the file just named is
    // not whole and goes again.
    const int error = errno;
    ::unlink(target.c_str());
    return error;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return Discard(errno);
  const int renamed = replace ? (::rename(temporary_.c_str(), target.c_str()) == 0 ? 0 : errno)
                              : RenameNoReplace(temporary_, target);
  if (renamed != 0) return Discard(renamed);
  temporary_.clear();
  return 0;
}

}  // namespace platform
