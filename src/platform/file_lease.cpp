#include "platform/file_lease.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsFileOpenForWriting(const std::string& path) {
  // O_NONBLOCK: opening must never wait for another process's lease to be given up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool writing = false;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
      writing = errno == EAGAIN;
  }
  ::close(fd);
  return writing;
}

}  // namespace platform
