#pragma once
// Reading decoded bitmaps back in the tests: a pixel by its place on the picture, whatever
// the section's depth and row order.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "imaging/dib.h"
#include "imaging/handles.h"

namespace picora::test {

// Blue, green, red of the pixel at (x, y from the top).
inline std::array<int, 3> SectionPixel(imaging::HBITMAP section, int x, int y) {
  imaging::DIBSECTION ds;
  if (!imaging::GetDibSection(section, &ds)) return {-1, -1, -1};
  const int height = std::abs(ds.dsBmih.biHeight);
  const int row = ds.dsBmih.biHeight < 0 ? y : height - 1 - y;
  const uint8_t* p = ds.bits + size_t(row) * size_t(ds.widthBytes);
  switch (ds.dsBmih.biBitCount) {
    case 24:
      return {p[3 * x], p[3 * x + 1], p[3 * x + 2]};
    case 16: {
      const unsigned w = p[2 * x] | (p[2 * x + 1] << 8);
      return {int((w & 31) << 3), int(((w >> 5) & 31) << 3), int(((w >> 10) & 31) << 3)};
    }
    case 8: {
      imaging::RGBQUAD c;
      imaging::GetDIBColorTable(section, p[x], 1, &c);
      return {c.rgbBlue, c.rgbGreen, c.rgbRed};
    }
    default:
      return {-1, -1, -1};
  }
}

inline int SectionBits(imaging::HBITMAP section) {
  imaging::DIBSECTION ds;
  return imaging::GetDibSection(section, &ds) ? ds.dsBmih.biBitCount : 0;
}

inline int SectionWidth(imaging::HBITMAP section) {
  imaging::DIBSECTION ds;
  return imaging::GetDibSection(section, &ds) ? std::abs(ds.dsBmih.biWidth) : 0;
}

inline int SectionHeight(imaging::HBITMAP section) {
  imaging::DIBSECTION ds;
  return imaging::GetDibSection(section, &ds) ? std::abs(ds.dsBmih.biHeight) : 0;
}

}  // namespace picora::test
