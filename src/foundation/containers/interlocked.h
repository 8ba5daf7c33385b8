#pragma once
// A value under its own re-entrant lock with a change hook (CInterlockedType), its arithmetic
// form (CInterlockedScalar) and a counter whose two manual-reset events tell whether it is zero
// (CWhenZero), so that other threads can wait until background work has drained.
#include <mutex>

#include "platform/sync.h"

namespace foundation {

template <class T>
class CInterlockedType {
 public:
  CInterlockedType() = default;
  CInterlockedType(const CInterlockedType&) = delete;
  CInterlockedType& operator=(const CInterlockedType&) = delete;
  virtual ~CInterlockedType() = default;

  T Get() const {
    std::lock_guard guard(lock_);
    return value_;
  }
  operator T() const { return Get(); }

  // Stores a different value and runs the hook while still holding the lock; returns the
  // value now stored. The lock is left also when the hook throws.
  T Set(T value) {
    std::lock_guard guard(lock_);
    ++nesting_;
    struct Unnest {
      int& n;
      ~Unnest() { --n; }
    } unnest{nesting_};
    if (value != value_) {
      const T old = value_;
      value_ = value;
      OnChange(value, old);
    }
    return value_;
  }
  CInterlockedType& operator=(T value) {
    Set(value);
    return *this;
  }

 protected:
  virtual void OnChange(T newValue, T oldValue) {
    (void)newValue;
    (void)oldValue;
  }
  platform::CriticalSection& Lock() const { return lock_; }

 private:
  mutable platform::CriticalSection lock_;
  int nesting_ = 0;
  T value_{};
};

template <class T>
class CInterlockedScalar : public CInterlockedType<T> {
 public:
  using CInterlockedType<T>::operator=;
  // Add or subtract in the value's own arithmetic (an 8-bit counter wraps) under the lock.
  T Increment(T n = 1) {
    std::lock_guard guard(this->Lock());
    return this->Set(T(this->Get() + n));
  }
  T Decrement(T n = 1) {
    std::lock_guard guard(this->Lock());
    return this->Set(T(this->Get() - n));
  }
};

template <class T>
class CWhenZero : public CInterlockedScalar<T> {
 public:
  using CInterlockedScalar<T>::operator=;
  CWhenZero() = default;

  // Manual-reset events, signalled while the value is 0 / while it is not; wait on them with
  // platform::WaitForSingleObject or WaitForMultipleObjects.
  platform::Event& ZeroEvent() { return zero_; }
  platform::Event& NonZeroEvent() { return nonZero_; }

  // Waits until the value is 0 and the thread that brought it there has let go of the counter.
  // The zero event is set while that thread still holds the lock, so an owner that frees the
  // counter (or what holds it) right after a bare wait on the event pulls the lock from under
  // it; taking the lock once more waits for that thread to leave.
  void WaitUntilZero() {
    do {
      zero_.Wait();
    } while (this->Get() != T{});
  }

 protected:
  void OnChange(T newValue, T oldValue) override {
    if (newValue == T{} && oldValue != T{}) {
      zero_.Set();
      nonZero_.Reset();
    } else if (newValue != T{} && oldValue == T{}) {
      zero_.Reset();
      nonZero_.Set();
    }
  }

 private:
  platform::Event zero_{true, true};
  platform::Event nonZero_{true, false};
};

}  // namespace foundation
