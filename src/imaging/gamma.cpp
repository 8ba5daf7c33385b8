/*
 * Turns a gamma value into lookup tables and passes pixel channels and palette colours through
 * them. SetGamma fills the tables that the Apply methods read, and the constructor already does so
 * for gamma 1. An image is changed in place, in its palette or its rows depending on depth, while
 * a logical palette is built from a copy of the colours.
 */
#include "imaging/gamma.h"

#include <algorithm>
#include <cmath>

#include "imaging/dib.h"

namespace imaging {

void GammaTable::SetGamma(double g) {
  // Zero is replaced before 1 / g divides by it. The gamma field starts at 0, which g can no
  // longer be here, so the constructor's call does fill the tables.
  if (g == 0) g = 1;
  if (g == gamma) return;
  gamma = g;
  // Results are cut, not rounded: with g = 2, entry 64 is 255 * sqrt(64 / 255) = 127.7, stored as
  // 127.
  for (int i = 0; i < 256; ++i)
    table8[i] = BYTE(int(255 * std::pow(i * 0.00392156862745098, 1 / g)));
  for (int j = 0; j < 32; ++j) table5[j] = WORD(int(31 * std::pow(j * 0.03225806451612903, 1 / g)));
}

void GammaTable::ApplyRgb(const BYTE* source, BYTE* target, int n) const {
  for (int i = 0; i < 3 * n; ++i) target[i] = table8[source[i]];
}

void GammaTable::Apply555(const BYTE* source, BYTE* target, int n) const {
  for (int i = 0; i < n; ++i, source += 2, target += 2) {
    // Both bytes are read before either is written, so source and target may be the same row. Bit
    // 15 comes out clear.
    const unsigned p = unsigned(source[0]) | (unsigned(source[1]) << 8);
    const unsigned w = table5[p & 31] | (unsigned(table5[(p >> 5) & 31]) << 5) |
                       (unsigned(table5[(p >> 10) & 31]) << 10);
    target[0] = BYTE(w);
    target[1] = BYTE(w >> 8);
  }
}

void GammaTable::ApplyPalette(RGBQUAD* entries, int n) const {
  for (int i = 0; i < n; ++i) {
    entries[i].rgbBlue = table8[entries[i].rgbBlue];
    entries[i].rgbGreen = table8[entries[i].rgbGreen];
    entries[i].rgbRed = table8[entries[i].rgbRed];
  }
}

// Greyscale samples and 64-bit words are left as they are: their display paths convert them
// to 24 bits first and apply the gamma there.
void Dib::ApplyGamma(const GammaTable& table) {
  if (IsEmpty()) return;
  const int bpp = GetBitCount(), w = GetWidth(), h = GetHeight();
  if (bpp <= 8) {
    // Up to 8 bits the pixels are indices, so just the colours they point to change.
    if (RGBQUAD* palette = GetPalette()) table.ApplyPalette(palette, GetColorCount());
  } else if (bpp == 16 && header->biCompression != BI_GRAY16) {
    for (int y = 0; y < h; ++y) table.Apply555(Row(y), Row(y), w);
  } else if (bpp == 24) {
    for (int y = 0; y < h; ++y) table.ApplyRgbInPlace(Row(y), w);
  }
}

void Dib::ApplyGammaValue(double g) {
  GammaTable table;
  table.SetGamma(g);
  ApplyGamma(table);
}

HPALETTE Dib::CreatePalette(double g) const {
  if (!header || GetBitCount() > 8) return nullptr;
  return CreateGammaPalette(GetPalette(), GetColorCount(), g);
}

HPALETTE CreateGammaPalette(const RGBQUAD* source, int n, double g) {
  RGBQUAD entries[256];
  n = std::clamp(n, 0, 256);
  for (int i = 0; i < n; ++i) entries[i] = source[i];
  if (g != 1.0) {
    GammaTable table;
    table.SetGamma(g);
    table.ApplyPalette(entries, n);
  }
  PALETTEENTRY logical[256];
  for (int i = 0; i < n; ++i)
    logical[i] = PALETTEENTRY{entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue, 0};
  return CreatePalette(logical, n);
}

void SharedDib::ApplyGamma(const GammaTable& table) {
  // Gamma overwrites the pixels and a second pass would add to the first, so later calls do
  // nothing, whatever table they bring.
  if (gammaApplied) return;
  dib.ApplyGamma(table);
  gammaApplied = 1;
}

}  // namespace imaging
