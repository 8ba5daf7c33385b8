#pragma once
// The volume label a disc is given. Labels come from the user and from the system (a
// catalog's name, a previous session's label), so each is cleaned before it reaches an
// image: control characters and bytes that are no UTF-8 go, blanks at either end go, and
// the rest is cut, never inside a character, to what both volume descriptors hold: 16
// UTF-16 units in the Joliet descriptor and 32 bytes in the ISO 9660 one (which a session
// grown onto a disc takes as it stands).
#include <string>
#include <string_view>

namespace disc {

inline constexpr std::size_t kJolietVolumeIdUnits = 16;
inline constexpr std::size_t kIsoVolumeIdBytes = 32;

std::string CleanVolumeLabel(std::string_view label);

}  // namespace disc
