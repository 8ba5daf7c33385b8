// The drive watcher fed by mount tables and media events of the test's own: each change of a
// drive or a medium reaches the window once, with its code and mount point.
#include "browser/drive_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "ui/window.h"

namespace {

// Waits a little for the watcher's thread, then delivers what it posted.
void Pump() {
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  QCoreApplication::processEvents();
}

// A source the test wakes through an eventfd.
class Wakeable {
 public:
  Wakeable() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Wakeable() { ::close(fd_); }
  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
  }
  void Drain() {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &value, sizeof value);
  }
  int fd_;
};

struct FakeMounts : DriveWatcher::MountSource, Wakeable {
  int PollFd() const override { return fd_; }
  short PollEvents() const override { return POLLIN; }
  std::vector<platform::MountPoint> Read() override {
    Drain();
    std::lock_guard lock(mutex);
    return table;
  }
  void Set(std::vector<platform::MountPoint> next) {
    {
      std::lock_guard lock(mutex);
      table = std::move(next);
    }
    Wake();
  }
  std::mutex mutex;
  std::vector<platform::MountPoint> table;
};

struct FakeMedia : DriveWatcher::MediaSource, Wakeable {
  int PollFd() const override { return fd_; }
  std::vector<DriveWatcher::MediaEvent> Receive() override {
    Drain();
    std::lock_guard lock(mutex);
    std::vector<DriveWatcher::MediaEvent> events(waiting.begin(), waiting.end());
    waiting.clear();
    return events;
  }
  void Send(bool inserted, std::string devnode) {
    {
      std::lock_guard lock(mutex);
      waiting.push_back({inserted, std::move(devnode)});
    }
    Wake();
  }
  std::mutex mutex;
  std::deque<DriveWatcher::MediaEvent> waiting;
};

platform::MountPoint Mount(std::string path, std::string source, std::string fs = "vfat") {
  platform::MountPoint mount;
  mount.mountPoint = std::move(path);
  mount.source = std::move(source);
  mount.fsType = std::move(fs);
  return mount;
}

struct DriveWindow : platform::MessageTarget {
  LRESULT HandleMessage(UINT message, WPARAM, LPARAM lParam) override {
    if (message == WM_SHELL_DRIVE_CHANGE) {
      std::unique_ptr<DriveChangeRecord> record(reinterpret_cast<DriveChangeRecord*>(lParam));
      events.emplace_back(record->eventCode, record->path);
    }
    return 0;
  }
  std::vector<std::pair<LONG, std::string>> events;
};

using Events = std::vector<std::pair<LONG, std::string>>;

class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Posted payloads travel through the ui layer's queue (Qt's event loop).
    ui::InstallMessageDispatcher();
    hwnd = platform::CreateWindowHandle(&window);
    auto ownedMounts = std::make_unique<FakeMounts>();
    auto ownedMedia = std::make_unique<FakeMedia>();
    mounts = ownedMounts.get();
    media = ownedMedia.get();
    mounts->table = {Mount("/", "/dev/sda1", "ext4"), Mount("/media/usb", "/dev/sdb1"),
                     Mount("/media/other", "/dev/sdab1")};
    watcher = std::make_unique<DriveWatcher>(std::move(ownedMounts), std::move(ownedMedia));
  }
  void TearDown() override {
    watcher.reset();
    platform::DestroyWindowHandle(hwnd);
    QCoreApplication::processEvents();
  }

  // What the watcher posted: up to 2 s for the first message when `expectAny`, then a short
  // while for any more (a duplicate would show there).
  Events Collect(bool expectAny) {
    window.events.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (expectAny)
      while (window.events.empty() && std::chrono::steady_clock::now() < deadline) Pump();
    for (int i = 0; i < 3; ++i) Pump();
    return window.events;
  }

  DriveWindow window;
  HWND hwnd = nullptr;
  FakeMounts* mounts = nullptr;
  FakeMedia* media = nullptr;
  std::unique_ptr<DriveWatcher> watcher;
};

}  // namespace

TEST_F(DriveFixture, DrivesAndMediaComingAndGoingArePostedOnceEach) {
  ASSERT_TRUE(watcher->Start(hwnd));
  EXPECT_TRUE(Collect(false).empty());  // what was mounted at the start is no news
  const auto root = Mount("/", "/dev/sda1", "ext4");
  const auto usb = Mount("/media/usb", "/dev/sdb1");
  const auto other = Mount("/media/other", "/dev/sdab1");
  const auto card = Mount("/media/card", "/dev/mmcblk0p1");
  const auto disc = Mount("/media/cdrom", "/dev/sr0", "iso9660");

  struct Step {
    const char* what;
    std::function<void()> act;
    Events expected;
  };
  const Step steps[] = {
      {"card mounted",
       [&] {
         mounts->Set({root, usb, other, card});
       },
       {{0x100, "/media/card"}}},
      {"the same table again (a remount)",
       [&] {
         mounts->Set({root, usb, other, card});
       },
       {}},
      {"usb unmounted",
       [&] {
         mounts->Set({root, other, card});
       },
       {{0x80, "/media/usb"}}},
      {"card reader's medium in",
       [&] { media->Send(true, "/dev/mmcblk0"); },
       {{0x20, "/media/card"}}},
      {"told twice", [&] { media->Send(true, "/dev/mmcblk0"); }, {}},
      {"card reader's medium out",
       [&] { media->Send(false, "/dev/mmcblk0"); },
       {{0x40, "/media/card"}}},
      {"a disc without a mount", [&] { media->Send(true, "/dev/sr0"); }, {}},
      {"disc mounted",
       [&] {
         mounts->Set({root, other, card, disc});
       },
       {{0x100, "/media/cdrom"}}},
      {"disc out while mounted", [&] { media->Send(false, "/dev/sr0"); }, {{0x40, "/media/cdrom"}}},
      {"a disk names its partitions, not a longer device name",
       [&] { media->Send(true, "/dev/sda"); },
       {{0x20, "/"}}},
      {"two unmounted and one mounted at once",
       [&] {
         mounts->Set({root, usb});
       },
       {{0x80, "/media/card"},
        {0x80, "/media/cdrom"},
        {0x80, "/media/other"},
        {0x100, "/media/usb"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Collect(!step.expected.empty()), step.expected);
  }
}

TEST_F(DriveFixture, StartsOnceAndPostsNothingAfterStop) {
  ASSERT_TRUE(watcher->Start(hwnd));
  EXPECT_FALSE(watcher->Start(hwnd));
  EXPECT_TRUE(watcher->IsRunning());
  watcher->Stop();
  EXPECT_FALSE(watcher->IsRunning());
  mounts->Set({});
  media->Send(true, "/dev/sdb");
  EXPECT_TRUE(Collect(false).empty());

  // Started again, the table as it stands now is the new starting point.
  ASSERT_TRUE(watcher->Start(hwnd));
  mounts->Set({Mount("/media/usb", "/dev/sdb1")});
  EXPECT_EQ(Collect(true), (Events{{0x100, "/media/usb"}}));
}

TEST_F(DriveFixture, RecordsPostedToAWindowThatIsGoneAreFreed) {
  // The leak checker of the sanitizer runs proves the records are freed.
  ASSERT_TRUE(watcher->Start(hwnd));
  mounts->Set({});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // posted, not delivered
  platform::DestroyWindowHandle(hwnd);
  mounts->Set({Mount("/media/usb", "/dev/sdb1")});  // posted to a handle that is gone
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  watcher->Stop();
  EXPECT_TRUE(Collect(false).empty());
}

TEST(DriveWatcherSystem, TheProcessMountTableIsPolledForChangesAndListsTheRoot) {
  std::unique_ptr<DriveWatcher::MountSource> source = DriveWatcher::SystemMounts();
  ASSERT_GE(source->PollFd(), 0);
  EXPECT_EQ(source->PollEvents(), POLLPRI);
  // Nothing is mounted meanwhile, so polling finds no change to report.
  pollfd fd{source->PollFd(), POLLPRI, 0};
  EXPECT_EQ(poll(&fd, 1, 0), 0);
  bool hasRoot = false;
  for (const platform::MountPoint& mount : source->Read()) hasRoot |= mount.mountPoint == "/";
  EXPECT_TRUE(hasRoot);
  // udev may be missing in a container; when it is there, its socket is ready to poll.
  if (auto udevSource = DriveWatcher::UdevMedia()) {
    EXPECT_GE(udevSource->PollFd(), 0);
    EXPECT_TRUE(udevSource->Receive().empty());
  }
}
