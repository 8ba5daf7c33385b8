// The view filter going away while its browse still runs: a slow folder keeps the browse
// thread busy past the window's wait, and the thread's late calls must find nothing of the
// window (run under asan and tsan).
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "browse/folder_enumeration.h"
#include "bundled_plugins.h"
#include "foundation/threads/thread_lib.h"
#include "model/folder_factory.h"
#include "test_env.h"
#include "view_filter_fixture.h"

namespace fs = std::filesystem;
using view_filter_test::Host;

namespace {

class ViewFilterLifeTest : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    BundledPlugInsSuite::SetUpTestSuite();
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    RegisterBrowseAndScanServices();
  }
  void TearDown() override { browse::FolderOpenFaultHook() = nullptr; }
};

// A folder that opens only when the test lets it: the browse thread waits inside its
// listing as it would on a slow network folder.
struct SlowFolder {
  std::mutex lock;
  std::condition_variable signal;
  bool entered = false, released = false, left = false;

  int Open(const std::string&) {
    std::unique_lock guard(lock);
    entered = true;
    signal.notify_all();
    signal.wait(guard, [&] { return released; });
    left = true;
    signal.notify_all();
    return 0;
  }
  void WaitEntered() {
    std::unique_lock guard(lock);
    signal.wait(guard, [&] { return entered; });
  }
  void Release() {
    std::unique_lock guard(lock);
    released = true;
    signal.notify_all();
    signal.wait(guard, [&] { return left; });
  }
};

TEST_F(ViewFilterLifeTest, ABrowseThatOutlivesTheWindowTouchesNothingOfIt) {
  const fs::path folder = picora::test::MakeTempDir("slow");
  for (int i = 0; i < 20; ++i) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(i * 10, 40, 90));
    ASSERT_TRUE(image.save(QString::fromStdString((folder / (std::to_string(i) + ".jpg")).string()),
                           "JPEG"));
  }
  DataManager hub{""};
  Host host(&hub, "Software\\PicoraTest\\ViewFilterLife");
  SlowFolder slow;
  const std::string slowPath = folder.string();
  browse::FolderOpenFaultHook() = [&slow, slowPath](const std::string& directory) {
    return directory.rfind(slowPath, 0) == 0 ? slow.Open(directory) : 0;
  };

  auto filter = std::make_unique<CViewFilter>();
  filter->Create(&host, &host.frame, true, &host);
  filter->BrowsePath(folder.string());
  slow.WaitEntered();
  // The window closes: its wait for the jobs runs out while the folder still lists.
  filter.reset();
  const int resetsAtClose = host.thumbnailResets.load();

  // The listing ends now and the thread delivers into the closed state.
  slow.Release();
  CBrowseAndScanManager* manager = hub.GetBrowseAndScanManager();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(view_filter_test::PumpUntil([&] { return !manager->HasActiveJobs(); }));
  EXPECT_EQ(host.thumbnailResets.load(), resetsAtClose);
}

}  // namespace
