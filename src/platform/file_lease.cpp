#include "platform/file_lease.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace platform {

namespace {

// A writer that opens the file while the lease is held breaks it, and the kernel tells the
// holder with SIGIO, whose default action ends the process. The question never waits for that
// notice (the lease is let go at once), so the signal is ignored, once, unless someone in the
// program handles it already.
void IgnoreLeaseBreakSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGIO, &ignore, nullptr);
  });
}

}  // namespace

bool IsFileOpenForWriting(const std::string& path) {
  // O_NONBLOCK: opening must never wait for another process's lease to be given up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool writing = false;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
    IgnoreLeaseBreakSignal();
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
      writing = errno == EAGAIN;
  }
  ::close(fd);
  return writing;
}

}  // namespace platform
