#pragma once
// One device detector per user: the first start holds a named lock and listens on a socket
// of the user's runtime folder; a later start hands its request to the first over that
// socket and ends. Requests are one short line: "hello" (a start while one runs) or "quit"
// (end). Only the same user's processes are heard.
#include <memory>
#include <string>

namespace platform {
class NamedMutex;
}  // namespace platform

namespace devdetect {

// The longest request line read.
inline constexpr std::size_t kMaxRequest = 64;

class DetectorInstance {
 public:
  DetectorInstance();
  ~DetectorInstance();
  DetectorInstance(const DetectorInstance&) = delete;
  DetectorInstance& operator=(const DetectorInstance&) = delete;

  // Takes the lock; true for the first instance, which then listens.
  bool Claim();
  // A later start: hands `request` to the first and answers whether it was heard.
  static bool HandOver(const std::string& request);

  // The listening socket (the first instance), -1 before Claim.
  int ListeningSocket() const { return listen_; }
  // Reads one request of a connection waiting on the socket; empty when it was none, or from
  // another user. The connection is answered "ok".
  std::string AcceptRequest();

  static std::string SocketPath();

 private:
  std::unique_ptr<platform::NamedMutex> lock_;
  int listen_ = -1;
};

}  // namespace devdetect
