/*
 * Checks a keyed collection that walks in order of addition, a counter that signals events when it
 * reaches or leaves zero, an integer hash map and a string hash. Ownership is observed through
 * records that count their own deletion. The counter is tested by subclasses that override its
 * change hook, once to count calls and once to hold the last thread inside it for a while.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/containers/collection.h"
#include "foundation/containers/int_hash_map.h"
#include "foundation/containers/interlocked.h"

namespace {

using foundation::CollectionClass;
using foundation::CollectionClassBase;
using foundation::CWhenZero;
using foundation::IntHashMap;

// Adds one to the caller's counter when deleted; without a counter the deletion goes unrecorded.
// The counter must outlive the record.
struct Record {
  explicit Record(int* deletions = nullptr) : deletions(deletions) {}
  virtual ~Record() {
    if (deletions) ++*deletions;
  }
  int* deletions;
};

TEST(CollectionClass, WalksInOrderOfAdditionAndRefusesDuplicateIds) {
  int deletions = 0;
  {
    CollectionClass<Record> c;
    auto* r30 = new Record(&deletions);
    auto* r10 = new Record(&deletions);
    EXPECT_EQ(c.GetFirst(), nullptr);
    EXPECT_TRUE(c.Add(30, r30));
    EXPECT_TRUE(c.Add(10, r10));
    Record duplicate;
    // A refused record stays with the caller. This one lives on the stack, so the collection must
    // not delete it.
    EXPECT_FALSE(c.Add(30, &duplicate));
    EXPECT_EQ(c.Lookup(10), r10);
    EXPECT_EQ(c.Lookup(20), nullptr);
    // Past the largest id and then that id again, as ascending adds meet them.
    auto* r40 = new Record(&deletions);
    EXPECT_TRUE(c.Add(40, r40));
    EXPECT_FALSE(c.Add(40, &duplicate));
    EXPECT_EQ(c.Lookup(40), r40);
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c.GetFirst(), r30);
    EXPECT_EQ(c.GetNext(), r10);
    EXPECT_EQ(c.GetNext(), r40);
    EXPECT_EQ(c.GetNext(), nullptr);
    EXPECT_EQ(c.GetNext(), nullptr);
    EXPECT_EQ(c.GetFirst(), r30);  // starts again
  }
  EXPECT_EQ(deletions, 3);
}

TEST(CollectionClassBase, NonOwningLeavesRecordsAlive) {
  int deletions = 0;
  Record a(&deletions), b(&deletions);
  {
    CollectionClassBase<std::string, Record> c(false);
    c.Add("a", &a);
    c.Add("b", &b);
    c.RemoveAll();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.Lookup("a"), nullptr);
  }
  EXPECT_EQ(deletions, 0);
}

// Counts hook calls so tests can see when a change was (not) reported.
class CountingZero : public CWhenZero<unsigned char> {
 public:
  using CWhenZero<unsigned char>::operator=;
  int changes = 0;

 protected:
  // Calls the base version too, so that counting adds to its work instead of replacing it.
  void OnChange(unsigned char n, unsigned char o) override {
    ++changes;
    CWhenZero<unsigned char>::OnChange(n, o);
  }
};

TEST(CWhenZero, EventsFollowZeroAndNonZero) {
  // Assigning a plain number works through the using declaration in the class, because a derived
  // class's own assignment operators hide those of its base.
  CountingZero v;
  EXPECT_TRUE(v.ZeroEvent().IsSet());
  EXPECT_FALSE(v.NonZeroEvent().IsSet());
  v = 0;  // same value: no hook, no event change
  EXPECT_EQ(v.changes, 0);
  v = 5;
  EXPECT_FALSE(v.ZeroEvent().IsSet());
  EXPECT_TRUE(v.NonZeroEvent().IsSet());
  v = 3;
  EXPECT_TRUE(v.NonZeroEvent().IsSet());
  // Two changes were made, 0 to 5 and 5 to 3; the assignment of an equal value did not count.
  EXPECT_EQ(v.changes, 2);
  v.Decrement(3);
  EXPECT_TRUE(v.ZeroEvent().IsSet());
  EXPECT_FALSE(v.NonZeroEvent().IsSet());
  EXPECT_EQ(v.Decrement(1), 255);  // 8-bit arithmetic wraps
  // Continues from the wrapped value: 255 + 2 = 257, which is 1 in eight bits.
  EXPECT_EQ(v.Increment(2), 1);
}

TEST(CWhenZero, AnotherThreadWaitsUntilZero) {
  CWhenZero<int> busy;
  // Set before the worker starts, since a counter still at its initial zero would let the wait
  // return at once.
  busy = 2;
  std::thread worker([&] {
    busy.Decrement();
    busy.Decrement();
  });
  EXPECT_EQ(busy.ZeroEvent().Wait(), platform::WAIT_OBJECT_0);
  // The counter is on this stack, so the join also keeps it alive until the worker has left its
  // second decrement.
  worker.join();
  EXPECT_EQ(busy.Get(), 0);
}

// The last decrement is still inside the counter (its hook, under the lock) after the zero
// event is set; an owner that frees the counter when the wait returns must not get there first.
class SlowToLeave : public CWhenZero<int> {
 public:
  using CWhenZero<int>::operator=;
  std::atomic<bool>* inside = nullptr;

 protected:
  void OnChange(int n, int o) override {
    CWhenZero<int>::OnChange(n, o);
    // The assignment of 1 also comes through here; only the step down to zero is to be held up.
    if (n != 0) return;
    inside->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    inside->store(false);
  }
};

TEST(CWhenZero, WaitUntilZeroReturnsOnlyOnceTheLastThreadHasLeft) {
  std::atomic<bool> inside{false};
  auto busy = std::make_unique<SlowToLeave>();
  busy->inside = &inside;
  *busy = 1;
  std::thread worker([counter = busy.get()] { counter->Decrement(); });
  busy->WaitUntilZero();
  EXPECT_FALSE(inside.load());
  // Freed before the join, so only the wait above keeps the worker from touching a deleted
  // counter.
  busy.reset();  // what a dialog's destructor does next
  worker.join();
}

TEST(IntHashMap, FindsNegativeKeysInAbsoluteRemainderBucket) {
  // In C++ the remainder of -5 by 7 is -5, so the bucket is its absolute value. Keys -5 and 5
  // therefore share bucket 5 below and must be told apart by comparing keys.
  EXPECT_EQ(IntHashMap<>::BucketOf(-5, 7), 5);
  IntHashMap<int> m(7);
  EXPECT_EQ(m.GetBucketCount(), 7);
  // Starts as true to show that a failed search writes false.
  bool found = true;
  EXPECT_EQ(m.Find(1, found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_TRUE(m.Insert(-5, 50));
  EXPECT_TRUE(m.Insert(5, 55));
  EXPECT_FALSE(m.Insert(5, 56));  // present: refused
  int* v = m.Find(-5, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(*v, 50);
  EXPECT_EQ(*m.Find(5, found), 55);
}

TEST(IntHashMap, GrowsThroughPrimeSequenceAndKeepsEveryPair) {
  IntHashMap<int> m;
  EXPECT_EQ(m.GetBucketCount(), 3);
  for (int k = 0; k < 200; ++k) ASSERT_TRUE(m.Insert(k * 7 - 300, k));
  // 163 buckets hold at most 146 pairs under the 0.9 limit, so the table moves on to 331, whose
  // limit of 297 is enough for 200.
  EXPECT_EQ(m.GetBucketCount(), 331);  // 200 > 0.9 * 163
  bool found = false;
  for (int k = 0; k < 200; ++k) {
    int* v = m.Find(k * 7 - 300, found);
    ASSERT_TRUE(found) << k;
    EXPECT_EQ(*v, k);
  }
  int key = 0, value = 0, seen = 0;
  for (bool more = m.GetFirst(key, value); more; more = m.GetNext(key, value)) ++seen;
  EXPECT_EQ(seen, 200);
  EXPECT_TRUE(m.Remove(-300));
  EXPECT_FALSE(m.Remove(-300));
  EXPECT_EQ(m.GetCount(), 199);
}

TEST(HashString, MatchesSignedByteFormula) {
  struct Case {
    const char* text;
    std::uint32_t buckets;
    std::uint32_t expected;
  };
  // Worked out, the expected values are 0, 145, 51298 and 537. For the last, the byte 0xE9 is -23,
  // and -759 taken as unsigned 32-bit is 4294966537.
  const Case cases[] = {
      {"", 17, 0},
      {"A", 1000, 65 * 33 % 1000},
      {"AB", 100000, (65 * 33 * 256 + 66 * 33) % 100000},
      {"\xE9", 1000, std::uint32_t(-23 * 33) % 1000},  // a high byte counts as negative
  };
  for (const auto& c : cases)
    EXPECT_EQ(foundation::HashString(c.text, c.buckets), c.expected) << c.text;
}

}  // namespace
