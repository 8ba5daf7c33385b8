// The result queue between a request's worker and its client: the two-message limit,
// closing with blocked producers and consumers, what a closed queue frees, the end of a
// producer, the idle countdown of a query handle and the progress posted through it.
#include "catalog/storage/query_result_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "catalog/storage/date_count_map.h"
#include "catalog/storage/result_codes.h"

using namespace catalog;
using namespace std::chrono_literals;

namespace {

// Payload objects that count their own destruction.
std::atomic<int> g_destroyed{0};
// The queue holds payloads as untyped pointers, so this type shows whether the deleter chosen by
// data type reaches the right destructor. The counter is shared by several tests; each one that
// checks it sets it to zero first.
struct Counted : QueryResultData {
  ~Counted() override { ++g_destroyed; }
};

std::atomic<int> g_textsFreed{0};
// Takes void* because the queue does not know its payload's type. The cast is valid only for
// pointers made with new std::string, so use this deleter only with queues filled that way.
void CountingTextDeleter(void* p) {
  ++g_textsFreed;
  delete static_cast<std::string*>(p);
}

// True when the future is still waiting a short while from now: the call it stands for is
// blocked.
template <class T>
bool StillBlocked(std::future<T>& f) {
  // wait_for leaves the result in the future, so a caller can still use get() after unblocking the
  // call.
  return f.wait_for(50ms) == std::future_status::timeout;
}

std::string TakeText(QueryResultQueue& q, int& status, int& progress) {
  void* data = nullptr;
  if (q.Remove(data, status, progress) != 1) return "<none>";
  std::unique_ptr<std::string> text(static_cast<std::string*>(data));
  return text ? *text : "<null>";
}

}  // namespace

TEST(QueryResultQueue, ThirdMessageWaitsForTheConsumer) {
  // The payloads are addresses of local variables, so the queue must be of the type that never
  // frees them.
  QueryResultQueue q(kQueueDataNotOwned);
  int a = 1, b = 2, c = 3;
  ASSERT_EQ(q.Insert(&a, 0, 10), 1);
  ASSERT_EQ(q.Insert(&b, 0, 20), 1);
  // The launch policy matters: a deferred call would start only at get(), and wait_for would then
  // report deferred instead of a timeout.
  auto third = std::async(std::launch::async, [&] { return q.Insert(&c, 513, 100); });
  EXPECT_TRUE(StillBlocked(third)) << "two messages pending: the producer must wait";
  EXPECT_EQ(q.PendingCount(), 2);

  void* data = nullptr;
  int status = -1, progress = -1;
  ASSERT_EQ(q.Remove(data, status, progress), 1);
  EXPECT_EQ(data, &a);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(progress, 10);
  // Joining the producer here, before the next Remove, proves that one free place is enough: b is
  // still pending when c goes in.
  EXPECT_EQ(third.get(), 1) << "a removed message makes room for the waiting one";
  ASSERT_EQ(q.Remove(data, status, progress), 1);
  EXPECT_EQ(data, &b);
  ASSERT_EQ(q.Remove(data, status, progress), 1);
  EXPECT_EQ(data, &c);
  EXPECT_EQ(status, 513);
  EXPECT_EQ(progress, 100);
}

TEST(QueryResultQueue, CloseReleasesABlockedProducerAndFreesPendingData) {
  g_destroyed = 0;
  QueryResultQueue q(kQueueDataObject);
  ASSERT_EQ(q.Insert(new Counted, 0, 1), 1);
  ASSERT_EQ(q.Insert(new Counted, 0, 2), 1);
  // The pointer is kept outside the lambda because a refused Insert does not take ownership, and
  // the test has to free the object itself.
  auto* mine = new Counted;
  auto third = std::async(std::launch::async, [&] { return q.Insert(mine, 0, 3); });
  ASSERT_TRUE(StillBlocked(third));
  EXPECT_EQ(q.Close(), 1);
  EXPECT_EQ(third.get(), 0) << "a producer released by Close is refused";
  EXPECT_EQ(g_destroyed, 2) << "the two pending payloads are freed by the data type";
  delete mine;  // a refused payload stays the producer's
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(q.Insert(nullptr, 0, 0), 0) << "a closed queue refuses at once";
}

TEST(QueryResultQueue, CloseReleasesABlockedConsumer) {
  QueryResultQueue q(kQueueDataText);
  auto consumer = std::async(std::launch::async, [&] {
    void* data = nullptr;
    int status = 0, progress = 0;
    return q.Remove(data, status, progress);
  });
  ASSERT_TRUE(StillBlocked(consumer)) << "an open empty queue makes the consumer wait";
  EXPECT_EQ(q.Close(), 1);
  EXPECT_EQ(consumer.get(), 0);
}

TEST(QueryResultQueue, SecondCloseFreesNothing) {
  g_textsFreed = 0;
  // The deleter passed here is used in place of the one for the data type, which lets the test
  // count frees of plain strings.
  QueryResultQueue q(kQueueDataText, CountingTextDeleter);
  ASSERT_EQ(q.Insert(new std::string("a"), 0, 0), 1);
  ASSERT_EQ(q.Insert(nullptr, 0, 0), 1) << "null data is queued like any other";
  EXPECT_EQ(q.Close(), 1);
  EXPECT_EQ(g_textsFreed, 1) << "null data is not freed";
  EXPECT_EQ(q.Close(), 0);
  EXPECT_EQ(g_textsFreed, 1);
}

TEST(QueryResultQueue, NullDataIsDelivered) {
  QueryResultQueue q(kQueueDataText);
  ASSERT_EQ(q.Insert(nullptr, 0, 42), 1);
  int status = -1, progress = -1;
  EXPECT_EQ(TakeText(q, status, progress), "<null>");
  EXPECT_EQ(progress, 42);
}

TEST(QueryResultQueue, RemoveAfterCloseWaitsForAProducerStillRunning) {
  QueryResultQueue q(kQueueDataText);
  EXPECT_EQ(q.Close(), 1);
  // The producer has not been refused yet: Remove opens the queue again and waits.
  auto consumer = std::async(std::launch::async, [&] {
    int status = 0, progress = 0;
    return TakeText(q, status, progress);
  });
  ASSERT_TRUE(StillBlocked(consumer));
  // An accepted insert shows that the waiting Remove reopened the queue; had it stayed closed, the
  // answer would be 0 and the text would still belong to the caller.
  EXPECT_EQ(q.Insert(new std::string("late"), 0, 5), 1);
  EXPECT_EQ(consumer.get(), "late");
}

// The counterpart of the test above: once the queue has seen its producer end, by a final status
// taken or by a refused insert, Remove answers 0 and does not reopen and wait.
TEST(QueryResultQueue, RemoveAfterTheProducerEndedReturnsAtOnce) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing. They return void,
    // which the ASSERT macros inside them require.
    void (*end)(QueryResultQueue&);
  };
  const Case cases[] = {
      {"final message taken",
       [](QueryResultQueue& q) {
         ASSERT_EQ(q.Insert(nullptr, kQueryStatusDone, 100), 1);
         int status = 0, progress = 0;
         ASSERT_EQ(TakeText(q, status, progress), "<null>");
         EXPECT_EQ(status, kQueryStatusDone);
       }},
      {"insert refused after a time-out close",
       [](QueryResultQueue& q) {
         q.Close();
         // The refusal is what tells the queue that its producer has ended. Close alone would
         // leave the next Remove waiting for one more message.
         EXPECT_EQ(q.Insert(nullptr, 0, 50), 0);
       }},
      {"producer released by a close",
       [](QueryResultQueue& q) {
         ASSERT_EQ(q.Insert(nullptr, 0, 1), 1);
         ASSERT_EQ(q.Insert(nullptr, 0, 2), 1);
         auto blocked = std::async(std::launch::async, [&] { return q.Insert(nullptr, 0, 3); });
         ASSERT_TRUE(StillBlocked(blocked));
         q.Close();
         EXPECT_EQ(blocked.get(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueryResultQueue q(kQueueDataText);
    c.end(q);
    auto consumer = std::async(std::launch::async, [&] {
      int status = 0, progress = 0;
      return TakeText(q, status, progress);
    });
    // A consumer that waited here would wait forever: nothing more can come.
    ASSERT_EQ(consumer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(consumer.get(), "<none>");
  }
}

TEST(QueryResultQueue, EveryDataTypeFreesWhatItOwns) {
  // Run under the leak checker: any payload left unfreed is reported.
  g_destroyed = 0;
  // These types free their payload as an object, so four queues with one Counted each give four
  // destructions.
  for (int type : {0, 1, 2, 10}) {
    QueryResultQueue q(type);
    ASSERT_EQ(q.Insert(new Counted, 0, 0), 1);
    q.Close();
  }
  EXPECT_EQ(g_destroyed, 4);
  // These types hold heap strings. Nothing counts them here, so a wrong deleter shows up only
  // under the leak checker.
  for (int type : {3, 4, 5, 6, 7, 9}) {
    QueryResultQueue q(type);
    ASSERT_EQ(q.Insert(new std::string("text"), 0, 0), 1);
    q.Close();
  }
  {
    QueryResultQueue q(8);
    auto* record = new QueryTextsRecord;
    record->text = "a";
    // The record owns this vector in turn, so freeing type 8 must release both allocations.
    record->texts = new std::vector<std::string>{"b", "c"};
    ASSERT_EQ(q.Insert(record, 0, 0), 1);
    q.Close();
  }
  {
    QueryResultQueue q(11);
    auto* map = new DateCountMap;
    map->Add(DBDateTime::FromValue(10000), 2);
    ASSERT_EQ(q.Insert(map, 0, 0), 1);
    q.Close();
  }
  {
    int notOwned = 7;
    QueryResultQueue q(12);
    ASSERT_EQ(q.Insert(&notOwned, 0, 0), 1);
    q.Close();
    EXPECT_EQ(notOwned, 7);
  }
  for (int type = 0; type <= 12; ++type)
    EXPECT_EQ(DeleterForDataType(type) == nullptr, type == 12) << "type " << type;
}

TEST(QueryResultQueue, MessagesCrossThreadsInOrderWhileClosedAtRandom) {
  // One producer, one consumer and a closer: every message arrives once and in order, a
  // refused one is freed by its producer, and nobody hangs.
  for (int round = 0; round < 20; ++round) {
    QueryResultQueue q(kQueueDataObject);
    g_destroyed = 0;
    constexpr int kMessages = 2000;
    std::atomic<int> produced{0};
    std::thread producer([&] {
      for (int i = 0; i < kMessages; ++i) {
        auto* c = new Counted;
        // Only the last message, i = 1999, carries the final status that stops the consumer. A
        // refusal ends the producer early, with exactly one payload left for it to delete.
        if (!q.Insert(c, i + 1 == kMessages ? kQueryStatusDone : 0, i)) {
          delete c;
          return;
        }
        ++produced;
      }
    });
    int received = 0;
    std::thread consumer([&] {
      void* data = nullptr;
      int status = 0, progress = 0, last = -1;
      while (q.Remove(data, status, progress)) {
        // Greater than, not last + 1: a close frees whatever is pending, so the consumer may see 7
        // and then 10.
        EXPECT_GT(progress, last) << "messages arrive in order (a close may drop some)";
        last = progress;
        ++received;
        delete static_cast<Counted*>(data);
        if (status != 0) break;
      }
    });
    std::thread closer([&] {
      // Even rounds close at once; odd rounds wait from 50 microseconds in round 1 to 950 in round
      // 19, so the close lands at different points of the exchange.
      if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
      q.Close();
    });
    producer.join();
    closer.join();
    consumer.join();
    // Remove can reopen a closed queue, so messages may be pending again. They must be freed
    // before the count below, and only after the joins, when no thread can add more.
    q.Close();
    // Compared only after the joins, because the producer counts a message after Insert returns,
    // when the consumer may already have it.
    EXPECT_LE(received, produced.load());
    // Each accepted payload is destroyed once, by the consumer or by a close, and a refused one by
    // the producer. With 500 accepted the count is 501; with all 2000 accepted it is 2000.
    EXPECT_EQ(g_destroyed, produced.load() + (produced.load() < kMessages ? 1 : 0));
  }
}

TEST(QueryHandle, IdleCountdownClosesTheQueue) {
  QueryResultQueue q(kQueueDataText);
  QueryHandle handle(&q, nullptr);
  EXPECT_EQ(handle.Countdown(), QueryHandle::kIdleTicks);
  // Starting at 1 spends all ticks but one, so the next Tick is the one that reaches zero.
  for (int i = 1; i < QueryHandle::kIdleTicks; ++i) ASSERT_FALSE(handle.Tick()) << i;
  EXPECT_TRUE(q.IsOpen());
  EXPECT_TRUE(handle.Tick()) << "the 60th tick without a fetch closes the queue";
  EXPECT_FALSE(q.IsOpen());
  EXPECT_FALSE(handle.Tick()) << "it closes once";

  // While the client waits in Remove the countdown stands still; a fetch restarts it.
  QueryResultQueue q2(kQueueDataText);
  QueryHandle h2(&q2, nullptr);
  // The fetch goes through the handle, not the queue, because the countdown belongs to the handle.
  auto consumer = std::async(std::launch::async, [&] {
    void* data = nullptr;
    int status = 0, progress = 0;
    return h2.Remove(data, status, progress);
  });
  ASSERT_TRUE(StillBlocked(consumer));
  EXPECT_EQ(h2.Countdown(), -1);
  // Twice the idle limit, so a countdown that kept running would certainly have closed the queue.
  for (int i = 0; i < 2 * QueryHandle::kIdleTicks; ++i) EXPECT_FALSE(h2.Tick());
  EXPECT_TRUE(q2.IsOpen());
  ASSERT_EQ(q2.Insert(nullptr, 0, 0), 1);
  EXPECT_EQ(consumer.get(), 1);
  EXPECT_EQ(h2.Countdown(), QueryHandle::kIdleTicks);
}

TEST(HandleMessage, CarriesAPointerSizedSlotOnly) {
  QueryResultQueue q(kQueueDataText);
  QueryHandle handle(&q, nullptr);
  HandleMessage m(&handle);
  EXPECT_EQ(m.GetHandle(), &handle);
  HandleMessage copy = m;
  EXPECT_EQ(copy.GetHandle(), &handle);

  // A slot of another width (a 4-byte handle of a 32-bit peer) reads as none.
  HandleMessage narrow;
  const std::uint32_t four = 0x12345678;
  narrow.SetAt(0, foundation::ByteBlob(&four, sizeof four));
  EXPECT_EQ(narrow.GetHandle(), nullptr);
  EXPECT_EQ(HandleMessage().GetHandle(), nullptr);
}

TEST(ResultQueueProgress, PostsTextsAndPercentagesAndTheFinalStatus) {
  QueryResultQueue q(kQueueDataText);
  std::vector<std::tuple<std::string, int, int>> got;
  auto drain = [&] {
    int status = 0, progress = 0;
    // The loop checks PendingCount first because Remove on an open, empty queue would block this
    // thread, which is also the producer.
    while (q.PendingCount() > 0) {
      std::string t = TakeText(q, status, progress);
      got.emplace_back(t, status, progress);
    }
  };
  {
    ResultQueueProgress p(&q);
    // Four steps in total, so each step is worth 25 percent.
    p.Start(0, 0, 4, 1);
    EXPECT_TRUE(p.SetTextAndStep(JobText(1, "Asset"), 1));
    EXPECT_TRUE(p.SetText(JobText(1, "Asset"))) << "the same text posts nothing";
    EXPECT_TRUE(p.Step(1));
    // The 25 and 50 percent messages have filled the queue. Without this drain the next post would
    // wait forever, as no other thread consumes.
    drain();
    EXPECT_TRUE(p.SetTextAndStep(JobText(1, "Folder"), 1));
    p.Finish();
    drain();
  }
  // The message with status 513 is posted when p leaves its scope, so it can be collected only
  // here.
  drain();
  const std::vector<std::tuple<std::string, int, int>> want = {
      {"1,Asset", 0, 25},   {"1,Asset", 0, 50},     {"1,Folder", 0, 75},
      {"1,Folder", 0, 100}, {"1,Folder", 513, 100},
  };
  EXPECT_EQ(got, want);
}

TEST(ResultQueueProgress, AnswersFalseOnceTheClientCancelled) {
  QueryResultQueue q(kQueueDataText);
  ResultQueueProgress p(&q);
  p.Start(0, 0, 10, 1);
  ASSERT_TRUE(p.SetTextAndStep("1,a", 1));
  q.Close();
  EXPECT_FALSE(p.SetTextAndStep("1,b", 1));
  EXPECT_FALSE(p.Step(1));
  EXPECT_FALSE(p.SetText("1,c"));

  // Without a queue nothing is posted and nothing is cancelled.
  ResultQueueProgress none(nullptr);
  // Progress is still computed without a queue: one step of four gives 25.
  none.Start(0, 0, 4, 1);
  EXPECT_TRUE(none.SetTextAndStep("x", 1));
  EXPECT_EQ(none.Percent(), 25);
}

TEST(ResultQueueProgress, TextsAreNeverPostedAsAnotherKindOfData) {
  g_destroyed = 0;
  QueryResultQueue q(kQueueDataObject);
  {
    ResultQueueProgress p(&q);
    p.Start(0, 0, 2, 1);
    ASSERT_TRUE(p.SetTextAndStep("1,a", 1));
    // A non-null start value, so that the null found afterwards must have been written by Remove.
    void* data = reinterpret_cast<void*>(1);
    int status = 0, progress = 0;
    ASSERT_EQ(q.Remove(data, status, progress), 1);
    EXPECT_EQ(data, nullptr) << "an object queue would free a text as an object";
    EXPECT_EQ(progress, 50);
  }
  q.Close();
}
