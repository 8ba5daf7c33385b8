#pragma once
// The name a file the device names gets in the destination folder. A camera or a card says
// what its files are called; that text never decides where a file is written: only its last
// component is kept, and what a file name cannot hold safely is replaced.
#include <string>
#include <string_view>

namespace acquire {

// The last '/'-separated component of `deviceName`, with NUL, '/' and control characters
// (below 0x20, and 0x7F) replaced by '_', cut to the longest name a file system takes
// (255 bytes, never inside a character). An empty name, "." and ".." become "_".
std::string SafeDeviceFileName(std::string_view deviceName);

}  // namespace acquire
