/*
 * Checks a growing table of pointers or handles, together with its sorting and stack variants.
 * Whether a table disposes of its items depends on its ownsItems flag, and how it does so on a
 * deleter, so most cases watch a log that items write to when they are deleted. Plain pointers,
 * character arrays and counted handles are all used as slots.
 */
#include "foundation/containers/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/ref_count_ptr.h"

namespace {

using foundation::RefCountPtr;
using foundation::STable;
using foundation::Stack;
using foundation::Table;

// An item that records its own deletion, so tests can see what a table disposed of.
struct Item {
  // Without a log the item is deleted silently, which suits items held on the stack or in a
  // vector.
  explicit Item(int v, std::vector<int>* log = nullptr) : value(v), deleted(log) {}
  virtual ~Item() {
    if (deleted) deleted->push_back(value);
  }
  int value;
  std::vector<int>* deleted;
};

TEST(Table, GrowsLinearlyBy64Slots) {
  Table<Item> t;
  // Made at full size at once, because the table keeps the addresses and a vector that grew would
  // move its items.
  std::vector<Item> items(161, Item(0));
  struct Step {
    int itemsAdded;
    int capacity;
  };
  // Growth happens on the add that finds the table full: 32 items still fit in 32 slots, the 33rd
  // makes 96, the 97th makes 160 and the 161st makes 224.
  const Step steps[] = {{0, 32}, {32, 32}, {33, 96}, {96, 96}, {97, 160}, {161, 224}};
  int added = 0;
  for (const auto& s : steps) {
    while (added < s.itemsAdded) t.Add(&items[std::size_t(added++)]);
    EXPECT_EQ(t.GetCount(), s.itemsAdded);
    EXPECT_EQ(t.GetCapacity(), s.capacity) << "after " << s.itemsAdded << " items";
  }
  for (int i = 0; i < t.GetCount(); ++i) ASSERT_EQ(t.GetAt(i), &items[std::size_t(i)]);
}

TEST(Table, OutOfRangeAndNullAreIgnored) {
  Table<Item> t;
  Item a(1);
  t.Add(nullptr);
  EXPECT_EQ(t.GetCount(), 0);
  t.Add(&a);
  EXPECT_EQ(t.GetAt(-1), nullptr);
  EXPECT_EQ(t.GetAt(1), nullptr);
  t.RemoveAt(5);
  t.DeleteAt(-1);
  // An index equal to the count would append; one beyond it would leave a gap and is ignored.
  t.InsertAt(2, &a);  // count + 1
  EXPECT_EQ(t.GetCount(), 1);
  Stack<Item> s;
  EXPECT_EQ(s.Top(), nullptr);
  s.Pop();
  EXPECT_EQ(s.GetCount(), 0);
}

TEST(Table, InsertAndRemoveShiftSlots) {
  Item a(1), b(2), c(3), d(4);
  Table<Item> t;
  t.Add(&a);
  t.Add(&c);
  t.InsertAt(1, &b);  // a b c
  t.InsertAt(3, &d);  // at count: same as Add
  // A null item is refused before anything shifts, so a stays in slot 0.
  t.InsertAt(0, nullptr);
  ASSERT_EQ(t.GetCount(), 4);
  EXPECT_EQ(t.GetAt(0), &a);
  EXPECT_EQ(t.GetAt(1), &b);
  EXPECT_EQ(t.GetAt(2), &c);
  EXPECT_EQ(t.GetAt(3), &d);
  t.Remove(&b);
  t.RemoveAt(0);
  ASSERT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetAt(0), &c);
  EXPECT_EQ(t.GetAt(1), &d);
  EXPECT_EQ(t.GetAt(2), nullptr);
}

TEST(Table, OwningTableDisposesThroughDeleterOnlyWhereItShould) {
  std::vector<int> deleted;
  {
    Table<Item> t;
    t.ownsItems = 1;
    for (int i = 1; i <= 4; ++i) t.Add(new Item(i, &deleted));
    // Fetched first, since the table forgets the item on removal and the caller then has to delete
    // it.
    Item* removed = t.GetAt(0);
    t.RemoveAt(0);  // taken out, not deleted
    EXPECT_TRUE(deleted.empty());
    delete removed;  // logs 1
    t.DeleteAt(0);   // logs 2
    {
      // Both tables now point at items 3 and 4. If the copy owned them too, they would be deleted
      // twice.
      Table<Item> copy(t);  // a copy never owns
      EXPECT_EQ(copy.ownsItems, 0);
      EXPECT_EQ(copy.GetCount(), 2);
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
  }
  EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));  // the rest in index order
}

TEST(Table, AssignmentDisposesOwnItemsAndLeavesTargetNotOwning) {
  std::vector<int> deleted;
  Item shared(9);
  Table<Item> source;
  source.Add(&shared);
  Table<Item> target;
  target.ownsItems = 1;
  target.Add(new Item(1, &deleted));
  target = source;
  EXPECT_EQ(deleted, std::vector<int>{1});
  // The shared item is on the stack, so a target that kept its ownership would delete memory that
  // was never allocated.
  EXPECT_EQ(target.ownsItems, 0);
  EXPECT_EQ(target.GetAt(0), &shared);
  target = target;  // harmless
  EXPECT_EQ(target.GetAt(0), &shared);
}

TEST(Table, RemoveAllRestarts32SlotsKeepingOwnership) {
  for (int owns : {0, 1}) {
    std::vector<int> deleted;
    std::vector<Item*> keep;
    Table<Item> t;
    t.ownsItems = owns;
    // Forty items push the capacity past 32, which makes the return to 32 visible.
    for (int i = 0; i < 40; ++i) {
      keep.push_back(new Item(i, &deleted));
      t.Add(keep.back());
    }
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetCapacity(), 32);
    EXPECT_EQ(t.ownsItems, owns);
    EXPECT_EQ(deleted.size(), owns ? 40u : 0u);
    // In the owning pass the table has already deleted the items and these pointers are stale.
    if (!owns) {
      for (Item* i : keep) delete i;
    }
  }
}

TEST(Table, StringTableUsesArrayDeleter) {
  // Items made with new[] need delete[], so the matching deleter is passed in place of the default
  // one.
  Table<char> t(32, &foundation::DeleteArrayItem<char>);
  t.ownsItems = 1;
  t.Add(new char[6]{"hello"});
  t.Add(new char[3]{"ok"});
  t.DeleteAt(0);  // must use delete[] (ASan checks the match)
  EXPECT_STREQ(t.GetAt(0), "ok");
}

TEST(Table, HandleSlotsHoldReferencesAndReleaseThem) {
  std::vector<int> deleted;
  RefCountPtr<Item> a(new Item(1, &deleted));
  {
    Table<Item, RefCountPtr<Item>> t;
    t.ownsItems = 1;  // the handle deleter only drops its copy
    t.Add(a);
    t.Add(RefCountPtr<Item>());  // empty handle ignored
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(a.UseCount(), 2);
    for (int i = 0; i < 40; ++i) t.Add(a);  // growth moves handles without leaking counts
    // One reference is the local handle and 41 are slots: the first add and the forty in the loop.
    EXPECT_EQ(a.UseCount(), 42);
    t.Remove(a.Get());
    // All slots hold the same object, but only one of them is removed.
    EXPECT_EQ(a.UseCount(), 41);
    EXPECT_FALSE(t.GetAt(99));
  }
  EXPECT_EQ(a.UseCount(), 1);
  EXPECT_TRUE(deleted.empty());
}

TEST(STable, SortsWithCallerComparison) {
  Item a(3), b(1), c(2);
  STable<Item> t;
  int calls = 0;
  auto byValue = [&](Item* const* x, Item* const* y) {
    ++calls;
    // The comparison receives pointers to slots, hence the double step to the item. A negative
    // result puts x first: 1 - 3 = -2 places b before a.
    return (*x)->value - (*y)->value;
  };
  t.Add(&a);
  t.Sort(byValue);
  EXPECT_EQ(calls, 0);  // one item: nothing to compare
  t.Add(&b);
  t.Add(&c);
  t.Sort(byValue);
  EXPECT_EQ(t.GetAt(0), &b);
  EXPECT_EQ(t.GetAt(1), &c);
  EXPECT_EQ(t.GetAt(2), &a);
}

TEST(Stack, PopDisposesTopWhenOwning) {
  // Declared before the stack so that it still exists when the stack deletes item 1 at the end.
  std::vector<int> deleted;
  Stack<Item> s;
  s.ownsItems = 1;
  s.Push(new Item(1, &deleted));
  s.Push(new Item(2, &deleted));
  EXPECT_EQ(s.Top()->value, 2);
  s.Pop();
  EXPECT_EQ(deleted, std::vector<int>{2});
  EXPECT_EQ(s.Top()->value, 1);
}

}  // namespace
