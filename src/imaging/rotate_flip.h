#pragma once
// Lossless geometric operations on pixel rows of every uncompressed depth the library uses
// (1, 4, 8, 16, 24 and 64 bits): quarter turns, mirroring, cropping and pasting.
#include "imaging/dib.h"

namespace imaging {

// angle reduced to (angle + 360) mod 360 must be 0, 90, 180 or 270; 90 turns a bottom-up
// picture clockwise.
Dib* RotateDib(const Dib* source, int angle, DibProgressProc progress = nullptr,
               DibProgressContext context = 0);
// The kernel behind RotateDib: turns w x h pixels of `bpp` bits (1, 4, 8, 16, 24, 32 or 64)
// into `target`, rows of the turned size padded to 4 bytes. 1- and 4-bit targets must be
// cleared. Progress in percent per source row; 0 when stopped or for another angle or depth.
int RotateRows(const BYTE* source, int w, int h, int bpp, BYTE* target, int angle,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);
// horizontal reverses each row, vertical the order of the rows; neither gives a copy.
Dib* FlipDib(const Dib* source, int horizontal, int vertical, DibProgressProc progress = nullptr,
             DibProgressContext context = 0);
// Copies the rectangle (top counted from the top of the picture) into a result already made
// with its size and the source's format. The caller passes a rectangle inside the source.
int CropRows(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
             const BITMAPINFOHEADER* resultHeader, BYTE* resultBits, const RECT& rect,
             DibProgressProc progress = nullptr, DibProgressContext context = 0);
// Copies the whole image into the destination with its top-left at (x, y from the top),
// clipped; both of one depth. 0 when nothing of it falls inside. The last two values are
// not used.
int PasteDib(Dib* destination, const Dib* image, int x, int y, int unused1 = 0, int unused2 = 0);

}  // namespace imaging
