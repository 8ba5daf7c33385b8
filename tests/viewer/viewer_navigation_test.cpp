// Where a step goes, the random order, how indices follow items that leave or arrive, and
// the status texts: the rules of the viewer's list apart from its window.
#include "viewer/viewer_navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "model/data_manager.h"
#include "plugins/image/image.h"

namespace viewer {
namespace {

// A list of `count` distinct items of one hub (the items need no files).
struct ItemsFixture : ::testing::Test {
  DataManager hub{""};
  CDirRefTable MakeItems(int count, const std::string& prefix = "/pictures/p") {
    CDirRefTable items;
    for (int i = 0; i < count; ++i)
      items.push_back(hub.GetItem(prefix + std::to_string(i) + ".jpg"));
    return items;
  }
  ViewerItemState State(int count, int current) {
    ViewerItemState state;
    state.items = MakeItems(count);
    state.current = current;
    state.seedSource = [] { return 7u; };
    return state;
  }
};

using NextIndexTest = ItemsFixture;

TEST_F(NextIndexTest, PlainDirectionsTable) {
  struct Case {
    int count, current, direction;
    bool wrap;
    int expected;
  } cases[] = {
      {5, 2, kStepForward, false, 3},  {5, 4, kStepForward, false, 4},
      {5, 4, kStepForward, true, 0},   {5, 2, kStepBackward, false, 1},
      {5, 0, kStepBackward, false, 0}, {5, 0, kStepBackward, true, 4},
      {1, 0, kStepForward, true, 0},   {1, 0, kStepBackward, true, 0},
      {1, 0, kStepForward, false, 0},  {2, 1, kStepForward, true, 0},
      {2, 0, kStepBackward, true, 1},  {2, 1, kStepForward, false, 1},
      {0, 0, kStepForward, true, 0},   {5, 2, 7, true, 2},  // an unknown direction stays
  };
  for (const Case& c : cases) {
    ViewerItemState state = State(c.count, c.current);
    EXPECT_EQ(state.NextIndex(c.direction, c.wrap), c.expected)
        << "count " << c.count << " current " << c.current << " direction " << c.direction
        << " wrap " << c.wrap;
  }
}

TEST_F(NextIndexTest, RandomDirectionsTable) {
  // With one item every random step stays; with two the other item is always next.
  struct Case {
    int count, current, direction;
    bool wrap;
    int expected;
  } cases[] = {
      {1, 0, kStepRandomForward, true, 0},  {1, 0, kStepRandomBackward, true, 0},
      {2, 0, kStepRandomForward, true, 1},  {2, 1, kStepRandomForward, false, 0},
      {2, 0, kStepRandomBackward, true, 1}, {2, 0, kStepRandomBackward, false, 0},
  };
  for (const Case& c : cases) {
    ViewerItemState state = State(c.count, c.current);
    EXPECT_EQ(state.NextIndex(c.direction, c.wrap), c.expected)
        << "count " << c.count << " current " << c.current << " direction " << c.direction;
  }
}

TEST_F(NextIndexTest, AheadReadsTheStepOrTheOtherWayAtTheEnds) {
  // Positions of a random order are given as the order itself: item `order[p]` at p.
  struct Case {
    int count, current, direction;
    bool wrap;
    int expected;
  } cases[] = {
      {6, 2, kStepForward, false, 3},        {6, 5, kStepForward, false, 4},  // count - 2
      {6, 5, kStepForward, true, 0},         {6, 3, kStepBackward, false, 2},
      {6, 0, kStepBackward, false, 1},       {6, 0, kStepBackward, true, 5},
      {1, 0, kStepForward, true, -1},        {0, 0, kStepForward, true, -1},
      {6, 4, kStepRandomForward, false, 0},   // position 1 -> position 2
      {6, 1, kStepRandomForward, false, 5},   // at the last position: position count - 2
      {6, 1, kStepRandomForward, true, 5},    // the next order is not made yet
      {6, 3, kStepRandomBackward, false, 4},  // at position 0: position 1
      {6, 3, kStepRandomBackward, true, 1},   // wrapping: the last position
      {6, 0, kStepRandomBackward, false, 4},  // position 2 -> position 1
  };
  const std::vector<int> order = {3, 4, 0, 2, 5, 1};
  for (const Case& c : cases) {
    ViewerItemState state = State(c.count, c.current);
    if (c.direction >= kStepRandomForward) {
      state.random.sequence = order;
      state.random.positions.assign(order.size(), 0);
      for (int p = 0; p < int(order.size()); ++p) state.random.positions[order[p]] = p;
    }
    EXPECT_EQ(state.AheadIndex(c.direction, c.wrap), c.expected)
        << "count " << c.count << " current " << c.current << " direction " << c.direction
        << " wrap " << c.wrap;
  }
  // A random order made for another list is not read.
  ViewerItemState stale = State(4, 1);
  stale.random.sequence = order;
  EXPECT_EQ(stale.AheadIndex(kStepRandomForward, true), -1);
}

TEST_F(NextIndexTest, RandomStepsVisitEveryItemThenStopOrWrap) {
  ViewerItemState state = State(6, 3);
  std::set<int> seen{3};
  for (int step = 0; step < 5; ++step) {
    state.current = state.NextIndex(kStepRandomForward, false);
    seen.insert(state.current);
  }
  EXPECT_EQ(seen.size(), 6u);
  const int lastOfOrder = state.current;
  EXPECT_EQ(state.RandomPosition(), 5);
  // Without wrap the end of the order is the end; with wrap a fresh order starts from here.
  EXPECT_EQ(state.NextIndex(kStepRandomForward, false), lastOfOrder);
  const int next = state.NextIndex(kStepRandomForward, true);
  EXPECT_NE(next, lastOfOrder);
  EXPECT_EQ(state.random.sequence[0], lastOfOrder);
  EXPECT_EQ(state.random.sequence[1], next);
  // Backward from position 0: the last position with wrap (no rebuild), else nowhere.
  const std::vector<int> order = state.random.sequence;
  EXPECT_EQ(state.NextIndex(kStepRandomBackward, false), lastOfOrder);
  EXPECT_EQ(state.NextIndex(kStepRandomBackward, true), order.back());
  EXPECT_EQ(state.random.sequence, order);
}

TEST_F(NextIndexTest, EditModePassesOverMediaItems) {
  ViewerItemState state = State(6, 1);
  const auto media = [](int i) { return i == 2 || i == 3 || i == 5; };
  EXPECT_EQ(state.NextIndex(kStepForward, false, true, media), 4);
  EXPECT_EQ(state.NextIndex(kStepBackward, false, true, media), 0);
  state.current = 4;
  // Only media follow: the step stays, also with wrap.
  EXPECT_EQ(state.NextIndex(kStepForward, true, true, media), 4);
  EXPECT_EQ(state.NextIndex(kStepBackward, false, true, media), 1);
}

TEST(BuildRandomOrderTest, CurrentFirstAndPositionsInverse) {
  for (int count : {1, 2, 3, 10, 257}) {
    for (int current : {0, count / 2, count - 1, count + 5, -3}) {
      const RandomOrder order = BuildRandomOrder(count, current, 12345);
      ASSERT_EQ(order.sequence.size(), static_cast<std::size_t>(count));
      EXPECT_EQ(order.sequence[0], std::clamp(current, 0, count - 1));
      std::vector<int> sorted = order.sequence;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> all(static_cast<std::size_t>(count));
      std::iota(all.begin(), all.end(), 0);
      EXPECT_EQ(sorted, all) << "a permutation of " << count;
      for (int p = 0; p < count; ++p) EXPECT_EQ(order.positions[order.sequence[p]], p);
    }
  }
  EXPECT_FALSE(BuildRandomOrder(0, 0, 1).IsBuilt());
}

TEST(BuildRandomOrderTest, TheSeedDecidesTheOrder) {
  // The classic sequence from seed 1, drawn two at a time with the second kept.
  const RandomOrder a = BuildRandomOrder(8, 2, 1);
  EXPECT_EQ(a.sequence, BuildRandomOrder(8, 2, 1).sequence);
  EXPECT_NE(a.sequence, BuildRandomOrder(8, 2, 2).sequence);
  EXPECT_EQ(a.sequence, (std::vector<int>{2, 4, 6, 3, 0, 7, 1, 5}));
}

using ItemStateTest = ItemsFixture;

TEST_F(ItemStateTest, RemovalKeepsIndicesOnTheirItems) {
  struct Case {
    int current, ahead, behind, removed;
    int current2, ahead2, behind2;
  } cases[] = {
      {2, 3, 1, 0, 1, 2, 0},      // before everything: all drop by one
      {2, 3, 1, 4, 2, 3, 1},      // after everything: nothing moves
      {2, 3, 1, 3, 2, -1, 1},     // the ahead item itself: its entry goes
      {2, 3, 1, 2, 2, 2, 1},      // the current item: the next one moves into its place
      {4, -1, 3, 4, 3, -1, 3},    // the last item and current: clamped to the new last
      {0, -1, -1, 0, 0, -1, -1},  // a list of one left empty is covered below
  };
  for (const Case& c : cases) {
    ViewerItemState state = State(5, c.current);
    const DirEntryRefCountPtr aheadItem = c.ahead >= 0 ? state.items[c.ahead] : nullptr;
    state.ahead.index = c.ahead;
    state.behind.index = c.behind;
    state.BuildRandomOrder();
    state.RemoveAt(c.removed);
    EXPECT_EQ(state.Count(), 4);
    EXPECT_EQ(state.current, c.current2) << "removed " << c.removed;
    EXPECT_EQ(state.ahead.index, c.ahead2) << "removed " << c.removed;
    EXPECT_EQ(state.behind.index, c.behind2) << "removed " << c.removed;
    if (c.ahead2 >= 0) {
      EXPECT_EQ(state.items[c.ahead2], aheadItem);
    }
    EXPECT_FALSE(state.random.IsBuilt());
  }
  ViewerItemState one = State(1, 0);
  one.RemoveAt(0);
  EXPECT_EQ(one.Count(), 0);
  EXPECT_EQ(one.current, 0);
  EXPECT_FALSE(one.CurrentItem());
  one.RemoveAt(0);  // nothing to remove: nothing happens
  EXPECT_EQ(one.Count(), 0);
}

TEST_F(ItemStateTest, InsertModesAtIndexTwoOfFive) {
  struct Case {
    int mode, focus;
    int shown;         // where the focus file lands
    int firstNewAt;    // where the first new file lands
    int currentAfter;  // where the item that was current lands
  } cases[] = {
      {kOpenInsertBefore, 0, 2, 2, 4}, {kOpenInsertAfter, 0, 3, 3, 2},
      {kOpenInsertAfter, 1, 4, 3, 2},  {kOpenAppend, 1, 6, 5, 2},
      {kOpenReplace, 0, 5, 5, 2},  // the caller empties the list for replace first
  };
  for (const Case& c : cases) {
    ViewerItemState state = State(5, 2);
    const CDirRefTable before = state.items;
    const CDirRefTable added = MakeItems(2, "/other/n");
    state.behind.index = 3;
    const int shown = state.Insert(c.mode, added, c.focus);
    ASSERT_EQ(state.Count(), 7) << "mode " << c.mode;
    EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
    EXPECT_EQ(state.items[shown], added[c.focus]);
    EXPECT_EQ(state.items[c.firstNewAt], added[0]) << "mode " << c.mode;
    EXPECT_EQ(state.items[state.current], before[2]) << "mode " << c.mode;
    EXPECT_EQ(state.current, c.currentAfter) << "mode " << c.mode;
    EXPECT_EQ(state.items[state.behind.index], before[3]) << "mode " << c.mode;
  }
}

TEST_F(ItemStateTest, InsertDropsEmptyHandlesAndFindsTheFocus) {
  ViewerItemState state = State(0, 0);
  CDirRefTable added = MakeItems(3);
  added.insert(added.begin(), nullptr);
  EXPECT_EQ(state.Insert(kOpenInsertAfter, added, 2), 1);
  EXPECT_EQ(state.Count(), 3);
  EXPECT_EQ(state.Insert(kOpenAppend, {}, 0), 0);  // nothing to show: the first item
}

TEST_F(ItemStateTest, ASortKeepsTheShownItemCurrent) {
  ViewerItemState state = State(5, 1);
  const CDirRefTable before = state.items;
  state.ahead.index = 2;
  state.behind.index = 0;
  state.BuildRandomOrder();
  state.SortKeepingPlaces([](CDirRefTable& t) { std::reverse(t.begin(), t.end()); });
  EXPECT_EQ(state.current, 3);
  EXPECT_EQ(state.CurrentItem(), before[1]);
  EXPECT_EQ(state.items[state.ahead.index], before[2]);
  EXPECT_EQ(state.items[state.behind.index], before[0]);
  EXPECT_FALSE(state.random.IsBuilt());
  // A sort that lost the ahead item drops its entry rather than point at another file.
  state.SortKeepingPlaces([&](CDirRefTable& t) { t.erase(t.begin() + state.ahead.index); });
  EXPECT_TRUE(state.ahead.IsEmpty());
  EXPECT_EQ(state.CurrentItem(), before[1]);
}

TEST(StatusTextTest, PaneTexts) {
  struct Case {
    int current, count, pages, page;
    bool animated;
    const char* expected;
  } cases[] = {
      {3, 9, 3, 1, false, "4/9 [頁 2/3]"},
      {0, 1, 1, 0, false, "1/1"},
      {0, 2, 12, 0, true, "1/2 [12 畫格]"},
      {0, 0, 0, 0, false, "沒有圖像"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatImageNumberPane(c.current, c.count, c.pages, c.page, c.animated), c.expected);
  EXPECT_EQ(FormatLoadTimePane(1234), "載入於 1.23 秒");
  EXPECT_EQ(FormatLoadTimePane(5), "載入於 0.00 秒");
  EXPECT_EQ(FormatLoadTimePane(99990), "載入於 99.99 秒");
  EXPECT_EQ(FormatViewerTitle("a.jpg"), "a.jpg - Picora 7.0");
  EXPECT_EQ(FormatViewerTitle(""), "Picora 7.0");
}

}  // namespace
}  // namespace viewer
