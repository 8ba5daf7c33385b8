/*
 * Finds a volume's serial in stages: a path leads to its mount, the mount to its device, and
 * libblkid reads the device's UUID, which SerialFromUuid turns into the number. When the device
 * gives nothing, the mount's own serial is used, and 0 stands for none.
 */
#include "platform/volume_serial.h"

#include <blkid/blkid.h>

#include <filesystem>
#include <memory>

namespace platform {
namespace {

struct ProbeFree {
  void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};

}  // namespace

std::optional<DWORD> ProbeVolumeSerial(const std::string& device) {
  std::unique_ptr<blkid_struct_probe, ProbeFree> probe(
      blkid_new_probe_from_filename(device.c_str()));
  if (!probe) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
  // 0: one file system found; 1 nothing, -2 ambiguous, -1 an error.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  const char* uuid = nullptr;
  std::size_t length = 0;
  if (blkid_probe_lookup_value(probe.get(), "UUID", &uuid, &length) != 0 || !uuid)
    return std::nullopt;
  // The length may count a closing NUL: "1A2B-3C4D" can arrive as 10 bytes and is cut to 9.
  const std::string text(uuid, length && uuid[length - 1] == '\0' ? length - 1 : length);
  if (text.empty()) return std::nullopt;
  return SerialFromUuid(text);
}

DWORD VolumeSerialOfMount(const MountPoint& mount) {
  if (IsNetworkFileSystem(mount.fsType) || mount.driveType == DRIVE_REMOTE) return 0;
  // A source such as "tmpfs" is no path, so nothing is probed for it.
  if (!mount.source.empty() && mount.source.front() == '/')
    if (const std::optional<DWORD> serial = ProbeVolumeSerial(mount.source)) return *serial;
  return mount.serial;
}

DWORD VolumeSerialOfPath(const std::string& path) {
  // A destination that is still to be made lies on the volume of its nearest existing folder.
  std::filesystem::path at(path);
  if (!at.is_absolute()) return 0;
  std::optional<MountPoint> mount = FindMountPoint(at.string());
  // For /mnt/new/a this asks about /mnt/new, /mnt and last "/", which has no relative part and
  // ends the loop.
  while (!mount && at.has_relative_path()) {
    at = at.parent_path();
    mount = FindMountPoint(at.string());
  }
  return mount ? VolumeSerialOfMount(*mount) : 0;
}

}  // namespace platform
