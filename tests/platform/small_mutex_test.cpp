#include "platform/small_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Threads that add under the lock lose no addition; the recursive lock is taken again by
// its holder (as an item's operation calls another of the same item) and refused to others.
TEST(SmallMutex, ExcludesOtherThreadsAndLetsTheHolderReenter) {
  SmallMutex plain;
  SmallRecursiveMutex recursive;
  long plainCount = 0, recursiveCount = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        {
          std::lock_guard lock(plain);
          ++plainCount;
        }
        std::lock_guard outer(recursive);
        std::lock_guard inner(recursive);
        ++recursiveCount;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(plainCount, 80000);
  EXPECT_EQ(recursiveCount, 80000);

  ASSERT_TRUE(plain.try_lock());
  EXPECT_FALSE(plain.try_lock());
  plain.unlock();
  recursive.lock();
  EXPECT_TRUE(recursive.try_lock());
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = recursive.try_lock(); }).join();
  EXPECT_FALSE(otherGotIt);
  recursive.unlock();
  std::thread([&] { otherGotIt = recursive.try_lock(); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
  recursive.unlock();
  std::thread([&] {
    otherGotIt = recursive.try_lock();
    if (otherGotIt) recursive.unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

// A forked child holds the lock as deep as the thread that forked held it (a fork handler
// takes it inside a batch): released there, the child takes it afresh.
TEST(SmallMutex, AForkedChildReleasesTheLockItsParentHeld) {
  SmallRecursiveMutex recursive;
  recursive.lock();
  recursive.lock();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    recursive.ReleaseInChild();
    std::thread([&] {
      if (!recursive.try_lock()) ::_exit(1);
      recursive.unlock();
    }).join();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The parent's own hold is untouched by the child's release.
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = recursive.try_lock(); }).join();
  EXPECT_FALSE(otherGotIt);
  recursive.unlock();
  recursive.unlock();
}

}  // namespace
}  // namespace platform
