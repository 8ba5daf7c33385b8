/*
 * Runs a small adding service through the threading models of Service and checks results, worker
 * counts and shutdown. A client thread posts a request and blocks; the front desk thread receives
 * it and either handles it itself or leaves it to a worker, and the reply releases the client.
 * Semaphores and polling of thread states bring the service into a known situation before a test
 * acts on it. Handlers record their counts and thread ids in the service object, which therefore
 * has to outlive its threads.
 */
#include "foundation/threads/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/threads/semaphore.h"
#include "thread_test_support.h"

namespace foundation {
namespace {

using test::Eventually;
using test::RegisteredThread;
using test::ThreadLibTest;

// The code travels as args[0] with the operands behind it, so an addition has a count of 3.
enum : std::intptr_t { kAdd = 10, kBlock = 11 };

// Answers kAdd (a + b) and kBlock (waits on a gate first). In the threaded models the handler
// answers the client itself, as soon as it has read the arguments.
class Adder : public Service {
 public:
  using Service::Service;
  // The shutdown happens here and not in the base destructor, because by then the overrides and
  // the members used by the handlers would be gone.
  ~Adder() override {
    if (IsRunning()) Stop();
    // A hundred units are more than the tests ever block handlers, and the maximum of 1000 lets
    // the surplus be stored.
    for (int i = 0; i < 100; ++i) gate.Unlock();  // a handler still blocked there goes on
    WaitForThreads();
  }

  // Returned by OnStart; 0 makes Start fail.
  std::atomic<int> startResult{1};
  std::atomic<int> started{0}, cleanups{0}, workersBegun{0}, workersEnded{0}, handled{0},
      blocked{0};
  // Starts at 0, so a kBlock handler waits until a test unlocks the gate.
  Semaphore gate{0, 1000};
  std::mutex threadsLock;
  // Guarded by threadsLock, since several workers may insert at once.
  std::set<DWORD> handlerThreads;

 protected:
  int OnStart() override {
    ++started;
    return startResult;
  }
  void OnCleanup() override { ++cleanups; }
  void OnWorkerBegin() override { ++workersBegun; }
  void OnWorkerEnd() override { ++workersEnded; }
  int HandleRequest(DWORD client, int count, const std::intptr_t* args) override {
    {
      std::lock_guard lock(threadsLock);
      handlerThreads.insert(ThreadLib::CurrentThreadId());
    }
    int result = 0;
    if (args[0] == kAdd && count == 3) result = int(args[1] + args[2]);
    if (args[0] == kBlock) {
      // Raised before the wait, so a test that sees it knows the worker is occupied. The count of
      // handled requests rises only after the gate opens.
      ++blocked;
      gate.Lock();
      result = 1;
    }
    // Counted before the reply goes out, so a client that has its result is already included. In
    // the single-threaded model the return value serves as the answer, and replying here as well
    // would answer twice.
    ++handled;
    if (GetModel() != kSingleThreaded) ReplyToClient(client, result);
    return result;
  }
};

struct ModelCase {
  int model;
  unsigned bound;
};

class ServiceModels : public ThreadLibTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ServiceModels, ConcurrentClientsGetTheirOwnResults) {
  Adder service("Adder", GetParam().model, GetParam().bound);
  ASSERT_EQ(service.Start(), 1);
  EXPECT_EQ(service.IsRunning(), 1);
  constexpr int kClients = 6, kEach = 15;
  std::atomic<int> wrong{0};
  {
    std::vector<std::unique_ptr<RegisteredThread>> clients;
    for (int c = 0; c < kClients; ++c) {
      // The loop variable is captured by value because the thread may run after the loop has moved
      // on. Each sum is unique, for example 3004 for client 3 and request 4, so a result delivered
      // to the wrong client is noticed.
      clients.push_back(std::make_unique<RegisteredThread>([&, c] {
        for (int i = 0; i < kEach; ++i) {
          if (service.Post(kAdd, c * 1000, i) != c * 1000 + i) ++wrong;
        }
      }));
    }
  }
  EXPECT_EQ(wrong, 0);
  // 6 clients with 15 requests each make 90, with none lost or handled twice.
  EXPECT_EQ(service.handled, kClients * kEach);
  if (GetParam().model == Service::kSingleThreaded) {
    EXPECT_EQ(service.handlerThreads, std::set<DWORD>{service.GetFrontDeskId()});
  } else {
    // In the threaded models the front desk hands requests on and never runs the handler itself.
    EXPECT_EQ(service.handlerThreads.count(service.GetFrontDeskId()), 0u);
  }
  // A bound of 0 marks the models that have no limit to check.
  if (GetParam().bound) {
    EXPECT_LE(service.GetWorkerCount(), GetParam().bound);
  }
  EXPECT_EQ(service.Stop(), 1);
  EXPECT_EQ(service.IsRunning(), 0);
  EXPECT_EQ(service.cleanups, 1);
  EXPECT_EQ(service.GetWorkerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ServiceModels,
                         ::testing::Values(ModelCase{Service::kSingleThreaded, 0},
                                           ModelCase{Service::kMultiUnboundedNonpool, 0},
                                           ModelCase{Service::kMultiBoundedNonpool, 2},
                                           ModelCase{Service::kMultiStaticPool, 3},
                                           ModelCase{Service::kMultiBoundedDynamicPool, 2}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them to be unique; the model number gives both.
                           return "Model" + std::to_string(info.param.model);
                         });

TEST_F(ThreadLibTest, ServiceStartRules) {
  Adder running("Running", Service::kSingleThreaded, 0);
  ASSERT_EQ(running.Start(), 1);
  EXPECT_EQ(running.Start(), 0);  // already running
  EXPECT_EQ(running.IsRunning(), 1);
  // A request without arguments, or with a count of 0, is refused before it reaches the handler.
  EXPECT_EQ(running.PostRequest(0, nullptr), 0);
  std::intptr_t args[] = {kAdd, 1, 2};
  EXPECT_EQ(running.PostRequest(0, args), 0);
  EXPECT_EQ(running.PostRequest(3, args), 3);

  Adder refused("Refused", Service::kSingleThreaded, 0);
  // When OnStart refuses, Start reports failure, yet OnCleanup has still run once.
  refused.startResult = 0;
  EXPECT_EQ(refused.Start(), 0);
  EXPECT_EQ(refused.IsRunning(), 0);
  EXPECT_EQ(refused.cleanups, 1);
  EXPECT_EQ(refused.Post(kAdd, 1, 1), 0);  // the front desk ended

  Adder badModel("Bad", 5, 1);
  EXPECT_EQ(badModel.Start(), 0);
  // A static pool turns a bound of 0 into 20, while the single-threaded model keeps the 0.
  EXPECT_EQ(Adder("Pool", Service::kMultiStaticPool, 0).GetBound(), 20u);
  EXPECT_EQ(Adder("Single", Service::kSingleThreaded, 0).GetBound(), 0u);
}

TEST_F(ThreadLibTest, StaticPoolStartsTwentyWorkersForBoundZero) {
  Adder pool("Pool", Service::kMultiStaticPool, 0);
  ASSERT_EQ(pool.Start(), 1);
  EXPECT_EQ(pool.GetWorkerCount(), 20u);
  // The workers are counted once Start returns, but each calls OnWorkerBegin on its own thread,
  // perhaps later.
  ASSERT_TRUE(Eventually([&] { return pool.workersBegun == 20; }));
  EXPECT_EQ(pool.Stop(), 1);
}

TEST_F(ThreadLibTest, BusyPoolQueuesRequestForFirstIdleWorker) {
  Adder pool("Pool", Service::kMultiStaticPool, 1);
  ASSERT_EQ(pool.Start(), 1);
  // Starting at -1 tells a client that was never answered from one that got 0.
  int blockedResult = -1, queuedResult = -1;
  RegisteredThread first([&] { blockedResult = pool.Post(kBlock); });
  ASSERT_TRUE(Eventually([&] { return pool.blocked == 1; }));
  RegisteredThread second([&] { queuedResult = pool.Post(kAdd, 20, 22); });
  // Awaiting a reply means the front desk has already taken the request. With the one worker
  // blocked, it can then only be waiting in the queue.
  ASSERT_TRUE(Eventually(
      [&] { return ThreadLib::GetThreadState(second.Id()) == ThreadLib::kAwaitingReply; }));
  EXPECT_EQ(pool.handled, 0);  // waits in the pending queue
  pool.gate.Unlock();
  first.Join();
  second.Join();
  EXPECT_EQ(blockedResult, 1);
  EXPECT_EQ(queuedResult, 42);
  // The same worker handled both requests; no second one was started for the queued request.
  EXPECT_EQ(pool.handlerThreads.size(), 1u);
  pool.Stop();
}

TEST_F(ThreadLibTest, PausedServiceRefusesAllButStop) {
  // One model handles requests on the front desk and the other on workers, so the refusal is
  // checked on both paths.
  for (int model : {Service::kSingleThreaded, Service::kMultiStaticPool}) {
    Adder service("Paused", model, 2);
    ASSERT_EQ(service.Start(), 1);
    EXPECT_EQ(service.Pause(), 1);
    EXPECT_EQ(service.IsPaused(), 1);
    EXPECT_EQ(service.Pause(), 0);
    // The sum would be 3, so 0 shows that the request was refused.
    EXPECT_EQ(service.Post(kAdd, 1, 2), 0);
    EXPECT_EQ(service.Stop(), 1);
    EXPECT_EQ(service.IsPaused(), 0);
    EXPECT_EQ(service.IsRunning(), 0);
  }
}

// Clients blocked on a stopping service must hear failure, not success, for requests that
// never ran (queued) or never answered (in a terminated worker).
TEST_F(ThreadLibTest, StopFailsRequestsThatNeverRan) {
  Adder pool("Pool", Service::kMultiStaticPool, 1);
  ASSERT_EQ(pool.Start(), 1);
  int running = -1, queued = -1;
  RegisteredThread first([&] { running = pool.Post(kBlock); });
  ASSERT_TRUE(Eventually([&] { return pool.blocked == 1; }));
  RegisteredThread second([&] { queued = pool.Post(kAdd, 1, 1); });
  ASSERT_TRUE(Eventually(
      [&] { return ThreadLib::GetThreadState(second.Id()) == ThreadLib::kAwaitingReply; }));
  // Stop returns although the worker is still held at the gate, so it does not wait for a handler
  // to finish.
  EXPECT_EQ(pool.Stop(), 1);
  second.Join();
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(pool.handled, 0);
  first.Join();
  // The handler would have answered 1; the client hears 0 because the service stopped before the
  // reply.
  EXPECT_EQ(running, 0);
  pool.gate.Unlock();  // the stopped worker finishes its handler and ends
}

TEST_F(ThreadLibTest, BoundedNonpoolWorkersEndWhenQueueIsEmpty) {
  Adder service("Bounded", Service::kMultiBoundedNonpool, 2);
  ASSERT_EQ(service.Start(), 1);
  EXPECT_EQ(service.Post(kAdd, 2, 3), 5);
  // Both counters start at 0 and would match at once, so at least one worker must have begun.
  ASSERT_TRUE(Eventually(
      [&] { return service.workersEnded == service.workersBegun && service.workersBegun >= 1; }));
  EXPECT_EQ(service.GetWorkerCount(), 0u);
  service.Stop();
}

}  // namespace
}  // namespace foundation
