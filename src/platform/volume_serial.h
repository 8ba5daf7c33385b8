#pragma once
// The 32-bit serial number of a volume, as a synchronisation records the drive that holds
// its destination and recognises a memory card again: the volume ID of a FAT or exFAT file
// system ("1A2B-3C4D" is 0x1A2B3C4D), for other file systems the first 32 bits of their
// UUID. libblkid reads it from the device (or an image file) itself; when the device cannot
// be read (no permission), the UUID udev published for the mount stands in.
#include <optional>
#include <string>

#include "platform/mounts.h"
#include "platform/wintypes.h"

namespace platform {

// The serial of the file system on a block device or an image file; none when the file
// cannot be read or holds no file system with an ID.
std::optional<DWORD> ProbeVolumeSerial(const std::string& device);

// The serial of a mounted volume: probed on its device, else the mount's UUID; 0 for a
// network file system or a volume without an ID.
DWORD VolumeSerialOfMount(const MountPoint& mount);

// The serial of the volume that holds `path` (or, while it does not exist, its nearest
// existing folder); 0 for a relative path or one on no local volume.
DWORD VolumeSerialOfPath(const std::string& path);

}  // namespace platform
