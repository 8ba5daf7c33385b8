#pragma once
// The string-table ids that the foundation's helpers show (texts in src/resources).
#include "platform/wintypes.h"

namespace foundation {

inline constexpr UINT kStringFileNameInvalid = 604;
inline constexpr UINT kStringCannotRename = 1109;
inline constexpr UINT kStringInvalidNumber = 1110;
inline constexpr UINT kStringFileNameRequired = 1118;
inline constexpr UINT kStringFileNameBadCharacters = 1119;
inline constexpr UINT kStringNewFolderFailed = 3001;
inline constexpr UINT kStringInvalidNameCharacters = 3002;

}  // namespace foundation
