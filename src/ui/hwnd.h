#pragma once
// The window handle type: an opaque value from the handle table, valid to pass between
// threads; IsWindow tells whether the window still exists.
#include <cstdint>

namespace ui {
struct HWND__;
using HWND = HWND__*;
}  // namespace ui

namespace ui {
// A pointer-sized user-data word.
using LONG_PTR = std::intptr_t;
}  // namespace ui
