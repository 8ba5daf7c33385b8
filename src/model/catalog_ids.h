#pragma once
// Catalog IDs of volumes: the catalog's folder roots stand for the volumes and servers files
// lie on (platform/volumes.h says which volume a path is on and how it is named). The
// volume's key finds its folder-root ID in a process-wide map, and a volume met for the
// first time is registered with the catalog as a new folder root.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mounts.h"
#include "platform/volumes.h"

class ItemHub;
namespace catalog {
class CDBFolderRootRec;
}

namespace catalog_ids {

inline constexpr const char* kRootTypeLocal = "Local";
inline constexpr const char* kRootTypeRemovable = "Removable";
inline constexpr const char* kRootTypeRemote = "Remote";

// Where the mount table comes from; the tests give mountinfo fixtures. Null restores the
// system's table.
using MountTableSource = std::function<std::vector<platform::MountPoint>()>;
void SetMountTableSource(MountTableSource source);
// The mount table of the source: what is mounted now.
std::vector<platform::MountPoint> CurrentMountTable();

// The catalog's view of one volume (platform/volumes.h).
using Volume = platform::Volume;
using platform::CatalogPathBelowRoot;

// The volume that holds an absolute path on the mount table of the source; false for a path
// on no known mount.
bool VolumeForPath(const std::string& path, Volume& out);

// The key a catalog root is known by, as VolumeForPath makes Volume::key: a removable
// volume's serial, else the path it is mounted at.
std::string RootKey(const catalog::CDBFolderRootRec& root);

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
