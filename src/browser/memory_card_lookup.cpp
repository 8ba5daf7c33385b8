/*
 * Turns serials into text and back, and searches a sorted copy of the mounts, asking for a serial
 * only of removable, non-pseudo volumes.
 */
#include "browser/memory_card_lookup.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace memory_card {

std::optional<DWORD> ParseIdentity(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  // Both spellings of the same 32 bits are taken: "-1" and "4294967295" give 0xFFFFFFFF, while
  // "4294967296" is refused. IdentityText writes the unsigned form, so "-1" does not come back as
  // it was.
  if (value < INT32_MIN || value > std::int64_t(UINT32_MAX)) return std::nullopt;
  return DWORD(std::uint32_t(value));
}

std::string IdentityText(DWORD serial) {
  return std::to_string(serial);
}

std::optional<std::string> FindCard(std::vector<platform::MountPoint> mounts, DWORD serial,
                                    const SerialOf& serialOf) {
  std::stable_sort(mounts.begin(), mounts.end(),
                   [](const auto& a, const auto& b) { return a.mountPoint < b.mountPoint; });
  for (const platform::MountPoint& mount : mounts)
    if (mount.driveType == platform::DRIVE_REMOVABLE && !mount.pseudo && serialOf(mount) == serial)
      return mount.mountPoint;
  return std::nullopt;
}

}  // namespace memory_card
