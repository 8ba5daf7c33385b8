// The change notification queue: merging, the hold-back of repeats, and posting from
// several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"

using namespace catalog;

namespace {

// The queue reads time through the closure from Source, which holds a pointer to this Clock, so a
// Clock must outlive its queue and stay where it is; the tests declare it first. Writing to now
// moves time on without sleeping.
struct Clock {
  std::uint32_t now = 1000;
  ChangeNotificationQueue::TickSource Source() {
    return [this] { return now; };
  }
};

std::unique_ptr<ClientMessage> Change(const char* folder, std::uint32_t mask) {
  return std::make_unique<ChangeNotification>(folder, mask);
}

// The reference cast throws std::bad_cast if the message is of another kind. The result points
// into the message and is valid only while its owner lives.
const ChangeNotification& AsChange(const std::unique_ptr<ClientMessage>& m) {
  return dynamic_cast<const ChangeNotification&>(*m);
}

}  // namespace

TEST(CatalogNotificationQueue, MergesChangesOfOneCatalogOnly) {
  Clock clock;
  ChangeNotificationQueue q(clock.Source());
  EXPECT_EQ(q.Take(), nullptr) << "an empty queue gives nothing";
  EXPECT_EQ(q.Post(Change("/a/", 16)), 1);
  EXPECT_EQ(q.Post(Change("/a/", 32)), 1);
  EXPECT_EQ(q.Post(Change("/b/", 4)), 1);
  // This change joins the /a/ entry that already waits ahead of /b/, so the count stays at two and
  // the mask becomes 16 | 32 | 1 = 49.
  EXPECT_EQ(q.Post(Change("/a/", 1)), 1);
  EXPECT_EQ(q.PendingCount(), 2u);

  auto first = q.Take();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AsChange(first).Folder(), "/a/");
  EXPECT_EQ(AsChange(first).Mask(), 49u);
  auto second = q.Take();
  ASSERT_NE(second, nullptr) << "another catalog's change is not held back";
  EXPECT_EQ(AsChange(second).Folder(), "/b/");
  EXPECT_EQ(AsChange(second).Mask(), 4u);
  EXPECT_EQ(q.Take(), nullptr);
}

TEST(CatalogNotificationQueue, HoldsBackARepeatForHalfASecond) {
  const struct {
    const char* name;
    std::uint32_t startTick;
    const char* folder;
    std::uint32_t mask;
    std::uint32_t after;  // ms after the first delivery
    bool delivered;
  } cases[] = {
      {"same change 100 ms later", 1000, "/a/", 16, 100, false},
      {"same change 499 ms later", 1000, "/a/", 16, 499, false},
      {"same change 500 ms later", 1000, "/a/", 16, 500, true},
      {"other mask at once", 1000, "/a/", 32, 0, true},
      {"other catalog at once", 1000, "/b/", 16, 0, true},
      {"tick counter wraps", 0xFFFFFF00u, "/a/", 16, 600, true},
      {"tick counter wraps early", 0xFFFFFF00u, "/a/", 16, 300, false},
  };
  for (const auto& c : cases) {
    Clock clock;
    clock.now = c.startTick;
    ChangeNotificationQueue q(clock.Source());
    q.Post(Change("/a/", 16));
    ASSERT_NE(q.Take(), nullptr) << c.name;
    // The sum may wrap: 0xFFFFFF00 + 600 gives 344, yet the unsigned difference from the start is
    // still 600, so the change is due. With 300 the reading is 44 and the difference 300, so it
    // waits.
    clock.now = c.startTick + c.after;
    q.Post(Change(c.folder, c.mask));
    auto m = q.Take();
    EXPECT_EQ(m != nullptr, c.delivered) << c.name;
    if (!c.delivered) {
      EXPECT_EQ(q.PendingCount(), 1u) << c.name << ": it waits";
      clock.now += 500;
      EXPECT_NE(q.Take(), nullptr) << c.name << ": and comes later";
    }
  }
}

// Order is kept across catalogs: the /b/ change would be free to go by itself, but it waits until
// the /a/ repeat ahead of it is due.
TEST(CatalogNotificationQueue, AHeldNotificationHoldsTheOnesBehindIt) {
  Clock clock;
  ChangeNotificationQueue q(clock.Source());
  q.Post(Change("/a/", 16));
  ASSERT_NE(q.Take(), nullptr);
  q.Post(Change("/a/", 16));
  q.Post(Change("/b/", 2));
  EXPECT_EQ(q.Take(), nullptr);
  EXPECT_EQ(q.PendingCount(), 2u);
  clock.now += 500;
  EXPECT_EQ(AsChange(q.Take()).Folder(), "/a/");
  EXPECT_EQ(AsChange(q.Take()).Folder(), "/b/");
}

TEST(CatalogNotificationQueue, PendingNotificationsGoWithTheQueue) {
  static int destroyed = 0;
  struct Counted : ChangeNotification {
    using ChangeNotification::ChangeNotification;
    // The counter is static because a local class cannot use automatic variables of the function
    // around it.
    ~Counted() override { ++destroyed; }
  };
  {
    ChangeNotificationQueue q;
    q.Post(std::make_unique<Counted>("/a/", 1));
    q.Post(std::make_unique<Counted>("/a/", 2));  // merged and deleted at once
    EXPECT_EQ(destroyed, 1);
  }
  // The first object, still waiting when the queue goes out of scope, is deleted along with the
  // queue.
  EXPECT_EQ(destroyed, 2);
}

TEST(CatalogNotificationQueue, SerialisesTheMask) {
  ChangeNotification n("/a/", 0x01020304u);
  n.Serialize();
  // The mask is written with its lowest byte first.
  EXPECT_EQ(n.Data(), std::string("\x04\x03\x02\x01", 4));
  ChangeNotification m("/a/", 0);
  EXPECT_FALSE(m.Merge(ClientMessage("/a/", 2, 1))) << "another kind never merges";
}

TEST(CatalogNotificationQueue, ThreadsPostAndTakeAtOnce) {
  // Every take is a second after the last: nothing is held back, so every bit posted
  // arrives exactly in the masks taken.
  std::atomic<std::uint32_t> ticks{0};
  ChangeNotificationQueue q([&] { return ticks += 1000; });
  std::atomic<bool> done{false};
  std::uint32_t seen = 0;
  int taken = 0;
  std::thread taker([&] {
    while (!done.load()) {
      if (auto m = q.Take()) {
        seen |= AsChange(m).Mask();
        ++taken;
      }
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&q, t] {
      // Thread t owns bits t * 8 to t * 8 + 7, so the four threads together cover all 32 bits. Odd
      // threads post to /a/ and even ones to /b/, so two threads compete to merge into each
      // catalog.
      for (int i = 0; i < 2000; ++i) q.Post(Change(t % 2 ? "/a/" : "/b/", 1u << (i % 8 + t * 8)));
    });
  for (auto& p : posters) p.join();
  done = true;
  // seen and taken are plain variables written by the taker; they may be read here only after this
  // join. The taker can stop with entries still waiting, which the loop below collects.
  taker.join();
  EXPECT_LE(q.PendingCount(), 2u) << "one waiting notification per catalog at most";
  while (auto m = q.Take()) seen |= AsChange(m).Mask();
  EXPECT_EQ(seen, 0xFFFFFFFFu);
  // The posters make 4 * 2000 = 8000 posts, and merging can only lower the number of
  // notifications.
  EXPECT_LE(taken, 8000);
}
