#pragma once
// Threads as the thread library and the workers expect them: created suspended and started
// later, named, given a priority, identified by a 32-bit id, waited for with a time-out.
// A thread is waitable (platform/sync.h): it is signalled once its function has returned.
//
// Linux lets an ordinary process lower a thread's priority but not raise it, so a level
// above normal is accepted and recorded but does not change scheduling. A running thread
// cannot be suspended or killed here; stopping is cooperative (quit flags, messages).
#include <pthread.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sync.h"

namespace platform {

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

inline constexpr DWORD STILL_ACTIVE = 259;

class Thread : public Waitable, public std::enable_shared_from_this<Thread> {
 public:
  using Function = std::function<DWORD()>;

  // Starts a thread that runs `function` (at once, or after Resume() when `suspended`).
  // `stackBytes` 0 gives the default stack. Null (with the last error set) on failure.
  static std::shared_ptr<Thread> Create(Function function, bool suspended = false,
                                        std::size_t stackBytes = 0);

  ~Thread() override;

  // The kernel's id of the thread (what GetCurrentThreadId() returns inside it).
  DWORD Id() const { return id_; }
  pthread_t NativeHandle() const { return handle_; }

  // Lets a suspended thread run. Returns the previous suspend count: 1 when the thread was
  // waiting to start, 0 when it had already been started.
  DWORD Resume();

  // Ends a thread that was created suspended and never resumed, without running its
  // function (exit code 0). False when the thread has already been started.
  bool CancelBeforeStart();

  // The name shown by debuggers and `ps -L` (cut to the kernel's 15 bytes).
  bool SetName(std::string_view name);
  std::string Name() const;

  // One of the THREAD_PRIORITY_* levels; false (ERROR_INVALID_PARAMETER) for another value.
  bool SetPriority(int level);
  int Priority() const;

  // STILL_ACTIVE while running, else the function's result.
  DWORD ExitCode() const;
  bool HasEnded() const;

  // Waits for the end of the thread; true when it ended within the time.
  bool Join(DWORD milliseconds = INFINITE) { return Wait(milliseconds) == WAIT_OBJECT_0; }

 protected:
  bool IsSignalledLocked() const override { return ended_; }

 private:
  enum class Gate { kClosed, kOpen, kCancelled };
  Thread() = default;
  static void* Entry(void* self);
  void Run();

  pthread_t handle_{};
  DWORD id_ = 0;
  Function function_;
  Gate gate_ = Gate::kClosed;
  std::condition_variable gateChanged_;
  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  int priority_ = THREAD_PRIORITY_NORMAL;
  std::shared_ptr<Thread> self_;  // keeps the object alive while the thread runs
};

DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

// Names and prioritises the calling thread (for threads not made by Thread::Create).
bool SetCurrentThreadName(std::string_view name);
bool SetCurrentThreadPriority(int level);

}  // namespace platform
