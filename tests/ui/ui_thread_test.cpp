#include "ui/ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui_test_util.h"

namespace {

using ui::test::PumpUntil;

// Work from several threads runs on the user-interface thread, each thread's in the order it
// was posted, and sees what its worker wrote (a thread checker build checks that part).
TEST(UiInboxTest, WorkFromManyThreadsRunsOnTheUiThreadInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  ui::UiInbox inbox;
  std::vector<std::vector<int>> seen(kThreads);
  int ran = 0;
  bool offThread = false;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto payload = std::make_shared<std::string>(std::to_string(i));
        inbox.Post([&, t, payload] {
          if (!ui::OnUiThread()) offThread = true;
          seen[size_t(t)].push_back(std::stoi(*payload));
          ++ran;
        });
      }
    });
  for (std::thread& w : workers) w.join();
  EXPECT_TRUE(PumpUntil([&] { return ran == kThreads * kEach; }));
  EXPECT_FALSE(offThread);
  for (const std::vector<int>& list : seen) {
    ASSERT_EQ(int(list.size()), kEach);
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(list[size_t(i)], i);
  }
}

// Drain runs what is queued at once, work queued by the work included, and the wake-ups
// that arrive later find nothing left to run twice.
TEST(UiInboxTest, DrainRunsEverythingOnceIncludingWorkPostedMeanwhile) {
  ui::UiInbox inbox;
  std::vector<std::string> order;
  inbox.Post([&] {
    order.push_back("a");
    inbox.Post([&] { order.push_back("c"); });
  });
  inbox.Post([&] { order.push_back("b"); });
  inbox.Drain();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  ui::test::PumpEvents();
  EXPECT_EQ(order.size(), 3u);
}

// Work tied to an object is dropped when the object goes before the work runs; work of an
// inbox that goes is dropped with it, and its late wake-ups do no harm.
TEST(UiInboxTest, WorkIsDroppedWhenItsContextOrInboxGoesFirst) {
  int ran = 0;
  auto context = std::make_unique<QObject>();
  std::thread([&, raw = context.get()] { ui::PostToUiThread(raw, [&] { ran += 1; }); }).join();
  context.reset();
  bool marker = false;
  ui::PostToUiThread([&] { marker = true; });
  EXPECT_TRUE(PumpUntil([&] { return marker; }));
  EXPECT_EQ(ran, 0);

  auto inbox = std::make_unique<ui::UiInbox>();
  inbox->Post([&] { ran += 10; });
  inbox.reset();
  ui::test::PumpEvents();
  EXPECT_EQ(ran, 0);
}

}  // namespace
