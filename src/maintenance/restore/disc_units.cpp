#include "maintenance/restore/disc_units.h"

#include "maintenance/restore/restore_files.h"
#include "platform/disc_drives.h"
#include "platform/member_path.h"

namespace maintenance {

namespace {

bool IsDiscDrive(UINT type) {
  return type == platform::DRIVE_CDROM || type == platform::DRIVE_REMOVABLE;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The serial a disc backup recorded for its disc: an ISO 9660 volume's from its descriptor,
// read on the mount's device, as the backup read it on the medium it recorded.
DWORD MountSerial(const platform::MountPoint& m) {
  platform::DiscDrive drive;
  if (!m.source.empty() && m.source.front() == '/') drive.device = m.source;
  drive.serial = m.serial;
  return platform::DriveSerial(drive);
}

// The disc drives as volumes: their listing is the one tests replace.
std::vector<platform::MountPoint> DiscVolumes() {
  std::vector<platform::MountPoint> volumes;
  for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
    platform::MountPoint m;
    m.mountPoint = drive.root;
    m.source = drive.device;
    m.driveType = drive.driveType;
    m.label = drive.label;
    m.serial = drive.serial;
    volumes.push_back(std::move(m));
  }
  return volumes;
}

}  // namespace

bool IsOnDiscVolume(const std::string& path) {
  return IsDiscDrive(platform::GetDriveType(path));
}

std::optional<platform::MountPoint> FindBackupVolume(
    const std::vector<platform::MountPoint>& mounts, const std::string& label,
    std::uint32_t serial) {
  for (const platform::MountPoint& m : mounts)
    if (IsDiscDrive(m.driveType) && !m.pseudo && m.label == label && MountSerial(m) == serial)
      return m;
  return std::nullopt;
}

std::optional<std::string> UnitFolderOnVolume(const std::string& recorded,
                                              const std::string& oldRoot,
                                              const platform::MountPoint& volume) {
  const std::string root = WithoutTrailingSlashes(oldRoot);
  const std::string folder = WithoutTrailingSlashes(recorded);
  if (root.empty() || folder.size() <= root.size() || folder.compare(0, root.size(), root) != 0 ||
      (root != "/" && folder[root.size()] != '/'))
    return std::nullopt;
  const std::optional<std::string> below =
      platform::SafeMemberPath(folder.substr(root == "/" ? 1 : root.size() + 1));
  if (!below || below->empty()) return std::nullopt;
  return WithoutTrailingSlashes(volume.mountPoint) + "/" + *below;
}

std::optional<std::string> LocateDiscUnit(const CDBBackupRec& unit, const std::string& oldRoot,
                                          std::vector<platform::MountPoint> mounts) {
  if (mounts.empty()) mounts = DiscVolumes();
  const std::optional<platform::MountPoint> volume =
      FindBackupVolume(mounts, unit.label, std::uint32_t(unit.serial));
  if (!volume) return std::nullopt;
  if (!oldRoot.empty()) {
    const std::optional<std::string> folder = UnitFolderOnVolume(unit.location, oldRoot, *volume);
    if (!folder || !CheckUnitDescriptor(*folder, unit)) return std::nullopt;
    return folder;
  }
  // The mount point it was written under is not known: each tail of the recorded folder in
  // turn, the longest first, below the volume's mount point; the descriptor says which holds
  // the unit.
  const std::string recorded = WithoutTrailingSlashes(unit.location);
  for (std::size_t slash = recorded.find('/'); slash != std::string::npos;
       slash = recorded.find('/', slash + 1)) {
    const std::string root = slash == 0 ? "/" : recorded.substr(0, slash);
    const std::optional<std::string> folder = UnitFolderOnVolume(recorded, root, *volume);
    if (folder && CheckUnitDescriptor(*folder, unit)) return folder;
  }
  return std::nullopt;
}

}  // namespace maintenance
