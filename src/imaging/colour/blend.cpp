/*
 * Lays a layer over a destination image in place. BlendLayer clips the layer to a rectangle in
 * bottom-up storage rows and then takes one of three routes: whole-row copies when nothing needs
 * mixing or masking, single-pixel copies when the destination is not 24-bit, and mixing for 24-bit
 * pairs. While mixing, BlendPixel gives the mode's colour, by channel or through HSL, and masks
 * and opacity set how far the destination moves towards it; dissolve instead copies randomly
 * chosen pixels.
 */
#include "imaging/colour/blend.h"

#include <cstdlib>
#include <cstring>

#include "imaging/colour/colour_space.h"
#include "imaging/colour/raster.h"
#include "platform/rand.h"

namespace imaging {
namespace {

// Stays within 0 to 255: 128 over 128 gives 256 - 64 = 192, and 255 with any other value gives
// 255.
int Screen(int s, int d) {
  return s + d - s * d / 255;
}

int Channel(int mode, int s, int d, int avg) {
  switch (mode) {
    case kBlendNormal:
      return s;
    case kBlendScreen:
      return Screen(s, d);
    case kBlendMultiply:
      return (s * d) >> 8;
    case kBlendBrighten:
      // avg is the mean of the destination pixel's channels, so a light pixel gains more: s 100
      // with avg 128 adds 100, with avg 64 only 50.
      return std::min(255, d + ((s * avg) >> 7));
    case kBlendDarkenByAverage:
      return std::max(0, d - (((255 - s) * (255 - avg)) >> 8));
    case kBlendOverlay:
      // Hard light uses the same two formulas but chooses by s instead of d.
      return d < 128 ? 2 * ((s * d) >> 8) : 2 * Screen(s, d) - 255;
    case kBlendDifference:
      return std::abs(s - d);
    case kBlendDarken:
      return std::min(s, d);
    case kBlendLighten:
      return std::max(s, d);
    case kBlendHardLight:
      return s < 128 ? 2 * ((s * d) >> 8) : 2 * Screen(s, d) - 255;
    case kBlendSoftLight:
      return s < 128 ? std::max(0, d - (((255 - s) * (255 - avg)) >> 10))
                     : std::min(255, (d + ((s * avg) >> 7)) >> 1);
    default:
      return d;
  }
}

// Position of a layer pixel: where each depth keeps it in its row.
void CopyPixel(int bpp, const BYTE* srcRow, int sx, BYTE* dstRow, int dx) {
  switch (bpp) {
    case 1: {
      // The leftmost pixel is the highest bit: x 9 is bit 6 of byte 1. The write keeps the byte's
      // other seven pixels.
      const int bit = (srcRow[sx >> 3] >> (7 - (sx & 7))) & 1;
      const BYTE mask = BYTE(0x80 >> (dx & 7));
      dstRow[dx >> 3] = BYTE(bit ? (dstRow[dx >> 3] | mask) : (dstRow[dx >> 3] & ~mask));
      break;
    }
    case 4: {
      const int v = (sx & 1) ? (srcRow[sx >> 1] & 0x0F) : (srcRow[sx >> 1] >> 4);
      BYTE& b = dstRow[dx >> 1];
      b = (dx & 1) ? BYTE((b & 0xF0) | v) : BYTE((b & 0x0F) | (v << 4));
      break;
    }
    default: {
      const int n = bpp / 8;
      std::memcpy(dstRow + dx * n, srcRow + sx * n, std::size_t(n));
    }
  }
}

}  // namespace

void BlendPixel(int mode, const BYTE s[3], const BYTE d[3], BYTE out[3]) {
  // Relies on the four HSL modes standing next to each other in BlendMode.
  if (mode >= kBlendHue && mode <= kBlendLuminosity) {
    const Hsl ls = RgbToHsl(s[2], s[1], s[0]);
    const Hsl ds = RgbToHsl(d[2], d[1], d[0]);
    Hsl c;
    switch (mode) {
      case kBlendHue:
        c = {ls.h, ds.s, ds.l};
        break;
      case kBlendSaturation:
        c = {ds.h, ls.s, ds.l};
        break;
      case kBlendColour:
        c = {ls.h, ls.s, ds.l};
        break;
      default:
        c = {ds.h, ds.s, ls.l};
        break;
    }
    HslToRgb(c, out[2], out[1], out[0]);
    return;
  }
  const int avg = (d[0] + d[1] + d[2]) / 3;
  for (int c = 0; c < 3; ++c) out[c] = BYTE(Channel(mode, s[c], d[c], avg));
}

int BlendLayer(Dib* destination, const Dib* destinationMask, const SharedDib* layer,
               const Dib* layerMask, const BlendSettings& settings, int unused1, int unused2) {
  return BlendLayer(destination, destinationMask, layer ? &layer->dib : nullptr, layerMask,
                    settings, unused1, unused2);
}

int BlendLayer(Dib* destination, const Dib* destinationMask, const Dib* layer, const Dib* layerMask,
               const BlendSettings& settings, int, int) {
  if (destination == nullptr || destination->header == nullptr || layer == nullptr ||
      layer->header == nullptr)
    return 0;
  const Raster dst = RasterOf(*destination), lay = RasterOf(*layer);
  if (dst.bits == nullptr || lay.bits == nullptr) return 1;
  const Raster dmask = RasterOf(destinationMask), lmask = RasterOf(layerMask);
  const bool hasD = dmask.bits != nullptr, hasL = lmask.bits != nullptr;
  // Opacity is a percentage; outside 0..100 the mix would leave the byte range.
  const int o = std::clamp(settings.opacity, 0, 100) * 255 / 100;

  // The layer's rectangle in destination storage rows, clipped.
  const int b = dst.height - settings.y - lay.height;
  // b is the storage row of the layer's lowest line: height 100, y 10 and a layer 20 high give b
  // 70, so rows 70 to 89 are covered.
  int left = std::max(settings.x, 0), right = std::min(settings.x + lay.width, dst.width);
  int bottom = std::max(b, 0), top = std::min(b + lay.height, dst.height);
  if (settings.clip) {
    left = std::max(left, int(settings.clip->left));
    right = std::min(right, int(settings.clip->right));
    // The clip counts from the top, so its edges are flipped into storage rows: at height 100, a
    // clip bottom of 30 sets the lower bound to 70.
    bottom = std::max(bottom, dst.height - int(settings.clip->bottom));
    top = std::min(top, dst.height - int(settings.clip->top));
  }
  if (left >= right || bottom >= top) return 1;
  // A mask smaller than its image would be read past its end; such pixels count as clear.
  auto maskAt = [](const Raster& m, int x, int row) -> int {
    return (x < m.width && row < m.height) ? m.Row(row)[x] : 0;
  };

  const int bpp = dst.bitCount;
  if (!hasD && !hasL && settings.opacity == 100 && settings.mode == kBlendNormal && bpp % 8 == 0 &&
      lay.bitCount == bpp) {
    const int n = bpp / 8;
    for (int row = bottom; row < top; ++row)
      std::memcpy(dst.Row(row) + left * n, lay.Row(row - b) + (left - settings.x) * n,
                  std::size_t(right - left) * n);
    return 1;
  }

  // In this branch mode and opacity have no effect and a mask is on or off: any value but 0 copies
  // the pixel, as an index or raw value, without comparing palettes.
  if (bpp != 24) {
    if (lay.bitCount != bpp) return 1;
    for (int row = bottom; row < top; ++row) {
      for (int x = left; x < right; ++x) {
        const int lx = x - settings.x, lrow = row - b;
        if (hasD && maskAt(dmask, x, row) == 0) continue;
        if (hasL && maskAt(lmask, lx, lrow) == 0) continue;
        CopyPixel(bpp, lay.Row(lrow), lx, dst.Row(row), x);
      }
    }
    return 1;
  }
  if (lay.bitCount != 24) return 1;

  const bool dissolve = settings.mode == kBlendDissolve;
  // The fixed seed makes a repeated blend draw the same pattern.
  if (dissolve) platform::SeedRand(1);
  for (int row = bottom; row < top; ++row) {
    BYTE* d = dst.Row(row) + 3 * left;
    const int lrow = row - b;
    const BYTE* s = lay.Row(lrow) + 3 * (left - settings.x);
    for (int x = left; x < right; ++x, d += 3, s += 3) {
      int l = 255;
      if (hasD && hasL)
        l = (maskAt(lmask, x - settings.x, lrow) * maskAt(dmask, x, row)) >> 8;
      else if (hasD)
        l = maskAt(dmask, x, row);
      else if (hasL)
        l = maskAt(lmask, x - settings.x, lrow);
      const int m = l * o / 255;
      if (m == 0) continue;
      if (dissolve) {
        // At 50 percent o is 127 and, unmasked, m is 127, so a draw from 0 to 99 copies the pixel
        // when it is below 49.
        if (platform::Rand() % 100 < m * 100 / 255) d[0] = s[0], d[1] = s[1], d[2] = s[2];
        continue;
      }
      BYTE res[3];
      BlendPixel(settings.mode, s, d, res);
      // Full weight is stored directly since the shift below divides by 256: moving 0 to 255 with
      // m 255 would give 254.
      if (m >= 255) {
        d[0] = res[0], d[1] = res[1], d[2] = res[2];
      } else {
        for (int c = 0; c < 3; ++c) d[c] = BYTE(d[c] + (((res[c] - d[c]) * m) >> 8));
      }
    }
  }
  return 1;
}

}  // namespace imaging
