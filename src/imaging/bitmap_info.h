#pragma once
// The bitmap header, colour-table entry and handle types that images carry in memory, on the
// clipboard and across the plug-in boundary. The layouts are the classic 40-byte header and
// 4-byte colour entries, because packed bitmaps are exchanged byte for byte.
#include "platform/wintypes.h"

namespace imaging {

struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};
static_assert(sizeof(RGBQUAD) == 4);

// A header followed by its colour table, as in a packed bitmap.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
  friend bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
// Markers of this system, not understood by any display layer: 16-bit greyscale samples
// and 64-bit (and 48-bit) pixels of four 16-bit words.
inline constexpr DWORD BI_GRAY16 = 1000;
inline constexpr DWORD BI_RGB64 = 1001;

inline constexpr int kHeaderSize = 40;  // colour tables always start here

// Bytes per row for a width and depth, rounded up to 4 bytes, computed in 64 bits so that
// values read from image files cannot wrap.
constexpr std::int64_t DibStride64(std::int64_t width, std::int64_t bitCount) {
  const std::int64_t w = width < 0 ? -width : width;
  return ((w * bitCount + 31) >> 5) * 4;
}

// Colour-table entries a header declares: biClrUsed capped at 256, else the full table for
// palette depths, else none.
int GetDibColorCount(const BITMAPINFOHEADER* header);

}  // namespace imaging
