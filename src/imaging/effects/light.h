#pragma once
// Light and colour effects: light spot, posterize, solarize, tone curves and the removal
// of a colour cast.
#include "imaging/dib.h"

namespace imaging {

Dib* LightSpotDib(const Dib* source, int x, int y, int brightness,
                  DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* PosterizeDib(const Dib* source, int levels, DibProgressProc progress = nullptr,
                  DibProgressContext context = 0);
// The 256-entry table of the posterize rule (also used by the contour and metal effects).
void PosterizeTable(int levels, BYTE table[256]);
// solarize: invert pixels whose channel average exceeds the threshold; otherwise (lunarize)
// those below it.
Dib* SolarizeDib(const Dib* source, int threshold, int solarize, DibProgressProc progress = nullptr,
                 DibProgressContext context = 0);
// Tables of 256 entries (65536 for 64-bit sources), owned by the caller.
Dib* CurvesDib(const Dib* source, const int* master, const int* red, const int* green,
               const int* blue, DibProgressProc progress = nullptr, DibProgressContext context = 0,
               int warning = 0);
// picked: blue, green, red of the pixel that should be grey.
Dib* RemoveColorCastDib(const Dib* source, int strength, const BYTE* picked,
                        DibProgressProc progress = nullptr, DibProgressContext context = 0);
// The picked colour as the cast removal leaves it (blue, green, red).
void CorrectCastColor(BYTE* out, int strength, const BYTE* picked);

}  // namespace imaging
