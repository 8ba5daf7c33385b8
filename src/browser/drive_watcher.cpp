#include "browser/drive_watcher.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include "ui/window.h"

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Whether the mounted `source` is the device `devnode` or one of its partitions: the
// kernel names those after the device with a number ("/dev/sdb1") or "p" and a number
// when the device's name ends in a digit ("/dev/mmcblk0p1").
bool IsDeviceOrPartition(std::string_view source, std::string_view devnode) {
  if (devnode.empty() || !source.starts_with(devnode)) return false;
  std::string_view rest = source.substr(devnode.size());
  if (rest.empty()) return true;
  if (rest.front() == 'p') rest.remove_prefix(1);
  return !rest.empty() &&
         std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::set<std::string> MountPaths(const std::vector<platform::MountPoint>& table) {
  std::set<std::string> paths;
  for (const platform::MountPoint& mount : table) paths.insert(mount.mountPoint);
  return paths;
}

// The mount table of this process; /proc/self/mountinfo raises POLLPRI (with POLLERR) when
// anything is mounted or unmounted.
class ProcMountSource : public DriveWatcher::MountSource {
 public:
  ProcMountSource() : fd_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
  ~ProcMountSource() override { CloseFd(fd_); }
  int PollFd() const override { return fd_; }
  short PollEvents() const override { return POLLPRI; }
  std::vector<platform::MountPoint> Read() override { return platform::ListMountPoints(); }

 private:
  int fd_;
};

// udev's "block" events: a removable disk whose medium changed.
class UdevMediaSource : public DriveWatcher::MediaSource {
 public:
  UdevMediaSource(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}
  ~UdevMediaSource() override {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }
  int PollFd() const override { return udev_monitor_get_fd(monitor_); }

  std::vector<DriveWatcher::MediaEvent> Receive() override {
    std::vector<DriveWatcher::MediaEvent> events;
    // The monitor's socket does not block: take what is queued, then stop.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      if (auto event = MediaChange(device)) events.push_back(std::move(*event));
      udev_device_unref(device);
    }
    return events;
  }

 private:
  static std::optional<DriveWatcher::MediaEvent> MediaChange(udev_device* device) {
    const std::string_view action = Text(udev_device_get_action(device));
    if (action != "change") return std::nullopt;
    if (Text(udev_device_get_property_value(device, "DISK_MEDIA_CHANGE")) != "1")
      return std::nullopt;
    if (Text(udev_device_get_sysattr_value(device, "removable")) != "1") return std::nullopt;
    const char* devnode = udev_device_get_devnode(device);
    if (devnode == nullptr) return std::nullopt;
    // A drive without a medium reports a size of 0 sectors.
    const std::string_view size = Text(udev_device_get_sysattr_value(device, "size"));
    std::uint64_t sectors = 0;
    std::from_chars(size.data(), size.data() + size.size(), sectors);
    return DriveWatcher::MediaEvent{sectors > 0, devnode};
  }
  static std::string_view Text(const char* text) { return text ? text : std::string_view(); }

  udev* udev_;
  udev_monitor* monitor_;
};

}  // namespace

struct DriveWatcher::State {
  std::unique_ptr<MountSource> mounts;
  std::unique_ptr<MediaSource> media;
  std::thread thread;
  std::atomic<bool> running{false};
  int stopFd = -1;
  HWND target = nullptr;
  // The thread's own: the table last seen and the media state of each device heard of.
  std::vector<platform::MountPoint> table;
  std::map<std::string, bool> mediaPresent;

  void Run();
  void MountsChanged();
  void MediaChanged(const MediaEvent& event);
  void Post(LONG code, const std::string& path) const {
    ui::PostOwned(target, WM_SHELL_DRIVE_CHANGE, 0,
                  std::make_unique<DriveChangeRecord>(DriveChangeRecord{code, path}));
  }
};

DriveWatcher::DriveWatcher() : DriveWatcher(SystemMounts(), UdevMedia()) {}

DriveWatcher::DriveWatcher(std::unique_ptr<MountSource> mounts, std::unique_ptr<MediaSource> media)
    : state_(std::make_unique<State>()) {
  state_->mounts = std::move(mounts);
  state_->media = std::move(media);
}

DriveWatcher::~DriveWatcher() {
  Stop();
}

bool DriveWatcher::Start(HWND target) {
  State& s = *state_;
  if (s.running) return false;
  s.stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.stopFd < 0) return false;
  s.target = target;
  s.table = s.mounts ? s.mounts->Read() : std::vector<platform::MountPoint>{};
  s.mediaPresent.clear();
  try {
    s.thread = std::thread([&s] { s.Run(); });
  } catch (const std::system_error&) {
    CloseFd(s.stopFd);
    return false;
  }
  s.running = true;
  return true;
}

void DriveWatcher::Stop() {
  State& s = *state_;
  if (!s.running) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(s.stopFd, &one, sizeof one);
  s.thread.join();
  CloseFd(s.stopFd);
  s.running = false;
}

bool DriveWatcher::IsRunning() const {
  return state_->running;
}

std::unique_ptr<DriveWatcher::MountSource> DriveWatcher::SystemMounts() {
  return std::make_unique<ProcMountSource>();
}

std::unique_ptr<DriveWatcher::MediaSource> DriveWatcher::UdevMedia() {
  udev* context = udev_new();
  if (context == nullptr) return nullptr;
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  if (monitor == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", "disk") < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    if (monitor) udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::make_unique<UdevMediaSource>(context, monitor);
}

void DriveWatcher::State::Run() {
  int mountFd = mounts ? mounts->PollFd() : -1;
  int mediaFd = media ? media->PollFd() : -1;
  const short mountEvents = mounts ? mounts->PollEvents() : 0;
  for (;;) {
    pollfd fds[3] = {{stopFd, POLLIN, 0}, {mountFd, mountEvents, 0}, {mediaFd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    // A descriptor that broke is dropped (a negative one is not polled), never spun on.
    if (fds[1].revents & POLLNVAL)
      mountFd = -1;
    else if (fds[1].revents & (mountEvents | POLLERR))
      MountsChanged();
    if (fds[2].revents & (POLLNVAL | POLLERR | POLLHUP))
      mediaFd = -1;
    else if (fds[2].revents & POLLIN)
      for (const MediaEvent& event : media->Receive()) MediaChanged(event);
  }
}

void DriveWatcher::State::MountsChanged() {
  std::vector<platform::MountPoint> now = mounts->Read();
  const std::set<std::string> before = MountPaths(table), after = MountPaths(now);
  for (const std::string& path : before)
    if (!after.contains(path)) Post(SHCNE_DRIVEREMOVED, path);
  for (const std::string& path : after)
    if (!before.contains(path)) Post(SHCNE_DRIVEADD, path);
  table = std::move(now);
}

void DriveWatcher::State::MediaChanged(const MediaEvent& event) {
  // udev repeats a state (a second change event, a re-probe); only a change is told.
  const auto known = mediaPresent.find(event.devnode);
  if (known != mediaPresent.end() && known->second == event.inserted) return;
  mediaPresent[event.devnode] = event.inserted;
  // A medium without a mount has no folder to show; its mount, when it comes, is a drive
  // added.
  std::set<std::string> paths;
  for (const platform::MountPoint& mount : table)
    if (IsDeviceOrPartition(mount.source, event.devnode)) paths.insert(mount.mountPoint);
  for (const std::string& path : paths)
    Post(event.inserted ? SHCNE_MEDIAINSERTED : SHCNE_MEDIAREMOVED, path);
}
