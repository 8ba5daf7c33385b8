#pragma once
// Disc drives in place of the CD-ROM and removable drive letters: the mounted volumes whose
// file system is iso9660 or udf or whose device is removable, each with its root (the mount
// point), the device it is read from, its label and its volume serial. For an ISO 9660
// volume the serial is the one the old system showed, recomputed from the primary volume
// descriptor; other volumes take theirs from the volume UUID (mounts.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

struct DiscDrive {
  std::string root;    // the mount point (or a folder laid out as a disc)
  std::string device;  // block device or image file holding the volume; empty when unknown
  UINT driveType = 0;  // DRIVE_CDROM or DRIVE_REMOVABLE
  std::string label;
  DWORD serial = 0;  // from the UUID; an ISO 9660 device's descriptor overrides it
};

// The disc drives of the system, in mount-table order. Tests replace the listing with
// their own (an empty function restores the system's).
std::vector<DiscDrive> ListDiscDrives();
void SetDiscDriveLister(std::function<std::vector<DiscDrive>()> lister);

// The volume serial from the primary volume descriptor (sector 16 of 2048 bytes) of an
// ISO 9660 device or image file: the descriptor's bytes summed column by column in four
// byte lanes (lane i takes bytes i, i + 4, i + 8, ... modulo 256), lane 0 the highest byte
// of the result. None when the file cannot be read or holds no such descriptor.
std::optional<DWORD> IsoVolumeSerial(const std::string& deviceOrImage);
// The same rule over a descriptor already read (2048 bytes).
DWORD IsoDescriptorSerial(const BYTE descriptor[2048]);

// The serial of a drive: the descriptor's when its device is an ISO 9660 volume, else the
// one from its UUID.
DWORD DriveSerial(const DiscDrive& drive);

// "1A2B-3C4D": eight upper-case hexadecimal digits, a hyphen after the fourth.
std::string FormatVolumeSerial(DWORD serial);

// The drive whose root is `root`; when no listed drive has it, one made from the mount
// that holds the path (a folder laid out as a disc).
std::optional<DiscDrive> DiscDriveAt(const std::string& root);

// Total bytes of the volume holding `path` (statvfs); 0 when it cannot be asked.
UINT64 VolumeTotalBytes(const std::string& path);

}  // namespace platform
