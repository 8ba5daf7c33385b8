#pragma once
// Catalog IDs of volumes: the catalog's folder roots stand for the volumes and servers files
// lie on. A folder's volume is the mount that holds it (the longest mount point above it);
// the volume's key finds its folder-root ID in a process-wide map, and a volume met for the
// first time is registered with the catalog as a new folder root:
//   - "Remote" for a network file system (NFS, SMB, SSHFS): one root per server, keyed and
//     named by the server ("Remote\server"), whichever share or mount point;
//   - "Removable" for removable and optical media, keyed by "Removable\<serial>": found
//     again by its disc ID wherever it is mounted next time;
//   - "Local" for the others, keyed by the mount point.
// The serial is the volume UUID's, else the file-system ID statfs gives; the catalog root
// path is "<type>\<serial as 8 hex digits>" (the server for "Remote").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mounts.h"

class ItemHub;

namespace catalog_ids {

inline constexpr const char* kRootTypeLocal = "Local";
inline constexpr const char* kRootTypeRemovable = "Removable";
inline constexpr const char* kRootTypeRemote = "Remote";

// Where the mount table comes from; the tests give mountinfo fixtures. Null restores the
// system's table.
using MountTableSource = std::function<std::vector<platform::MountPoint>()>;
void SetMountTableSource(MountTableSource source);

// The catalog's view of one volume.
struct Volume {
  std::string key;              // the map key: the mount point, "//server" or "Removable\\<serial>"
  std::string type;             // kRootType...
  std::string serialText;       // "%08X"; the disc ID
  std::string catalogRootPath;  // "Local\0000ABCD", "Removable\...", "Remote\server"
  std::string systemPath;       // the mount point, or "//server"
  std::string mountPoint;       // where the volume is mounted
  std::string sharePath;        // a network mount's path on its server ("/export"), else ""
};

// The volume that holds an absolute path; false for a path on no known mount.
// CatalogPathBelowRoot gives the catalog's form of the path inside its folder root:
// "\a\b", "\" for the root itself; a network share's path on the server comes first.
bool VolumeForPath(const std::string& path, Volume& out);
std::string CatalogPathBelowRoot(const std::string& path, const Volume& volume);

// The server part of a network mount's source ("srv:/export", "//srv/share",
// "user@srv:/path"), lower-cased; empty when the source names none.
std::string ServerOfSource(const std::string& source);

// The folder-root ID of the volume that holds the path: from the map, else registered with
// the hub's catalog. 0 when the path lies on no volume or the catalog cannot be asked.
std::int64_t CatalogIdForPath(const std::string& path, ItemHub* hub);

// Refills the map from the catalog's folder roots (key = system path).
void LoadCatalogIds(ItemHub* hub);
// Empties the map (at exit, and between tests).
void ClearCatalogIds();
// How many folder roots this process registered (each one catalog addition).
int RegisteredRootCount();

}  // namespace catalog_ids
