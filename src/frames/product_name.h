#pragma once
// The program's name as its windows show it in titles and message boxes.

namespace app {

inline constexpr const char* kProductName = "Picora";

}  // namespace app
