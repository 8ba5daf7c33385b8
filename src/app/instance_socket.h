#pragma once
// The wire under the instance channel: a per-user local socket on which the first instance
// listens from the moment it knows it is first, and to which a second start hands its
// command. One connection carries one message and its answer:
//
//   u32 token length, the start-up token (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID),
//   u32 command length, the command text "[verb(args)]"      (lengths little-endian)
//   answer: one byte, 1 taken, 0 refused
//
// Only processes of the same user are heard (the folder is private and the peer's user is
// checked); sizes are bounded and connections are served side by side, each dropped at its
// own deadline, so no peer can make the listener allocate much, hang, or hold up another.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace app {

struct HandOver {
  std::string token;    // lets the first instance raise a window where the desktop allows
  std::string command;  // "[verb(args)]"
};

inline constexpr std::size_t kMaxTokenBytes = 4096;
inline constexpr std::size_t kMaxCommandBytes = 1 << 20;

std::string EncodeHandOver(const HandOver& message);
// The message of a connection's bytes: the message, or nothing with `incomplete` set when
// more bytes could complete it and cleared when the bytes can never form one.
std::optional<HandOver> DecodeHandOver(std::string_view bytes, bool* incomplete);

class InstanceListener {
 public:
  // Runs on the listener's thread for each message; true answers "taken".
  using Handler = std::function<bool(HandOver message)>;

  InstanceListener() = default;
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Binds the socket (a socket left there by a crashed run is removed first: the caller
  // holds the instance lock, so no live instance listens on it) and starts the thread. With
  // `silent` connections are taken and never answered (tests of a hung first instance).
  bool Start(const std::string& path, Handler handler, bool silent = false);
  // Stops the thread and removes the socket; later starts find no listener.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  struct Connection {
    int fd = -1;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
  };
  void Run();
  void Accept(std::vector<Connection>& open);
  // Reads what the connection has sent; false once it is answered (or dropped) and done.
  bool Read(Connection& connection);
  static void Refuse(int connection);

  std::string path_;
  Handler handler_;
  bool silent_ = false;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::vector<int> held_;  // silent mode: connections kept open unanswered
  std::thread thread_;
};

enum class HandOverResult { kTaken, kRefused, kNoAnswer, kNoListener };

// Hands a message to the first instance and waits at most `timeoutMs` in all for its answer
// (connecting is retried within that time while the first instance is still starting).
HandOverResult SendHandOver(const std::string& path, const HandOver& message, int timeoutMs);

}  // namespace app
