#pragma once
// Display gamma: tables for 8-bit channels and 5-bit channels of 5-5-5 words, applied to
// rows, palettes and whole images before they reach the screen.
#include "imaging/bitmap_info.h"
#include "imaging/handles.h"

namespace imaging {

class GammaTable {
 public:
  GammaTable() { SetGamma(1.0); }
  // 0 is taken as 1; the same gamma again rebuilds nothing.
  void SetGamma(double g);
  double GetGamma() const { return gamma; }

  void ApplyRgb(const BYTE* source, BYTE* target, int n) const;
  void ApplyRgbInPlace(BYTE* pixels, int n) const { ApplyRgb(pixels, pixels, n); }
  void Apply555(const BYTE* source, BYTE* target, int n) const;
  void ApplyPalette(RGBQUAD* entries, int n) const;

  double gamma = 0;
  BYTE table8[256] = {};
  WORD table5[32] = {};
};

// A logical palette of `n` (at most 256) entries with gamma `g` applied to them.
HPALETTE CreateGammaPalette(const RGBQUAD* entries, int n, double g);

}  // namespace imaging
