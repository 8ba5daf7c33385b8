/*
 * Computes per-pixel brightness and colour changes, where an output pixel depends only on the
 * input pixel at the same place, its position and the parameters. Tables and shifts are worked out
 * once before the row pass and only read inside it, so rows can run in parallel, each writing its
 * own output row. The light spot, posterize and solarize effects go through RunEffect; curves and
 * cast removal create their result themselves because they also take 64-bit sources, which store
 * red first where 24-bit ones store blue first.
 */
#include "imaging/effects/light.h"

#include <vector>

#include "imaging/effects/effect.h"

namespace imaging {
namespace {

// Amounts to subtract from each channel, in 8-bit units; they may be negative.
struct CastShift {
  int r, g, b;
};

// The shift is the given percentage of each channel's distance from the pixel's luminance; the
// weights add up to 1024, hence the shift by 10. Picked blue 100, green 120, red 140 gives y =
// 126660 >> 10 = 123, so strength 100 yields r 17, g -3, b -23, and subtracting these brings all
// three channels to 123. Strength 50 yields 8, -1, -11, as the division truncates toward zero.
CastShift ShiftOf(int strength, const BYTE* picked) {
  const int B = picked[0], G = picked[1], R = picked[2];
  const int y = (R * 306 + G * 601 + B * 117) >> 10;
  return {strength * (R - y) / 100, strength * (G - y) / 100, strength * (B - y) / 100};
}

}  // namespace

Dib* LightSpotDib(const Dib* source, int x, int y, int brightness, DibProgressProc progress,
                  DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&brightness, 0, 100);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const int cx = int(x * 0.001 * w), cy = int(y * 0.001 * h);
    // Radius of the lit area: brightness 10 already reaches the whole diagonal, and brightness 0
    // makes it 0, so the test below fails everywhere and the picture is copied.
    const double f = Diagonal(w, h) * (brightness * 0.01) * 10;
    return RowsInParallel(s, std::size_t(w) * 8, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      const double dy = row - cy;
      for (int col = 0; col < w; ++col) {
        const double dx = col - cx;
        const double dist = std::sqrt(dy * dy + dx * dx);
        if (dist < f) {
          int l = 255;
          if (dist != 0) {
            // The light falls off with the inverse of the distance. With f = 5000, a pixel 100
            // away gains int(1.5707963 * 50) = 78. The centre itself skips this division by zero
            // and gets the full 255.
            const double lit = 1.5707963 / (dist / f);
            l = lit >= 255 ? 255 : int(lit);
          }
          for (int c = 0; c < 3; ++c) out[3 * col + c] = BYTE(std::min(255, in[3 * col + c] + l));
        } else {
          CopyPixel24(out + 3 * col, in + 3 * col);
        }
      }
    });
  });
}

// Walks the 256 inputs and starts a new output level whenever the run counter c passes step. With
// 4 levels, step is 64 and scale 85.33: inputs 0 to 64 give 0, 65 to 130 give 86, 131 to 196 give
// 174, and from 197 the computed 262 is clamped to 255. Levels must be at least 2, which
// PosterizeDib ensures by clamping.
void PosterizeTable(int levels, BYTE table[256]) {
  const double step = 256.0 / levels;
  const float scale = float(256.0 / (levels - 1));
  int c = 0, entry = 0;
  for (int j = 0; j < 256; ++j) {
    if (c > step) {
      entry = int(j / step * scale);
      c = 0;
    } else {
      ++c;
    }
    table[j] = BYTE(std::clamp(entry, 0, 255));
  }
}

Dib* PosterizeDib(const Dib* source, int levels, DibProgressProc progress,
                  DibProgressContext context) {
  ClampInt(&levels, 2, 255);
  BYTE table[256];
  PosterizeTable(levels, table);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    return RowsInParallel(s, std::size_t(s.width) * 3, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int k = 0; k < 3 * s.width; ++k) out[k] = table[in[k]];
    });
  });
}

Dib* SolarizeDib(const Dib* source, int threshold, int solarize, DibProgressProc progress,
                 DibProgressContext context) {
  ClampInt(&threshold, 0, 255);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    return RowsInParallel(s, std::size_t(s.width) * 3, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int x = 0; x < s.width; ++x, in += 3, out += 3) {
        const int a = (in[0] + in[1] + in[2]) / 3;
        // An average equal to the threshold is left alone in both modes.
        const bool invert = solarize ? a > threshold : a < threshold;
        for (int c = 0; c < 3; ++c) out[c] = invert ? BYTE(255 - in[c]) : in[c];
      }
    });
  });
}

Dib* CurvesDib(const Dib* source, const int* master, const int* red, const int* green,
               const int* blue, DibProgressProc progress, DibProgressContext context, int warning) {
  if (source == nullptr || !master || !red || !green || !blue) return nullptr;
  const bool wide = Is64(*source);
  if (!wide && !Is24(*source)) return nullptr;
  const int n = wide ? 65536 : 256;
  std::vector<int> tables[3];  // red, green, blue
  const int* curves[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    tables[c].resize(std::size_t(n));
    // The offsets of the channel curve and the master curve are added, not applied one after the
    // other: input 100 with red 120 and master 110 gives 130. The clamp keeps each entry within
    // the channel's range, so the later casts to BYTE or WORD lose nothing.
    for (int v = 0; v < n; ++v)
      tables[c][std::size_t(v)] = std::clamp(curves[c][v] + master[v] - v, 0, n - 1);
  }
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const int top = n - 1;
  // Marks clipping that the curves caused: a channel already at the limit in the source does not
  // count. Pixels pushed to the top turn pure red, those pushed to zero pure green, and red wins
  // when both happen.
  auto mark = [&](const int* in, int* v) {
    if (!warning) return;
    bool high = false, low = false;
    for (int c = 0; c < 3; ++c) {
      high |= v[c] == top && in[c] < top;
      low |= v[c] == 0 && in[c] > 0;
    }
    if (high)
      v[0] = top, v[1] = 0, v[2] = 0;
    else if (low)
      v[0] = 0, v[1] = top, v[2] = 0;
  };
  const int* const redTable = tables[0].data();
  const int* const greenTable = tables[1].data();
  const int* const blueTable = tables[2].data();
  const bool ok = RowsInParallel(s, std::size_t(s.width) * 6, {progress, context}, [&](int row) {
    if (!wide && !warning) {
      // The common case with nothing but locals in the loop: the stores through the byte
      // pointer could otherwise be any of the captured values, read again for every pixel.
      const BYTE* __restrict p = s.Row(row);
      BYTE* __restrict o = d.Row(row);
      const int width = s.width;
      for (int x = 0; x < width; ++x, p += 3, o += 3) {
        const BYTE b = BYTE(blueTable[p[0]]), g = BYTE(greenTable[p[1]]), r = BYTE(redTable[p[2]]);
        o[0] = b, o[1] = g, o[2] = r;
      }
      return;
    }
    for (int x = 0; x < s.width; ++x) {
      // Both arrays hold red, green, blue whatever the pixel format, matching the order of the
      // tables and of mark.
      int in[3], v[3];
      if (wide) {
        const WORD* p = s.Row16(row) + 4 * x;
        in[0] = p[0], in[1] = p[1], in[2] = p[2];
      } else {
        const BYTE* p = s.Row(row) + 3 * x;
        in[0] = p[2], in[1] = p[1], in[2] = p[0];
      }
      for (int c = 0; c < 3; ++c) v[c] = tables[c][std::size_t(in[c])];
      mark(in, v);
      if (wide) {
        WORD* o = d.Row16(row) + 4 * x;
        o[0] = WORD(v[0]), o[1] = WORD(v[1]), o[2] = WORD(v[2]), o[3] = s.Row16(row)[4 * x + 3];
      } else {
        BYTE* o = d.Row(row) + 3 * x;
        o[0] = BYTE(v[2]), o[1] = BYTE(v[1]), o[2] = BYTE(v[0]);
      }
    }
  });
  return ok ? result.release() : nullptr;
}

Dib* RemoveColorCastDib(const Dib* source, int strength, const BYTE* picked,
                        DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || picked == nullptr) return nullptr;
  const bool wide = Is64(*source);
  if (!wide && !Is24(*source)) return nullptr;
  const CastShift shift = ShiftOf(strength, picked);
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const bool ok = RowsInParallel(s, std::size_t(s.width) * 3, {progress, context}, [&](int row) {
    if (wide) {
      const WORD* in = s.Row16(row);
      WORD* out = d.Row16(row);
      for (int x = 0; x < s.width; ++x, in += 4, out += 4) {
        // The shift is in 8-bit units, so it is scaled by 256 for 16-bit channels: 17 becomes
        // 4352.
        out[0] = ClampWord(in[0] - shift.r * 256);
        out[1] = ClampWord(in[1] - shift.g * 256);
        out[2] = ClampWord(in[2] - shift.b * 256);
        out[3] = in[3];
      }
    } else {
      // Locals, so that the byte stores cannot be taken for changes of the shift.
      const BYTE* __restrict in = s.Row(row);
      BYTE* __restrict out = d.Row(row);
      const int width = s.width, b = shift.b, g = shift.g, r = shift.r;
      for (int x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = ClampByte(in[0] - b);
        out[1] = ClampByte(in[1] - g);
        out[2] = ClampByte(in[2] - r);
      }
    }
  });
  return ok ? result.release() : nullptr;
}

// Uses the same shift and clamping as the 24-bit path of RemoveColorCastDib, so a preview matches
// the result; strength 100 gives a pure grey. The shift is computed before the first write and
// each channel reads only itself, so out and picked may be the same buffer.
void CorrectCastColor(BYTE* out, int strength, const BYTE* picked) {
  const CastShift shift = ShiftOf(strength, picked);
  out[0] = ClampByte(picked[0] - shift.b);
  out[1] = ClampByte(picked[1] - shift.g);
  out[2] = ClampByte(picked[2] - shift.r);
}

}  // namespace imaging
