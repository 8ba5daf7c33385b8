/*
 * Checks the events, semaphores, critical section and wait calls, mostly by what a wait returns
 * and what state it leaves behind. A successful wait takes the signal of an automatic event or one
 * count of a semaphore, while a manual event stays set. Zero timeouts probe a state without
 * blocking; longer ones let threads meet.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/last_error.h"
#include "platform/thread.h"

namespace {

using namespace platform;

// How many of `waiters` threads get through one Set of the event within a short time.
int PassesAfterOneSet(Event& event, int waiters) {
  std::atomic<int> passed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i)
    threads.emplace_back([&] {
      if (event.Wait(300) == WAIT_OBJECT_0) ++passed;
    });
  // Lets the waiters block first, so the signal meets waiting threads. Those left out give up
  // after 300 ms.
  Sleep(50);
  event.Set();
  for (auto& t : threads) t.join();
  return passed;
}

TEST(Event, ManualResetReleasesEveryWaiterAutoResetOne) {
  struct Case {
    bool manual;
    int expectedPasses;
    bool setAfterwards;
  };
  // Three threads wait: a manual event lets all 3 through and stays set, an automatic one lets 1
  // through and is clear again.
  for (const Case c : {Case{true, 3, true}, Case{false, 1, false}}) {
    Event event(c.manual, false);
    EXPECT_EQ(PassesAfterOneSet(event, 3), c.expectedPasses) << "manual " << c.manual;
    EXPECT_EQ(event.IsSet(), c.setAfterwards);
  }
}

TEST(Event, ResetAndInitialState) {
  Event event(true, true);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0) << "a manual event stays set";
  event.Reset();
  EXPECT_EQ(event.Wait(20), WAIT_TIMEOUT);

  Event automatic(false, true);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT) << "the wait took the signal";
}

TEST(Semaphore, CountsUpToItsMaximum) {
  Semaphore sem(0, 2);
  EXPECT_EQ(sem.Wait(10), WAIT_TIMEOUT) << "created taken";
  LONG previous = -1;
  EXPECT_TRUE(sem.Release(2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  // Both counts are in use, so one more would make 3 of at most 2. The last error is cleared
  // beforehand to show that the code comes from this call.
  EXPECT_FALSE(sem.Release(1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_EQ(sem.Count(), 2) << "a refused release changes nothing";
  EXPECT_EQ(sem.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(sem.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(sem.Wait(0), WAIT_TIMEOUT);
  EXPECT_FALSE(sem.Release(0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Semaphore, DefaultIsABinarySemaphoreCreatedTaken) {
  Semaphore lock;
  EXPECT_EQ(lock.Maximum(), 1);
  EXPECT_EQ(lock.Wait(0), WAIT_TIMEOUT);
  EXPECT_TRUE(lock.Release());
  EXPECT_FALSE(lock.Release());
}

TEST(WaitForMultipleObjects, AnyReturnsTheLowestSignalledIndex) {
  Event a(true), b(true), c(true);
  b.Set();
  c.Set();
  EXPECT_EQ(WaitForMultipleObjects({&a, &b, &c}, false, 0), WAIT_OBJECT_0 + 1);
  // The events are manual, so the wait did not clear b; it must be reset by hand before c, at
  // index 2, can be reported.
  b.Reset();
  EXPECT_EQ(WaitForMultipleObjects({&a, &b, &c}, false, 0), WAIT_OBJECT_0 + 2);
  c.Reset();
  EXPECT_EQ(WaitForMultipleObjects({&a, &b, &c}, false, 20), WAIT_TIMEOUT);
}

TEST(WaitForMultipleObjects, AllTakesNothingUntilEveryObjectIsSignalled) {
  Semaphore sem(1, 1);
  Event event(false);
  EXPECT_EQ(WaitForMultipleObjects({&sem, &event}, true, 20), WAIT_TIMEOUT);
  EXPECT_EQ(sem.Count(), 1) << "a wait for all must not take part of its objects";
  event.Set();
  // Once both are signalled, the wait takes both together: the count drops to 0 and the automatic
  // event is cleared.
  EXPECT_EQ(WaitForMultipleObjects({&sem, &event}, true, 0), WAIT_OBJECT_0);
  EXPECT_EQ(sem.Count(), 0);
  EXPECT_FALSE(event.IsSet());
}

TEST(WaitForMultipleObjects, WakesWhenAnotherThreadSignals) {
  struct Case {
    bool waitAll;
    DWORD expected;
  };
  // Waiting for any returns index 1 as soon as change is set. Waiting for all must last until stop
  // follows 30 ms later, and then returns the base value.
  for (const Case c : {Case{false, WAIT_OBJECT_0 + 1}, Case{true, WAIT_OBJECT_0}}) {
    Event stop(false), change(false);
    std::thread signaller([&] {
      Sleep(30);
      change.Set();
      if (c.waitAll) {
        Sleep(30);
        stop.Set();
      }
    });
    EXPECT_EQ(WaitForMultipleObjects({&stop, &change}, c.waitAll, 5000), c.expected);
    signaller.join();
  }
}

TEST(WaitForMultipleObjects, RefusesBadLists) {
  Event a;
  // One pointer more than the limit. The other bad lists are an empty one and one with a null
  // entry.
  std::vector<Waitable*> tooMany(MAXIMUM_WAIT_OBJECTS + 1, &a);
  const std::vector<std::vector<Waitable*>> lists = {{}, {&a, nullptr}, tooMany};
  for (const auto& list : lists) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(list, false, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(WaitForMultipleObjects({&a, &a}, true, 0), WAIT_FAILED)
      << "duplicates in a wait for all";
}

TEST(WaitForMultipleObjects, ManyThreadsShareSemaphoreWithoutLosingCounts) {
  Semaphore work(0, 1000);
  Event stop(true);
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (;;) {
        const DWORD r = WaitForMultipleObjects({&stop, &work}, false, INFINITE);
        // Stop comes first in the list, so it wins when both are signalled. It is set only after
        // 500 items are counted, so no work is left behind.
        if (r == WAIT_OBJECT_0) return;
        ++done;
      }
    });
  for (int i = 0; i < 500; ++i) work.Release();
  while (done < 500) Sleep(1);
  stop.Set();
  for (auto& t : workers) t.join();
  EXPECT_EQ(done, 500);
  EXPECT_EQ(work.Count(), 0);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  // Entered twice, so it takes two calls to free it for the other thread.
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    otherGotIt = cs.TryEnter();
    if (otherGotIt) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

}  // namespace
