#pragma once
// LockedShared: a counted handle to an object guarded by a lock that travels with the handle.
// The handle never deletes the object (its creator does); the last handle frees only the block
// with its lock. LockedAccess enters the lock on the first Get() and leaves it at the end of
// its scope; the lock is re-entrant, so nested guards on one thread work.
//
// CriticalSectionGuard: leaves a lock that the caller has just entered when the scope ends.
#include <atomic>

#include "platform/sync.h"
#include "platform/wintypes.h"

namespace foundation {

template <class T>
class LockedAccess;

template <class T>
class LockedShared {
 public:
  struct Block {
    T* object = nullptr;
    std::atomic<LONG> count{0};
    platform::CriticalSection lock;
  };

  LockedShared() = default;
  LockedShared(const LockedShared& other) { *this = other; }
  ~LockedShared() { Release(); }

  LockedShared& operator=(const LockedShared& other) {
    if (block_ == other.block_) return *this;
    Release();
    block_ = other.block_;
    if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }

  void Reset(T* object) {
    Release();
    if (!object) return;
    block_ = new Block;
    block_->object = object;
    block_->count.fetch_add(1, std::memory_order_relaxed);
  }

  // The last handle frees the block and its lock; the object stays alive.
  void Release() {
    Block* block = block_;
    block_ = nullptr;
    if (!block) return;
    if (block->count.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) delete block;
  }

  // A guard over this handle's block; nothing is locked until its first Get().
  LockedAccess<T> Access() const { return LockedAccess<T>(block_); }

  bool IsEmpty() const { return block_ == nullptr; }
  explicit operator bool() const { return block_ != nullptr; }
  LONG UseCount() const { return block_ ? block_->count.load(std::memory_order_relaxed) : 0; }
  friend bool operator==(const LockedShared& a, const LockedShared& b) {
    return a.block_ == b.block_;
  }

 private:
  Block* block_ = nullptr;
};

// Refers to a LockedShared block without counting it: the handle it came from must outlive it.
template <class T>
class LockedAccess {
 public:
  explicit LockedAccess(typename LockedShared<T>::Block* block) : block_(block) {}
  LockedAccess(LockedAccess&& other) noexcept : block_(other.block_), locked_(other.locked_) {
    other.block_ = nullptr;
    other.locked_ = false;
  }
  LockedAccess(const LockedAccess&) = delete;
  LockedAccess& operator=(const LockedAccess&) = delete;
  LockedAccess& operator=(LockedAccess&&) = delete;
  ~LockedAccess() { Unlock(); }

  // Enters the lock on the first call only; null for an empty handle.
  T* Get() {
    if (!block_) return nullptr;
    if (!locked_) {
      block_->lock.lock();
      locked_ = true;
    }
    return block_->object;
  }
  T* operator->() { return Get(); }

  // Leaves the lock when this guard entered it.
  void Unlock() {
    if (locked_ && block_) block_->lock.unlock();
    locked_ = false;
  }

  bool IsLocked() const { return locked_; }

 private:
  typename LockedShared<T>::Block* block_;
  bool locked_ = false;
};

// Built by code that has just entered `section` (or over null when it entered nothing).
template <class Lockable = platform::CriticalSection>
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(Lockable* section) : section_(section) {}
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;
  ~CriticalSectionGuard() {
    if (section_) section_->unlock();
  }

 private:
  Lockable* section_;
};

}  // namespace foundation
