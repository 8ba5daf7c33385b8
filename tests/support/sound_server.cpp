#include "sound_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "test_env.h"

namespace picora::test {
namespace {

// Whether the child `pid` still runs (it is not reaped here: the kernel ends it with us).
bool Alive(pid_t pid) {
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() {
  folder_ = MakeTempDir("pulse");
  socket_ = (folder_ / "native").string();
  const std::string home = "HOME=" + folder_.string();
  const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.string();
  std::vector<std::string> args = {
      "pulseaudio",
      "--daemonize=no",
      "-n",
      "--exit-idle-time=-1",
      // Its pid file is what it writes on the way out: after the process's temporary root was
      // removed at exit, it made the folders again and left them behind in /tmp.
      "--use-pid-file=no",
      "--disable-shm=yes",
      "--log-level=0",
      "-L",
      std::string("module-null-sink sink_name=") + kSink,
      "-L",
      std::string("module-pipe-source source_name=") + kSource + " file=" + Fifo() +
          " format=s16le rate=44100 channels=1",
      "-L",
      "module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
  };
  std::vector<std::string> env = {home, runtime, "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Told by the kernel once the thread that started it is gone (main's, at exit).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    // Nor does it hold the test's output open after the test has ended.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvpe("pulseaudio", argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) {
    pid_ = 0;
    return;
  }
  // Ready once its socket accepts a connection: waited for with a limit that only a server
  // that failed to start reaches, however busy the machine.
  WaitUntil([&] { return !Alive(pid_) || UnixSocketAccepts(socket_); });
  // The process's sound clients (Qt's, the players the tests start) reach this server alone.
  ::setenv("PULSE_SERVER", Server().c_str(), 1);
}

bool PrivateSoundServer::Running() const {
  return pid_ > 0 && UnixSocketAccepts(socket_);
}

PrivateSoundServer& SharedSoundServer() {
  static PrivateSoundServer server;
  return server;
}

namespace {

// Starts the server before the first test of the program, and fails each test of a process
// whose server did not start (what it would hear or record could not be trusted).
class SoundServerEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SharedSoundServer().Running())
        << "the private sound server (pulseaudio) did not start";
  }
};

[[maybe_unused]] testing::Environment* const kSoundServerEnvironment =
    testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

}  // namespace
}  // namespace picora::test
