#pragma once
// The thread library's semaphore. The default is binary and created taken (count 0 of 1):
// its owner releases it once to use it as a lock, or leaves it at 0 to use it as a wake-up
// signal. A release beyond the maximum fails and changes nothing.
#include <atomic>

#include "platform/sync.h"

namespace foundation {

class Semaphore {
 public:
  explicit Semaphore(int initialCount = 0, int maximumCount = 1)
      : semaphore_(initialCount, maximumCount < 1 ? 1 : maximumCount) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Waits without time-out; 1 when it got the semaphore (0 once closed).
  int Lock() { return TryLock(-1); }
  // Waits at most `milliseconds` (negative: no limit); 1 when it got the semaphore.
  int TryLock(int milliseconds) {
    if (closed_) return 0;
    const DWORD wait = milliseconds < 0 ? platform::INFINITE : DWORD(milliseconds);
    return semaphore_.Wait(wait) == platform::WAIT_OBJECT_0 ? 1 : 0;
  }
  // Releases by one; 0 when that would pass the maximum or the semaphore is closed.
  int Unlock() { return !closed_ && semaphore_.Release() ? 1 : 0; }
  // Later waits and releases fail.
  void Close() { closed_ = true; }

  platform::Semaphore& Native() { return semaphore_; }

 private:
  platform::Semaphore semaphore_;
  std::atomic<bool> closed_{false};
};

}  // namespace foundation
