// The folder change monitor on real folders: the kernel's inotify events of real file
// operations reach a window as WM_FOLDER_CHANGED with the folder's path.
#include "model/folder_change_monitor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "test_env.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

// Waits a little for the watcher's thread, then delivers what it posted.
void Pump() {
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  QCoreApplication::processEvents();
}

struct FolderWindow : platform::MessageTarget {
  LRESULT HandleMessage(UINT message, WPARAM, LPARAM lParam) override {
    if (message == WM_FOLDER_CHANGED) {
      std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(lParam));
      paths.push_back(*path);
    }
    return 0;
  }
  std::vector<std::string> paths;
};

class MonitorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Posted payloads travel through the ui layer's queue (Qt's event loop).
    ui::InstallMessageDispatcher();
    hwnd = platform::CreateWindowHandle(&window);
    root = picora::test::MakeTempDir("watched");
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    picora::test::WriteFile(root / "a" / "old.jpg", "x");
    picora::test::WriteFile(root / "outside.jpg", "x");
  }
  void TearDown() override {
    monitor.reset();
    platform::DestroyWindowHandle(hwnd);
    QCoreApplication::processEvents();
  }

  std::string Folder(const char* name) const { return (root / name).string(); }

  // Delivers what the monitor posts: waits up to 2 s for the first message when `expectAny`,
  // then collects stragglers for a short while.
  std::vector<std::string> Collect(bool expectAny) {
    window.paths.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (expectAny)
      while (window.paths.empty() && std::chrono::steady_clock::now() < deadline) Pump();
    for (int i = 0; i < 3; ++i) Pump();
    return window.paths;
  }

  FolderWindow window;
  HWND hwnd = nullptr;
  fs::path root;
  std::unique_ptr<FolderChangeMonitor> monitor = std::make_unique<FolderChangeMonitor>();
};

bool OnlyPath(const std::vector<std::string>& paths, const std::string& path) {
  if (paths.empty()) return false;
  for (const std::string& p : paths)
    if (p != path) return false;
  return true;
}

}  // namespace

TEST_F(MonitorFixture, EachKindOfChangeInAWatchedFolderIsPostedWithItsPath) {
  ASSERT_TRUE(monitor->Start({Folder("a"), Folder("b")}, hwnd));
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {
      {"file written", [](const fs::path& r) { picora::test::WriteFile(r / "a" / "n.jpg", "j"); }},
      {"file deleted", [](const fs::path& r) { fs::remove(r / "a" / "n.jpg"); }},
      {"renamed inside",
       [](const fs::path& r) { fs::rename(r / "a" / "old.jpg", r / "a" / "r.jpg"); }},
      {"attributes", [](const fs::path& r) { ::chmod((r / "a" / "r.jpg").c_str(), 0600); }},
      {"moved in", [](const fs::path& r) { fs::rename(r / "outside.jpg", r / "a" / "in.jpg"); }},
      {"moved out", [](const fs::path& r) { fs::rename(r / "a" / "in.jpg", r / "outside.jpg"); }},
      {"subfolder made", [](const fs::path& r) { fs::create_directory(r / "a" / "sub"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(root);
    EXPECT_TRUE(OnlyPath(Collect(true), Folder("a")));
  }
  // The other watched folder reports under its own path.
  picora::test::WriteFile(root / "b" / "x.jpg", "j");
  EXPECT_TRUE(OnlyPath(Collect(true), Folder("b")));
}

TEST_F(MonitorFixture, ChangesOutsideTheWatchedFoldersAndAfterStopPostNothing) {
  ASSERT_TRUE(monitor->Start({Folder("a")}, hwnd));
  picora::test::WriteFile(root / "b" / "x.jpg", "j");  // a sibling
  picora::test::WriteFile(root / "a" / "sub" / "deep.jpg", "j");
  EXPECT_TRUE(OnlyPath(Collect(true), Folder("a")));                // "sub" was made in "a"
  picora::test::WriteFile(root / "a" / "sub" / "deeper.jpg", "j");  // below: not watched
  EXPECT_TRUE(Collect(false).empty());

  monitor->Stop();
  EXPECT_FALSE(monitor->IsWatching());
  picora::test::WriteFile(root / "a" / "late.jpg", "j");
  EXPECT_TRUE(Collect(false).empty());
}

TEST_F(MonitorFixture, StartWatchesWhatExistsAndReplacesTheFormerSet) {
  EXPECT_FALSE(monitor->Start({"", Folder("missing"), (root / "a" / "old.jpg").string()}, hwnd));
  EXPECT_FALSE(monitor->IsWatching());

  ASSERT_TRUE(monitor->Start({Folder("a"), "", Folder("missing"), Folder("a")}, hwnd));
  EXPECT_EQ(monitor->WatchedFolders(), std::vector<std::string>{Folder("a")});

  ASSERT_TRUE(monitor->Start({Folder("b")}, hwnd));
  EXPECT_EQ(monitor->WatchedFolders(), std::vector<std::string>{Folder("b")});
  picora::test::WriteFile(root / "a" / "n.jpg", "j");
  EXPECT_TRUE(Collect(false).empty());
  picora::test::WriteFile(root / "b" / "n.jpg", "j");
  EXPECT_TRUE(OnlyPath(Collect(true), Folder("b")));
}

TEST_F(MonitorFixture, AWatchedFolderThatGoesAwayIsPostedAndDropped) {
  ASSERT_TRUE(monitor->Start({Folder("a"), Folder("b")}, hwnd));
  fs::remove_all(root / "a");
  const std::vector<std::string> posted = Collect(true);
  EXPECT_TRUE(OnlyPath(posted, Folder("a")));
  EXPECT_EQ(monitor->WatchedFolders(), std::vector<std::string>{Folder("b")});

  fs::rename(root / "b", root / "renamed");
  EXPECT_TRUE(OnlyPath(Collect(true), Folder("b")));
  EXPECT_FALSE(monitor->IsWatching());
}

TEST_F(MonitorFixture, PathsPostedToAWindowThatIsGoneAreFreed) {
  // The leak checker of the sanitizer runs proves the payloads are freed.
  ASSERT_TRUE(monitor->Start({Folder("a")}, hwnd));
  picora::test::WriteFile(root / "a" / "n.jpg", "j");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // posted, not delivered
  platform::DestroyWindowHandle(hwnd);
  picora::test::WriteFile(root / "a" / "m.jpg", "j");  // posted to a handle that is gone
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  monitor->Stop();
  EXPECT_TRUE(Collect(false).empty());
}
