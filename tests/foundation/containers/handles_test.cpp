/*
 * Checks two shared handles: one that deletes its object with the last reference, and one that
 * pairs an object it never deletes with a lock. Access to the second goes through a guard that
 * takes the lock when the object is first asked for, not when the guard is made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/containers/locked_shared.h"
#include "foundation/containers/ref_count_ptr.h"

namespace {

using foundation::LockedShared;
using foundation::RefCountPtr;

struct Counted {
  explicit Counted(int* deletions) : deletions(deletions) {}
  virtual ~Counted() { ++*deletions; }
  int* deletions;
};

TEST(RefCountPtr, LastHandleDeletesExactlyOnce) {
  int deletions = 0;
  RefCountPtr<Counted> first(new Counted(&deletions));
  {
    RefCountPtr<Counted> second(first);
    RefCountPtr<Counted> third;
    third = second;
    EXPECT_EQ(first.UseCount(), 3);
    third = first;  // same rep: no count change
    EXPECT_EQ(first.UseCount(), 3);
    first.Release();
    EXPECT_FALSE(first);
    // The handle that created the count is gone, but two others still hold the object; it is
    // deleted when they leave this scope.
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1);
  first.Release();  // empty: nothing
  first.Reset(nullptr);
  EXPECT_FALSE(first);
  EXPECT_EQ(deletions, 1);
}

TEST(RefCountPtr, CountsHoldAcrossThreads) {
  int deletions = 0;
  RefCountPtr<Counted> origin(new Counted(&deletions));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The capture is by copy, so each thread's closure holds a reference of its own besides the
    // two made and dropped per round.
    threads.emplace_back([origin] {
      for (int i = 0; i < 2000; ++i) {
        RefCountPtr<Counted> copy(origin);
        RefCountPtr<Counted> other;
        other = copy;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(origin.UseCount(), 1);
  origin.Release();
  EXPECT_EQ(deletions, 1);
}

TEST(LockedShared, LastHandleFreesBlockButNotObject) {
  int value = 7;
  LockedShared<int> a;
  a.Reset(&value);
  {
    LockedShared<int> b(a);
    EXPECT_EQ(a.UseCount(), 2);
    // From here b is the last handle. Its end must not delete the value, which lives on the stack.
    a.Release();
  }
  EXPECT_EQ(value, 7);  // still alive: the handle never deletes it
  a.Reset(nullptr);
  EXPECT_FALSE(a);
}

TEST(LockedAccess, EntersLockOnFirstUseOnlyAndLeavesOnce) {
  int value = 0;
  LockedShared<int> shared;
  shared.Reset(&value);
  {
    auto unused = shared.Access();
    EXPECT_FALSE(unused.IsLocked());
  }
  std::atomic<bool> otherGotIn{false};
  {
    auto guard = shared.Access();
    *guard.Get() = 1;
    *guard.Get() = 2;  // no second entry
    {
      auto nested = shared.Access();  // re-entrant on the same thread
      *nested.Get() += 1;
    }
    std::thread other([&] {
      auto g = shared.Access();
      *g.Get() += 10;
      otherGotIn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIn);  // still held by this guard
    // Must come before the join: the other thread is waiting for this lock and could never finish.
    guard.Unlock();
    other.join();
  }
  EXPECT_TRUE(otherGotIn);
  // The nested guard makes 2 into 3 and the other thread adds 10.
  EXPECT_EQ(value, 13);
}

}  // namespace
