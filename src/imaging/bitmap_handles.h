#pragma once
// A Dib meeting bitmap handles: packed copies of DIB sections and sections turned by quarter
// and half turns. The clipboard and display-image views of a Dib are in clipboard.h.
#include "imaging/dib.h"

namespace imaging {

// A packed bitmap (header, colour table, rows) of a DIB section in a new block the caller
// owns; null for a null handle or when memory runs out. Bit-field rows become plain rows.
HGLOBAL BitmapToPackedDib(HBITMAP section);

// A new section turned by 90 (clockwise on screen), 180, or any other value a quarter turn
// counter-clockwise (270 is taken as -90); null for angle 0. With a palette the new
// section's table holds indices into it.
HBITMAP RotateDIBSection(HBITMAP section, HPALETTE palette, int angle);

}  // namespace imaging
