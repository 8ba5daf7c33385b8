/*
 * Remaps the tones of 8, 24 and 64-bit bitmaps between a black point and a white point. The Find
 * functions turn a histogram, supplied or counted from the pixels, into such points. LevelsDib and
 * ChannelLevelsDib turn points into lookup tables, and ApplyTables runs the tables over colour
 * pixels. The Auto functions chain the two halves, apart from AutoColorDib, which builds its own
 * tables and then corrects lightness. Sources stay unchanged: a result is a new Dib that the
 * caller owns, and null means unsupported input, unusable points or a run stopped through the
 * progress callback.
 */
#include "imaging/colour/levels.h"

#include <cmath>
#include <memory>
#include <vector>

#include "imaging/colour/raster.h"
#include "imaging/pixel_utils.h"

namespace imaging {
namespace {

// Returns the pixel depth, or 0 for a layout the code here can't process, so callers need one
// test. Depth and compression must match as a pair: 64 bits count with BI_RGB64 alone, 8 and 24
// with BI_RGB alone. The emptiness test has to come first because the header is read next.
int Depth(const Dib& dib) {
  if (dib.IsEmpty()) return 0;
  const DWORD compression = dib.header->biCompression;
  const int bpp = dib.GetBitCount();
  if (bpp == 64 && compression == BI_RGB64) return 64;
  if ((bpp == 8 || bpp == 24) && compression == BI_RGB) return bpp;
  return 0;
}

// Same rules as Depth, for callers that hold a bare header; a null header also gives 0. Keep the
// two in step, since the Auto functions check a source with one and search its points with the
// other.
int DepthOf(const BITMAPINFOHEADER* header) {
  if (header == nullptr) return 0;
  if (header->biBitCount == 64 && header->biCompression == BI_RGB64) return 64;
  if ((header->biBitCount == 8 || header->biBitCount == 24) && header->biCompression == BI_RGB)
    return header->biBitCount;
  return 0;
}

// Takes a long long so that a value beyond the int range is limited before it is narrowed.
int Clamp(long long v, int maxValue) {
  return int(v < 0 ? 0 : (v > maxValue ? maxValue : v));
}

// Applies three tables to every pixel; `clip` decides the clipping mark of one pixel from the
// source and table values (0 none, 1 red, 2 green). Rows are reported in percent form.
template <typename Clip>
Dib* ApplyTables(const Dib& source, const std::vector<int>* tables[3], const Progress& progress,
                 Clip clip) {
  // Held by unique_ptr until the end, so that a stopped run frees the half-written image.
  std::unique_ptr<Dib> result(NewDibLike(source));
  if (!result) return nullptr;
  const Raster s = RasterOf(source), d = RasterOf(*result);
  const bool wide = s.bitCount == 64;
  const int maxValue = wide ? 65535 : 255;
  // Writes nothing but its own row, so rows don't depend on one another.
  const auto body = [&](int row) {
    if (wide) {
      const WORD* in = s.Row16(row);
      WORD* out = d.Row16(row);
      for (int x = 0; x < s.width; ++x, in += 4, out += 4) {
        const int src[3] = {in[0], in[1], in[2]};  // red, green, blue
        int v[3];
        // The index is unchecked: a table must hold maxValue + 1 entries, 65536 for 64-bit pixels
        // and 256 for 24-bit ones.
        for (int c = 0; c < 3; ++c) v[c] = (*tables[c])[std::size_t(src[c])];
        const int mark = clip(src, v, maxValue);
        if (mark == 1) v[0] = maxValue, v[1] = 0, v[2] = 0;
        if (mark == 2) v[0] = 0, v[1] = maxValue, v[2] = 0;
        // The fourth word bypasses the tables and the clipping marks and is copied as it is.
        out[0] = WORD(v[0]), out[1] = WORD(v[1]), out[2] = WORD(v[2]), out[3] = in[3];
      }
    } else {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int x = 0; x < s.width; ++x, in += 3, out += 3) {
        // 24-bit pixels are stored blue first. Reordering here lets the tables and `clip` see red,
        // green, blue in both formats; the store below turns the order back.
        const int src[3] = {in[2], in[1], in[0]};
        int v[3];
        for (int c = 0; c < 3; ++c) v[c] = (*tables[c])[std::size_t(src[c])];
        const int mark = clip(src, v, maxValue);
        if (mark == 1) v[0] = maxValue, v[1] = 0, v[2] = 0;
        if (mark == 2) v[0] = 0, v[1] = maxValue, v[2] = 0;
        out[0] = BYTE(v[2]), out[1] = BYTE(v[1]), out[2] = BYTE(v[0]);
      }
    }
  };
  if (!ForRowsReporting(s.height, std::size_t(s.width) * 6, body,
                        [&](int row) { return progress.Percent(row, s.height); }))
    return nullptr;
  return result.release();
}

// Counts below j exceed t_low: the black point; counts above j exceed t_high: the white point.
void Percentiles(const int* counts, int size, long long total, double lowPercent,
                 double highPercent, int* black, int* white) {
  // The percentages become pixel counts, rounded to nearest: 1 percent of 1000 pixels gives 10.
  const long long tLow = (long long)(double(total) * lowPercent * 0.01 + 0.5);
  const long long tHigh = (long long)(double(total) * highPercent * 0.01 + 0.5);
  *black = size;
  long long below = 0;
  for (int j = 0; j < size; ++j) {
    // Tested before level j is added, so `below` covers the levels under j. With a limit of 10 and
    // counts 5, 4, 3 at levels 0 to 2, the sum is 9 at j = 2 and 12 at j = 3, so black is 3. If
    // the limit is never passed, black stays at `size`, one past the last level.
    if (below > tLow) {
      *black = j;
      break;
    }
    below += counts[j];
  }
  *white = -1;
  long long above = 0;
  for (int j = size - 1; j >= 0; --j) {
    // Mirror image of the search above, with -1 when nothing is found. The points can cross: if
    // all pixels have level 100 and both percentages are 0, black is 101 and white is 99. The
    // levels functions refuse such a pair, so a flat image yields null.
    if (above > tHigh) {
      *white = j;
      break;
    }
    above += counts[j];
  }
}

// Guards against a histogram taken from an image of another size. A DIB height may be negative for
// top-down rows, so magnitudes are compared.
bool HistogramFits(const BITMAPINFOHEADER* header, const DibHistogram* histogram) {
  if (histogram == nullptr || header == nullptr) return false;
  const int w = header->biWidth < 0 ? -header->biWidth : header->biWidth;
  const int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  return histogram->IsValidFor(w, h, 0) != 0;
}

// The remaining fields keep the defaults of LevelsParams.
LevelsParams PointsParams(int black, int white) {
  LevelsParams p;
  p.blackPoint = black;
  p.whitePoint = white;
  return p;
}

}  // namespace

// One curve serves all three channels. It is computed once per level into a table, so the sine and
// power cost nothing per pixel.
Dib* LevelsDib(const Dib* source, const LevelsParams& params, DibProgressProc progress,
               DibProgressContext context, bool showClipping) {
  if (source == nullptr) return nullptr;
  const int depth = Depth(*source);
  // Equal points would divide by zero in the stretch below, and reversed ones would invert the
  // tones.
  if (depth == 0 || params.whitePoint <= params.blackPoint) return nullptr;
  const int M = depth == 64 ? 65535 : 255;
  const int size = depth == 8 ? std::min(source->GetColorCount(), 256) : M + 1;
  const RGBQUAD* palette = source->GetPalette();
  std::vector<int> table(std::size_t(std::max(size, 1)));
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < size; ++i) {
    // For 8-bit images the green of the palette entry stands for the level, and the table is
    // indexed by palette index.
    const double r = depth == 8 ? palette[i].rgbGreen : i;
    // Linear stretch that takes the black point to 0 and the white point to M. Levels outside the
    // points leave the range 0 to M here and are limited at the end.
    const double B = M * (r - params.blackPoint) / (params.whitePoint - params.blackPoint);
    // Half a sine wave from 0 at i = 0 to M at i = M, steeper than a straight line in the middle
    // and flat at the ends.
    const double S = M / 2.0 * (1.0 + std::sin(kPi * (i - M / 2.0) / M));
    // Contrast blends from the line to the sine: 0 keeps B, 50 gives S alone. Brightness is a
    // percentage of the full range, so 10 adds 25.5 when M is 255. Dividing by M scales the result
    // for the gamma step.
    const double v = (M * params.brightness * 0.01 + B + params.contrast * 0.02 * (S - B)) / M;
    // Negative values are cut off before pow, which gives NaN for a negative base with a
    // fractional exponent. With points 50 and 200, no brightness or contrast and gamma 1, level
    // 125 has B = 127.5 and v = 0.5, and rounds to 128.
    table[std::size_t(i)] =
        v < 0 ? 0 : Clamp((long long)(M * std::pow(v, 1.0 / params.gamma) + 0.5), M);
  }
  const Progress p{progress, context};
  // 8-bit images keep one byte per pixel and don't go through ApplyTables, so showClipping has no
  // effect on them.
  if (depth == 8) {
    std::unique_ptr<Dib> result(NewDibLike(*source));
    if (!result) return nullptr;
    RGBQUAD* out = result->GetPalette();
    // The table yields grey levels, not indexes into the source palette, so the result needs a
    // ramp in which index i means grey i.
    for (int i = 0; out && i < result->GetColorCount(); ++i)
      out[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    const Raster s = RasterOf(*source), d = RasterOf(*result);
    for (int row = 0; row < s.height; ++row) {
      const BYTE* in = s.Row(row);
      BYTE* o = d.Row(row);
      // An index past the end of the palette has no table entry and becomes 0.
      for (int x = 0; x < s.width; ++x) o[x] = in[x] < size ? BYTE(table[in[x]]) : 0;
      // A false answer abandons the image, and unique_ptr releases it.
      if (!p.Percent(row, s.height)) return nullptr;
    }
    return result.release();
  }
  const std::vector<int>* tables[3] = {&table, &table, &table};
  return ApplyTables(*source, tables, p,
                     [showClipping](const int* src, const int* v, int maxValue) {
                       // Marks what the curve itself pushed to an end. With a white point of 200
                       // and otherwise neutral settings, a channel at 220 becomes 255 and turns
                       // the pixel red, while a pure white pixel stays unmarked.
                       if (!showClipping) return 0;
                       for (int c = 0; c < 3; ++c)
                         if (v[c] == maxValue && src[c] != maxValue) return 1;
                       // Reached after the bright test has failed for all three channels, so a
                       // pixel clipped at both ends shows red.
                       for (int c = 0; c < 3; ++c)
                         if (v[c] == 0 && src[c] != 0) return 2;
                       return 0;
                     });
}

// Gives each channel its own points and gamma, without brightness or contrast. 8-bit images are
// refused, as they have no separate channels per pixel.
Dib* ChannelLevelsDib(const Dib* source, const LevelsParams& red, const LevelsParams& green,
                      const LevelsParams& blue, DibProgressProc progress,
                      DibProgressContext context, bool showClipping) {
  if (source == nullptr) return nullptr;
  const int depth = Depth(*source);
  if (depth != 24 && depth != 64) return nullptr;
  const LevelsParams* params[3] = {&red, &green, &blue};
  // One bad pair rejects the whole call, before anything is allocated; it also keeps the divisor
  // below positive.
  for (const LevelsParams* q : params)
    if (q->blackPoint >= q->whitePoint) return nullptr;
  const int M = depth == 64 ? 65535 : 255;
  std::vector<int> tables[3];
  for (int c = 0; c < 3; ++c) {
    const LevelsParams& q = *params[c];
    tables[c].resize(std::size_t(M) + 1);
    for (int i = 0; i <= M; ++i) {
      // Levels under the black point would give pow a negative base.
      if (i < q.blackPoint) {
        tables[c][std::size_t(i)] = 0;
        continue;
      }
      // Above the white point x exceeds 1 and Clamp limits the result. With points 20 and 220 and
      // gamma 2, level 70 gives x = 0.25, whose root is 0.5, stored as 128.
      const double x = double(i - q.blackPoint) / double(q.whitePoint - q.blackPoint);
      tables[c][std::size_t(i)] = Clamp((long long)(M * std::pow(x, 1.0 / q.gamma) + 0.5), M);
    }
  }
  const std::vector<int>* t[3] = {&tables[0], &tables[1], &tables[2]};
  const Progress p{progress, context};
  // Compares the source with the points instead of looking at the table values, so a level exactly
  // on a point isn't marked. The captured references need to last just until ApplyTables returns.
  return ApplyTables(*source, t, p, [&](const int* src, const int*, int) {
    if (!showClipping) return 0;
    for (int c = 0; c < 3; ++c)
      if (src[c] > params[c]->whitePoint) return 1;
    for (int c = 0; c < 3; ++c)
      if (src[c] < params[c]->blackPoint) return 2;
    return 0;
  });
}

// Returns 1 and fills both points, or 0 and leaves them untouched. Success doesn't promise black <
// white; the function that applies the points checks that.
int FindLevelPoints(const BITMAPINFOHEADER* header, const DibHistogram* histogram,
                    double lowPercent, double highPercent, DibProgressProc progress,
                    DibProgressContext context, int* black, int* white) {
  const int depth = DepthOf(header);
  if (depth == 0 || !HistogramFits(header, histogram)) return 0;
  const int size = depth == 64 ? 65536 : 256;
  // Widened before multiplying, so that a large image can't overflow int.
  const long long total = (long long)histogram->width * histogram->height;
  Percentiles(histogram->luminance, size, total, lowPercent, highPercent, black, white);
  Progress{progress, context}(0, 1);
  return 1;
}

// Runs the same search on the red, green and blue counts separately, which lets the three ranges
// differ.
int FindChannelLevelPoints(const BITMAPINFOHEADER* header, const DibHistogram* histogram,
                           double lowPercent, double highPercent, DibProgressProc progress,
                           DibProgressContext context, int black[3], int white[3]) {
  const int depth = DepthOf(header);
  if (depth == 0 || !HistogramFits(header, histogram)) return 0;
  const int size = depth == 64 ? 65536 : 256;
  const long long total = (long long)histogram->width * histogram->height;
  const int* counts[3] = {histogram->red, histogram->green, histogram->blue};
  for (int c = 0; c < 3; ++c)
    Percentiles(counts[c], size, total, lowPercent, highPercent, &black[c], &white[c]);
  Progress{progress, context}(0, 1);
  return 1;
}

// Counts the pixels itself instead of taking a histogram. The 256 counters are the reason 64-bit
// images are refused here.
int FindLevelPointsOf(const BITMAPINFOHEADER* header, const BYTE* bits, double lowPercent,
                      double highPercent, DibProgressProc progress, DibProgressContext context,
                      int* black, int* white) {
  const int depth = DepthOf(header);
  if ((depth != 8 && depth != 24) || bits == nullptr) return 0;
  std::vector<int> counts(256);
  if (!ComputeLuminanceHistogram(header, bits, counts.data())) return 0;
  const long long total = (long long)std::abs(header->biWidth) * std::abs(header->biHeight);
  Percentiles(counts.data(), 256, total, lowPercent, highPercent, black, white);
  Progress{progress, context}(0, 1);
  return 1;
}

int FindChannelLevelPointsOf(const BITMAPINFOHEADER* header, const BYTE* bits, double lowPercent,
                             double highPercent, DibProgressProc progress,
                             DibProgressContext context, int black[3], int white[3]) {
  const int depth = DepthOf(header);
  if ((depth != 8 && depth != 24) || bits == nullptr) return 0;
  // The luminance counts are filled by the call below but play no part in the points.
  std::vector<int> red(256), green(256), blue(256), luminance(256);
  if (!ComputeDibHistogram(header, bits, red.data(), green.data(), blue.data(), luminance.data()))
    return 0;
  const long long total = (long long)std::abs(header->biWidth) * std::abs(header->biHeight);
  const int* counts[3] = {red.data(), green.data(), blue.data()};
  for (int c = 0; c < 3; ++c)
    Percentiles(counts[c], 256, total, lowPercent, highPercent, &black[c], &white[c]);
  Progress{progress, context}(0, 1);
  return 1;
}

// 8-bit images get one pair of points from luminance, 24-bit images one pair per channel, which
// can shift the colour balance. The callback hears from the point search first and then from the
// mapping.
Dib* AutoLevelsDib(const Dib* source, double lowPercent, double highPercent,
                   DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr) return nullptr;
  const int depth = Depth(*source);
  if (depth == 8) {
    int black, white;
    if (!FindLevelPointsOf(source->header, source->bits, lowPercent, highPercent, progress, context,
                           &black, &white))
      return nullptr;
    return LevelsDib(source, PointsParams(black, white), progress, context, false);
  }
  if (depth != 24) return nullptr;
  int black[3], white[3];
  if (!FindChannelLevelPointsOf(source->header, source->bits, lowPercent, highPercent, progress,
                                context, black, white))
    return nullptr;
  return ChannelLevelsDib(source, PointsParams(black[0], white[0]),
                          PointsParams(black[1], white[1]), PointsParams(black[2], white[2]),
                          progress, context, false);
}

// Uses one luminance pair for all channels, so unlike AutoLevelsDib it doesn't stretch them
// differently. 64-bit sources fail in the point search.
Dib* AutoContrastDib(const Dib* source, double lowPercent, double highPercent,
                     DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr) return nullptr;
  int black, white;
  if (!FindLevelPointsOf(source->header, source->bits, lowPercent, highPercent, progress, context,
                         &black, &white))
    return nullptr;
  return LevelsDib(source, PointsParams(black, white), progress, context, false);
}

// Because the points come from a ready histogram, 64-bit images work here too. An unsupported
// depth falls through to FindChannelLevelPoints, which rejects it.
Dib* AutoLevelsFromHistogramDib(const Dib* source, double lowPercent, double highPercent,
                                const DibHistogram* histogram, DibProgressProc progress,
                                DibProgressContext context, bool showClipping) {
  if (source == nullptr) return nullptr;
  if (Depth(*source) == 8) {
    int black, white;
    if (!FindLevelPoints(source->header, histogram, lowPercent, highPercent, progress, context,
                         &black, &white))
      return nullptr;
    return LevelsDib(source, PointsParams(black, white), progress, context, showClipping);
  }
  int black[3], white[3];
  if (!FindChannelLevelPoints(source->header, histogram, lowPercent, highPercent, progress, context,
                              black, white))
    return nullptr;
  return ChannelLevelsDib(source, PointsParams(black[0], white[0]),
                          PointsParams(black[1], white[1]), PointsParams(black[2], white[2]),
                          progress, context, showClipping);
}

// A histogram that is null or doesn't fit the source ends in null through FindLevelPoints.
Dib* AutoContrastFromHistogramDib(const Dib* source, double lowPercent, double highPercent,
                                  const DibHistogram* histogram, DibProgressProc progress,
                                  DibProgressContext context, bool showClipping) {
  if (source == nullptr) return nullptr;
  int black, white;
  if (!FindLevelPoints(source->header, histogram, lowPercent, highPercent, progress, context,
                       &black, &white))
    return nullptr;
  return LevelsDib(source, PointsParams(black, white), progress, context, showClipping);
}

// Stretches the channels separately, then takes back the change in lightness that this caused, so
// that mainly the colour balance moves.
Dib* AutoColorDib(const Dib* source, double lowPercent, double highPercent,
                  const DibHistogram* histogram, DibProgressProc progress,
                  DibProgressContext context) {
  if (source == nullptr || Depth(*source) != 24) return nullptr;
  int black[3], white[3];
  if (!FindChannelLevelPoints(source->header, histogram, lowPercent, highPercent, progress, context,
                              black, white))
    return nullptr;
  BYTE tables[3][256];  // red, green, blue
  for (int c = 0; c < 3; ++c) {
    // Covers the values 256 and -1 that Percentiles leaves when it finds no point, and keeps the
    // divisor below positive.
    if (black[c] >= white[c]) return nullptr;
    for (int i = 0; i < 256; ++i) {
      if (i < black[c]) {
        tables[c][i] = 0;
        continue;
      }
      // Integer division drops the fraction: with points 50 and 200, level 125 gives 127. Level
      // 220 gives 289, which Clamp cuts to 255.
      const int stretched = (i - black[c]) * 255 / (white[c] - black[c]);
      tables[c][i] = BYTE(Clamp((long long)(255.0 * (stretched / 255.0) + 0.5), 255));
    }
  }
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const Progress p{progress, context};
  // The weighted channels of the lightness before and after the tables, one product per
  // level: the same doubles the products per pixel gave.
  double before[3][256], after[3][256];
  static constexpr double kWeight[3] = {0.30, 0.59, 0.11};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) {
      // Both tables are indexed by the source level; `after` already includes the stretch.
      before[c][i] = kWeight[c] * i;
      after[c][i] = kWeight[c] * tables[c][i];
    }
  const auto body = [&](int row) {
    // Locals, so that the byte stores cannot be taken for changes of the tables or the width.
    const BYTE* __restrict in = s.Row(row);
    // The __restrict promise holds because the result is a separate image and the tables are local
    // arrays that the loop doesn't write.
    BYTE* __restrict out = d.Row(row);
    const BYTE* __restrict redTable = tables[0];
    const BYTE* __restrict greenTable = tables[1];
    const BYTE* __restrict blueTable = tables[2];
    const double* __restrict beforeR = before[0];
    const double* __restrict beforeG = before[1];
    const double* __restrict beforeB = before[2];
    const double* __restrict afterR = after[0];
    const double* __restrict afterG = after[1];
    const double* __restrict afterB = after[2];
    const int width = s.width;
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
      const int R = in[2], G = in[1], B = in[0];
      const int r = redTable[R], g = greenTable[G], b = blueTable[B];
      // Positive when the stretch made the pixel lighter.
      const double D = (afterR[R] + afterG[G] + afterB[B]) - (beforeR[R] + beforeG[G] + beforeB[B]);
      // Each channel gives back its weighted share of D, truncated towards zero. For D = 42 red
      // loses 12, green 24 and blue 4. The shares can carry a channel outside 0 to 255, hence the
      // clamping before the byte stores.
      int rr = r + int(-0.30 * D), gg = g + int(-0.59 * D), bb = b + int(-0.11 * D);
      ClampInt(&rr, 0, 255);
      ClampInt(&gg, 0, 255);
      ClampInt(&bb, 0, 255);
      out[0] = BYTE(bb), out[1] = BYTE(gg), out[2] = BYTE(rr);
    }
  };
  if (!ForRowsReporting(s.height, std::size_t(s.width) * 10, body,
                        [&](int row) { return p.Percent(row, s.height); }))
    return nullptr;
  return result.release();
}

// Finds a representative dark and bright colour instead of levels. Pixels are grouped by R + G +
// B, a bin near each end is chosen by percentage, and the mean colour of that bin is returned.
int FindColorLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, double darkPercent,
                         double brightPercent, BYTE blackColour[3], BYTE whiteColour[3]) {
  const int depth = DepthOf(header);
  if ((depth != 8 && depth != 24) || bits == nullptr) return 0;
  const int w = std::abs(header->biWidth), h = std::abs(header->biHeight);
  const int stride = StrideFor(w, depth);
  // The palette is read directly behind the header, so for 8-bit images the caller must pass a
  // header with its colour table attached.
  const RGBQUAD* palette =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + kHeaderSize);
  const int colours = GetDibColorCount(header);
  // 766 bins hold the sums 0 to 3 * 255. The totals are 64-bit because 8.5 million white pixels
  // already take a channel sum past the int range.
  std::vector<long long> count(766), sumR(766), sumG(766), sumB(766);
  for (int row = 0; row < h; ++row) {
    // Rows are taken in memory order; top-down or bottom-up makes no difference to the counts.
    const BYTE* in = bits + std::ptrdiff_t(row) * stride;
    for (int x = 0; x < w; ++x) {
      int R, G, B;
      if (depth == 24) {
        B = in[3 * x], G = in[3 * x + 1], R = in[3 * x + 2];
      } else {
        // An index beyond the colour table counts as black.
        const RGBQUAD c = in[x] < colours ? palette[in[x]] : RGBQUAD{};
        B = c.rgbBlue, G = c.rgbGreen, R = c.rgbRed;
      }
      const int s = R + G + B;
      ++count[std::size_t(s)];
      sumR[std::size_t(s)] += R, sumG[std::size_t(s)] += G, sumB[std::size_t(s)] += B;
    }
  }
  const long long n = (long long)w * h;
  const long long t = (long long)(double(n) * darkPercent * 0.01 + 0.5);
  const long long u = (long long)(double(n) * brightPercent * 0.01 + 0.5);
  int dark = 0;
  // A limit of 0 pixels keeps the darkest bin, 0. Otherwise the chosen bin is the one after the
  // bin where the running count reaches the limit: with t = 10 and counts 6 and 5 in bins 0 and 1,
  // dark is 2.
  if (t > 0) {
    dark = 766;
    long long running = 0;
    for (int s = 0; s <= 765; ++s) {
      running += count[std::size_t(s)];
      if (running >= t) {
        dark = s + 1;
        break;
      }
    }
  }
  int bright = 765;
  // The same search from the top, so the chosen bin lies one below the stopping bin; -1 means
  // none.
  if (u > 0) {
    bright = -1;
    long long running = 0;
    for (int s = 765; s >= 0; --s) {
      running += count[std::size_t(s)];
      if (running >= u) {
        bright = s - 1;
        break;
      }
    }
  }
  // Colours of equal sum share a bin: (30, 0, 0) and (0, 30, 0) average to (15, 15, 0). The range
  // test catches 766 and -1 from the searches, and the count test prevents a division by zero;
  // both cases give black.
  auto meanOf = [&](int bin, BYTE out[3]) {
    if (bin < 0 || bin > 765 || count[std::size_t(bin)] == 0) {
      out[0] = out[1] = out[2] = 0;
      return;
    }
    const double k = double(count[std::size_t(bin)]);
    out[0] = BYTE(int(double(sumR[std::size_t(bin)]) / k + 0.5));
    out[1] = BYTE(int(double(sumG[std::size_t(bin)]) / k + 0.5));
    out[2] = BYTE(int(double(sumB[std::size_t(bin)]) / k + 0.5));
  };
  meanOf(dark, blackColour);
  meanOf(bright, whiteColour);
  return 1;
}

}  // namespace imaging
