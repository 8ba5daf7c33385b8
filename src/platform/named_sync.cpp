#include "platform/named_sync.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/folders.h"
#include "platform/last_error.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace platform {
namespace {

std::string Sanitise(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out.substr(0, 200);
}

std::string ObjectPath(std::string_view name, const char* suffix) {
  return RuntimeFolder() + "/" + Sanitise(name) + suffix;
}

int OpenLockFile(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool TryLockExclusive(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void LockShared(int fd) {
  while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
}

// Serialises creating, opening and closing named objects among all processes of the user:
// the tests "does anyone hold this?" and the lock changes that follow them must not
// interleave with another process's.
class GuardLock {
 public:
  GuardLock() : fd_(OpenLockFile(RuntimeFolder() + "/objects.lock")) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~GuardLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;

 private:
  int fd_;
};

// POSIX semaphore names are global to the machine; the runtime folder in the name keeps
// users (and test runs with their own folders) apart.
std::string PosixSemaphoreName(std::string_view name) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : RuntimeFolder()) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  auto end = std::to_chars(hex, hex + 16, hash, 16).ptr;
  return "/picora." + std::string(hex, end) + "." + Sanitise(name).substr(0, 200);
}

bool WriteNumber(int fd, LONG value) {
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text, std::size_t(end - text), 0) == end - text;
}

LONG ReadNumber(int fd, LONG fallback) {
  char text[16];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  LONG value = fallback;
  if (n > 0) std::from_chars(text, text + n, value);
  return value;
}

timespec MonotonicDeadline(DWORD milliseconds) {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  ts.tv_sec += milliseconds / 1000;
  ts.tv_nsec += long(milliseconds % 1000) * 1000000L;
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// NamedMutex: every handle holds a shared lock on "<name>.mutex" (so "does it exist?" is
// "can anyone take it exclusively?"); the owner holds an exclusive lock on "<name>.owner".

struct NamedMutex::State {
  int existFd = -1;
  int ownerFd = -1;
  // Orders the threads of this process before the file lock, which cannot tell them apart.
  std::mutex m;
  std::condition_variable released;
  bool taken = false;  // a thread of this process owns it or is trying the file lock
  DWORD ownerThread = 0;
  int depth = 0;
};

NamedMutex::NamedMutex(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedMutex::~NamedMutex() {
  GuardLock guard;
  if (state_->ownerFd >= 0) ::close(state_->ownerFd);
  if (state_->existFd >= 0) ::close(state_->existFd);
}

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, bool initialOwner) {
  auto state = std::make_unique<State>();
  bool existed;
  {
    GuardLock guard;
    state->existFd = OpenLockFile(ObjectPath(name, ".mutex"));
    state->ownerFd = OpenLockFile(ObjectPath(name, ".owner"));
    if (state->existFd < 0 || state->ownerFd < 0) {
      const int err = errno;
      if (state->existFd >= 0) ::close(state->existFd);
      if (state->ownerFd >= 0) ::close(state->ownerFd);
      SetLastErrorFromErrno(err);
      return nullptr;
    }
    existed = !TryLockExclusive(state->existFd);
    LockShared(state->existFd);  // converts our exclusive lock, or joins the other holders
  }
  std::unique_ptr<NamedMutex> mutex(new NamedMutex(std::move(state)));
  if (initialOwner && !existed) mutex->Wait(INFINITE);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return mutex;
}

DWORD NamedMutex::Wait(DWORD milliseconds) {
  State& s = *state_;
  const DWORD self = GetCurrentThreadId();
  const bool forever = milliseconds == INFINITE;
  const auto deadline = DeadlineAfter(forever ? 0 : milliseconds);
  {
    std::unique_lock lock(s.m);
    if (s.depth > 0 && s.ownerThread == self) {
      ++s.depth;
      return WAIT_OBJECT_0;
    }
    auto free = [&] { return !s.taken; };
    if (forever)
      s.released.wait(lock, free);
    else if (!s.released.wait_until(lock, deadline, free))
      return WAIT_TIMEOUT;
    s.taken = true;
  }
  bool got;
  if (forever) {
    while (::flock(s.ownerFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    got = true;
  } else {
    // flock has no time-out: poll until the deadline.
    while (!(got = TryLockExclusive(s.ownerFd)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::lock_guard lock(s.m);
  if (!got) {
    s.taken = false;
    s.released.notify_one();
    return WAIT_TIMEOUT;
  }
  s.ownerThread = self;
  s.depth = 1;
  return WAIT_OBJECT_0;
}

bool NamedMutex::Release() {
  State& s = *state_;
  std::lock_guard lock(s.m);
  if (s.depth == 0 || s.ownerThread != GetCurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }
  if (--s.depth == 0) {
    s.ownerThread = 0;
    ::flock(s.ownerFd, LOCK_UN);
    s.taken = false;
    s.released.notify_one();
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// NamedSemaphore: every handle holds a shared lock on "<name>.sem", which also stores the
// maximum count; the last handle to close removes the POSIX semaphore.

struct NamedSemaphore::State {
  int existFd = -1;
  sem_t* sem = SEM_FAILED;
  std::string posixName;
  LONG maximum = 1;
};

NamedSemaphore::NamedSemaphore(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<NamedSemaphore::State> NamedSemaphore::OpenState(std::string_view name) {
  auto state = std::make_unique<State>();
  state->posixName = PosixSemaphoreName(name);
  state->existFd = OpenLockFile(ObjectPath(name, ".sem"));
  if (state->existFd < 0) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  return state;
}

NamedSemaphore::~NamedSemaphore() {
  GuardLock guard;
  ::flock(state_->existFd, LOCK_UN);
  if (TryLockExclusive(state_->existFd)) ::sem_unlink(state_->posixName.c_str());
  ::close(state_->existFd);
  if (state_->sem != SEM_FAILED) ::sem_close(state_->sem);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Create(std::string_view name, LONG initial,
                                                       LONG maximum) {
  if (maximum < 1 || initial < 0 || initial > maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GuardLock guard;
  auto state = OpenState(name);
  if (!state) return nullptr;
  const bool existed = !TryLockExclusive(state->existFd);
  if (!existed) {
    ::sem_unlink(state->posixName.c_str());  // left behind by a process that crashed
    state->sem = ::sem_open(state->posixName.c_str(), O_CREAT | O_EXCL, 0600, unsigned(initial));
    state->maximum = maximum;
    WriteNumber(state->existFd, maximum);
  } else {
    state->sem = ::sem_open(state->posixName.c_str(), 0);
    state->maximum = ReadNumber(state->existFd, maximum);
  }
  if (state->sem == SEM_FAILED) {
    const int err = errno;
    ::close(state->existFd);
    SetLastErrorFromErrno(err);
    return nullptr;
  }
  LockShared(state->existFd);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(std::move(state)));
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Open(std::string_view name) {
  GuardLock guard;
  auto state = OpenState(name);
  if (!state) return nullptr;
  if (TryLockExclusive(state->existFd)) {  // nobody holds it: it does not exist
    ::close(state->existFd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  state->sem = ::sem_open(state->posixName.c_str(), 0);
  if (state->sem == SEM_FAILED) {
    ::close(state->existFd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  state->maximum = ReadNumber(state->existFd, 1);
  LockShared(state->existFd);
  SetLastError(ERROR_SUCCESS);
  return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(std::move(state)));
}

DWORD NamedSemaphore::Wait(DWORD milliseconds) {
  sem_t* sem = state_->sem;
  int rc;
  if (milliseconds == 0) {
    do rc = ::sem_trywait(sem);
    while (rc != 0 && errno == EINTR);
  } else if (milliseconds == INFINITE) {
    do rc = ::sem_wait(sem);
    while (rc != 0 && errno == EINTR);
  } else {
    const timespec deadline = MonotonicDeadline(milliseconds);
    do rc = ::sem_clockwait(sem, CLOCK_MONOTONIC, &deadline);
    while (rc != 0 && errno == EINTR);
  }
  if (rc == 0) return WAIT_OBJECT_0;
  if (errno == EAGAIN || errno == ETIMEDOUT) return WAIT_TIMEOUT;
  SetLastErrorFromErrno();
  return WAIT_FAILED;
}

bool NamedSemaphore::Release(LONG count, LONG* previous) {
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Under the guard no other process releases at the same time; waits only lower the
  // count, so the test against the maximum stays true until the posts are done.
  GuardLock guard;
  int value = 0;
  ::sem_getvalue(state_->sem, &value);
  if (count > state_->maximum - value) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return false;
  }
  if (previous) *previous = value;
  for (LONG i = 0; i < count; ++i) ::sem_post(state_->sem);
  return true;
}

LONG NamedSemaphore::Maximum() const {
  return state_->maximum;
}

}  // namespace platform
