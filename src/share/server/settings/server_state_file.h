#pragma once
// How a running picora-share (and a monitor, when the user runs one) tells its phase to the
// program: a state file in $XDG_RUNTIME_DIR/picora-share/ that the server holds under a
// write lock (fcntl) while it lives. The lock ends with the process, however it ends, so a
// file whose lock nobody holds is a leftover and the server counts as stopped.
//
// The reader asks the kernel who holds the lock (F_GETLK) without taking it: a reader never
// keeps a starting server from its lock, and the pid it learns is the holder's, not a number
// read from a file anyone could write.
#include <sys/types.h>

#include <string>

namespace share {

enum class ServerPhase { kNone, kStarting, kRunning, kStopping };

inline constexpr const char* kServerStateName = "state";
inline constexpr const char* kMonitorStateName = "monitor-state";
inline constexpr const char* kServerProgramName = "picora-share";

// $XDG_RUNTIME_DIR/picora-share (else the program's runtime folder's), created 0700.
std::string ServerRuntimeFolder();
std::string ServerStateFilePath(const char* name = kServerStateName);

struct ServerStateReading {
  bool held = false;  // a live process holds the lock
  pid_t holder = 0;   // the kernel's answer: the pid that holds it
  ServerPhase phase = ServerPhase::kNone;
};
ServerStateReading ReadServerState(const char* name = kServerStateName);

// The file name of the program a live process runs ("picora-share"), from /proc; empty when
// it cannot be read.
std::string ProcessProgramName(pid_t pid);

// The server's side: the file, locked for as long as the object lives.
class ServerStateFile {
 public:
  explicit ServerStateFile(const char* name = kServerStateName) : name_(name) {}
  ~ServerStateFile();
  ServerStateFile(const ServerStateFile&) = delete;
  ServerStateFile& operator=(const ServerStateFile&) = delete;

  // Takes the lock; false when another live process holds it or the file cannot be made.
  bool Acquire();
  bool SetPhase(ServerPhase phase);
  // Removes the file and gives the lock up (also done by the destructor).
  void Release();

 private:
  const char* name_;
  int fd_ = -1;
};

}  // namespace share
