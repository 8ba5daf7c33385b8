/*
 * Filters a mount table down to removable and optical volumes and builds a display row for each,
 * then checks on request whether a mount point can be read. The volume's own label is preferred as
 * the name, and udev is asked only when the label is empty. No state is kept between calls, so
 * each listing opens and releases its own udev objects.
 */
#include "acquire/devices/acquire_drives.h"

#include <libudev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace acquire {
namespace {

std::string Trimmed(std::string text) {
  // Underscores turn into blanks before the trim, so padding made of them goes too:
  // "Flash_Disk___" becomes "Flash Disk".
  for (char& c : text)
    if (c == '_') c = ' ';
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Property(udev_device* device, const char* name) {
  const char* value = device ? udev_device_get_property_value(device, name) : nullptr;
  return value ? Trimmed(value) : std::string();
}

}  // namespace

std::string GetDriveFriendlyName(const platform::MountPoint& mount) {
  if (mount.major == 0 && mount.minor == 0) return {};
  udev* context = udev_new();
  if (!context) return {};
  udev_device* device =
      udev_device_new_from_devnum(context, 'b', makedev(mount.major, mount.minor));
  std::string name;
  if (device) {
    const std::string vendor = Property(device, "ID_VENDOR");
    const std::string model = Property(device, "ID_MODEL");
    // With one part empty the other stands alone, without a stray blank; with both empty the name
    // is empty.
    name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
    udev_device_unref(device);
  }
  udev_unref(context);
  return name;
}

std::vector<AcquireDrive> ListAcquireDrives(const std::vector<platform::MountPoint>& mounts) {
  std::vector<AcquireDrive> drives;
  for (const platform::MountPoint& mount : mounts) {
    if (mount.pseudo) continue;
    if (mount.driveType != platform::DRIVE_REMOVABLE && mount.driveType != platform::DRIVE_CDROM)
      continue;
    std::string name = mount.label;
    if (name.empty()) name = GetDriveFriendlyName(mount);
    AcquireDrive drive;
    drive.mountPoint = mount.mountPoint;
    drive.driveType = mount.driveType;
    drive.text = (name.empty() ? std::string() : name + " ") + "(" + mount.mountPoint + ")";
    drives.push_back(std::move(drive));
  }
  return drives;
}

bool IsDriveReady(const std::string& mountPoint) {
  struct stat info {};
  // Listing a directory takes read permission and reaching its entries takes execute permission,
  // so both are required.
  return ::stat(mountPoint.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(mountPoint.c_str(), R_OK | X_OK) == 0;
}

}  // namespace acquire
