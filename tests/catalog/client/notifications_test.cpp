// Change notifications from the catalog's queue to the registered handler: when a drain
// delivers, what a notification carries, and the guard's drain on every way out.
#include "catalog/client/notifications.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// The Clocked tests post changes to a queue of their own, end a guard's scope to make it drain,
// and compare what the recorder collected. Time moves only when a test adds to the clock, so the
// half-second hold on repeats is checked to the millisecond. Notify and Count share a lock because
// delivery by the manager's tick can overlap the test's polling. The DBNotification tests need no
// queue and check packing, unpacking and conversion directly.
struct Recorder : CNotificationHandlers {
  struct Seen {
    int kind;
    std::string path;
    std::int32_t mask;
  };
  std::mutex lock;
  std::vector<Seen> seen;
  int Notify(CDBNotification& n) override {
    std::lock_guard g(lock);
    seen.push_back({n.GetKind(), n.GetPath(), n.GetMask()});
    return 1;
  }
  std::size_t Count() {
    std::lock_guard g(lock);
    return seen.size();
  }
};

struct Clocked : ::testing::Test {
  // Milliseconds. Atomic because the manager's tick can read the time while a test moves it.
  std::atomic<std::uint32_t> now{100000};
  // Declared after the clock its lambda reads, so the clock exists before the queue and outlives
  // it.
  ChangeNotificationQueue queue{[this] { return now.load(); }};
  Recorder handler;
  void Change(std::uint32_t mask, const std::string& folder = "/cat/") {
    queue.Post(std::make_unique<ChangeNotification>(folder, mask));
  }
  // One request: the guard drains when it ends.
  void Request() { NotificationGuard guard(&handler, queue); }
};

TEST_F(Clocked, SameMaskWithinHalfASecondWaitsForALaterDrain) {
  Change(1);
  Request();
  ASSERT_EQ(handler.Count(), 1u);
  // With the first delivery at 100000, the repeat posted at 100100 is still held at 100499 and
  // goes out at 100500. The hold counts from the last delivery, not from the post.
  now += 100;
  Change(1);
  Request();
  EXPECT_EQ(handler.Count(), 1u);
  now += 399;
  Request();
  EXPECT_EQ(handler.Count(), 1u);
  now += 1;  // 500 ms after the first delivery
  Request();
  ASSERT_EQ(handler.Count(), 2u);
  EXPECT_EQ(handler.seen[1].mask, 1);
  EXPECT_EQ(handler.seen[1].path, "/cat/");
  EXPECT_EQ(handler.seen[1].kind, CDBNotification::kChange);
}

TEST_F(Clocked, DifferentMasksGoTogether) {
  Change(1);
  Request();
  // The clock has not moved since mask 1 went out, so the hold cannot apply to the queue as a
  // whole.
  Change(16);
  Change(32, "/other/");
  Request();
  ASSERT_EQ(handler.Count(), 3u);
  EXPECT_EQ(handler.seen[1].mask, 16);
  EXPECT_EQ(handler.seen[2].path, "/other/");
  EXPECT_EQ(handler.seen[2].mask, 32);
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(Clocked, WithoutHandlerNotificationsWaitForTheFirstRegisteredDrain) {
  Change(1);
  Change(2, "/b/");
  { NotificationGuard none(nullptr, queue); }
  // A drain without a handler keeps the changes queued instead of dropping them.
  EXPECT_EQ(queue.PendingCount(), 2u);
  Request();
  EXPECT_EQ(handler.Count(), 2u);
}

TEST_F(Clocked, GuardDrainsWhenTheRequestThrows) {
  Change(4);
  EXPECT_THROW(
      {
        NotificationGuard guard(&handler, queue);
        throw std::runtime_error("request failed");
      },
      std::runtime_error);
  EXPECT_EQ(handler.Count(), 1u);
}

TEST_F(Clocked, HeldBackChangeArrivesByTheManagersTickWithoutARequest) {
  EnsureThreadLib();
  auto options = FastOptions();
  // Points the manager at the fixture's queue, so its ticks follow the clock set here.
  options.queue = &queue;
  CConnectionManager manager(options);
  SetNotificationHandlers(&handler);
  manager.Init(0);
  Change(8);
  ASSERT_TRUE(WaitFor([&] { return handler.Count() == 1; }));
  Change(8);  // a repeat within 500 ms: held back
  // Real time passes for ticks to run while the fixture's clock stands still, so an early delivery
  // would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(handler.Count(), 1u);
  now += 600;
  EXPECT_TRUE(WaitFor([&] { return handler.Count() == 2; }));
  // The manager goes down before the handler is unregistered, and both before the fixture destroys
  // the handler and queue.
  manager.UnInit();
  SetNotificationHandlers(nullptr);
}

TEST(DBNotification, PackedForms) {
  struct Case {
    int kind;
    std::int32_t first, second;
    std::vector<std::uint8_t> packed;
  };
  // Values are packed as 32-bit little-endian: 0x01020304 becomes 4, 3, 2, 1. The plain kind
  // carries both values in eight bytes, a change only the first in four.
  const std::vector<Case> cases = {
      {CDBNotification::kPlain, 1, -2, {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
      {CDBNotification::kPlain, 0x01020304, 0, {4, 3, 2, 1, 0, 0, 0, 0}},
      {CDBNotification::kChange, 255, 0, {255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CDBNotification n(c.kind, "/x/");
    n.SetValues(c.first, c.second);
    n.Pack();
    EXPECT_EQ(n.GetPayload(), c.packed);
    EXPECT_EQ(n.GetPayloadSize(), int(c.packed.size()));
    CDBNotification back(c.kind, "/x/");
    back.SetPayload(c.packed);
    ASSERT_TRUE(back.Unpack());
    EXPECT_EQ(back.GetFirst(), c.first);
    if (c.kind == CDBNotification::kPlain) {
      EXPECT_EQ(back.GetSecond(), c.second);
    }
  }
  // A payload shorter than its kind needs is refused, the values untouched.
  for (auto [kind, size] : {std::pair{0, 7}, std::pair{1, 3}, std::pair{0, 0}}) {
    // Sizes 7 and 3 are one byte short of the two forms.
    CDBNotification n(kind, "");
    n.SetValues(9, 9);
    n.SetPayload(std::vector<std::uint8_t>(std::size_t(size), 0xAA));
    EXPECT_FALSE(n.Unpack());
    EXPECT_EQ(n.GetFirst(), 9);
  }
}

TEST(DBNotification, MadeFromQueuedMessages) {
  auto change = CDBNotification::FromMessage(ChangeNotification("/c/", 32));
  EXPECT_EQ(change->GetKind(), CDBNotification::kChange);
  EXPECT_EQ(change->GetMask(), 32);
  EXPECT_EQ(change->GetPath(), "/c/");
  ClientMessage plain("/p/", 0, 7);
  auto two = CDBNotification::FromMessage(plain);
  EXPECT_EQ(two->GetKind(), CDBNotification::kPlain);
  EXPECT_EQ(two->GetFirst(), 7);
  // The test never calls Pack, so FromMessage has to return the payload already packed.
  EXPECT_EQ(two->GetPayloadSize(), 8);
}

TEST(NotificationHandlers, BaseAnswersOne) {
  CNotificationHandlers base;
  CDBNotification n(1, "/a/");
  EXPECT_EQ(base.Notify(n), 1);
}

}  // namespace
