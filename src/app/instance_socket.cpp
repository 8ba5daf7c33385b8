#include "app/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/trace.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// A stalled peer is dropped after this long; an honest one sends its bytes at once.
constexpr int kReadDeadlineMs = 2000;
// An answer is one byte into an empty socket buffer: it is written at once or never.
constexpr int kAnswerDeadlineMs = 100;
// Connections served at once; more peers than this that say nothing lose their slot early.
constexpr std::size_t kMaxOpenConnections = 64;

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

bool GetU32(std::string_view bytes, std::size_t at, std::uint32_t* value) {
  if (bytes.size() < at + 4) return false;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  *value = v;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

bool SamePeerUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::string EncodeHandOver(const HandOver& message) {
  std::string out;
  out.reserve(8 + message.token.size() + message.command.size());
  PutU32(out, std::uint32_t(message.token.size()));
  out += message.token;
  PutU32(out, std::uint32_t(message.command.size()));
  out += message.command;
  return out;
}

std::optional<HandOver> DecodeHandOver(std::string_view bytes, bool* incomplete) {
  *incomplete = false;
  std::uint32_t tokenSize = 0;
  if (!GetU32(bytes, 0, &tokenSize)) {
    *incomplete = true;
    return std::nullopt;
  }
  if (tokenSize > kMaxTokenBytes) return std::nullopt;
  std::uint32_t commandSize = 0;
  if (!GetU32(bytes, 4 + tokenSize, &commandSize)) {
    *incomplete = true;
    return std::nullopt;
  }
  if (commandSize > kMaxCommandBytes) return std::nullopt;
  const std::size_t total = 8 + std::size_t(tokenSize) + commandSize;
  if (bytes.size() < total) {
    *incomplete = true;
    return std::nullopt;
  }
  if (bytes.size() > total) return std::nullopt;  // one message per connection
  HandOver message;
  message.token.assign(bytes.substr(4, tokenSize));
  message.command.assign(bytes.substr(8 + tokenSize, commandSize));
  return message;
}

InstanceListener::~InstanceListener() {
  Stop();
}

bool InstanceListener::Start(const std::string& path, Handler handler, bool silent) {
  Stop();
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    platform::DebugTrace("instance channel: socket path too long: %s\n", path.c_str());
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      platform::DebugTrace("instance channel: %s is not a socket; not replaced\n", path.c_str());
      return false;
    }
    ::unlink(path.c_str());  // left by a run that ended without removing it
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const mode_t previous = ::umask(0077);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(previous);
  if (!bound || ::listen(fd, 16) != 0 || ::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    platform::DebugTrace("instance channel: cannot listen on %s: %s\n", path.c_str(),
                         std::strerror(errno));
    ::close(fd);
    if (bound) ::unlink(path.c_str());
    return false;
  }
  path_ = path;
  handler_ = std::move(handler);
  silent_ = silent;
  listenFd_ = fd;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void InstanceListener::Stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
    thread_.join();
  }
  for (int& fd : wakeFds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  for (int fd : held_) ::close(fd);
  held_.clear();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(path_.c_str());
  }
}

void InstanceListener::Run() {
  // Every connection is served at once, each against its own deadline: a peer that connects
  // and stalls costs one slot until its deadline, never the hand-over of a real second start.
  std::vector<Connection> open;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}});
    for (const Connection& each : open) fds.push_back({each.fd, POLLIN, 0});
    int wait = -1;
    for (const Connection& each : open)
      wait = wait < 0 ? RemainingMs(each.deadline) : std::min(wait, RemainingMs(each.deadline));
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), wait);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[1].revents & POLLIN)) break;
    // Readable connections first (the poll's entries match `open` up to here).
    std::vector<Connection> kept;
    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& each = open[i];
      const bool readable = ready > 0 && fds[i + 2].revents != 0;
      const bool expired = !readable && RemainingMs(each.deadline) <= 0;
      if (expired) Refuse(each.fd);
      if (expired || (readable && !Read(each)))
        ::close(each.fd);
      else
        kept.push_back(std::move(each));
    }
    open.swap(kept);
    if (ready > 0 && (fds[0].revents & POLLIN)) Accept(open);
  }
  for (const Connection& each : open) ::close(each.fd);
}

void InstanceListener::Accept(std::vector<Connection>& open) {
  for (;;) {
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: none left; anything else: the next poll tries again
    }
    if (!SamePeerUser(connection)) {
      ::close(connection);
      continue;
    }
    if (silent_) {
      held_.push_back(connection);
      continue;
    }
    if (open.size() >= kMaxOpenConnections) {
      // Full of peers that say nothing: the oldest makes room for the newest.
      Refuse(open.front().fd);
      ::close(open.front().fd);
      open.erase(open.begin());
    }
    open.push_back({connection, {}, Clock::now() + std::chrono::milliseconds(kReadDeadlineMs)});
  }
}

bool InstanceListener::Read(Connection& connection) {
  char buffer[4096];
  bool ended = false;
  for (;;) {
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      ended = true;  // the peer sent all it will, or failed
      break;
    }
    connection.bytes.append(buffer, std::size_t(n));
    if (connection.bytes.size() > 8 + kMaxTokenBytes + kMaxCommandBytes) break;
  }
  bool incomplete = false;
  std::optional<HandOver> message = DecodeHandOver(connection.bytes, &incomplete);
  if (message) {
    const char answer = handler_(std::move(*message)) ? 1 : 0;
    WriteAll(connection.fd, std::string_view(&answer, 1),
             Clock::now() + std::chrono::milliseconds(kAnswerDeadlineMs));
    return false;
  }
  if (incomplete && !ended && RemainingMs(connection.deadline) > 0) return true;
  Refuse(connection.fd);  // can never become a message, or came too slowly
  return false;
}

void InstanceListener::Refuse(int connection) {
  const char refused = 0;
  WriteAll(connection, std::string_view(&refused, 1),
           Clock::now() + std::chrono::milliseconds(kAnswerDeadlineMs));
}

HandOverResult SendHandOver(const std::string& path, const HandOver& message, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  sockaddr_un address;
  if (!FillAddress(path, &address)) return HandOverResult::kNoListener;
  int fd = -1;
  // The first instance takes its lock a moment before it listens: try again until the end.
  for (;;) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOverResult::kNoListener;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    ::close(fd);
    fd = -1;
    if (RemainingMs(deadline) <= 0) return HandOverResult::kNoListener;
    ::usleep(10000);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  HandOverResult result = HandOverResult::kNoAnswer;
  if (WriteAll(fd, EncodeHandOver(message), deadline)) {
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      const int wait = RemainingMs(deadline);
      const int ready = wait > 0 ? ::poll(&p, 1, wait) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char answer = 0;
      const ssize_t n = ::recv(fd, &answer, 1, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n == 1) result = answer == 1 ? HandOverResult::kTaken : HandOverResult::kRefused;
      // Closed without a word: the listener went away (its instance ended) with this
      // connection still in its queue.
      if (n == 0 || (n < 0 && errno == ECONNRESET)) result = HandOverResult::kNoListener;
      break;
    }
  } else if (errno == EPIPE || errno == ECONNRESET) {
    // Closed before the message went out: the same instance that ended with this connection
    // in its queue, only met a moment earlier.
    result = HandOverResult::kNoListener;
  }
  ::close(fd);
  return result;
}

}  // namespace app
