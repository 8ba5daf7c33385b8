#pragma once
// Small images for the imaging tests, built in memory so that each shows its case plainly.
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/dib.h"

namespace imaging::test {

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

}  // namespace imaging::test
