#pragma once
// The checks of a folder or file the maintenance wizard exports to, and the image-type map an
// import hands to the catalog.
#include <string>

#include "catalog/client/protocols.h"

namespace plugins {
class PlugInManager;
}

namespace maintenance {

// Why CheckTargetPath refused a target; the pages show string 6169 + the reason.
enum TargetPathReason : int {
  kTargetWritable = 0,
  kTargetNotWritable = 1,  // an optical disc or a read-only mount
  kTargetInvalid = 2,      // the file system failed to answer
  kTargetNotReady = 3,     // a drive without its medium
  kTargetBadName = 4,      // a forbidden name, character or length
};

// False for the reserved device names (exactly, so callers upper-case first) and for names
// holding a double quote, '*', '/', ':', '<', '>', '?', a backslash or '|'; true otherwise,
// also for an empty name.
bool IsValidFolderName(const std::string& name);

// Whether `path` (absolute) can be written to: true, or false with `reason` set.
bool CheckTargetPath(const std::string& path, int& reason);

// The upper-case extension of every format of the enabled decoders, with the format's ID; of
// an extension two decoders list, the first decoder's format.
void BuildImageTypeMap(plugins::PlugInManager& plugIns, catalog::ImageTypeMap& map);

}  // namespace maintenance
