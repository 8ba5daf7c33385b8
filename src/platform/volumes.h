#pragma once
// The volume a path lies on as the catalog names it: its folder roots stand for the volumes
// and servers files lie on. The volume of a path is the mount that holds it (the longest
// mount point above it, of equal ones the later mount):
//   - "Remote" for a network file system (NFS, SMB, SSHFS): one volume per server, keyed and
//     named by the server ("//server", catalog root "Remote\server"), whichever share;
//   - "Removable" for removable and optical media, keyed by "Removable\<serial>": known by
//     its serial wherever it is mounted next time;
//   - "Local" for the others, keyed by the mount point.
// The serial is the volume ID of VolumeSerialText; the catalog root path is
// "<type>\<serial>" (the server for "Remote").
#include <string>
#include <vector>

#include "platform/mounts.h"

namespace platform {

inline constexpr const char* kVolumeLocal = "Local";
inline constexpr const char* kVolumeRemovable = "Removable";
inline constexpr const char* kVolumeRemote = "Remote";

struct Volume {
  std::string key;              // the mount point, "//server" or "Removable\<serial>"
  std::string type;             // kVolume...
  std::string serialText;       // "%08X"; the disc ID
  std::string catalogRootPath;  // "Local\0000ABCD", "Removable\...", "Remote\server"
  std::string systemPath;       // the mount point, or "//server"
  std::string mountPoint;       // where the volume is mounted
  std::string sharePath;        // a network mount's path on its server ("/export"), else ""
};

// The volume of `mounts` that holds an absolute path; false for a relative path or one on
// no mount of the list.
bool VolumeOfPath(const std::string& path, const std::vector<MountPoint>& mounts, Volume& out);

// The catalog's form of a path inside its volume's root: "\a\b", "\" for the root itself;
// a network share's path on the server comes first.
std::string CatalogPathBelowRoot(const std::string& path, const Volume& volume);

}  // namespace platform
