#pragma once
// The program's name and version as its windows show them in titles and message boxes, and
// the one workspace whose window layouts are kept ("70\<workspace>\Settings2").

namespace app {

inline constexpr const char* kProductName = "Picora";
inline constexpr const char* kVersionText = "7.0";
inline constexpr const char* kWorkspaceName = "Workspace";

}  // namespace app
