#pragma once
// What the device detector watches: the mount table, where a card or a drive holding a
// camera's DCIM folder appears, and udev's USB devices, where a camera libgphoto2 knows
// arrives. Each arrival becomes the command-line argument that hands it to the program:
// "/detect:<mount path>" or "/detect:wia:<camera model>".
#include <set>
#include <string>
#include <vector>

#include "platform/mounts.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace devdetect {

// True when the folder has a "DCIM" folder (in any case) right below it.
bool HoldsCameraFolder(const std::string& mountPoint);

// The mount table's arrivals: every volume of `now` that `before` did not have.
std::vector<platform::MountPoint> NewMounts(const std::vector<platform::MountPoint>& before,
                                            const std::vector<platform::MountPoint>& now);

// The model a USB camera shows under: the camera libgphoto2 detects on the device's bus
// and device number, else what udev says the device is. Empty for a device libgphoto2 does
// not list.
std::string CameraModelOf(udev_device* device);

class MountWatch {
 public:
  MountWatch();
  ~MountWatch();
  MountWatch(const MountWatch&) = delete;
  MountWatch& operator=(const MountWatch&) = delete;

  // Polled for POLLPRI: the kernel says the table changed.
  int Descriptor() const { return fd_; }
  // The table now, compared with the last one: the arrivals holding a DCIM folder.
  std::vector<std::string> TakeCardArrivals();

 private:
  std::vector<platform::MountPoint> Read();

  int fd_ = -1;
  std::vector<platform::MountPoint> known_;
};

class CameraWatch {
 public:
  CameraWatch();
  ~CameraWatch();
  CameraWatch(const CameraWatch&) = delete;
  CameraWatch& operator=(const CameraWatch&) = delete;

  // -1 when udev cannot be watched (no netlink socket).
  int Descriptor() const;
  // The models of the cameras that arrived since the last call.
  std::vector<std::string> TakeCameraArrivals();

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace devdetect
