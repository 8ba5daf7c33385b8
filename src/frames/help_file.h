#pragma once
// The program's help file: the application and every window's help command open it.

namespace app {

inline constexpr const char* kHelpFileName = "Picora7.chm";

}  // namespace app
