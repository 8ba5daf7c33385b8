#pragma once
// Artistic effects: scattered tiles, blinds, contour lines, smears and metal sheet.
#include "imaging/dib.h"

namespace imaging {

Dib* ScatterTilesDib(const Dib* source, int tileWidth, int tileHeight, int square, int scatter,
                     COLORREF background, int seed, DibProgressProc progress = nullptr,
                     DibProgressContext context = 0);
Dib* BlindsDib(const Dib* source, int angle, int blindWidth, int opacity, COLORREF colour,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);
// Blur, posterize, then edges: the fixed edge kernel (topographic) or coloured edges.
Dib* ContourLinesDib(const Dib* source, int blurRadius, int levels, int topographic, int strength,
                     COLORREF colour, DibProgressProc progress = nullptr,
                     DibProgressContext context = 0);
Dib* SmearDib(const Dib* source, int strength, int frequency, int imageFlag, COLORREF background,
              int seed, DibProgressProc progress = nullptr, DibProgressContext context = 0);
// Blur, posterize, then runs of equal luminance along lines at the angle shaded as metal.
Dib* MetalSheetDib(const Dib* source, int blurRadius, int levels, int angle, int indent,
                   COLORREF colour, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);

}  // namespace imaging
