#pragma once
// The drives the source page offers: the mounted removable and optical volumes (a drive is
// its mount point), each named by its label or, failing that, by what udev says the device
// is (its vendor and model).
#include <string>
#include <vector>

#include "platform/mounts.h"

namespace acquire {

struct AcquireDrive {
  std::string mountPoint;
  std::string text;  // the row: "<name> (<mount point>)", or "(<mount point>)"
  UINT driveType = platform::DRIVE_UNKNOWN;
};

// The removable and optical volumes of `mounts`, in the table's order.
std::vector<AcquireDrive> ListAcquireDrives(const std::vector<platform::MountPoint>& mounts);

// The device's "<vendor> <model>" as udev knows the block device the volume is on (blanks
// for udev's underscores, trimmed); empty when udev knows none.
std::string GetDriveFriendlyName(const platform::MountPoint& mount);

// A mounted volume is ready when its root can be read.
bool IsDriveReady(const std::string& mountPoint);

}  // namespace acquire
