#pragma once
// A D-Bus session bus of the test's own (dbus-daemon on a socket in a temporary folder),
// with nothing to start on demand: desktop services the program talks to are played by the
// test on it, and nothing reaches the session's real desktop.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace picora::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Ready() const;
  // The address for DBUS_SESSION_BUS_ADDRESS and QDBusConnection::connectToBus.
  std::string Address() const { return "unix:path=" + socket_.string(); }

 private:
  bool Alive() const;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

}  // namespace picora::test
