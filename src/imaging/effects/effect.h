#pragma once
// What the effect operations share: the wrapper that allocates the result and runs a
// kernel, colour and geometry helpers, the kernel-record text form, and the wrappers of
// the Gaussian blur and of blending onto a copy.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/colour/blend.h"
#include "imaging/colour/convolve.h"
#include "imaging/colour/raster.h"
#include "imaging/dib.h"
#include "imaging/pixel_utils.h"
#include "platform/rand.h"

class QPainter;

namespace imaging {

// Degrees to radians as the effects compute it (not pi / 180).
inline constexpr double kDegreesToRadians = 0.01745;

struct Bgr24 {
  BYTE b = 0, g = 0, r = 0;
};
inline Bgr24 ColourOf(COLORREF c) {
  return {GetBValue(c), GetGValue(c), GetRValue(c)};
}
inline void PutColour(BYTE* p, const Bgr24& c) {
  p[0] = c.b, p[1] = c.g, p[2] = c.r;
}
inline void CopyPixel24(BYTE* to, const BYTE* from) {
  to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// A displaced sample position (X, Y) that falls outside the w x h image goes back to the
// pixel's own column or row when the effect uses the image there; otherwise the pixel `o`
// gets the fill colour and the answer is false (nothing left to sample).
template <typename T>
inline bool KeepSampleInside(T& X, T& Y, int w, int h, int col, int row, bool useImage,
                             const Bgr24& fill, BYTE* o) {
  if (X >= w || X < 0) {
    if (!useImage) {
      PutColour(o, fill);
      return false;
    }
    X = T(col);
  }
  if (Y >= h || Y < 0) {
    if (!useImage) {
      PutColour(o, fill);
      return false;
    }
    Y = T(row);
  }
  return true;
}

inline double Diagonal(int w, int h) {
  return std::sqrt(double(w) * w + double(h) * h);
}

// The effect's kernel gets (destination, source) rows of the same 24-bit shape and returns
// false to fail (a progress stop or no memory); the result is freed then.
template <typename Kernel>
Dib* RunEffect(const Dib* source, Kernel kernel) {
  if (source == nullptr || !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  if (!kernel(RasterOf(*result), RasterOf(*source))) return nullptr;
  return result.release();
}

// Row-form progress of a kernel whose rows do not depend on each other: rows are done in
// parallel bands and reported in order.
inline bool RowsInParallel(const Raster& image, std::size_t workPerRow, const Progress& progress,
                           const std::function<void(int)>& body) {
  return ForRowsReporting(image.height, workPerRow, body,
                          [&](int row) { return progress(row, image.height); });
}

// A 24-bit work image of its own, for the intermediate images of an effect.
struct WorkImage {
  std::vector<BYTE> data;
  Raster raster;
  WorkImage(int w, int h) : data(std::size_t(StrideFor(w, 24)) * std::size_t(h)) {
    raster = {data.data(), w, h, StrideFor(w, 24), 24};
  }
};

// Header of a 24-bit image of this raster's size, for the pixel utilities that take one.
inline BITMAPINFOHEADER Header24(const Raster& r) {
  return {40, r.width, r.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
}

// Offset of the first line LineTable::Build lays for the angle (its lines are numbered from
// 0 on; some effects report the offset itself).
int LineTableFirstOffset(int width, int height, int angle);

// 0.59 G + 0.3 R + 0.11 B of a 24-bit pixel.
long double Luminance(const BYTE* pixel);

// "name,size,k0,...,kn,divisor,bias".
std::string FormatKernelRecord(const ConvolutionPreset& preset);
// The reverse; false, with the record left as it was, for text that is not such a record.
bool ParseKernelRecord(const std::string& text, ConvolutionPreset* preset);

Dib* GaussianBlurDib(const Dib* source, int radius, DibProgressProc progress = nullptr,
                     DibProgressContext context = 0);

// A copy of `base` with the layer blended onto it.
Dib* BlendOverDib(const Dib* base, const Dib* destinationMask, const Dib* layer,
                  const Dib* layerMask, const BlendSettings& settings, int unused1 = 0,
                  int unused2 = 0);

// Draws the holder's image, or the region (sx, sy, sw, sh) of it (a width or height of 0
// meaning the image's), scaled into (x, y, width, height) of the painter.
int DrawSharedDib(QPainter* dc, int x, int y, int width, int height, const SharedDib* shared,
                  int sx, int sy, int sw, int sh, int bottomUp);

}  // namespace imaging
