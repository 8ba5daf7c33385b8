#pragma once
// Mounted volumes in place of drive letters: the mount points of the system with the kind
// of drive each stands for (fixed, removable, CD/DVD, remote, RAM), its file-system type,
// label, UUID and a 32-bit serial, read from /proc/self/mountinfo, sysfs and /dev/disk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

struct MountPoint {
  std::string mountPoint;  // where it is mounted
  std::string source;      // "/dev/sdb1", "server:/export", "//server/share", "tmpfs"
  std::string fsType;      // "ext4", "vfat", "nfs4", ...
  std::string root;        // the part of the file system mounted there ("/" unless a bind mount)
  UINT driveType = DRIVE_UNKNOWN;
  bool pseudo = false;  // a kernel file system (proc, sysfs, cgroup, ...), not a volume
  std::string label;    // empty when the volume has none
  std::string uuid;
  DWORD serial = 0;  // from the UUID; 0 without one
  unsigned major = 0, minor = 0;
};

// Where ParseMountInfo looks for device facts; tests point these at folders of their own.
struct MountProbe {
  std::string sysBlock = "/sys/dev/block";  // <major>:<minor>/removable and the parent's
  std::string diskById = "/dev/disk";       // by-label/ and by-uuid/ links
};

// Every mount of the text of a mountinfo file, in its order.
std::vector<MountPoint> ParseMountInfo(std::string_view text, const MountProbe& probe = {});

// The volumes of this process's mount table (pseudo file systems left out). The table is
// read once and again only after it changed (the kernel tells through the file's POLLPRI).
std::vector<MountPoint> ListMountPoints();

// The mount that holds `path` (the last mounted over it wins); none when the path does
// not exist.
std::optional<MountPoint> FindMountPoint(const std::string& path);

// The drive type of the volume that holds `path`; DRIVE_NO_ROOT_DIR when it does not exist.
UINT GetDriveType(const std::string& path);

// The kind of drive for a file-system type and device facts.
UINT ClassifyMount(std::string_view fsType, std::string_view source, bool removableDevice);

// The volume ID the catalog keeps for a mount, "%08X": the UUID's serial, else one folded from
// the file-system ID statfs gives (a volume without a UUID, such as tmpfs or NFS).
std::string VolumeSerialText(const MountPoint& mount);

// Network file systems (NFS, SMB, SSHFS and the like) by their type.
bool IsNetworkFileSystem(std::string_view fsType);

// The server part of a network mount's source ("srv:/export", "//srv/share",
// "user@srv:/path"), lower-cased; empty when the source names none.
std::string ServerOfSource(std::string_view source);

// A stable 32-bit serial from a volume UUID: "1234-ABCD" gives 0x1234ABCD; a longer UUID
// gives its first eight hex digits.
DWORD SerialFromUuid(std::string_view uuid);

}  // namespace platform
