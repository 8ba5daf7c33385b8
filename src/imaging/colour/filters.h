#pragma once
// Neighbourhood filters: oil paint, emboss, Gaussian blur, despeckle, soften and sharpen.
#include "imaging/colour/raster.h"
#include "imaging/dib.h"

namespace imaging {

// Most frequent intensity in a square window; 24-bit uncompressed sources. 1 or 0.
int OilPaint(const Raster& source, const Raster& result, int radius, int levels, int boost,
             DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* OilPaintDib(const Dib* source, int radius, int levels, int boost,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);

// Relief of the grey levels lit from (azimuth, elevation) in degrees. The result is 8-bit
// grey, or with `convertBack` the source's format.
Dib* EmbossDib(const Dib* source, int convertBack, int azimuth, int elevation, int depthWidth,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);

// Separable Gaussian blur of 8-, 24- and 32-bit (per byte) and 64-bit (per word) images into
// a result of the same shape. Radius 0 copies the rows. 1 or 0.
int GaussianBlur(const Raster& source, const Raster& result, int radius,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);

Dib* DespeckleDib(const Dib* source, DibProgressProc progress = nullptr,
                  DibProgressContext context = 0);

// Strength 0..100; 24-bit, 64-bit and 16-bit greyscale sources.
Dib* SoftenDib(const Dib* source, int strength, DibProgressProc progress = nullptr,
               DibProgressContext context = 0);
Dib* SharpenDib(const Dib* source, int strength, DibProgressProc progress = nullptr,
                DibProgressContext context = 0);

}  // namespace imaging
