#pragma once
// Directional blurs (motion, radial, zoom, diffuse), the unsharp mask, and adding and
// removing noise.
#include "imaging/dib.h"

namespace imaging {

Dib* MotionBlurDib(const Dib* source, int angle, int length, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);
Dib* RadialBlurDib(const Dib* source, int x, int y, int angle, int clockwise,
                   DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* ZoomBlurDib(const Dib* source, int x, int y, int amount, int zoomIn,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* DiffuseDib(const Dib* source, int horizontal, int vertical, int seed,
                DibProgressProc progress = nullptr, DibProgressContext context = 0);
// The straight-line blur: `amount` (1..100) pixels along `angle` degrees, any whole number of
// degrees taken modulo 360 (an angle dial may report -90 or 360).
Dib* LinearBlurDib(const Dib* source, int angle, int amount, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);
// The stretch ("frost") blur: every pixel taken from a random neighbour within a box of
// amountX by amountY ten-thousandths of the diagonal (0..1000 each: up to a tenth of it); the
// same seed gives the same pixels.
Dib* StretchBlurDib(const Dib* source, int amountX, int amountY, int seed,
                    DibProgressProc progress = nullptr, DibProgressContext context = 0);
// 24-bit and 64-bit sources.
Dib* UnsharpMaskDib(const Dib* source, int amount, int radius, int threshold,
                    DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* AddNoiseDib(const Dib* source, int intensity, int proximity, int adjustColour, int adjustArea,
                 int monochrome, COLORREF noiseColour, COLORREF areaColour, int seed,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);
// Pattern 0: 3x3 box; 1: the centre and its horizontal and vertical neighbours; 2: the
// centre and its diagonal neighbours.
Dib* RemoveNoiseDib(const Dib* source, int pattern, DibProgressProc progress = nullptr,
                    DibProgressContext context = 0);

// Element (n - 1) / 2 of the ascending order of n bytes (the lower middle for even n).
BYTE MedianOfBytes(BYTE* values, int n);

}  // namespace imaging
