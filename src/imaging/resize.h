#pragma once
// Changing an image's size: nearest-neighbour rows, area averaging (optionally sharpened)
// and a separable filtered resampler with seven kernels; and cutting out a rectangle.
#include "imaging/dib.h"

namespace imaging {

// Methods of ResizeDib when both dimensions shrink or stay; any growth uses Lanczos3.
enum ResizeMethod : int {
  kResizeArea = 0,  // and any value not listed
  kResizeAreaSharpen = 1,
  kResizeFiltered = 2,
  kResizeNearest = 3,
};

// Filter codes of the filtered resampler.
enum ResampleFilter : int {
  kFilterBox = 0,
  kFilterTriangle = 1,
  kFilterHermite = 2,
  kFilterBell = 3,
  kFilterBSpline = 4,
  kFilterLanczos3 = 5,
  kFilterMitchell = 6,
};

Dib* ResizeDib(const Dib* source, int newWidth, int newHeight, int method,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);

// 0 with the new Dib in *out; 1 when the target would reach 2^31 bytes or cannot be
// allocated; 2 when the resampling fails or is stopped.
int ResampleDibInto(const Dib* source, Dib** out, int newWidth, int newHeight, int filter,
                    DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* ResampleDib(const Dib* source, int newWidth, int newHeight, int filter,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);
// The kernel behind ResampleDibInto: both images allocated, the target at its depth (8 for
// grey, 16 greyscale, 24 or 64). 1 or 0.
int ResampleDibBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                    BITMAPINFOHEADER* targetHeader, BYTE* targetBits, int filter,
                    DibProgressProc progress, DibProgressContext context);

// The rectangle (right and bottom exclusive, top counted from the top of the picture) as a
// new Dib of the source's depth, table and greyscale marker; null when it does not lie
// inside the source.
Dib* CropDib(const Dib* source, const RECT& rect, DibProgressProc progress = nullptr,
             DibProgressContext context = 0);

// Nearest-neighbour row scalers: target pixel 0 takes source pixel 0, target pixel i takes
// source pixel ceil(i x source width / target width) - 1 (1-bit rows: pixel t takes
// ceil((t + 1) x source width / target width) - 1).
void ScaleRow1Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow4Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow8Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow16Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow32Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow64Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
void ScaleRow555To24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
// Dispatches on 1, 4, 8, 16, 24 and 32 bits; false for any other depth.
bool ScaleRowNearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth,
                     int bitsPerPixel);

}  // namespace imaging
