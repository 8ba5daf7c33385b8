/*
 * Lets a server process announce that it is running and in which phase, through a locked file in
 * the user's runtime folder. Acquire takes a write lock and SetPhase rewrites the record under it,
 * while ReadServerState in another process probes the lock and reads the record only when someone
 * holds it. The lock is the proof of life: the system drops it when the process ends, so a file
 * left by a crash reads as not held.
 */
#include "share/server/settings/server_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/folders.h"

namespace share {
namespace {

// One fixed-size record, rewritten in place: a reader never sees half of two phases.
constexpr std::size_t kRecordSize = 32;

const char* PhaseText(ServerPhase phase) {
  switch (phase) {
    case ServerPhase::kStarting:
      return "starting";
    case ServerPhase::kRunning:
      return "running";
    case ServerPhase::kStopping:
      return "stopping";
    case ServerPhase::kNone:
      break;
  }
  return "none";
}

// Compares with the words PhaseText writes, so both directions stay in step; unknown text gives
// kNone.
ServerPhase ParsePhase(const std::string& text) {
  for (ServerPhase phase : {ServerPhase::kStarting, ServerPhase::kRunning, ServerPhase::kStopping})
    if (text == PhaseText(phase)) return phase;
  return ServerPhase::kNone;
}

bool PrivateFolder(const std::string& folder) {
  std::error_code ec;
  // The error is ignored because the check below decides; lstat makes a symbolic link fail it.
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 reaches to the end of the file, however long it grows.
  lock.l_len = 0;
  return lock;
}

}  // namespace

std::string ServerRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty variable is passed over.
  const std::string base = runtime && *runtime == '/'
                               ? std::string(runtime)
                               : std::filesystem::path(platform::RuntimeFolder()).string();
  return base + "/" + kServerProgramName;
}

std::string ServerStateFilePath(const char* name) {
  return ServerRuntimeFolder() + "/" + name;
}

std::string ProcessProgramName(pid_t pid) {
  if (pid <= 0) return {};
  char buffer[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length must come from its result.
  std::string target(buffer, std::size_t(n));
  // A program replaced on disk while it runs (a rebuild) reads "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.ends_with(kDeleted))
    target.resize(target.size() - kDeleted.size());
  return std::filesystem::path(target).filename().string();
}

// Not for the process that holds the file: F_GETLK does not report a process's own lock, and
// closing any descriptor of the file would drop it.
ServerStateReading ReadServerState(const char* name) {
  ServerStateReading reading;
  const int fd = ::open(ServerStateFilePath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return reading;
  // F_GETLK asks for the lock a writer would meet; l_type stays F_UNLCK when none is held.
  struct flock probe = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) {
    // Set before the record is read, so an unreadable record still counts as held, just without a
    // parsed phase.
    reading.held = true;
    reading.holder = probe.l_pid;
    char record[kRecordSize + 1] = {};
    const ssize_t n = ::pread(fd, record, kRecordSize, 0);
    if (n > 0) {
      char phase[16] = {};
      long pid = 0;
      // The holder comes from the lock; the pid in the text is only stepped over.
      if (std::sscanf(record, "%ld %15s", &pid, phase) == 2) reading.phase = ParsePhase(phase);
    }
  }
  ::close(fd);
  return reading;
}

ServerStateFile::~ServerStateFile() {
  Release();
}

bool ServerStateFile::Acquire() {
  if (fd_ >= 0) return true;
  if (!PrivateFolder(ServerRuntimeFolder())) return false;
  // Opened without truncation, since another process may hold the lock and its record must
  // survive.
  const int fd =
      ::open(ServerStateFilePath(name_).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct flock lock = WholeFile(F_WRLCK);
  // Does not wait: a lock held elsewhere fails at once.
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    ::close(fd);
    return false;
  }
  // Must precede SetPhase, which refuses without a descriptor.
  fd_ = fd;
  return SetPhase(ServerPhase::kStarting);
}

bool ServerStateFile::SetPhase(ServerPhase phase) {
  if (fd_ < 0) return false;
  char record[kRecordSize];
  std::memset(record, ' ', sizeof record);
  const int n = std::snprintf(record, sizeof record, "%ld %s", long(::getpid()), PhaseText(phase));
  if (n < 0 || std::size_t(n) >= sizeof record) return false;
  // Replaces the zero snprintf wrote, so "1234 running" is followed by blanks up to the closing
  // line feed at byte 31.
  record[n] = ' ';
  record[kRecordSize - 1] = '\n';
  return ::pwrite(fd_, record, sizeof record, 0) == ssize_t(sizeof record) &&
         ::ftruncate(fd_, sizeof record) == 0;
}

void ServerStateFile::Release() {
  if (fd_ < 0) return;
  // The file goes while the lock is still held, so no reader meets it unlocked and
  // half-removed; the lock ends with the descriptor.
  ::unlink(ServerStateFilePath(name_).c_str());
  ::close(fd_);
  // Makes a second Release, such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace share
