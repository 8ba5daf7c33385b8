/*
 * Looks up the mount that holds a path and turns its label and serial number into display text.
 */
#include "maintenance/tools/volume_text.h"

#include <cstdio>

#include "platform/mounts.h"

namespace maintenance {

std::string VolumeSerialText(DWORD serial) {
  char text[16];
  // 0x1234ABCD becomes "1234:ABCD"; the masks keep each half to four digits, so the buffer is
  // never exceeded.
  std::snprintf(text, sizeof text, "%04X:%04X", unsigned(serial >> 16) & 0xFFFFu,
                unsigned(serial) & 0xFFFFu);
  return text;
}

bool VolumeTextsOf(const std::string& path, std::string& label, std::string& serial) {
  label.clear();
  serial.clear();
  const std::optional<platform::MountPoint> mount = platform::FindMountPoint(path);
  if (!mount) return false;
  label = mount->label;
  serial = VolumeSerialText(mount->serial);
  return true;
}

}  // namespace maintenance
