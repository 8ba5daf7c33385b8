#pragma once
// How the folder rebind dialog names the volume of a catalogued folder's root: its label and
// its serial number as two 16-bit halves, high half first, "%04X:%04X".
#include <string>

#include "platform/wintypes.h"

namespace maintenance {

std::string VolumeSerialText(DWORD serial);

// The label and serial text of the volume that holds `path`; false, both empty, when the
// path is on no volume present now.
bool VolumeTextsOf(const std::string& path, std::string& label, std::string& serial);

}  // namespace maintenance
