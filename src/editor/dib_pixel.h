#pragma once
// The colour of one pixel of an image, as the editor's pickers read it.
#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace editor {

// Writes blue, green and red of pixel (x, y), rows counted from the top: palette images
// through their palette, 5-5-5 pixels expanded by shifting, 24 and 32 bits directly, 64 bits
// from the high byte of each channel, 16-bit grey from the sample's high byte. A point outside
// the image, or an image without pixels, gives black.
void GetDibPixel(const imaging::Dib* image, int x, int y, BYTE out[3]);

}  // namespace editor
