#pragma once
// Synchronisation objects of one process, shaped after what the thread library, the caches
// and the option groups expect: a recursive critical section, events with manual or
// automatic reset, a counting semaphore with a maximum, and waits with a time-out on one
// object or on several (any or all). Threads (platform/thread.h) are waitable too: they
// are signalled when they end.
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr std::size_t MAXIMUM_WAIT_OBJECTS = 64;

// Recursive lock: the owning thread may enter again and leaves as often as it entered.
// Meets the standard Lockable requirements, so std::lock_guard and std::unique_lock work.
class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }

  void lock() { Enter(); }
  bool try_lock() { return TryEnter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

namespace detail {
struct MultiWaiter;
}

// Base of every object a thread can wait for. A derived class keeps its state under
// `mutex_`, says when it is signalled, what a satisfied wait takes from it, and calls
// SignalChangedLocked() after it became signalled.
class Waitable {
 public:
  Waitable(const Waitable&) = delete;
  Waitable& operator=(const Waitable&) = delete;
  virtual ~Waitable() = default;

  // WaitForSingleObject on this object.
  DWORD Wait(DWORD milliseconds = INFINITE);

 protected:
  Waitable() = default;
  virtual bool IsSignalledLocked() const = 0;
  virtual void AcquireLocked() {}
  void SignalChangedLocked();

  mutable std::mutex mutex_;

 private:
  friend DWORD WaitForSingleObject(Waitable& object, DWORD milliseconds);
  friend DWORD WaitForMultipleObjects(std::span<Waitable* const> objects, bool waitAll,
                                      DWORD milliseconds);
  friend struct detail::MultiWaiter;

  std::condition_variable changed_;
  std::vector<detail::MultiWaiter*> waiters_;
};

// WAIT_OBJECT_0 when the object was (or became) signalled within the time, WAIT_TIMEOUT else.
DWORD WaitForSingleObject(Waitable& object, DWORD milliseconds);

// Any: WAIT_OBJECT_0 + index of the first signalled object (lowest index wins).
// All: WAIT_OBJECT_0 once every object is signalled at the same moment; all are taken at once.
// WAIT_TIMEOUT on time-out; WAIT_FAILED (ERROR_INVALID_PARAMETER) for an empty list, more than
// MAXIMUM_WAIT_OBJECTS, a null entry, or the same object twice in a wait for all.
DWORD WaitForMultipleObjects(std::span<Waitable* const> objects, bool waitAll, DWORD milliseconds);
inline DWORD WaitForMultipleObjects(std::initializer_list<Waitable*> objects, bool waitAll,
                                    DWORD milliseconds) {
  return WaitForMultipleObjects(std::span<Waitable* const>(objects.begin(), objects.size()),
                                waitAll, milliseconds);
}

// Manual-reset: stays set until Reset. Auto-reset: a satisfied wait clears it, so one
// waiter passes per Set.
class Event : public Waitable {
 public:
  explicit Event(bool manualReset = false, bool initialState = false)
      : manual_(manualReset), set_(initialState) {}
  void Set();
  void Reset();
  bool IsSet() const;

 protected:
  bool IsSignalledLocked() const override { return set_; }
  void AcquireLocked() override {
    if (!manual_) set_ = false;
  }

 private:
  const bool manual_;
  bool set_;
};

// Counting semaphore: signalled while the count is above 0; a satisfied wait takes one.
class Semaphore : public Waitable {
 public:
  // Count starts at `initial` (0..maximum); maximum >= 1.
  explicit Semaphore(LONG initial = 0, LONG maximum = 1);
  // Adds `count`; false with ERROR_TOO_MANY_POSTS (count unchanged) when it would pass the
  // maximum, ERROR_INVALID_PARAMETER for count <= 0. `previous` receives the count before.
  bool Release(LONG count = 1, LONG* previous = nullptr);
  LONG Count() const;
  LONG Maximum() const { return maximum_; }

 protected:
  bool IsSignalledLocked() const override { return count_ > 0; }
  void AcquireLocked() override { --count_; }

 private:
  LONG count_;
  const LONG maximum_;
};

// Converts a time-out in milliseconds to a deadline on the steady clock.
std::chrono::steady_clock::time_point DeadlineAfter(DWORD milliseconds);

}  // namespace platform
