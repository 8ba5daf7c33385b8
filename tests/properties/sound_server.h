#pragma once
// A private PulseAudio server for the sound tests: a null sink (whose monitor can be
// recorded), an input fed from a FIFO (Qt lists no monitors as inputs: what the sink plays
// reaches the input when a test pipes the monitor into the FIFO) and a socket in a temporary
// folder; PULSE_SERVER points the process at it before any sound is made.
// Qt's sound service connects once per process, so every test of a process uses the one server
// SharedSoundServer() starts. The server ends when the test process has ended: stopping it
// from a destructor at exit pulled the connection from under Qt's sound thread while the
// process tore Qt down, and the sound library aborted the finished test now and then.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"

namespace properties_test {

class PrivateSoundServer {
 public:
  static constexpr const char* kSink = "picora_null";
  // The default input: what is written into Fifo() as 44100 Hz 16-bit mono.
  static constexpr const char* kSource = "picora_input";

  PrivateSoundServer() {
    folder_ = picora::test::MakeTempDir("pulse");
    socket_ = (folder_ / "native").string();
    const std::string home = "HOME=" + folder_.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.string();
    std::vector<std::string> args = {
        "pulseaudio",
        "--daemonize=no",
        "-n",
        "--exit-idle-time=-1",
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
    // Ready once its socket exists (bounded).
    for (int i = 0; i < 250 && !std::filesystem::exists(socket_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
  }
  bool Running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  std::string Server() const { return "unix:" + socket_; }
  std::string Fifo() const { return (folder_ / "input.fifo").string(); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string socket_;
  pid_t pid_ = 0;
};

// The process's server, started on first use (before any sound is made).
inline PrivateSoundServer& SharedSoundServer() {
  static PrivateSoundServer server;
  return server;
}

}  // namespace properties_test
