#pragma once
// Bitmap resources by id: PNG pictures compiled into the program (bitmaps/<id>.png).
#include <string>

#include "platform/wintypes.h"

namespace resources {

// The PNG bytes of bitmap `id`; empty when the program has no such bitmap.
std::string LoadBitmapPng(UINT id);

}  // namespace resources
