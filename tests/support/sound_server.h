#pragma once
// A private PulseAudio server for every test process that can make a sound: a null sink
// (whose monitor can be recorded), an input fed from a FIFO (Qt lists no monitors as inputs:
// what the sink plays reaches the input when a test pipes the monitor into the FIFO) and a
// socket in a temporary folder of the process.
//
// A test program that links Qt Multimedia links this support too (cmake/Picora.cmake), and
// its process starts the server before the first test (its suites' own set-up included):
// Qt's sound service connects once per process, at its first use, and a window made in a
// suite's set-up may already use it. The server's socket is waited for (it accepts a
// connection) and PULSE_SERVER names it before any test runs; a process that cannot start
// it says so and fails every test rather than reaching for another server or the sound card.
//
// The server ends when the test process has ended: stopping it from a destructor at exit
// pulled the connection from under Qt's sound thread while the process tore Qt down, and the
// sound library aborted the finished test now and then.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace picora::test {

class PrivateSoundServer {
 public:
  static constexpr const char* kSink = "picora_null";
  // The default input: what is written into Fifo() as 44100 Hz 16-bit mono.
  static constexpr const char* kSource = "picora_input";

  PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // Whether the server runs and accepts connections.
  bool Running() const;
  // "unix:PATH", as PULSE_SERVER and the tools' --server take it.
  std::string Server() const { return "unix:" + socket_; }
  std::string Fifo() const { return (folder_ / "input.fifo").string(); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string socket_;
  pid_t pid_ = 0;
};

// The process's server, started on first use (the test program starts it before any test).
PrivateSoundServer& SharedSoundServer();

}  // namespace picora::test
