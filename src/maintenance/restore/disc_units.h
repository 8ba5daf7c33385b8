#pragma once
// Finding a unit of a disc backup: the disc (or removable volume) is known by its label and
// volume serial, wherever it is mounted now; the unit's folder lies at the same place below
// that volume's mount point as below the one it was written to.
#include <optional>
#include <string>
#include <vector>

#include "maintenance/backup/backup_set.h"
#include "platform/mounts.h"

namespace maintenance {

// Whether `path` lies on a mounted optical or removable volume.
bool IsOnDiscVolume(const std::string& path);

// The mounted optical or removable volume with that label and serial.
std::optional<platform::MountPoint> FindBackupVolume(
    const std::vector<platform::MountPoint>& mounts, const std::string& label,
    std::uint32_t serial);

// The unit's folder on `volume`: its recorded folder's part below `oldRoot` (the mount point
// it was found or written under), below the volume's mount point. Nothing when the recorded
// folder does not lie below `oldRoot` or would leave the volume.
std::optional<std::string> UnitFolderOnVolume(const std::string& recorded,
                                              const std::string& oldRoot,
                                              const platform::MountPoint& volume);

// The folder of a disc unit among `mounts` (the disc drives when empty), checked by
// its descriptor; nothing when its disc is not mounted or does not hold it. Without
// `oldRoot` every tail of the recorded folder is tried below the volume's mount point.
std::optional<std::string> LocateDiscUnit(const CDBBackupRec& unit, const std::string& oldRoot,
                                          std::vector<platform::MountPoint> mounts = {});

}  // namespace maintenance
