/*
 * Checks mutexes and semaphores that processes share by name, using child processes that answer
 * with single letters over a channel. A name lives as long as some process holds a handle to it,
 * and Create tells through the last error whether it made the object or joined an existing one.
 * The letters also set the order: the parent releases only after the child has reported its
 * timeout, so the results do not depend on which process runs faster.
 */
#include "platform/named_sync.h"

#include <gtest/gtest.h>

#include "child_process.h"
#include "platform/last_error.h"
#include "platform/sync.h"

namespace {

using namespace platform;
using platform_test::Channel;
using platform_test::ChildProcess;

// The child reports what it found with one letter: 'E' the mutex existed, 'N' it was new.
char ChildSeesMutex(const char* name) {
  // The child's handle closes when the lambda returns, and Wait below sees the process end, so a
  // later check of the same name is not disturbed by it.
  ChildProcess child([name](Channel& ch) {
    auto m = NamedMutex::Create(name);
    ch.Send(!m ? '!' : GetLastError() == ERROR_ALREADY_EXISTS ? 'E' : 'N');
    return 0;
  });
  const char answer = child.channel().Receive();
  EXPECT_EQ(child.Wait(), 0);
  return answer;
}

TEST(NamedMutex, ExistsWhileAnyProcessHoldsIt) {
  const char* name = "Picora70-Instance";
  // Shows that the name is free at the start; otherwise the 'E' further down would prove nothing.
  EXPECT_EQ(ChildSeesMutex(name), 'N');
  {
    auto mine = NamedMutex::Create(name);
    ASSERT_TRUE(mine);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(ChildSeesMutex(name), 'E') << "second instance";
    auto again = NamedMutex::Create(name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "also a second handle of the same process";
  }
  EXPECT_EQ(ChildSeesMutex(name), 'N') << "gone with the last handle";
}

TEST(NamedMutex, CrashedHolderLeavesNothingBehind) {
  const char* name = "crash-test";
  ChildProcess child([name](Channel&) {
    // Created as owner, and _exit runs no destructors, so only the end of the process can give the
    // mutex up.
    auto m = NamedMutex::Create(name, true);
    ::_exit(3);  // dies owning it, without closing anything
    return 0;
  });
  EXPECT_EQ(child.Wait(), 3);
  auto m = NamedMutex::Create(name);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The name went with its last holder, so this is a new, unowned mutex and the wait succeeds at
  // once.
  EXPECT_EQ(m->Wait(1000), WAIT_OBJECT_0);
}

TEST(NamedMutex, OwnershipIsExclusiveAcrossProcessesAndRecursiveWithin) {
  const char* name = "owner-test";
  auto m = NamedMutex::Create(name);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->Wait(0), WAIT_OBJECT_0);
  // Two waits by the owner need two releases before another process can get in; a third release
  // fails.
  EXPECT_EQ(m->Wait(0), WAIT_OBJECT_0) << "recursive for its owner";

  ChildProcess child([name](Channel& ch) {
    auto other = NamedMutex::Create(name);
    ch.Send(other->Wait(50) == WAIT_TIMEOUT ? 'T' : 'X');
    ch.Receive();  // parent released it
    // Bounded, so that a release that does not arrive gives 'X' and not a test that hangs.
    ch.Send(other->Wait(5000) == WAIT_OBJECT_0 ? 'O' : 'X');
    return 0;
  });
  EXPECT_EQ(child.channel().Receive(), 'T');
  EXPECT_TRUE(m->Release());
  EXPECT_TRUE(m->Release());
  SetLastError(0);
  EXPECT_FALSE(m->Release()) << "not owned any more";
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  child.channel().Send('r');
  EXPECT_EQ(child.channel().Receive(), 'O');
  EXPECT_EQ(child.Wait(), 0);
}

// The hand-over of a command line between a second start and the first process: the first
// creates the semaphore taken and releases it once; writers take it, the reader gives it back.
TEST(NamedSemaphore, SerialisesWritersOfAnotherProcess) {
  const char* name = "Picora70-AllowWrite";
  auto sem = NamedSemaphore::Create(name, 0, 1);
  ASSERT_TRUE(sem);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // Return codes 1 and 2 reach the parent through Wait, which expects 0.
  ChildProcess second([name](Channel& ch) {
    auto s = NamedSemaphore::Open(name);
    if (!s) return 1;
    if (s->Maximum() != 1) return 2;
    // This must time out while the count is still 0, and the parent holds its release back until
    // it has read the 'T'.
    ch.Send(s->Wait(50) == WAIT_TIMEOUT ? 'T' : 'X');
    ch.Send(s->Wait(5000) == WAIT_OBJECT_0 ? 'W' : 'X');
    return 0;
  });
  EXPECT_EQ(second.channel().Receive(), 'T') << "the semaphore starts taken";
  EXPECT_TRUE(sem->Release());
  EXPECT_EQ(second.channel().Receive(), 'W');
  EXPECT_EQ(second.Wait(), 0);

  // The writer's process has ended, but a taken count is not given back by that, unlike the
  // ownership of a mutex. The release below raises it from 0 to 1, and one more would pass the
  // maximum.
  EXPECT_EQ(sem->Wait(0), WAIT_TIMEOUT) << "the writer did not give it back";
  EXPECT_TRUE(sem->Release());
  SetLastError(0);
  EXPECT_FALSE(sem->Release()) << "maximum 1";
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
}

TEST(NamedSemaphore, OpenFailsWhenNoProcessHoldsIt) {
  const char* name = "sem-lifetime";
  SetLastError(0);
  EXPECT_FALSE(NamedSemaphore::Open(name));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  {
    auto sem = NamedSemaphore::Create(name, 1, 3);
    ASSERT_TRUE(sem);
    // Asks for count 0 and maximum 1 but joins the semaphore made with 1 and 3, so the maximum
    // reads 3 and a wait of 0 succeeds.
    auto second = NamedSemaphore::Create(name, 0, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(second->Maximum(), 3) << "an existing semaphore keeps its maximum";
    EXPECT_EQ(second->Wait(0), WAIT_OBJECT_0) << "and its count";
  }
  // Both handles closed with the block, so the name is free again.
  EXPECT_FALSE(NamedSemaphore::Open(name));
  auto fresh = NamedSemaphore::Create(name, 0, 1);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(fresh->Wait(0), WAIT_TIMEOUT) << "a new semaphore starts from its own count";
}

TEST(NamedSemaphore, CrashedCreatorLeavesNoStaleCount) {
  const char* name = "sem-crash";
  ChildProcess child([name](Channel&) {
    auto s = NamedSemaphore::Create(name, 1, 1);
    ::_exit(s ? 0 : 1);
    return 0;
  });
  // Exit code 0 tells that the child had made the semaphore before it died.
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(NamedSemaphore::Open(name));
  // Count 0 differs from the 1 of the dead creator, so a count left behind would let the wait
  // below succeed.
  auto sem = NamedSemaphore::Create(name, 0, 1);
  ASSERT_TRUE(sem);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(sem->Wait(0), WAIT_TIMEOUT);
}

TEST(NamedSemaphore, RefusesBadCounts) {
  // An initial count above the maximum, a negative one, and a maximum of zero.
  for (auto [initial, maximum] : {std::pair{2, 1}, std::pair{-1, 1}, std::pair{0, 0}}) {
    SetLastError(0);
    EXPECT_FALSE(NamedSemaphore::Create("bad", initial, maximum));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

}  // namespace
