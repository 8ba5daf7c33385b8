/*
 * Builds recoloured copies of a Dib: each public function checks its source, allocates a result,
 * views both through Raster and fills the result row by row, leaving the source unwritten. A null
 * return means an unusable source, a failed allocation or conversion, or a progress call that
 * answered false; the result stays in a unique_ptr until the end, so those paths free it. RGB
 * gains and sepia look values up in tables built before the first row, while the HSL path converts
 * pixel by pixel and can keep the converted values in the caller's cache.
 */
#include "imaging/colour/adjust.h"

#include <memory>
#include <vector>

#include "imaging/colour/colour_space.h"
#include "imaging/colour/format_bridge.h"
#include "imaging/colour/raster.h"

namespace imaging {
namespace {

// One gain applied to the 8-bit or 16-bit range: rounded after clamping.
BYTE Gain8(int i, float f) {
  // Clamping first keeps the rounded value inside the byte: 200 at 1.5 gives 300, held at 255, and
  // 101 at 0.5 gives 50.5, which becomes 51.
  float v = float(i) * f;
  v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
  return BYTE(int(v + 0.5f));
}
WORD Gain16(int i, float f) {
  float v = float(i) * f;
  v = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
  return WORD(int(v + 0.5f));
}

// Takes 24-bit or 64-bit images only: every depth but 24 is read as four words a pixel. The gains
// come blue first for both.
Dib* RgbAdjustRows(const Dib& src, const float gains[3], const Progress& progress) {
  std::unique_ptr<Dib> result(NewDibLike(src));
  if (!result) return nullptr;
  const Raster s = RasterOf(src), d = RasterOf(*result);
  const int w = s.width;
  if (s.bitCount == 24) {
    BYTE table[3][256];  // blue, green, red
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) table[c][i] = Gain8(i, gains[c]);
    for (int row = 0; row < s.height; ++row) {
      if (!progress(row + 1, s.height)) return nullptr;
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int x = 0; x < w; ++x, in += 3, out += 3) {
        out[0] = table[0][in[0]];
        out[1] = table[1][in[1]];
        out[2] = table[2][in[2]];
      }
    }
  } else {
    // Whole-range tables give the same values as the per-pixel formula.
    std::vector<WORD> table(3 * 65536);  // red, green, blue (word order of the pixels)
    // The gains arrive blue first but these pixels hold red first, so they are reversed to match
    // the table offsets 0, 65536 and 131072.
    const float order[3] = {gains[2], gains[1], gains[0]};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 65536; ++i)
        table[std::size_t(c) * 65536 + std::size_t(i)] = Gain16(i, order[c]);
    for (int row = 0; row < s.height; ++row) {
      if (!progress(row + 1, s.height)) return nullptr;
      const WORD* in = s.Row16(row);
      WORD* out = d.Row16(row);
      for (int x = 0; x < w; ++x, in += 4, out += 4) {
        out[0] = table[in[0]];
        out[1] = table[65536 + std::size_t(in[1])];
        out[2] = table[2 * 65536 + std::size_t(in[2])];
        out[3] = in[3];
      }
    }
  }
  return result.release();
}

}  // namespace

Dib* RgbAdjustDib(const Dib* source, int redPercent, int greenPercent, int bluePercent,
                  DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || source->IsEmpty()) return nullptr;
  // -100 percent gives a factor of 0, 0 gives 1 and 50 gives 1.5; below -100 the factor turns
  // negative and the clamp makes the channel 0.
  const float gains[3] = {float(bluePercent) * 0.01f + 1.0f, float(greenPercent) * 0.01f + 1.0f,
                          float(redPercent) * 0.01f + 1.0f};
  const Progress p{progress, context};
  if (Is24(*source) || Is64(*source)) return RgbAdjustRows(*source, gains, p);
  std::unique_ptr<Dib> converted(ConvertToRgb24(*source));
  if (!converted) return nullptr;
  return RgbAdjustRows(*converted, gains, p);
}

Dib* HslAdjustDib(const Dib* source, int huePercent, int saturationPercent, int lightnessPercent,
                  DibProgressProc progress, DibProgressContext context, float* cache,
                  bool cacheFilled) {
  if (source == nullptr || source->IsEmpty()) return nullptr;
  if (!Is24(*source) && !Is64(*source)) return nullptr;
  const float dh = float(huePercent) * 0.01f;
  const float ds = float(saturationPercent) * 0.01f;
  const float dl = float(lightnessPercent) * 0.01f;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const bool wide = s.bitCount == 64;
  auto adjust = [&](Hsl c) {
    // A hue of exactly -1 is a marker rather than an angle and must pass unshifted. Others wrap
    // once, which suffices for offsets within 100 percent: 0.9 plus 0.25 gives 1.15, then 0.15.
    if (c.h != -1.0f) {
      c.h += dh;
      if (c.h < 0.0f)
        c.h += 1.0f;
      else if (c.h > 1.0f)
        c.h -= 1.0f;
    }
    c.s = std::clamp(c.s + ds, 0.0f, 1.0f);
    c.l = std::clamp(c.l + dl, 0.0f, 1.0f);
    return c;
  };
  // A pixel's HSL: read from the cache once it is filled, else converted (and kept there).
  auto hslOf = [&](float*& cached, auto convert) {
    Hsl c;
    if (cached && cacheFilled) {
      c = {cached[0], cached[1], cached[2]};
    } else {
      c = convert();
      // The values are kept before any adjustment, so a filled cache serves later calls with other
      // offsets on the same source.
      if (cached) cached[0] = c.h, cached[1] = c.s, cached[2] = c.l;
    }
    if (cached) cached += 3;
    return c;
  };
  auto doRow = [&](int row) {
    // Each row finds its slice from its own index and so depends on no other row: at width 100,
    // row 2 starts at float 600.
    float* cached = cache ? cache + std::size_t(row) * std::size_t(s.width) * 3 : nullptr;
    if (wide) {
      const WORD* in = s.Row16(row);
      WORD* out = d.Row16(row);
      for (int x = 0; x < s.width; ++x, in += 4, out += 4) {
        const Hsl c = hslOf(cached, [&] { return RgbToHsl16(in[0], in[1], in[2]); });
        HslToRgb16(adjust(c), out[0], out[1], out[2]);
        out[3] = in[3];
      }
    } else {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int x = 0; x < s.width; ++x, in += 3, out += 3) {
        const Hsl c = hslOf(cached, [&] { return RgbToHsl(in[2], in[1], in[0]); });
        HslToRgb(adjust(c), out[2], out[1], out[0]);
      }
    }
  };
  const Progress p{progress, context};
  // If this stops early, a cache being filled may hold only some rows and must not be passed on as
  // filled.
  if (!ForRowsReporting(s.height, std::size_t(s.width) * 40, doRow,
                        [&](int row) { return p(row, s.height); }))
    return nullptr;
  return result.release();
}

Dib* SepiaDib(const Dib* source, int huePercent, int saturationPercent, DibProgressProc progress,
              DibProgressContext context) {
  if (source == nullptr || source->IsEmpty()) return nullptr;
  std::unique_ptr<Dib> converted;
  const Dib* src = source;
  if (!Is24(*source) && !IsGrey8(*source)) {
    converted.reset(ConvertToGrey8OrRgb24(*source));
    if (!converted) return nullptr;
    src = converted.get();
  }
  if (!IsUncompressed(*src) || (src->GetBitCount() != 8 && src->GetBitCount() != 24))
    return nullptr;
  BYTE ramp[256][3];  // blue, green, red
  // Here the percentages are the hue and saturation themselves, not offsets: 10 and 25 give 0.1
  // and 0.25.
  const Hsl base{float(huePercent) * 0.01f, float(saturationPercent) * 0.01f, 0.0f};
  for (int i = 0; i < 256; ++i) {
    Hsl c = base;
    // Level 128 gives a lightness of 0.5 and level 255 about 0.996, so the ramp stops just short
    // of 1.
    c.l = float(i) / 256.0f;
    HslToRgb(c, ramp[i][2], ramp[i][1], ramp[i][0]);
  }
  auto* result = new Dib;
  result->Create(src->GetWidth(), src->GetHeight(), 24);
  std::unique_ptr<Dib> owned(result);
  if (result->IsEmpty()) return nullptr;
  const Raster s = RasterOf(*src), d = RasterOf(*result);
  const bool grey = s.bitCount == 8;
  auto doRow = [&](int row) {
    const BYTE* in = s.Row(row);
    BYTE* out = d.Row(row);
    for (int x = 0; x < s.width; ++x, out += 3) {
      int level;
      if (grey) {
        level = in[x];
      } else {
        const BYTE* p = in + 3 * x;
        // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure
        // red gives 76.
        level = (587 * p[1] + 299 * p[2] + 114 * p[0] + 500) / 1000;
      }
      out[0] = ramp[level][0];
      out[1] = ramp[level][1];
      out[2] = ramp[level][2];
    }
  };
  const Progress p{progress, context};
  if (!ForRowsReporting(s.height, std::size_t(s.width) * 4, doRow,
                        [&](int row) { return p(row, s.height); }))
    return nullptr;
  return owned.release();
}

Dib* NegativeDib(const Dib* source, DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || source->IsEmpty() || !IsUncompressed(*source)) return nullptr;
  const int bpp = source->GetBitCount();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const Progress p{progress, context};
  if (bpp != 24) {
    // With a palette only the table is inverted; the pixels keep their indices and are copied as
    // they are.
    RGBQUAD* palette = result->GetPalette();
    for (int i = 0; palette && i < result->GetColorCount(); ++i) {
      palette[i].rgbBlue = BYTE(255 - palette[i].rgbBlue);
      palette[i].rgbGreen = BYTE(255 - palette[i].rgbGreen);
      palette[i].rgbRed = BYTE(255 - palette[i].rgbRed);
    }
    CopyRows(d, s);
    if (!p(0, 1)) return nullptr;
    return result.release();
  }
  auto doRow = [&](int row) {
    const BYTE* in = s.Row(row);
    BYTE* out = d.Row(row);
    // Every channel is inverted alike, so the loop runs over whole rows of bytes, padding
    // included, without regard to pixel bounds.
    for (int x = 0; x < s.stride; ++x) out[x] = BYTE(255 - in[x]);
  };
  if (!ForRowsReporting(s.height, std::size_t(s.stride), doRow,
                        [&](int row) { return p(row, s.height); }))
    return nullptr;
  return result.release();
}

}  // namespace imaging
