#pragma once
// A counted pointer over a separate count block: the last handle deletes the object through
// its virtual destructor. Counts change only atomically, so handles to one object may be
// copied and released on different threads (one handle object is not shared between threads).
#include <atomic>

#include "platform/wintypes.h"

namespace foundation {

template <class T>
struct CRefCountRep {
  T* object = nullptr;
  std::atomic<LONG> count{0};
};

template <class T>
class RefCountPtr {
 public:
  RefCountPtr() = default;
  explicit RefCountPtr(T* object) { Reset(object); }
  RefCountPtr(const RefCountPtr& other) { *this = other; }
  RefCountPtr(RefCountPtr&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  ~RefCountPtr() { Release(); }

  RefCountPtr& operator=(const RefCountPtr& other) {
    if (rep_ == other.rep_) return *this;
    Release();
    rep_ = other.rep_;
    if (rep_) rep_->count.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }

  RefCountPtr& operator=(RefCountPtr&& other) noexcept {
    if (this != &other) {
      Release();
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }

  // Drops the own reference and, for a non-null object, starts a new count of 1.
  void Reset(T* object) {
    Release();
    if (!object) return;
    rep_ = new CRefCountRep<T>;
    rep_->object = object;
    rep_->count.fetch_add(1, std::memory_order_relaxed);
  }

  // Drops the own reference; the last one deletes the object and the count block.
  void Release() {
    CRefCountRep<T>* rep = rep_;
    rep_ = nullptr;
    if (!rep) return;
    if (rep->count.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) {
      delete rep->object;
      delete rep;
    }
  }

  T* Get() const { return rep_ ? rep_->object : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Number of handles sharing the object (0 for an empty handle); for tests and traces.
  LONG UseCount() const { return rep_ ? rep_->count.load(std::memory_order_relaxed) : 0; }

  // Two handles are the same when they share one count block.
  friend bool operator==(const RefCountPtr& a, const RefCountPtr& b) { return a.rep_ == b.rep_; }

 private:
  CRefCountRep<T>* rep_ = nullptr;
};

}  // namespace foundation
