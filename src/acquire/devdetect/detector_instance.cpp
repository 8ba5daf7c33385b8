/*
 * Lets one process per user own the detector role and lets later starts talk to it. Claim decides
 * by the named lock and then opens the Unix socket; a start that loses uses HandOver to connect,
 * send one line and wait for "ok". The owner polls its listening socket and calls AcceptRequest
 * when a connection waits.
 */
#include "acquire/devdetect/detector_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/folders.h"
#include "platform/last_error.h"
#include "platform/named_sync.h"

namespace devdetect {
namespace {

constexpr const char* kLockName = "Picora70-DeviceDetector";
constexpr int kAnswerWaitMs = 5000;
// A first instance may be between taking its lock and listening.
constexpr int kConnectTries = 50;
constexpr auto kConnectPause = std::chrono::milliseconds(100);

bool FillAddress(sockaddr_un& address, const std::string& path) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: with Linux's 108-byte sun_path, 107 characters
  // fit and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up counts as readable, so the following recv can fetch remaining bytes or see the end.
  return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP));
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE would end the process. A
    // short send continues from done.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// One line of at most kMaxRequest bytes, without its end.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  char c = 0;
  // The timeout starts anew for each byte, so it limits the silence between bytes and not the
  // whole line.
  while (line.size() < kMaxRequest && WaitReadable(fd, timeoutMs)) {
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

DetectorInstance::DetectorInstance() = default;

DetectorInstance::~DetectorInstance() {
  // Only an instance that listens removes the socket file; a later start that failed to claim must
  // leave the first one's file in place.
  if (listen_ >= 0) {
    ::close(listen_);
    ::unlink(SocketPath().c_str());
  }
}

std::string DetectorInstance::SocketPath() {
  return platform::RuntimeFolder() + "/devdetect.sock";
}

bool DetectorInstance::Claim() {
  lock_ = platform::NamedMutex::Create(kLockName, true);
  // Create can succeed on a lock that already exists, so the last error tells whether this process
  // is the first.
  if (!lock_ || platform::GetLastError() == ERROR_ALREADY_EXISTS) {
    lock_.reset();
    return false;
  }
  sockaddr_un address{};
  const std::string path = SocketPath();
  if (!FillAddress(address, path)) return false;
  // What a crashed detector left: the lock is ours, so nobody listens there.
  ::unlink(path.c_str());
  listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return false;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_, 8) != 0) {
    ::close(listen_);
    // Keeps the destructor from closing the descriptor a second time.
    listen_ = -1;
    return false;
  }
  return true;
}

bool DetectorInstance::HandOver(const std::string& request) {
  sockaddr_un address{};
  if (!FillAddress(address, SocketPath())) return false;
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    // A failed connect leaves a socket in an unspecified state, so each try gets a new one. Fifty
    // tries with pauses of 100 ms wait about five seconds in all.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const bool heard = WriteAll(fd, request + "\n") && ReadLine(fd, kAnswerWaitMs) == "ok";
      ::close(fd);
      return heard;
    }
    ::close(fd);
    std::this_thread::sleep_for(kConnectPause);
  }
  return false;
}

std::string DetectorInstance::AcceptRequest() {
  const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return {};
  // Only this user's processes may steer the detector.
  ucred peer{};
  socklen_t size = sizeof peer;
  std::string request;
  // The peer's user is checked before anything is read; another user's connection is closed with
  // no answer and yields an empty request.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid()) {
    request = ReadLine(fd, kAnswerWaitMs);
    WriteAll(fd, "ok\n");
  }
  ::close(fd);
  return request;
}

}  // namespace devdetect
