/*
 * Drives come from the mount table, or from a replacement lister when one is set, and the lookup
 * by root goes through the same listing. A drive starts with the serial its mount carries;
 * DriveSerial reads the disc's own descriptor only when asked, so listing opens no device.
 */
#include "platform/disc_drives.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/mounts.h"

namespace platform {
namespace {

std::mutex& ListerLock() {
  // Built on first use, so a lister can be set even while other static objects are being
  // initialised.
  static std::mutex lock;
  return lock;
}

std::function<std::vector<DiscDrive>()>& Lister() {
  static std::function<std::vector<DiscDrive>()> lister;
  return lister;
}

bool IsDiscMount(const MountPoint& m) {
  return m.fsType == "iso9660" || m.fsType == "udf" || m.driveType == DRIVE_CDROM ||
         m.driveType == DRIVE_REMOVABLE;
}

DiscDrive DriveFromMount(const MountPoint& m) {
  DiscDrive drive;
  drive.root = m.mountPoint;
  // Only a source that is an absolute path can be opened later to read the descriptor; otherwise
  // the device stays empty.
  if (!m.source.empty() && m.source[0] == '/') drive.device = m.source;
  // A disc file system on a drive of another type, such as a mounted image, counts as a CD-ROM.
  drive.driveType = m.driveType == DRIVE_REMOVABLE ? DRIVE_REMOVABLE : DRIVE_CDROM;
  drive.label = m.label;
  drive.serial = m.serial;
  return drive;
}

}  // namespace

std::vector<DiscDrive> ListDiscDrives() {
  {
    std::lock_guard guard(ListerLock());
    // The lister runs with the lock held, so it must not call ListDiscDrives or SetDiscDriveLister
    // itself.
    if (Lister()) return Lister()();
  }
  std::vector<DiscDrive> drives;
  for (const MountPoint& m : ListMountPoints())
    if (IsDiscMount(m)) drives.push_back(DriveFromMount(m));
  return drives;
}

void SetDiscDriveLister(std::function<std::vector<DiscDrive>()> lister) {
  std::lock_guard guard(ListerLock());
  Lister() = std::move(lister);
}

DWORD IsoDescriptorSerial(const BYTE descriptor[2048]) {
  BYTE lane[4] = {0, 0, 0, 0};
  for (int i = 0; i < 2048; i += 4)
    for (int k = 0; k < 4; ++k) lane[k] = BYTE(lane[k] + descriptor[i + k]);
  return DWORD(lane[0]) << 24 | DWORD(lane[1]) << 16 | DWORD(lane[2]) << 8 | lane[3];
}

std::optional<DWORD> IsoVolumeSerial(const std::string& deviceOrImage) {
  const int fd = ::open(deviceOrImage.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  BYTE descriptor[2048];
  // A file too short to hold the whole sector gives a short read, which is rejected below.
  const ssize_t got = ::pread(fd, descriptor, sizeof descriptor, 16 * 2048);
  ::close(fd);
  // Type 1 (primary) with the standard identifier "CD001".
  if (got != ssize_t(sizeof descriptor) || descriptor[0] != 1 ||
      std::memcmp(descriptor + 1, "CD001", 5) != 0)
    return std::nullopt;
  return IsoDescriptorSerial(descriptor);
}

DWORD DriveSerial(const DiscDrive& drive) {
  if (!drive.device.empty())
    if (const auto serial = IsoVolumeSerial(drive.device)) return *serial;
  return drive.serial;
}

std::string FormatVolumeSerial(DWORD serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", unsigned(serial >> 16), unsigned(serial & 0xFFFF));
  return text;
}

std::optional<DiscDrive> DiscDriveAt(const std::string& root) {
  for (DiscDrive& drive : ListDiscDrives())
    if (drive.root == root) return std::move(drive);
  const auto mount = FindMountPoint(root);
  if (!mount) return std::nullopt;
  DiscDrive drive = DriveFromMount(*mount);
  // The mount point may lie above the folder asked for, so the root is set back to that folder.
  drive.root = root;
  return drive;
}

UINT64 VolumeTotalBytes(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return 0;
  // statvfs counts blocks in units of f_frsize, not f_bsize; the product is formed in 64 bits.
  return UINT64(info.f_blocks) * info.f_frsize;
}

}  // namespace platform
