#pragma once
// The window handle type of the platform's handle table, and the user-data word.
#include <cstdint>

#include "platform/messages.h"

namespace ui {
using ::HWND;
// A pointer-sized user-data word.
using LONG_PTR = std::intptr_t;
}  // namespace ui
