#pragma once
// Finding a memory card again by the volume serial its synchronisation recorded: the
// mounted removable volumes, in mount-point order, the first whose serial matches.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mounts.h"
#include "platform/wintypes.h"

namespace memory_card {

using SerialOf = std::function<DWORD(const platform::MountPoint&)>;

// The serial a record's device identity names: its decimal text, signed or unsigned, as
// 32 bits; none for any other text.
std::optional<DWORD> ParseIdentity(std::string_view text);
// The decimal text a record keeps for a serial.
std::string IdentityText(DWORD serial);

// The mount point of the card; none when no removable volume has that serial.
std::optional<std::string> FindCard(std::vector<platform::MountPoint> mounts, DWORD serial,
                                    const SerialOf& serialOf);

}  // namespace memory_card
