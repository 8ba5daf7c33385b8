#include "foundation/threads/thread_lib.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_env.h"
#include "thread_test_support.h"

namespace foundation {
namespace {

using test::Eventually;
using test::RegisteredThread;
using test::ThreadLibTest;

int ReturnSeven(void*) {
  return 7;
}

int CountCalls(void* counter) {
  ++*static_cast<std::atomic<int>*>(counter);
  return 1;
}

// Receives one message and replies with value + 1.
int EchoOnce(void*) {
  ThreadMessage m;
  const DWORD sender = ThreadLib::ReceiveMessage(&m);
  ThreadMessage reply{0, m.value + 1, m.data};
  ThreadLib::ReplyMessage(sender, &reply);
  return 0;
}

// Receives one message and ends without replying.
int ReceiveAndVanish(void*) {
  ThreadMessage m;
  ThreadLib::ReceiveMessage(&m);
  return 0;
}

int Throws(void*) {
  throw std::runtime_error("boom");
}

TEST_F(ThreadLibTest, RegistryOperationsRefuseWhatTheyCannotDo) {
  EXPECT_EQ(ThreadLib::AttachCurrentThread(), 0);  // the main thread is registered by Init
  EXPECT_EQ(ThreadLib::GetThreadState(mainId), ThreadLib::kRunning);
  const DWORD unknown = 1;  // never a user thread's id
  EXPECT_EQ(ThreadLib::ResumeThread(unknown), 0);
  EXPECT_EQ(ThreadLib::SetThreadName(unknown, "x"), 0);
  EXPECT_EQ(ThreadLib::SetPriority(unknown, 2), 0);
  EXPECT_EQ(ThreadLib::TerminateThread(unknown), 0);
  EXPECT_EQ(ThreadLib::TerminateThread(mainId), 0);  // not made here: cannot be stopped
  EXPECT_EQ(ThreadLib::SetPriority(mainId, 5), 0);
  EXPECT_EQ(ThreadLib::SetPriority(mainId, -1), 0);

  const DWORD id = ThreadLib::CreateThread(&ReturnSeven, nullptr, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ThreadLib::GetThreadState(id), ThreadLib::kCreated);
  EXPECT_EQ(ThreadLib::SetThreadName(id, "Worker"), 1);
  EXPECT_EQ(ThreadLib::GetThreadName(id), "Worker");
  EXPECT_EQ(ThreadLib::SetPriority(id, 1), 1);
  EXPECT_EQ(ThreadLib::ResumeThread(id), 1);
  EXPECT_EQ(ThreadLib::ResumeThread(id), 0);  // running already
  EXPECT_EQ(ThreadLib::WaitForThreadExit(id, -1), 1);
  EXPECT_EQ(ThreadLib::GetThreadState(id), -1);  // unregistered at its end
}

TEST_F(ThreadLibTest, BucketIgnoresLowestThreeBits) {
  for (DWORD id : {8u, 4096u, 123456u, 0xFFFFFFF8u}) {
    for (DWORD low = 1; low < 8; ++low)
      EXPECT_EQ(ThreadLib::BucketOf(id), ThreadLib::BucketOf(id | low)) << id;
    EXPECT_LT(ThreadLib::BucketOf(id), ThreadLib::kBucketCount);
  }
}

TEST_F(ThreadLibTest, ThreadNeverResumedDoesNotRunWhenTerminated) {
  std::atomic<int> calls{0};
  const DWORD id = ThreadLib::CreateThread(&CountCalls, &calls, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ThreadLib::TerminateThread(id), 1);
  EXPECT_EQ(ThreadLib::WaitForThreadExit(id, -1), 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ThreadLib::GetThreadState(id), -1);
}

TEST_F(ThreadLibTest, GuardedThreadEndsQuietlyOnException) {
  const int before = ThreadLib::GetThreadCount();
  const DWORD id = ThreadLib::CreateThread(&Throws, nullptr, 1);
  ThreadLib::SetThreadName(id, "Thrower");
  EXPECT_EQ(ThreadLib::CountThreadsNamed({"Thrower"}), 1);
  EXPECT_EQ(ThreadLib::CountThreadsNamed({"Other", "Thrower"}), 1);
  EXPECT_EQ(ThreadLib::CountThreadsNamed({"Other"}), 0);
  ThreadLib::ResumeThread(id);
  EXPECT_EQ(ThreadLib::WaitForThreadExit(id, -1), 1);
  EXPECT_EQ(ThreadLib::GetThreadCount(), before);
  EXPECT_EQ(ThreadLib::CountThreadsNamed({"Thrower"}), 0) << "an ended thread is not counted";
}

TEST_F(ThreadLibTest, SendToWaitingReceiverIsHandedOverDirectly) {
  const DWORD echo = ThreadLib::CreateThread(&EchoOnce, nullptr, 1);
  ThreadLib::ResumeThread(echo);
  ASSERT_TRUE(
      Eventually([&] { return ThreadLib::GetThreadState(echo) == ThreadLib::kWaitingReceiver; }));
  int payload = 0;
  ThreadMessage m{0, 41, &payload};
  EXPECT_EQ(ThreadLib::SendMessage(echo, &m), echo);
  EXPECT_EQ(m.peer, echo);
  EXPECT_EQ(m.value, 42);
  EXPECT_EQ(m.data, &payload);
  ThreadLib::WaitForThreadExit(echo, -1);

  // The sender waits for the reply in state 5 once its message was handed over.
  DWORD sender = 0;
  RegisteredThread client([&] {
    ThreadMessage request{0, 1, nullptr};
    ThreadLib::SendMessage(mainId, &request);
  });
  ThreadMessage received;
  sender = ThreadLib::ReceiveMessage(&received);
  EXPECT_EQ(sender, client.Id());
  EXPECT_EQ(ThreadLib::GetThreadState(sender), ThreadLib::kAwaitingReply);
  ThreadMessage reply{0, 2, nullptr};
  EXPECT_EQ(ThreadLib::ReplyMessage(sender, &reply), 1);
  client.Join();
}

TEST_F(ThreadLibTest, QueuedSendersAreReceivedInOrderAndAwaitReply) {
  std::vector<DWORD> senders;
  std::vector<std::unique_ptr<RegisteredThread>> clients;
  std::vector<int> results(3, -1);
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RegisteredThread>([&, i] {
      ThreadMessage m{0, i * 10, nullptr};
      results[std::size_t(i)] = ThreadLib::SendMessage(mainId, &m) ? m.value : -2;
    }));
    const DWORD id = clients.back()->Id();
    ASSERT_TRUE(
        Eventually([&] { return ThreadLib::GetThreadState(id) == ThreadLib::kQueuedSender; }));
    senders.push_back(id);
  }
  std::vector<DWORD> received;
  for (int i = 0; i < 3; ++i) {
    ThreadMessage m;
    received.push_back(ThreadLib::ReceiveMessage(&m));
    EXPECT_EQ(m.value, i * 10);
    EXPECT_EQ(ThreadLib::GetThreadState(received.back()), ThreadLib::kAwaitingReply);
  }
  EXPECT_EQ(received, senders);

  // A reply to a thread that does not wait for this thread's reply wakes nobody.
  ThreadMessage stray{0, 99, nullptr};
  EXPECT_EQ(ThreadLib::ReplyMessage(mainId, &stray), 0);
  for (std::size_t i = 0; i < 3; ++i) {
    ThreadMessage reply{0, int(100 + i), nullptr};
    EXPECT_EQ(ThreadLib::ReplyMessage(senders[i], &reply), 1);
    EXPECT_EQ(ThreadLib::ReplyMessage(senders[i], &reply), 0);  // answered already
  }
  clients.clear();
  EXPECT_EQ(results, (std::vector<int>{100, 101, 102}));
}

TEST_F(ThreadLibTest, ReplyOnBehalfOfTheReceiver) {
  DWORD client = 0;
  int result = -1;
  RegisteredThread sender([&] {
    ThreadMessage m{0, 1, nullptr};
    client = ThreadLib::SendMessage(mainId, &m);
    result = m.value;
  });
  ThreadMessage m;
  const DWORD from = ThreadLib::ReceiveMessage(&m);
  RegisteredThread helper([&] {
    ThreadMessage reply{0, 513, nullptr};
    EXPECT_EQ(ThreadLib::ReplyMessageTo(from, mainId, &reply), 1);
  });
  helper.Join();
  sender.Join();
  EXPECT_EQ(result, 513);
  EXPECT_EQ(client, helper.Id());  // the peer is the thread that wrote the reply
}

// A sender whose target ends (or is stopped) before answering must not read its own request
// back as a successful reply.
TEST_F(ThreadLibTest, SendFailsWhenTargetEndsOrIsTerminatedBeforeReplying) {
  for (bool terminate : {false, true}) {
    const DWORD target =
        ThreadLib::CreateThread(terminate ? &EchoOnce : &ReceiveAndVanish, nullptr, 1);
    if (!terminate) ThreadLib::ResumeThread(target);
    DWORD replied = 1;
    ThreadMessage m{0, 1, nullptr};
    RegisteredThread sender([&] { replied = ThreadLib::SendMessage(target, &m); });
    if (terminate) {  // the target never runs: the sender stays queued until it is stopped
      ASSERT_TRUE(Eventually(
          [&] { return ThreadLib::GetThreadState(sender.Id()) == ThreadLib::kQueuedSender; }));
    }
    if (terminate) ThreadLib::TerminateThread(target);
    sender.Join();
    EXPECT_EQ(replied, 0u) << (terminate ? "terminated" : "ended");
    ThreadLib::WaitForThreadExit(target, -1);
  }
}

// Suspension is cooperative: the thread stops at its next call into the library.
TEST_F(ThreadLibTest, SuspendedThreadPausesAtNextCallUntilResumed) {
  static std::atomic<int> sends;
  sends = 0;
  auto sendTwice = [](void* to) -> int {
    for (int i = 0; i < 2; ++i) {
      ThreadMessage m{0, i, nullptr};
      if (!ThreadLib::SendMessage(DWORD(reinterpret_cast<std::uintptr_t>(to)), &m)) return 0;
      ++sends;
    }
    return 1;
  };
  const DWORD worker =
      ThreadLib::CreateThread(sendTwice, reinterpret_cast<void*>(std::uintptr_t(mainId)), 1);
  ThreadLib::ResumeThread(worker);
  ThreadMessage m;
  ASSERT_EQ(ThreadLib::ReceiveMessage(&m), worker);
  EXPECT_EQ(ThreadLib::SuspendThread(worker), 1);
  ThreadMessage reply{0, 0, nullptr};
  ThreadLib::ReplyMessage(worker, &reply);
  ASSERT_TRUE(Eventually([&] { return sends == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ThreadLib::GetThreadState(worker), ThreadLib::kRunning);  // paused, not sending
  EXPECT_EQ(ThreadLib::ResumeSuspended(worker), 1);
  ASSERT_EQ(ThreadLib::ReceiveMessage(&m), worker);
  ThreadLib::ReplyMessage(worker, &reply);
  EXPECT_EQ(ThreadLib::WaitForThreadExit(worker, -1), 1);
  EXPECT_EQ(sends, 2);
}

// A thread blocked in the kernel (here opening a FIFO no one writes) never reaches a check:
// once the program ends, the wait for it is bounded and the process ends with a line naming
// it; a thread that ends in time is waited for as always.
TEST_F(ThreadLibTest, QuitWaitsBoundedForAThreadBlockedInTheKernel) {
  const std::string fifo = picora::test::MakeTempDir("fifo").string() + "/x.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  static std::string path;
  path = fifo;
  auto opens = [](void*) -> int {
    const int fd = ::open(path.c_str(), O_RDONLY);  // waits for a writer that never comes
    if (fd >= 0) ::close(fd);
    return 0;
  };
  ThreadLib::SetEndingBound(100);
  const DWORD quick = ThreadLib::CreateThread(&ReturnSeven, nullptr, 1);
  ThreadLib::ResumeThread(quick);
  EXPECT_EQ(ThreadLib::WaitForThreadExit(quick, -1), 1);
  EXPECT_EXIT(
      {
        const DWORD stuck = ThreadLib::CreateThread(opens, nullptr, 1);
        ThreadLib::SetThreadName(stuck, "scanner");
        ThreadLib::ResumeThread(stuck);
        ThreadLib::WaitForThreadExit(stuck, -1);
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "thread [0-9]+ \"scanner\" has not ended 100 ms into the quit");
  ThreadLib::SetEndingBound(-1);
}

}  // namespace
}  // namespace foundation
