/*
 * Runs a function on a detached POSIX thread whose end is announced through the Waitable machinery
 * instead of a join. Create starts the thread and waits for its id; Run then stops at a gate until
 * Resume opens it or CancelBeforeStart cancels it. The gate, id, priority and end state are shared
 * under mutex_, and the thread holds a reference to its own object until Run returns.
 */
#include "platform/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

#include "platform/last_error.h"
#include "platform/utf8.h"

namespace platform {
namespace {

bool IsValidPriority(int level) {
  switch (level) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Nice value of a level. Levels above normal map to 0: raising needs privileges we lack.
int NiceOf(int level) {
  switch (level) {
    case THREAD_PRIORITY_IDLE:
      return 19;
    case THREAD_PRIORITY_LOWEST:
      return 10;
    case THREAD_PRIORITY_BELOW_NORMAL:
      return 5;
    default:
      return 0;
  }
}

// Linux applies a per-thread nice value when given the thread id. Going back up (to a
// smaller nice value) fails without privileges; that is ignored, the level is recorded.
void ApplyPriority(DWORD tid, int level) {
  ::setpriority(PRIO_PROCESS, id_t(tid), NiceOf(level));
}

// Linux allows 16 bytes with the terminating zero and refuses longer names, so an uncut name would
// not be set at all.
std::string CutName(std::string_view name) {
  return std::string(utf8::Cut(name, 15));  // never inside a character
}

}  // namespace

// The kernel's thread id, which setpriority takes; pthread_self would give a different kind of
// value.
DWORD GetCurrentThreadId() {
  return DWORD(::syscall(SYS_gettid));
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SetCurrentThreadName(std::string_view name) {
  return pthread_setname_np(pthread_self(), CutName(name).c_str()) == 0;
}

bool SetCurrentThreadPriority(int level) {
  if (!IsValidPriority(level)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ApplyPriority(GetCurrentThreadId(), level);
  return true;
}

std::shared_ptr<Thread> Thread::Create(Function function, bool suspended, std::size_t stackBytes) {
  std::shared_ptr<Thread> thread(new Thread());
  thread->function_ = std::move(function);
  // Keeps the object alive for the new thread even if the caller drops its pointer; Run takes this
  // reference over.
  thread->self_ = thread;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackBytes > 0)
    pthread_attr_setstacksize(&attr, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
  const int rc = pthread_create(&thread->handle_, &attr, &Thread::Entry, thread.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread_create returns its error code rather than setting errno. No thread will take self_
    // over, so it must be reset here or the object would own itself forever.
    SetLastErrorFromErrno(rc);
    thread->self_.reset();
    return nullptr;
  }
  // The id is known only inside the thread; it reports it before it waits at its gate.
  {
    std::unique_lock lock(thread->mutex_);
    thread->gateChanged_.wait(lock, [&] { return thread->id_ != 0; });
  }
  if (!suspended) thread->Resume();
  return thread;
}

Thread::~Thread() = default;

void* Thread::Entry(void* arg) {
  static_cast<Thread*>(arg)->Run();
  return nullptr;
}

void Thread::Run() {
  // Declared before the locks, so it is destroyed after them: if this is the last reference, the
  // object goes only once its mutex is released.
  std::shared_ptr<Thread> keep;
  Gate gate;
  {
    std::unique_lock lock(mutex_);
    keep = std::move(self_);
    id_ = GetCurrentThreadId();
    gateChanged_.notify_all();
    gateChanged_.wait(lock, [&] { return gate_ != Gate::kClosed; });
    gate = gate_;
  }
  DWORD code = 0;
  // Called without the mutex, so other threads can use this object meanwhile. A cancelled thread
  // skips the call and still ends normally, with code 0.
  if (gate == Gate::kOpen && function_) code = function_();
  std::lock_guard lock(mutex_);
  // Frees what the function captured before waiters can learn of the end.
  function_ = nullptr;
  exitCode_ = code;
  ended_ = true;
  SignalChangedLocked();
}

DWORD Thread::Resume() {
  std::lock_guard lock(mutex_);
  if (gate_ != Gate::kClosed) return 0;
  gate_ = Gate::kOpen;
  gateChanged_.notify_all();
  return 1;
}

bool Thread::CancelBeforeStart() {
  std::lock_guard lock(mutex_);
  // Succeeds only while the gate is closed, so true means the function will never run; after
  // Resume it returns false.
  if (gate_ != Gate::kClosed) return false;
  gate_ = Gate::kCancelled;
  gateChanged_.notify_all();
  return true;
}

bool Thread::SetName(std::string_view name) {
  std::lock_guard lock(mutex_);
  // The detached thread's handle may be invalid after it ends. Run needs this mutex to set ended_,
  // so the thread cannot finish during the call below.
  if (ended_) return false;
  return pthread_setname_np(handle_, CutName(name).c_str()) == 0;
}

std::string Thread::Name() const {
  std::lock_guard lock(mutex_);
  if (ended_) return {};
  char buffer[32] = {};
  pthread_getname_np(handle_, buffer, sizeof buffer);
  return buffer;
}

bool Thread::SetPriority(int level) {
  if (!IsValidPriority(level)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(mutex_);
  // Recorded even when the thread has ended or the system refuses the nice value, so Priority
  // reports the level asked for. The id is left alone after the end, as the kernel may reuse it.
  priority_ = level;
  if (!ended_) ApplyPriority(id_, level);
  return true;
}

int Thread::Priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

DWORD Thread::ExitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

bool Thread::HasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

}  // namespace platform
