#pragma once
// A value under its own re-entrant lock with a change hook (CInterlockedType), its arithmetic
// form (CInterlockedScalar) and a counter whose two manual-reset events tell whether it is zero
// (CWhenZero), so that other threads can wait until background work has drained.
#include <chrono>
#include <condition_variable>
#include <mutex>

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
  std::recursive_mutex& Lock() const { return lock_; }

 private:
  mutable std::recursive_mutex lock_;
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

// A manual-reset event: stays signalled until reset.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool signalled) : signalled_(signalled) {}
  void Set() {
    std::lock_guard guard(mutex_);
    signalled_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard guard(mutex_);
    signalled_ = false;
  }
  bool IsSet() const {
    std::lock_guard guard(mutex_);
    return signalled_;
  }
  // True when signalled within `timeoutMs` (negative waits without limit).
  bool Wait(int timeoutMs = -1) const {
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0) {
      changed_.wait(lock, [&] { return signalled_; });
      return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return signalled_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool signalled_;
};

template <class T>
class CWhenZero : public CInterlockedScalar<T> {
 public:
  using CInterlockedScalar<T>::operator=;
  CWhenZero() = default;

  // Signalled while the value is 0 / while it is not.
  ManualResetEvent& ZeroEvent() { return zero_; }
  ManualResetEvent& NonZeroEvent() { return nonZero_; }
  bool WaitForZero(int timeoutMs = -1) const { return zero_.Wait(timeoutMs); }
  bool WaitForNonZero(int timeoutMs = -1) const { return nonZero_.Wait(timeoutMs); }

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
  ManualResetEvent zero_{true};
  ManualResetEvent nonZero_{false};
};

}  // namespace foundation
