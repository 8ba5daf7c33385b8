#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int OpenRegularFile(const std::string& path) {
  struct stat st {};
  return OpenRegularFile(path, &st);
}

int OpenRegularFile(const std::string& path, struct stat* facts) {
  // O_NONBLOCK makes the open of a FIFO return at once; O_NOCTTY keeps a terminal device from
  // becoming ours. Neither matters to a regular file, whose reads never wait on either.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat& st = *facts;
  st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // The status flags are O_NONBLOCK alone (the access mode is not among them): clearing them
  // needs no look at them first.
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

int OpenRegularFileForWriting(const std::string& path, bool create, bool alsoRead) {
  const int fd = ::open(
      path.c_str(),
      (alsoRead ? O_RDWR : O_WRONLY) | (create ? O_CREAT : 0) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
      0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Emptied only now: O_TRUNC in the open would have acted before the kind was known.
  if (create && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
