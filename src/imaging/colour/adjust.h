#pragma once
// Per-pixel colour adjustments: RGB gains, HSL offsets, sepia toning and the negative.
#include "imaging/dib.h"

namespace imaging {

// Gains in percent (-100 removes a channel). 24-bit and 64-bit images keep their depth;
// other formats are converted to 24 bits first.
Dib* RgbAdjustDib(const Dib* source, int redPercent, int greenPercent, int bluePercent,
                  DibProgressProc progress = nullptr, DibProgressContext context = 0);

// Hue rotation and saturation and lightness offsets in percent, on 24-bit and 64-bit images.
// `cache`, when given, holds three floats (H, S, L) per pixel in row order; with
// `cacheFilled` they are read instead of computed, otherwise they are stored.
Dib* HslAdjustDib(const Dib* source, int huePercent, int saturationPercent, int lightnessPercent,
                  DibProgressProc progress = nullptr, DibProgressContext context = 0,
                  float* cache = nullptr, bool cacheFilled = false);

// Tints the grey levels with a ramp of one hue and saturation; the result is 24-bit.
Dib* SepiaDib(const Dib* source, int huePercent, int saturationPercent,
              DibProgressProc progress = nullptr, DibProgressContext context = 0);

// The photographic negative of a 1-, 4-, 8- or 24-bit image, in its own format.
Dib* NegativeDib(const Dib* source, DibProgressProc progress = nullptr,
                 DibProgressContext context = 0);

}  // namespace imaging
