#pragma once
// Locks of a few bytes for objects that exist by the million (the items of a listed folder),
// where std::mutex and std::recursive_mutex take 40 bytes each; the recursive one also serves
// where a forked child must release a lock its parent's fork handler took. Both wait in the kernel
// (C++20 atomic wait) while another thread holds them, so a long hold costs no spinning.
// Both meet the standard's Lockable requirements and work with std::lock_guard and
// std::unique_lock; neither works with std::condition_variable (use _any).
#include <atomic>
#include <cstdint>

namespace platform {

class SmallMutex {
 public:
  SmallMutex() = default;
  SmallMutex(const SmallMutex&) = delete;
  SmallMutex& operator=(const SmallMutex&) = delete;

  void lock() {
    while (state_.exchange(1, std::memory_order_acquire) != 0) state_.wait(1);
  }
  bool try_lock() { return state_.exchange(1, std::memory_order_acquire) == 0; }
  void unlock() {
    state_.store(0, std::memory_order_release);
    state_.notify_one();
  }

 private:
  std::atomic<std::uint8_t> state_{0};
};

// The holder may take it again; it is free once unlocked as often as locked.
class SmallRecursiveMutex {
 public:
  SmallRecursiveMutex() = default;
  SmallRecursiveMutex(const SmallRecursiveMutex&) = delete;
  SmallRecursiveMutex& operator=(const SmallRecursiveMutex&) = delete;

  void lock() {
    const std::uint32_t self = CurrentThreadTag();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    lock_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  bool try_lock() {
    const std::uint32_t self = CurrentThreadTag();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!lock_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(0, std::memory_order_relaxed);
    lock_.unlock();
  }
  // In a forked child, whose one thread is the copy of the one that forked: frees the lock
  // however deep that thread held it. std::recursive_mutex cannot do this, since it knows its
  // owner by the kernel's thread id, which the child's thread no longer has; the tag here goes
  // over to the child.
  void ReleaseInChild() {
    depth_ = 1;
    unlock();
  }

 private:
  // A tag of the calling thread, never 0, unique among the threads alive at once. Only the
  // holder ever stores its own tag, so another thread never reads its own tag there.
  static std::uint32_t CurrentThreadTag() {
    static std::atomic<std::uint32_t> next{0};
    thread_local const std::uint32_t tag = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return tag;
  }

  SmallMutex lock_;
  std::atomic<std::uint32_t> owner_{0};
  std::uint32_t depth_ = 0;  // touched only by the holder
};

}  // namespace platform
