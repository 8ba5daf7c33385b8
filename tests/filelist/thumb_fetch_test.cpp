// The request queue and the fetch thread: which ranges are walked, in which order, what is
// posted to the list window, and how the thread ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "controller_doubles.h"
#include "fetch_doubles.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/thread_lib.h"
#include "platform/messages.h"

using filelist_test::FakeHub;
using filelist_test::MakeItems;

namespace {

std::vector<int> Span(int from, int to) {
  std::vector<int> v;
  for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class FetchFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { foundation::ThreadLib::Init(); }

  void Start(int items, app::COptions* options = nullptr) {
    controller = std::make_unique<filelist_test::TestController>(&hub, options);
    controller->StoreItems(MakeItems(items, hub.cache));
  }
  // Posts a request and waits for a walk of `expected` items; false when it was cut short
  // or went on.
  std::vector<int> Walk(int first, int last, int perRow, int rows, std::size_t expected) {
    hub.cache.Clear();
    controller->QueueThumbnailRequest(first, last, perRow, rows);
    hub.cache.WaitFor(expected);
    // Nothing more may follow: give a run-away walk a moment to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return hub.cache.Order();
  }

  FakeHub hub;
  std::unique_ptr<CFileListControllerBase> controller;
};

}  // namespace

// ---------------------------------------------------------------- the queue alone

TEST(ThumbnailRequestQueue, KeepsOnlyTheNewestRangeAndItsDirection) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> posts;
    int first, last, direction;
  };
  const Case cases[] = {
      {"same range twice", {{0, 20}, {0, 20}}, 0, 20, ThumbnailRequestQueue::kForward},
      {"three posts: the last against the second",
       {{0, 20}, {80, 100}, {40, 60}},
       40,
       60,
       ThumbnailRequestQueue::kBackward},
      {"three posts forward",
       {{0, 20}, {40, 60}, {80, 100}},
       80,
       100,
       ThumbnailRequestQueue::kForward},
      {"equal first counts as forward",
       {{40, 60}, {40, 80}},
       40,
       80,
       ThumbnailRequestQueue::kForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailRequestQueue queue;
    for (auto [first, last] : c.posts) queue.Post(first, last, 5, 4);
    ThumbnailRequest request;
    int direction = -1;
    ASSERT_TRUE(queue.Wait(request, direction));
    EXPECT_EQ(request.first, c.first);
    EXPECT_EQ(request.last, c.last);
    EXPECT_EQ(request.perRow, 5);
    EXPECT_EQ(direction, c.direction);
    EXPECT_FALSE(queue.HasPending());
  }
}

TEST(ThumbnailRequestQueue, IgnoresTheRangeTakenLastAndMeasuresAgainstIt) {
  ThumbnailRequestQueue queue;
  ThumbnailRequest request;
  int direction = 0;
  queue.Post(80, 100, 5, 4);
  ASSERT_TRUE(queue.Wait(request, direction));
  queue.Post(80, 100, 3, 2);  // same range in another layout
  EXPECT_FALSE(queue.HasPending());
  queue.Post(60, 80, 5, 4);
  ASSERT_TRUE(queue.HasPending());
  ASSERT_TRUE(queue.Wait(request, direction));
  EXPECT_EQ(direction, ThumbnailRequestQueue::kBackward);
}

TEST(ThumbnailRequestQueue, QuitHandsOutAPendingRequestOnceThenEnds) {
  ThumbnailRequestQueue queue;
  queue.Post(0, 10, 1, 1);
  queue.Quit();
  queue.Quit();  // a second quit changes nothing
  ThumbnailRequest request;
  int direction = 0;
  EXPECT_TRUE(queue.Wait(request, direction));
  EXPECT_FALSE(queue.Wait(request, direction));
  // Reset forgets the quit and every request: the same range is taken again.
  queue.Reset();
  EXPECT_FALSE(queue.IsQuitting());
  queue.Post(0, 10, 1, 1);
  EXPECT_TRUE(queue.HasPending());
}

// ---------------------------------------------------------------- walks through the thread

TEST_F(FetchFixture, WalksTheWideBandAheadOfTheScrollAndTheNarrowOneBehind) {
  // 500 items, 5 per row, 4 rows a page: d = 8 rows, the wide band 12 rows.
  Start(500);
  Walk(80, 100, 5, 4, 121);
  struct Step {
    int first, last;
    std::vector<int> order;
  };
  const Step steps[] = {
      {100, 120, Join({Span(100, 120), Span(121, 180), Span(99, 60)})},  // scrolling down
      {60, 80, Join({Span(60, 80), Span(59, 0), Span(81, 120)})},        // back up
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.first);
    EXPECT_EQ(Walk(s.first, s.last, 5, 4, s.order.size()), s.order);
  }
}

TEST_F(FetchFixture, BandDepthFollowsTheRowsOfAPage) {
  // One item a row: the wide band ahead is rows + d items, the narrow band behind d.
  Start(500);
  struct Case {
    int rows, d;
  };
  const Case cases[] = {{1, 5}, {2, 5}, {3, 6}, {10, 20}};
  int at = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    at += 50;  // always forward
    const auto expected =
        Join({Span(at, at), Span(at + 1, at + c.rows + c.d), Span(at - 1, at - c.d)});
    EXPECT_EQ(Walk(at, at, 1, c.rows, expected.size()), expected);
  }
}

TEST_F(FetchFixture, ClampsToTheListAndSkipsBandsOutsideIt) {
  Start(3);
  EXPECT_EQ(Walk(0, 40, 5, 4, 3), Span(0, 2));
  EXPECT_EQ(Walk(-10, 1, 5, 4, 3), Join({Span(0, 1), Span(2, 2)}));
  // Entirely outside the list: dropped without asking the cache.
  EXPECT_TRUE(Walk(10, 12, 5, 4, 0).empty());
}

TEST_F(FetchFixture, DropsRequestsOfAnEmptyList) {
  Start(0);
  EXPECT_TRUE(Walk(0, 20, 5, 4, 0).empty());
}

TEST_F(FetchFixture, AListShrinkingMidWalkEndsTheWalk) {
  Start(500);
  CDirRefTable few;
  for (int i = 0; i < 3; ++i) few.push_back(controller->GetItem(i));
  hub.cache.SetHook([&](int fetched) {
    if (fetched == 5) controller->StoreItems(few);
  });
  EXPECT_EQ(Walk(0, 20, 5, 4, 5), Span(0, 4));
  hub.cache.SetHook(nullptr);
  // The thread waits for the next request and walks it.
  EXPECT_EQ(Walk(0, 2, 5, 4, 3), Span(0, 2));
}

TEST_F(FetchFixture, ANewerRequestInterruptsTheWalkAfterTheItemInHand) {
  Start(500);
  hub.cache.SetHook([&](int fetched) {
    if (fetched == 3) controller->QueueThumbnailRequest(300, 301, 1, 1);
  });
  hub.cache.Clear();
  controller->QueueThumbnailRequest(0, 20, 1, 1);
  hub.cache.WaitFor(3 + 2 + 6 + 5);
  hub.cache.SetHook(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(hub.cache.Order(), Join({Span(0, 2), Span(300, 301), Span(302, 307), Span(299, 295)}));
}

TEST_F(FetchFixture, AsksForTheSmallSizeOnlyWhileDecoding) {
  app::COptions options;
  options.GetThumbnailOptions().Access()->thumbWidth = 120;
  Start(10, &options);
  Walk(0, 0, 1, 1, 1);
  EXPECT_EQ(hub.cache.lastWidth, 80);
  EXPECT_EQ(hub.cache.lastHeight, 60);
  EXPECT_TRUE(hub.cache.lastDecode);
  controller->SetDecodeFlag(false);
  Walk(5, 5, 1, 1, 1);
  EXPECT_EQ(hub.cache.lastWidth, 120);
  EXPECT_EQ(hub.cache.lastHeight, 90);
  EXPECT_FALSE(hub.cache.lastDecode);
}

// ---------------------------------------------------------------- what reaches the window

namespace {

struct ListWindow : platform::MessageTarget {
  LRESULT HandleMessage(UINT message, WPARAM, LPARAM lParam) override {
    if (message == WM_THUMBNAIL_READY) serials.push_back(std::int32_t(lParam));
    return 0;
  }
  std::vector<std::int32_t> serials;
};

}  // namespace

TEST_F(FetchFixture, PostsReadyOnlyForNewThumbnailsAndOnlyToALiveWindow) {
  platform::MessageQueue queue;
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&queue);
  ListWindow window;
  HWND hwnd = platform::CreateWindowHandle(&window);
  Start(3);
  controller->SetListCtrl(nullptr, hwnd);

  struct Case {
    int result;
    bool windowAlive;
    std::size_t posts;
  };
  const Case cases[] = {{2, true, 3}, {1, true, 0}, {0, true, 0}, {2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    if (!c.windowAlive) platform::DestroyWindowHandle(hwnd);
    window.serials.clear();
    hub.cache.result = c.result;
    controller->CancelThumbnailRequests();  // the same range is walked again
    EXPECT_EQ(Walk(0, 2, 1, 1, 3), Span(0, 2));
    while (queue.Pump(10) > 0) {
    }
    ASSERT_EQ(window.serials.size(), c.posts);
    for (std::size_t i = 0; i < c.posts; ++i)
      EXPECT_EQ(window.serials[i], controller->GetItem(int(i))->GetSerial());
  }
  controller.reset();
  platform::SetMessageDispatcher(previous);
}

// ---------------------------------------------------------------- ending the thread

TEST_F(FetchFixture, StopCancelsADecodeInFlightAndTheThreadEnds) {
  Start(10);
  hub.cache.blockUntilCancelled = true;
  controller->QueueThumbnailRequest(0, 5, 1, 1);
  for (int i = 0; i < 1000 && !hub.cache.blocking; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(hub.cache.blocking);
  EXPECT_TRUE(controller->StopThumbnailThread(100));
  EXPECT_EQ(controller->GetFetchThreadId(), 0u);
}

TEST_F(FetchFixture, DestroyingTheControllerEndsAWaitingOrBusyThread) {
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy);
    Start(10);
    const DWORD id = controller->GetFetchThreadId();
    ASSERT_NE(id, 0u);
    hub.cache.blocking = false;
    hub.cache.blockUntilCancelled = busy;
    if (busy) {
      controller->QueueThumbnailRequest(0, 5, 1, 1);
      for (int i = 0; i < 1000 && !hub.cache.blocking; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    controller.reset();
    EXPECT_EQ(foundation::ThreadLib::WaitForThreadExit(id, 0), 1);
  }
}

// ---------------------------------------------------------------- the visible page

namespace {

// A list of 5 items a row and 4 rows a page, scrolled to `top`.
class PagedController : public filelist_test::TestController {
 public:
  using TestController::TestController;
  int GetTopIndex() override { return top; }
  int top = 0;

 protected:
  void GetListLayout(int& perRow, int& rowsPerPage) override {
    perRow = 5;
    rowsPerPage = 4;
  }
};

}  // namespace

TEST_F(FetchFixture, VisiblePageIsWalkedOnceMoreEvenWhenUnchanged) {
  auto paged = std::make_unique<PagedController>(&hub, nullptr);
  paged->StoreItems(MakeItems(500, hub.cache));
  paged->top = 40;
  // The page (40, 60) and one item more: the second post replaces the first.
  const auto first = Join({Span(40, 61), Span(62, 121), Span(39, 0)});
  hub.cache.Clear();
  paged->RequestVisibleThumbnails();
  // The thread may start on the first post before the second replaces it; the walk then
  // starts over, so the replacing request's whole walk is what the order ends with.
  const auto endsWithFirst = [&] {
    const auto order = hub.cache.Order();
    return order.size() >= first.size() &&
           std::equal(first.begin(), first.end(), order.end() - std::ptrdiff_t(first.size()));
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!endsWithFirst() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(endsWithFirst());
  EXPECT_EQ(hub.cache.Order().front(), 40);
  EXPECT_EQ(paged->GetFirstVisibleIndex(false), 40);
  // The same page again: the pair always ends on a range other than the one before it, so
  // the page is walked again (an item on it may have changed meanwhile).
  hub.cache.Clear();
  paged->RequestVisibleThumbnails();
  hub.cache.WaitFor(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto again = hub.cache.Order();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), 40);
  paged->top = 80;  // the cached index moves only when asked to refresh
  EXPECT_EQ(paged->GetFirstVisibleIndex(false), 40);
  EXPECT_EQ(paged->GetFirstVisibleIndex(true), 80);
}
