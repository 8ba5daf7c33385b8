/*
 * Turns kernel and udev notifications into lists of newly arrived cards and cameras. MountWatch
 * keeps the last mount table and compares it with a fresh one; CameraWatch drains the events
 * queued on a udev monitor. Both offer a descriptor to poll, and the Take methods are meant to be
 * called when it signals. When a source could not be opened, its descriptor is -1, which poll
 * ignores, and its Take method returns nothing.
 */
#include "acquire/devdetect/device_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "acquire/devices/camera_detection.h"

namespace devdetect {
namespace {

// A mount table longer than this is not read whole.
constexpr std::size_t kMaxMountTable = 16u << 20;

std::string ReadAll(int fd) {
  std::string text;
  // The descriptor stays open for polling, so each reading has to go back to the start of the
  // table.
  if (::lseek(fd, 0, SEEK_SET) < 0) return text;
  char buffer[8192];
  // The limit is tested before a read, so the text can exceed it by less than one buffer.
  while (text.size() < kMaxMountTable) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

// Comparing the path alone would miss a second card mounted where the first one was; source and
// device numbers tell them apart.
bool SameMount(const platform::MountPoint& a, const platform::MountPoint& b) {
  return a.mountPoint == b.mountPoint && a.source == b.source && a.major == b.major &&
         a.minor == b.minor && a.root == b.root;
}

// udev writes the blanks of a model name as underscores in ID_MODEL.
std::string Underscores(std::string text) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

// "usb:BBB,DDD" of a USB device's bus and device numbers.
std::string UsbPortOf(udev_device* device) {
  const char* bus = udev_device_get_property_value(device, "BUSNUM");
  const char* number = udev_device_get_property_value(device, "DEVNUM");
  if (!bus || !number) return {};
  char port[32];
  // Bus 1 and device 5 give "usb:001,005", the form in which CameraModelOf compares ports.
  std::snprintf(port, sizeof port, "usb:%03d,%03d", std::atoi(bus), std::atoi(number));
  return port;
}

}  // namespace

bool HoldsCameraFolder(const std::string& mountPoint) {
  DIR* folder = ::opendir(mountPoint.c_str());
  if (!folder) return false;
  bool found = false;
  while (dirent* entry = ::readdir(folder)) {
    if (::strcasecmp(entry->d_name, "DCIM") != 0) continue;
    struct stat info {};
    // The root folder already ends in a slash, so "/" gives "/DCIM" and "/media/card" gives
    // "/media/card/DCIM".
    const std::string path = mountPoint + (mountPoint == "/" ? "" : "/") + entry->d_name;
    // stat follows symbolic links, so a link to a folder counts; a plain file of that name does
    // not, and the search goes on.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      found = true;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

std::vector<platform::MountPoint> NewMounts(const std::vector<platform::MountPoint>& before,
                                            const std::vector<platform::MountPoint>& now) {
  std::vector<platform::MountPoint> arrived;
  for (const platform::MountPoint& mount : now) {
    if (mount.pseudo) continue;
    bool known = false;
    for (const platform::MountPoint& old : before) known = known || SameMount(old, mount);
    if (!known) arrived.push_back(mount);
  }
  return arrived;
}

std::string CameraModelOf(udev_device* device) {
  const char* gphoto = udev_device_get_property_value(device, "ID_GPHOTO2");
  if (!gphoto || std::string(gphoto) != "1") return {};
  const std::string port = UsbPortOf(device);
  // Detection runs only after the ID_GPHOTO2 test, so other USB devices do not set it off. If no
  // port matches, udev's model name is used.
  for (const acquire::DetectedCamera& camera : acquire::DetectCameras())
    if (camera.port == port) return camera.model;
  const char* model = udev_device_get_property_value(device, "ID_MODEL");
  return model ? Underscores(model) : std::string();
}

// ---------------------------------------------------------------- the mount table

MountWatch::MountWatch() {
  fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  // The table at start-up is the baseline: cards mounted before the watch began are not reported.
  known_ = Read();
}

MountWatch::~MountWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<platform::MountPoint> MountWatch::Read() {
  if (fd_ < 0) return {};
  return platform::ParseMountInfo(ReadAll(fd_));
}

std::vector<std::string> MountWatch::TakeCardArrivals() {
  std::vector<platform::MountPoint> now = Read();
  std::vector<std::string> cards;
  for (const platform::MountPoint& mount : NewMounts(known_, now))
    if (HoldsCameraFolder(mount.mountPoint)) cards.push_back(mount.mountPoint);
  // The whole table is replaced, so a volume that was seen unmounted counts as new when it
  // returns. A volume without a DCIM folder is remembered too and not examined again while it
  // stays mounted.
  known_ = std::move(now);
  return cards;
}

// ---------------------------------------------------------------- cameras

CameraWatch::CameraWatch() {
  udev_ = udev_new();
  if (!udev_) return;
  // The "udev" source delivers events after the rules have run, when properties such as ID_GPHOTO2
  // are set; "kernel" events come before that.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) return;
  udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device");
  if (udev_monitor_enable_receiving(monitor_) < 0) {
    udev_monitor_unref(monitor_);
    // With the pointer cleared, Descriptor gives -1 and the destructor does not release the
    // monitor twice.
    monitor_ = nullptr;
    return;
  }
  // Every waiting device is taken in one go: the last read must not block.
  const int fd = udev_monitor_get_fd(monitor_);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

CameraWatch::~CameraWatch() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

int CameraWatch::Descriptor() const {
  return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

std::vector<std::string> CameraWatch::TakeCameraArrivals() {
  std::vector<std::string> models;
  if (!monitor_) return models;
  // Ends when the non-blocking socket has nothing left. Received devices belong to this loop and
  // are released whatever their action was.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(device);
    if (action && std::string(action) == "add")
      if (std::string model = CameraModelOf(device); !model.empty()) models.push_back(model);
    udev_device_unref(device);
  }
  return models;
}

}  // namespace devdetect
