#pragma once
// What the plug-in hosts read from and hand to command and pane plug-ins: the values of
// property records, bounded by the sizes the records carry (a plug-in is not trusted to say
// them right), and blocks from the plug-ins' allocator that the plug-in releases.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace app {

// A text of `size` bytes: the bytes before its first zero, which must be the last byte or
// absent. Null for no data, a negative size, or a zero before the end.
std::optional<std::string> ReadPlugInText(const char* data, int32_t size);
// A list of `size` bytes: texts each ended by a zero byte, closed by an empty text whose zero
// is the last byte. Null when the list runs past the size or ends before it.
std::optional<std::vector<std::string>> ReadPlugInList(const char* data, int32_t size);
// The paths of a path block of `size` bytes: texts each ended by a zero byte, up to the first
// empty text and never past the size; a last text the size cuts off before its zero is left
// out. No data or no size give none.
std::vector<std::string> ReadPlugInPathBlock(const char* data, uint32_t size);

// Blocks from the allocator plug-ins release with hostFree (the plug-in manager's, else the
// C heap, which is what the manager hands out). Null when memory runs out.
void* HostAlloc(size_t size);
void HostFree(void* block);
// A NUL-terminated copy; `size` (when given) receives the bytes with the zero.
char* HostText(const std::string& text, int32_t* size = nullptr);
// A list in the property-list layout; empty texts are left out (a zero would end the list),
// no texts give one zero byte. `size` receives the whole length.
char* HostList(const std::vector<std::string>& texts, int32_t* size = nullptr);

}  // namespace app
