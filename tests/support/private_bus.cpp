#include "private_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "test_env.h"

namespace picora::test {

namespace fs = std::filesystem;

PrivateBus::PrivateBus() {
  const fs::path dir = MakeTempDir("bus");
  socket_ = dir / "socket";
  const fs::path config = dir / "bus.conf";
  WriteFile(config, "<busconfig><type>session</type><listen>unix:path=" + socket_.string() +
                        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
  pid_ = fork();
  if (pid_ == 0) {
    execlp("dbus-daemon", "dbus-daemon", "--nofork", ("--config-file=" + config.string()).c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once its socket accepts a connection (the file is there from bind on, before the
  // daemon listens): waited for with a limit that only a daemon that failed to start reaches,
  // however busy the machine.
  WaitUntil([&] { return !Alive() || UnixSocketAccepts(socket_.string()); });
}

bool PrivateBus::Alive() const {
  int status = 0;
  return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

PrivateBus::~PrivateBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool PrivateBus::Ready() const {
  return UnixSocketAccepts(socket_.string());
}

}  // namespace picora::test
