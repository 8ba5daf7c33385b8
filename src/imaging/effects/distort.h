#pragma once
// Distortions and warps: effects that move pixels (mirror, bulge, bathroom window,
// pixelate, ripple, line shift, swirl, pixel explosion). Positions are thousandths of the
// width and height from column 0 and storage row 0; sizes are thousandths of the diagonal.
#include "imaging/dib.h"

namespace imaging {

Dib* MirrorDib(const Dib* source, int axis, int columns, DibProgressProc progress = nullptr,
               DibProgressContext context = 0);
Dib* BulgeDib(const Dib* source, int x, int y, int radius, int stretch, int horizontal,
              int vertical, int imageBackground, COLORREF background,
              DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* BathroomWindowDib(const Dib* source, int barWidth, int horizontalBars,
                       DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* PixelateDib(const Dib* source, int blockWidth, int blockHeight, int square,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* RippleDib(const Dib* source, int x, int y, int amplitude, int wavelength, int brightness,
               int horizontal, int vertical, int imageBackground, COLORREF background,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);
// Draws from the shared generator without seeding it.
Dib* LineShiftDib(const Dib* source, int angle, int amplitude, int period, int imageBackground,
                  COLORREF background, DibProgressProc progress = nullptr,
                  DibProgressContext context = 0);
Dib* SwirlDib(const Dib* source, int x, int y, int radius, int twist, int exponent, int horizontal,
              int vertical, int imageBackground, COLORREF background,
              DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* PixelExplosionDib(const Dib* source, int x, int y, int strength, int horizontal, int vertical,
                       int seed, DibProgressProc progress = nullptr,
                       DibProgressContext context = 0);

}  // namespace imaging
