#pragma once
// Bitmap resources by id: PNG pictures compiled into the program (bitmaps/<id>.png).
#include <string>

#include "platform/wintypes.h"

namespace resources {

// The PNG bytes of bitmap `id`; empty when the program has no such bitmap.
std::string LoadBitmapPng(UINT id);
// The PNG bytes of alpha icon `id` (32 bits per pixel); empty when the program has none.
std::string LoadIconPng(UINT id);

}  // namespace resources
