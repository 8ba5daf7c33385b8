#pragma once
// What the path helpers need to know of mounted file systems (over the platform's mount
// table) and the per-user temporary folder.
#include <string>
#include <vector>

namespace foundation {

// Every mount point, longest first, each ending in '/' ("/" itself included).
std::vector<std::string> MountPoints();

// The mount point (ending in '/') whose file system holds the absolute `path`; empty for a
// relative path.
std::string MountPointOf(const std::string& path);

// The label of the file system mounted at `mountPoint`, from /dev/disk/by-label; empty when
// it has none.
std::string VolumeLabelOf(const std::string& mountPoint);

// The platform's private per-user temporary folder (platform::GetTempPath) without its
// trailing '/': owned by the user, mode 0700, never a link.
std::string TempFolder();

}  // namespace foundation
