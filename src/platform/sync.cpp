/*
 * Blocks threads until one or several objects are signalled, and takes what a satisfied wait
 * consumes under the same object lock that saw the signal. A wait on one object sleeps on that
 * object's condition variable; a wait on several registers a MultiWaiter on its own stack with
 * each object and sleeps there. Locks nest from object to MultiWaiter, through SignalChangedLocked
 * and Poke, never the other way round.
 */
#include "platform/sync.h"

#include <algorithm>

#include "platform/last_error.h"

namespace platform {

namespace detail {

// A thread waiting on several objects registers one of these with each of them; an object
// that becomes signalled pokes it, and the thread then tries its objects again.
struct MultiWaiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool poked = false;

  void Poke() {
    std::lock_guard lock(mutex);
    poked = true;
    cv.notify_one();
  }

  static void Register(Waitable& object, MultiWaiter* waiter) {
    std::lock_guard lock(object.mutex_);
    object.waiters_.push_back(waiter);
  }
  static void Unregister(Waitable& object, MultiWaiter* waiter) {
    std::lock_guard lock(object.mutex_);
    auto& list = object.waiters_;
    // Relies on the waiter being in the list. Pokes happen under the object's mutex, so none can
    // reach the waiter once this returns, and it may then go out of scope.
    list.erase(std::find(list.begin(), list.end(), waiter));
  }
  static bool IsSignalledLocked(const Waitable& object) { return object.IsSignalledLocked(); }
  static void AcquireLocked(Waitable& object) { object.AcquireLocked(); }
  static std::mutex& Mutex(Waitable& object) { return object.mutex_; }
};

}  // namespace detail

using detail::MultiWaiter;

std::chrono::steady_clock::time_point DeadlineAfter(DWORD milliseconds) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

void Waitable::SignalChangedLocked() {
  // Wakes all, since one change may satisfy several waits, as Release(3) does; those that find
  // nothing left sleep again.
  changed_.notify_all();
  for (MultiWaiter* waiter : waiters_) waiter->Poke();
}

DWORD Waitable::Wait(DWORD milliseconds) {
  return WaitForSingleObject(*this, milliseconds);
}

DWORD WaitForSingleObject(Waitable& object, DWORD milliseconds) {
  std::unique_lock lock(object.mutex_);
  auto signalled = [&] { return object.IsSignalledLocked(); };
  if (milliseconds == INFINITE) {
    object.changed_.wait(lock, signalled);
  } else if (!object.changed_.wait_until(lock, DeadlineAfter(milliseconds), signalled)) {
    return WAIT_TIMEOUT;
  }
  object.AcquireLocked();
  return WAIT_OBJECT_0;
}

namespace {

constexpr DWORD kNotYet = WAIT_TIMEOUT;

// Keeps the caller's order, duplicates included, so that the index fits the caller's list: for {a,
// b, a} with only b signalled it returns WAIT_OBJECT_0 + 1.
DWORD TryAny(std::span<Waitable* const> objects) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::lock_guard lock(MultiWaiter::Mutex(*objects[i]));
    if (MultiWaiter::IsSignalledLocked(*objects[i])) {
      MultiWaiter::AcquireLocked(*objects[i]);
      return WAIT_OBJECT_0 + DWORD(i);
    }
  }
  return kNotYet;
}

// `sorted` holds the objects in address order, so that two waits for all never lock the
// same objects in opposite orders.
DWORD TryAll(const std::vector<Waitable*>& sorted) {
  std::vector<std::unique_lock<std::mutex>> locks;
  locks.reserve(sorted.size());
  for (Waitable* object : sorted) locks.emplace_back(MultiWaiter::Mutex(*object));
  for (Waitable* object : sorted)
    if (!MultiWaiter::IsSignalledLocked(*object)) return kNotYet;
  // Reached only with every object locked and signalled, so a failed attempt has taken nothing.
  for (Waitable* object : sorted) MultiWaiter::AcquireLocked(*object);
  return WAIT_OBJECT_0;
}

}  // namespace

DWORD WaitForMultipleObjects(std::span<Waitable* const> objects, bool waitAll, DWORD milliseconds) {
  if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS ||
      std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<Waitable*> sorted(objects.begin(), objects.end());
  std::sort(sorted.begin(), sorted.end());
  const bool duplicates = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  if (waitAll && duplicates) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  auto attempt = [&] { return waitAll ? TryAll(sorted) : TryAny(objects); };

  MultiWaiter waiter;
  for (Waitable* object : sorted) MultiWaiter::Register(*object, &waiter);
  // Fixed once, so pokes that lead to no result do not extend the time-out.
  const auto deadline = DeadlineAfter(milliseconds == INFINITE ? 0 : milliseconds);
  DWORD result;
  for (;;) {
    {
      // Cleared before the attempt: a signal that comes after the objects were looked at sets it
      // again, and the wait below returns at once. Cleared later, that signal could be lost.
      std::lock_guard lock(waiter.mutex);
      waiter.poked = false;
    }
    result = attempt();
    if (result != kNotYet) break;
    std::unique_lock lock(waiter.mutex);
    if (milliseconds == INFINITE) {
      waiter.cv.wait(lock, [&] { return waiter.poked; });
    } else if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.poked; })) {
      // An attempt locks objects, while a signalling thread holds an object's mutex and asks for
      // this one; keeping it could deadlock.
      lock.unlock();
      result = attempt();  // a last look: the time is up, but the objects may just have come
      break;
    }
  }
  for (Waitable* object : sorted) MultiWaiter::Unregister(*object, &waiter);
  return result;
}

void Event::Set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  SignalChangedLocked();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

// Reads the parameter, not maximum_, which is initialised after count_. An initial 7 with maximum
// 3 starts at 3; a maximum of 0 becomes 1.
Semaphore::Semaphore(LONG initial, LONG maximum)
    : count_(std::clamp<LONG>(initial, 0, std::max<LONG>(maximum, 1))),
      maximum_(std::max<LONG>(maximum, 1)) {}

bool Semaphore::Release(LONG count, LONG* previous) {
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(mutex_);
  // Subtracting avoids the overflow that count_ + count could cause: with maximum 5 and count 3,
  // Release(3) fails because 3 > 2.
  if (count > maximum_ - count_) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return false;
  }
  if (previous) *previous = count_;
  count_ += count;
  SignalChangedLocked();
  return true;
}

LONG Semaphore::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace platform
