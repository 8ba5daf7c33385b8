#include <memory>
#include <vector>

#include "imaging/colour/filters.h"

namespace imaging {
namespace {

struct Bins {
  int count;
  int shift;
};

Bins BinsFor(int levels) {
  if (levels <= 2) return {2, 7};
  if (levels <= 4) return {4, 6};
  if (levels <= 8) return {8, 5};
  if (levels <= 16) return {16, 4};
  if (levels <= 32) return {32, 3};
  if (levels <= 64) return {64, 2};
  if (levels <= 128) return {128, 1};
  if (levels <= 255) return {255, 0};
  return {8, 5};
}

// Raises one channel by the boost in byte arithmetic: strongly while the channel has room,
// less near the end of its range.
void Raise(int& v, int b, int strong, int weak) {
  if ((v < 140 && b > 0) || (v > 100 && b < 0))
    v = BYTE(v + strong * b);
  else if ((v < 180 && b > 0) || (v > 60 && b < 0))
    v = BYTE(v + weak * b);
}

// Raises the dominant channel, as a painter's saturated stroke would.
void ApplyBoost(int& B, int& G, int& R, int b) {
  if (B > R && B > G)
    Raise(B, b, 10, 5);
  else if (R > G)
    Raise(R, b, 6, 3);
  else
    Raise(G, b, 3, 1);
}

// Window histogram kept up to date as the window slides along a row: counts and channel
// sums per bin. Counts are full integers: a byte counter would wrap in windows of more than
// 255 pixels of one bin and let a smaller bin win.
struct WindowHistogram {
  int count[257] = {};
  int sumB[257] = {}, sumG[257] = {}, sumR[257] = {};

  void Column(const Raster& src, const BYTE* map, int width, int x, int rowLo, int rowHi, int shift,
              int sign) {
    for (int r = rowLo; r <= rowHi; ++r) {
      const int bin = map[std::size_t(r) * std::size_t(width) + std::size_t(x)] >> shift;
      const BYTE* p = src.Row(r) + 3 * x;
      count[bin] += sign;
      sumB[bin] += sign * p[0];
      sumG[bin] += sign * p[1];
      sumR[bin] += sign * p[2];
    }
  }
};

}  // namespace

int OilPaint(const Raster& source, const Raster& result, int radius, int levels, int boost,
             DibProgressProc progress, DibProgressContext context) {
  if (!source.Valid() || !result.Valid() || source.bitCount != 24 || !SameShape(source, result))
    return 0;
  if (radius < 0) radius = 0;
  const Bins bins = BinsFor(levels);
  const int w = source.width, h = source.height;
  std::vector<BYTE> map(std::size_t(w) * std::size_t(h));
  for (int r = 0; r < h; ++r) {
    const BYTE* p = source.Row(r);
    BYTE* m = map.data() + std::size_t(r) * std::size_t(w);
    for (int x = 0; x < w; ++x, p += 3) m[x] = BYTE((5 * p[1] + 2 * p[2] + p[0]) >> 3);
  }
  const auto doRow = [&](int i) {
    auto hist = std::make_unique<WindowHistogram>();
    const int rowLo = std::max(0, i - radius), rowHi = std::min(h - 1, i + radius);
    for (int x = 0; x <= std::min(w - 1, radius); ++x)
      hist->Column(source, map.data(), w, x, rowLo, rowHi, bins.shift, 1);
    BYTE* out = result.Row(i);
    for (int j = 0; j < w; ++j) {
      if (j > 0) {
        if (j + radius < w)
          hist->Column(source, map.data(), w, j + radius, rowLo, rowHi, bins.shift, 1);
        if (j - radius - 1 >= 0)
          hist->Column(source, map.data(), w, j - radius - 1, rowLo, rowHi, bins.shift, -1);
      }
      int mode = 0;
      for (int b = 1; b <= bins.count; ++b)
        if (hist->count[b] > hist->count[mode]) mode = b;
      const int n = hist->count[mode] > 0 ? hist->count[mode] : 1;
      int B = hist->sumB[mode] / n, G = hist->sumG[mode] / n, R = hist->sumR[mode] / n;
      if (boost != 0) ApplyBoost(B, G, R, boost);
      out[3 * j] = BYTE(B);
      out[3 * j + 1] = BYTE(G);
      out[3 * j + 2] = BYTE(R);
    }
  };
  const Progress p{progress, context};
  const std::size_t work =
      std::size_t(w) * std::size_t(2 * radius + 1) * 2 + std::size_t(w) * std::size_t(bins.count);
  return ForRowsReporting(h, work, doRow, [&](int i) { return p(i, h); }) ? 1 : 0;
}

Dib* OilPaintDib(const Dib* source, int radius, int levels, int boost, DibProgressProc progress,
                 DibProgressContext context) {
  if (source == nullptr || !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  if (!OilPaint(RasterOf(*source), RasterOf(*result), radius, levels, boost, progress, context))
    return nullptr;
  return result.release();
}

}  // namespace imaging
