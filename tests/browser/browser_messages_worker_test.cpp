// The total-size worker: it sums its own copy of the items off the user-interface thread,
// posts the formatted total, and a newer browse (or the window's close) stops it before it
// posts anything.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>

#include "browser/total_size_worker.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/format_helpers.h"
#include "platform/thread.h"
#include "test_env.h"
#include "ui/message_map.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// A window that keeps every total it is posted.
class Receiver : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Receiver>(ui::Wnd::BaseMap())
                                .Message(WM_TOTAL_SIZE_TEXT, &Receiver::OnTotal);
    return map;
  }
  LRESULT OnTotal(WPARAM, LPARAM lParam) {
    std::unique_ptr<TotalSizeText> text(reinterpret_cast<TotalSizeText*>(lParam));
    texts.push_back(*text);
    return 0;
  }
  std::vector<TotalSizeText> texts;
};

void PumpUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

CDirRefTable Files(const fs::path& dir, const std::vector<int>& sizes) {
  CDirRefTable items;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const fs::path path = dir / ("f" + std::to_string(i) + ".bin");
    std::ofstream(path, std::ios::binary) << std::string(std::size_t(sizes[i]), 'x');
    DirEntryRefCountPtr item(new CDirEntry(path.string(), nullptr));
    item->ReadFileData();
    items.push_back(item);
  }
  return items;
}

// Items without files: the worker's loop, not the disk, is what the slow tests need.
CDirRefTable Many(std::size_t n) {
  CDirRefTable items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    items.emplace_back(new CDirEntry("/nowhere/p" + std::to_string(i) + ".jpg", nullptr));
  return items;
}

class TotalSizeWorkerTest : public testing::Test {
 protected:
  void SetUp() override { foundation::ThreadLib::Init(); }
  void TearDown() override {
    workers.QuitAndJoin();
    TotalSizeWorkers::ItemHookForTests() = nullptr;
  }
  Receiver receiver;
  TotalSizeWorkers workers;
};

TEST_F(TotalSizeWorkerTest, PostsTheFormattedSumOfTheItemsOwnSizes) {
  const fs::path dir = picora::test::MakeTempDir("totalsize");
  const std::uint64_t generation =
      workers.Start(receiver.GetSafeHwnd(), Files(dir, {1000, 2500, 0, 70000}));
  ASSERT_NE(generation, 0u);
  PumpUntil([&] { return !receiver.texts.empty(); });
  ASSERT_EQ(receiver.texts.size(), 1u);
  EXPECT_EQ(receiver.texts[0].text, foundation::FormatFileSize(73500));
  EXPECT_TRUE(workers.IsCurrent(receiver.texts[0]));
}

TEST_F(TotalSizeWorkerTest, ANewBrowseStopsTheOldSumWhichPostsNothing) {
  // The first worker stops in the middle of its 10,000 items until the second has started.
  std::latch secondStarted(1);
  std::atomic<int> firstReached{0};
  TotalSizeWorkers::ItemHookForTests() = [&](std::size_t index) {
    if (index == 5000 && firstReached.fetch_add(1) == 0) secondStarted.wait();
  };
  const std::uint64_t first = workers.Start(receiver.GetSafeHwnd(), Many(10000));
  PumpUntil([&] { return firstReached.load() > 0; });
  ASSERT_EQ(firstReached.load(), 1);

  const fs::path dir = picora::test::MakeTempDir("totalsize2");
  const std::uint64_t second = workers.Start(receiver.GetSafeHwnd(), Files(dir, {4096}));
  secondStarted.count_down();
  PumpUntil([&] { return !receiver.texts.empty(); });
  workers.QuitAndJoin();
  QCoreApplication::processEvents();

  ASSERT_EQ(receiver.texts.size(), 1u);  // only the new total
  EXPECT_EQ(receiver.texts[0].generation, second);
  EXPECT_NE(first, second);
  EXPECT_EQ(receiver.texts[0].text, foundation::FormatFileSize(4096));
}

TEST_F(TotalSizeWorkerTest, QuitAndJoinWaitsForARunningSumAndNothingIsPosted) {
  std::atomic<bool> inside{false};
  TotalSizeWorkers::ItemHookForTests() = [&](std::size_t) {
    inside = true;
    platform::Sleep(1);  // a slow disk
  };
  workers.Start(receiver.GetSafeHwnd(), Many(10000));
  PumpUntil([&] { return inside.load(); });
  workers.QuitAndJoin();
  EXPECT_EQ(workers.ThreadCount(), 0u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(receiver.texts.empty());
}

TEST_F(TotalSizeWorkerTest, ATotalPostedToAClosedWindowIsFreed) {
  // Under the address sanitizer a leaked TotalSizeText fails this test.
  HWND gone = nullptr;
  {
    Receiver closing;
    gone = closing.GetSafeHwnd();
    workers.Start(gone, Many(3));
    workers.QuitAndJoin();  // may have posted already: the message waits in the queue
  }
  workers.Start(gone, Many(3));  // posts to a handle that is no longer a window
  workers.QuitAndJoin();
  QCoreApplication::processEvents();
  EXPECT_TRUE(receiver.texts.empty());
}

}  // namespace
