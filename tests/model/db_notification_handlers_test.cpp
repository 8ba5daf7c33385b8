// Catalog changes reaching browser windows: a change fired by a request on a worker thread
// arrives on the user-interface thread as WM_DATABASE_CHANGED in every registered frame.
#include "model/db_notification_handlers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>
#include <vector>

#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"
#include "frames/browser.h"
#include "ui/frame/frame_wnd.h"

namespace {

using catalog::CDBNotification;

// A frame that records each WM_DATABASE_CHANGED it receives: the mask, the second parameter and
// whether the call came on the application's thread. It is its own frame window, so a test can
// register it and read the results directly.
class TestBrowser : public ui::FrameWnd, public IBrowser {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    // Built on the first call and shared by all instances; messages not listed here fall to the
    // FrameWnd map.
    static const auto map = ui::MessageMap::For<TestBrowser>(ui::FrameWnd::BaseMap())
                                .Message(WM_DATABASE_CHANGED, &TestBrowser::OnDatabaseChanged);
    return map;
  }
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return this; }

  LRESULT OnDatabaseChanged(WPARAM mask, LPARAM l) {
    // Once false it stays false, so a single call on a wrong thread is not hidden by later correct
    // ones.
    onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    masks.push_back(int(mask));
    lParams.push_back(l);
    if (sink) sink->push_back(int(mask));
    return 0;
  }
  std::vector<int> masks;
  std::vector<LPARAM> lParams;
  std::vector<int>* sink = nullptr;  // outlives the window
  bool onUiThread = true;
};

// Posted messages arrive only while this thread processes events, so waiting has to pump. The
// condition is tested before the clock, so one that already holds succeeds at once; false means
// the time ran out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Used to show that nothing arrives: it gives a stray message time to be delivered before the test
// checks.
void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A request on a worker thread that changed the catalog: its guard drains on the way out.
void RequestOnWorker(CDBNotificationHandlers& handlers, std::uint32_t mask) {
  std::thread worker([&] {
    // Declared before the guard, so the guard is destroyed first and drains a queue that still
    // exists.
    catalog::ChangeNotificationQueue queue;
    queue.Post(std::make_unique<catalog::ChangeNotification>("/cat/", mask));
    catalog::NotificationGuard guard(&handlers, queue);
  });
  // After the join the change has been handed over, but the windows see it only once the caller
  // pumps events.
  worker.join();
}

TEST(DBNotificationHandlers, ChangeOnAWorkerReachesEveryFrameOnTheUiThread) {
  CDBNotificationHandlers handlers;
  TestBrowser first, second;
  handlers.AddHandler(&first);
  handlers.AddHandler(&second);
  RequestOnWorker(handlers, 32);
  ASSERT_TRUE(PumpUntil([&] { return first.masks.size() == 1 && second.masks.size() == 1; }));
  EXPECT_EQ(first.masks[0], 32);
  EXPECT_EQ(second.masks[0], 32);
  EXPECT_EQ(first.lParams[0], 0);
  EXPECT_TRUE(first.onUiThread);
  EXPECT_TRUE(second.onUiThread);
}

TEST(DBNotificationHandlers, DestroyedWindowGetsNothing) {
  CDBNotificationHandlers handlers;
  TestBrowser kept;
  // Declared before the window and kept outside it, so it can still be read after the window is
  // gone.
  std::vector<int> goneSaw;
  auto gone = std::make_unique<TestBrowser>();
  gone->sink = &goneSaw;
  handlers.AddHandler(gone.get());
  handlers.AddHandler(&kept);
  gone.reset();  // destroyed without unregistering
  RequestOnWorker(handlers, 1);
  // The kept window's message proves that the change was sent; without it, silence from the other
  // window would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return kept.masks.size() == 1; }));
  PumpFor(20);
  EXPECT_TRUE(goneSaw.empty());
}

TEST(DBNotificationHandlers, RegistrationsCountAndKindAndMaskFilter) {
  CDBNotificationHandlers handlers;
  TestBrowser w;
  handlers.AddHandler(&w);
  handlers.AddHandler(&w);
  RequestOnWorker(handlers, 2);
  ASSERT_TRUE(PumpUntil([&] { return w.masks.size() == 2; }));
  handlers.RemoveHandler(&w);
  // Each removal takes off one registration, so a window added twice is still registered and gets
  // mask 4 once.
  EXPECT_EQ(handlers.HandlerCount(), 1);
  RequestOnWorker(handlers, 4);
  ASSERT_TRUE(PumpUntil([&] { return w.masks.size() == 3; }));
  EXPECT_EQ(w.masks, (std::vector<int>{2, 2, 4}));

  // Nothing is posted for mask 0 or a notification of kind 0.
  CDBNotification zero(CDBNotification::kChange, "/cat/");
  CDBNotification plain(CDBNotification::kPlain, "/cat/");
  plain.SetValues(8, 8);
  // The window is still registered once here, so its silence comes from the filter and not from a
  // lack of receivers.
  EXPECT_EQ(handlers.Notify(zero), 1);
  EXPECT_EQ(handlers.Notify(plain), 1);
  TestBrowser stranger;
  handlers.RemoveHandler(&stranger);  // not registered: no effect
  handlers.RemoveHandler(&w);
  EXPECT_EQ(handlers.HandlerCount(), 0);
  CDBNotification change(CDBNotification::kChange, "/cat/");
  change.SetMask(16);
  EXPECT_EQ(handlers.Notify(change), 1);  // no window: consumed without effect
  PumpFor(100);
  EXPECT_EQ(w.masks.size(), 3u);
}

TEST(DBNotificationHandlers, RegisteringWhileWorkersNotify) {
  CDBNotificationHandlers handlers;
  std::vector<std::unique_ptr<TestBrowser>> windows;
  for (int i = 0; i < 4; ++i) windows.push_back(std::make_unique<TestBrowser>());
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    CDBNotification n(CDBNotification::kChange, "/cat/");
    n.SetMask(1);
    // Calls Notify directly from the worker while the main thread changes the list. How many
    // messages get through depends on timing, so no count is checked.
    for (int i = 0; i < 5000 && !stop; ++i) handlers.Notify(n);
  });
  for (int round = 0; round < 200; ++round) {
    for (auto& w : windows) handlers.AddHandler(w.get());
    for (auto& w : windows) handlers.RemoveHandler(w.get());
  }
  stop = true;
  // Joined before the handlers and windows go out of scope, as the worker uses the handlers by
  // reference.
  worker.join();
  // Delivers messages still waiting while their windows exist.
  PumpFor(50);
  EXPECT_EQ(handlers.HandlerCount(), 0);
}

}  // namespace
