#pragma once
// Small images for the imaging tests, built in memory so that each shows its case plainly,
// ways to read them back, and the golden pictures of the effects.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"

namespace imaging::test {

// ---- images from lists and formulas (y counted from the top) ----

// A 24-bit image from rows of 0x00RRGGBB values listed top row first.
inline std::unique_ptr<Dib> Rgb24(const std::vector<std::vector<DWORD>>& rowsFromTop) {
  auto d = std::make_unique<Dib>();
  const int h = int(rowsFromTop.size()), w = int(rowsFromTop[0].size());
  d->Create(w, h, 24);
  std::memset(d->bits, 0, std::size_t(d->GetImageSize()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel24(x, y, rowsFromTop[y][x]);
  return d;
}

// A w x h 24-bit image whose pixel (x, y from the top) is f(x, y) as 0x00RRGGBB.
template <typename F>
std::unique_ptr<Dib> Rgb24Of(int w, int h, F f) {
  auto d = std::make_unique<Dib>();
  d->Create(w, h, 24);
  std::memset(d->bits, 0, std::size_t(d->GetImageSize()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel24(x, y, DWORD(f(x, y)));
  return d;
}

// A palette image of the given depth with index f(x, y) at each pixel (y from the top).
template <typename F>
std::unique_ptr<Dib> Indexed(int w, int h, int bpp, const std::vector<RGBQUAD>& table, F f) {
  auto d = std::make_unique<Dib>();
  d->Create(w, h, bpp, int(table.size()), table.data());
  std::memset(d->bits, 0, std::size_t(d->GetImageSize()));
  for (int y = 0; y < h; ++y) {
    BYTE* row = d->RowFromTop(y);
    for (int x = 0; x < w; ++x) {
      const int v = f(x, y);
      if (bpp == 8)
        row[x] = BYTE(v);
      else if (bpp == 4)
        row[x >> 1] |= BYTE((x & 1) ? v : v << 4);
      else
        row[x >> 3] |= BYTE((v & 1) << (7 - (x & 7)));
    }
  }
  return d;
}

inline std::vector<RGBQUAD> GreyRamp(int n) {
  std::vector<RGBQUAD> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const BYTE v = BYTE(n == 1 ? 0 : i * 255 / (n - 1));
    t[std::size_t(i)] = RGBQUAD{v, v, v, 0};
  }
  return t;
}

// Blue, green, red of a pixel (y from the top) as 0x00RRGGBB.
inline DWORD ColourAt(const Dib& d, int x, int y) {
  BYTE bgr[3];
  d.GetPixelColor(x, y, bgr);
  return DWORD(bgr[0]) | (DWORD(bgr[1]) << 8) | (DWORD(bgr[2]) << 16);
}

inline WORD Word(const BYTE* p) {
  return WORD(p[0] | (p[1] << 8));
}

// A bitmap header as other programs write it; fields follow the record's own order.
inline BITMAPINFOHEADER Header(LONG w, LONG h, WORD bpp, DWORD compression = BI_RGB,
                               DWORD clrUsed = 0) {
  BITMAPINFOHEADER hd{};
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = bpp;
  hd.biCompression = compression;
  hd.biClrUsed = clrUsed;
  return hd;
}

// ---- images by storage row (row 0 is the bottom), for the colour and effect tests ----

using Bgr = std::array<BYTE, 3>;
using DibPtr = std::unique_ptr<Dib>;

// A 24-bit image whose pixel (x, storage row) is fn(x, row) as blue, green, red.
DibPtr MakeRgb24(int w, int h, const std::function<Bgr(int x, int row)>& fn);
DibPtr Uniform24(int w, int h, Bgr colour);
// A 24-bit image of smooth gradients and a few hard edges: a fair input for every effect.
DibPtr TestPicture(int w, int h);
// A 64-bit image; fn gives red, green, blue words; the fourth word is 0x1234.
DibPtr MakeRgb64(int w, int h, const std::function<std::array<WORD, 3>(int x, int row)>& fn);
// An 8-bit image with the grey ramp and index fn(x, row).
DibPtr MakeGrey8(int w, int h, const std::function<BYTE(int x, int row)>& fn);

Bgr At(const Dib& dib, int x, int row);
std::array<WORD, 4> At64(const Dib& dib, int x, int row);

// True when both images have the same size and depth and equal pixel bytes (padding aside).
bool SamePixels(const Dib& a, const Dib& b);
// Every pixel of a 24-bit image equals colour.
bool IsUniform(const Dib& dib, Bgr colour);

// Golden images: a 24-bit image compared with a PNG under tests/data/imaging/effects.
// When PICORA_WRITE_GOLDEN is set the PNG is (re)written from the image instead.
::testing::AssertionResult MatchesGolden(const Dib& dib, const std::string& name);

}  // namespace imaging::test
