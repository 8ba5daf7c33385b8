/*
 * Exercises window messages, timers, mouse capture and window lookup through real windows and a
 * running event loop. Posted messages wait in a queue until the test pumps events, while a message
 * sent from the window's own thread is handled inside the call. The handlers only record what
 * arrived, and the tests read those records after pumping. Several tests destroy a window and go
 * on using its handle, which must then be refused without reaching a handler.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "ui/cmd_ui.h"
#include "ui_test_util.h"

namespace {

using ui::test::PumpUntil;

constexpr UINT WM_ITEM = ui::WM_APP + 3;
constexpr UINT WM_ADDED = ui::WM_APP + 10;
constexpr UINT WM_TEXT = ui::WM_USER + 26;

// Its records need no lock: handlers run on the thread that pumps events, and the tests read them
// from that same thread.
class Receiver : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    // Built on the first call and shared by every Receiver. It holds member pointers, not objects,
    // so each window still writes to its own records.
    static const auto map = ui::MessageMap::For<Receiver>(ui::Wnd::BaseMap())
                                .Message(WM_ITEM, &Receiver::OnItem)
                                .Message(WM_ADDED, &Receiver::OnAdded)
                                .Message(WM_TEXT, &Receiver::OnText)
                                .Registered("RATING_CHANGED", &Receiver::OnRating)
                                .Timer(&Receiver::OnTimer);
    return map;
  }

  LRESULT OnItem(WPARAM thread, LPARAM seq) {
    EXPECT_EQ(QThread::currentThread(), thread_);
    received.emplace_back(int(thread), int(seq));
    return 0;
  }
  LRESULT OnAdded(WPARAM w, LPARAM) { return LRESULT(w * 2); }
  LRESULT OnText(WPARAM, LPARAM text) {
    // The handler owns the payload from here, so WM_TEXT may only carry a heap-allocated
    // std::string; any other LPARAM would be deleted as one.
    std::unique_ptr<std::string> owned(reinterpret_cast<std::string*>(text));
    texts.push_back(*owned);
    return 0;
  }
  LRESULT OnRating(WPARAM w, LPARAM) {
    rating = int(w);
    // A non-zero answer lets a sender tell this handler from the 0 a dead window gives.
    return 1;
  }
  void OnTimer(UINT id) {
    ticks.push_back(id);
    if (id == 7) KillTimer(7);  // a one-shot timer, as windows write them
  }

  // Taken at construction, so a Receiver must be created on the thread that will pump its
  // messages, or OnItem reports a failure.
  QThread* thread_ = QThread::currentThread();
  std::vector<std::pair<int, int>> received;
  std::vector<std::string> texts;
  std::vector<UINT> ticks;
  int rating = -1;
};

TEST(WindowMessages, PostsFromSeveralThreadsArriveInOrderOnTheUiThread) {
  Receiver r;
  const ui::HWND h = r.GetSafeHwnd();
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([h, t] {
      // A failed ASSERT leaves only this worker's lambda; the test then notices the missing
      // messages when the wait times out.
      for (int i = 0; i < kPerThread; ++i)
        ASSERT_TRUE(ui::PostMessage(h, WM_ITEM, WPARAM(t), LPARAM(i)));
    });
  // Joining before pumping works because a post does not wait for its handler: all 2000 messages
  // can sit in the queue.
  for (auto& w : workers) w.join();
  ASSERT_TRUE(PumpUntil([&] { return r.received.size() == size_t(kThreads * kPerThread); }));
  std::vector<int> next(kThreads, 0);
  // Threads may interleave, but each one's numbers must count up from 0. For (2,0), (0,0), (2,1)
  // the counter of thread 2 goes 0, 1, 2 and that of thread 0 goes 0, 1.
  for (auto [t, seq] : r.received) EXPECT_EQ(seq, next[size_t(t)]++) << "thread " << t;
}

TEST(WindowMessages, SendFromWorkerBlocksUntilHandledAndReturnsTheResult) {
  Receiver r;
  std::atomic<LRESULT> result{-1};
  std::thread worker([&, h = r.GetSafeHwnd()] { result = ui::SendMessage(h, WM_ADDED, 21, 0); });
  // The pump must come before the join: the worker is blocked until this thread handles its
  // message, so joining first would leave both waiting.
  ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  // From the UI thread the handler runs at once.
  EXPECT_EQ(r.SendMessage(WM_ADDED, 5), 10);
}

TEST(WindowMessages, PostsToADestroyedWindowAreDroppedAndTheirPayloadFreed) {
  auto r = std::make_unique<Receiver>();
  const ui::HWND h = r->GetSafeHwnd();
  EXPECT_TRUE(ui::IsWindow(h));
  // Queued while alive, delivered after the window is gone: dropped, payload freed.
  ASSERT_TRUE(ui::PostOwned(h, WM_TEXT, 0, std::make_unique<std::string>("late")));
  r.reset();
  EXPECT_FALSE(ui::IsWindow(h));
  ui::test::PumpEvents();
  // Posting after destruction fails at once and frees the payload as well (checked by ASan).
  EXPECT_FALSE(ui::PostOwned(h, WM_TEXT, 0, std::make_unique<std::string>("dead")));
  EXPECT_FALSE(ui::PostMessage(h, WM_ITEM));
  EXPECT_EQ(ui::SendMessage(h, WM_ADDED, 1), 0);
  // Starts at -1 so that the 0 can only come from the call. The join runs without pumping, so
  // sending to a dead handle must not wait for this thread.
  std::atomic<LRESULT> fromWorker{-1};
  std::thread([&] { fromWorker = ui::SendMessage(h, WM_ADDED, 1); }).join();
  EXPECT_EQ(fromWorker.load(), 0);
}

TEST(WindowMessages, OwnedPayloadReachesTheHandler) {
  Receiver r;
  ASSERT_TRUE(ui::PostOwned(r.GetSafeHwnd(), WM_TEXT, 0, std::make_unique<std::string>("總大小")));
  ASSERT_TRUE(PumpUntil([&] { return !r.texts.empty(); }));
  EXPECT_EQ(r.texts[0], "總大小");
}

// A payload that counts its own end, so a leak shows without the leak checker.
struct CountedPayload {
  explicit CountedPayload(int& freed) : freed(freed) {}
  ~CountedPayload() { ++freed; }
  int& freed;
};

TEST(WindowMessages, AnOwnedPayloadNoHandlerTakesIsFreedOnceTheMessageWasSeen) {
  // A worker posts its result to whichever window started it; a window whose map has no
  // handler for the message must not keep the payload for ever.
  constexpr UINT WM_UNHANDLED = ui::WM_APP + 40;
  Receiver r;
  int freed = 0;
  ASSERT_TRUE(
      ui::PostOwned(r.GetSafeHwnd(), WM_UNHANDLED, 0, std::make_unique<CountedPayload>(freed)));
  EXPECT_EQ(freed, 0);  // queued: still alive
  ASSERT_TRUE(PumpUntil([&] { return freed != 0; }));
  // Further pumping gives a second free the chance to show up as a count of 2.
  ui::test::PumpEvents();
  EXPECT_EQ(freed, 1);
  // A handled one belongs to its handler, which here frees it at once (no second free).
  ASSERT_TRUE(ui::PostOwned(r.GetSafeHwnd(), WM_TEXT, 0, std::make_unique<std::string>("x")));
  ASSERT_TRUE(PumpUntil([&] { return r.texts.size() == 1; }));
  // So does one a window takes in its own WindowProc, outside its map.
  struct Taker : ui::Wnd {
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg != WM_UNHANDLED) return ui::Wnd::WindowProc(msg, wParam, lParam);
      delete reinterpret_cast<CountedPayload*>(lParam);
      ++taken;
      return 0;
    }
    int taken = 0;
  } taker;
  // The first payload left this at 1; the count starts anew for the taker's payload.
  freed = 0;
  ASSERT_TRUE(
      ui::PostOwned(taker.GetSafeHwnd(), WM_UNHANDLED, 0, std::make_unique<CountedPayload>(freed)));
  ASSERT_TRUE(PumpUntil([&] { return taker.taken == 1; }));
  ui::test::PumpEvents();
  EXPECT_EQ(freed, 1);
}

TEST(WindowMessages, RegisteredMessagesShareANumberPerName) {
  const UINT a = ui::RegisterWindowMessage("RATING_CHANGED");
  EXPECT_GE(a, ui::kFirstRegisteredMessage);
  // Names are matched without regard to case.
  EXPECT_EQ(ui::RegisterWindowMessage("rating_changed"), a);
  EXPECT_NE(ui::RegisterWindowMessage("TaskbarCreated"), a);
  Receiver r;
  EXPECT_EQ(r.SendMessage(a, 3), 1);
  EXPECT_EQ(r.rating, 3);
}

TEST(WindowTimers, TimersFireByIdUntilKilled) {
  Receiver r;
  r.SetTimer(7, 1);  // kills itself on its first tick
  r.SetTimer(9, 1);
  // Timer 9 serves as the clock: by its third tick, a timer 7 that was still running would
  // normally have fired again.
  ASSERT_TRUE(PumpUntil([&] { return std::count(r.ticks.begin(), r.ticks.end(), 9u) >= 3; }));
  EXPECT_EQ(std::count(r.ticks.begin(), r.ticks.end(), 7u), 1);
  EXPECT_FALSE(r.HasTimer(7));
  EXPECT_TRUE(r.KillTimer(9));
  EXPECT_FALSE(r.KillTimer(9));
  const size_t seen = r.ticks.size();
  QEventLoop loop;
  // Thirty milliseconds is ample for a 1 ms timer, so a timer that survived KillTimer would add
  // ticks.
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(r.ticks.size(), seen);
}

TEST(WindowLookup, MouseCaptureBelongsToOneWindowUntilReleasedOrDestroyed) {
  Receiver a;
  auto b = std::make_unique<Receiver>();
  a.show();
  b->show();
  a.SetCapture();
  EXPECT_EQ(ui::Window::GetCapture(), &a);
  b->SetCapture();  // taking it moves it
  EXPECT_EQ(ui::Window::GetCapture(), b.get());
  // Destroying the holder must clear the capture, or GetCapture would answer a dangling pointer.
  b.reset();
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
  a.SetCapture();
  ui::Window::ReleaseCapture();
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
}

TEST(WindowLookup, TopLevelWindowsAreFoundByTheirMarkAndControlsById) {
  Receiver a, b;
  a.SetUserData(0x5A5A);
  EXPECT_EQ(ui::Window::FindTopLevelWindow(0x5A5A), &a);
  EXPECT_EQ(ui::Window::FindTopLevelWindow(0x1234), nullptr);
  auto* child = new QWidget(&b);
  auto* grandChild = new QWidget(child);
  ui::SetControlId(grandChild, 3268);
  // The control sits two levels down, so the search has to go beyond direct children.
  EXPECT_EQ(b.GetDlgItem(3268), grandChild);
  EXPECT_EQ(b.GetDlgItem(3269), nullptr);
  EXPECT_EQ(ui::Window::FromWidget(&a), &a);
  // A plain QWidget is no ui window, even as the child of one.
  EXPECT_EQ(ui::Window::FromWidget(child), nullptr);
}

}  // namespace
