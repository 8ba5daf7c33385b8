#pragma once
// Reducing an image to a palette of at most 256 colours or to 5-5-5 pixels, preparing an
// image for a screen of few colours, and the palette of the 240-colour cube.
#include "imaging/dib.h"

namespace imaging {

// method: 0 none, 1 ordered dither, 2 error diffusion, 3 optimised palette (median cut, with
// diffusion). bits 8: colours 2..256 sets the palette size written into the result (a cube
// needs at least 8, the median cut makes up to 236 and needs at least that many entries);
// bits 16: colours must be 0. targetPalette (at least 236 entries) only with method 2 and 8
// bits. Progress is accepted and not called. New Dib or null.
Dib* ReduceDibColors(const Dib* source, int method, int bits, int colours,
                     DibProgressProc progress = nullptr, DibProgressContext context = 0,
                     const RGBQUAD* targetPalette = nullptr);

// The image to show on a screen of `screenBits` (-1: ask the screen): a new reduced Dib, the
// holder's own Dib when nothing is to do, or null when a reduction failed. preferDiffusion
// chooses error diffusion over an optimised palette on 8-bit screens.
Dib* ReduceDibForDisplay(SharedDib* shared, int preferDiffusion, DibProgressProc progress = nullptr,
                         DibProgressContext context = 0, int screenBits = -1);

// A palette of the 240-colour cube (6 red x 8 green x 5 blue), through the gamma unless it
// is exactly 1. The caller deletes it.
HPALETTE CreateColorCubePalette(double gamma = 1.0);

}  // namespace imaging
