/*
 * Runs real threads through the wrapper's life: creation, suspension, resuming, joining,
 * cancelling, naming, priority and stack size. A test holds its thread still either by creating it
 * suspended or by blocking its body on an Event, checks the state meanwhile, then lets it go.
 * Bodies capture the test's locals by reference, so a test must wait for its thread before those
 * locals go out of scope.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstring>

#include "platform/last_error.h"

namespace {

using namespace platform;

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  std::atomic<DWORD> idInside{0};
  auto thread = Thread::Create(
      [&]() -> DWORD {
        ran = true;
        idInside = GetCurrentThreadId();
        return 42;
      },
      true);
  ASSERT_TRUE(thread);
  EXPECT_NE(thread->Id(), 0u);
  EXPECT_NE(thread->Id(), GetCurrentThreadId());
  // The wait makes the next check meaningful: a thread started by mistake would have had 50 ms to
  // set the flag.
  EXPECT_FALSE(thread->Join(50));
  EXPECT_FALSE(ran);
  EXPECT_EQ(thread->ExitCode(), STILL_ACTIVE);

  // Resume returns the suspend count from before the call: 1 for a thread not yet started, 0 once
  // it runs or has ended.
  EXPECT_EQ(thread->Resume(), 1u);
  EXPECT_TRUE(thread->Join(5000));
  EXPECT_EQ(thread->Resume(), 0u) << "resuming a started thread";
  EXPECT_TRUE(ran);
  EXPECT_EQ(idInside, thread->Id());
  EXPECT_EQ(thread->ExitCode(), 42u);
  EXPECT_EQ(WaitForSingleObject(*thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
}

TEST(Thread, JoinTimesOutWhileTheThreadRuns) {
  Event release(true);
  auto thread = Thread::Create([&]() -> DWORD { return release.Wait(INFINITE); });
  ASSERT_TRUE(thread);
  EXPECT_FALSE(thread->Join(30));
  EXPECT_FALSE(thread->HasEnded());
  release.Set();
  EXPECT_TRUE(thread->Join(5000));
}

TEST(Thread, CancelBeforeStartEndsWithoutRunning) {
  std::atomic<bool> ran{false};
  auto thread = Thread::Create(
      [&]() -> DWORD {
        ran = true;
        return 7;
      },
      true);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(thread->CancelBeforeStart());
  EXPECT_TRUE(thread->Join(5000));
  EXPECT_FALSE(ran);
  // 0 rather than the body's 7: the cancelled thread ends without a result of its own.
  EXPECT_EQ(thread->ExitCode(), 0u);
  EXPECT_FALSE(thread->CancelBeforeStart());
}

TEST(Thread, NameIsVisibleToTheSystemAndCutTo15Bytes) {
  Event release(true);
  auto thread = Thread::Create([&]() -> DWORD { return release.Wait(INFINITE); }, true);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(thread->SetName("Service::FrontDesk_SingleThreaded_ThreadFunc()"));
  EXPECT_EQ(thread->Name(), "Service::FrontD");
  char buffer[32] = {};
  pthread_getname_np(thread->NativeHandle(), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Service::FrontD");
  // A cut never splits a UTF-8 sequence: 14 ASCII bytes and a 3-byte character.
  EXPECT_TRUE(thread->SetName("abcdefghijklmn\xE4\xB8\xAD"));
  // 14 + 3 is 17 bytes; one byte of the character would still fit in 15, but the whole character
  // is dropped.
  EXPECT_EQ(thread->Name(), "abcdefghijklmn");
  thread->Resume();
  release.Set();
  EXPECT_TRUE(thread->Join(5000));
}

TEST(Thread, LoweringPriorityTakesEffectRaisingIsAccepted) {
  Event release(true);
  auto thread = Thread::Create([&]() -> DWORD { return release.Wait(INFINITE); }, true);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(thread->SetPriority(THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(thread->Priority(), THREAD_PRIORITY_LOWEST);
  errno = 0;
  // On Linux a nice value belongs to a single thread, so the thread's id is accepted here; a
  // higher value means a lower priority.
  EXPECT_GE(getpriority(PRIO_PROCESS, id_t(thread->Id())), 10);
  // Lowering a nice value can need a privilege the account lacks, so only the priority the wrapper
  // reports is checked, not the system's.
  EXPECT_TRUE(thread->SetPriority(THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(thread->Priority(), THREAD_PRIORITY_ABOVE_NORMAL);
  for (int bad : {3, -3, 5, 100}) {
    // Cleared in each round, so an error left by the previous value cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(thread->SetPriority(bad)) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(thread->Priority(), THREAD_PRIORITY_ABOVE_NORMAL);
  thread->Resume();
  release.Set();
  EXPECT_TRUE(thread->Join(5000));
}

TEST(Thread, OutlivesItsLastHandle) {
  Event finished(true);
  Event go(true);
  {
    auto thread = Thread::Create([&]() -> DWORD {
      go.Wait(INFINITE);
      finished.Set();
      return 0;
    });
    ASSERT_TRUE(thread);
  }
  // Set only after the handle has gone out of scope, so the body's remaining steps run with no
  // Thread object left.
  go.Set();
  EXPECT_EQ(finished.Wait(5000), WAIT_OBJECT_0);
}

TEST(Thread, StackSizeIsHonoured) {
  std::atomic<std::size_t> stack{0};
  auto thread = Thread::Create(
      [&]() -> DWORD {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        std::size_t size = 0;
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
        stack = size;
        return 0;
      },
      false, 4 << 20);
  ASSERT_TRUE(thread);
  ASSERT_TRUE(thread->Join(5000));
  // At least, not exactly: the system may round the requested 4194304 bytes up.
  EXPECT_GE(stack, std::size_t(4 << 20));
}

}  // namespace
