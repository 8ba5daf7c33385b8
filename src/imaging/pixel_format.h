#pragma once
// Pixel-format codes of a Dib, the cost of converting between them, whole-image and
// header-and-bits conversion, and the row helpers that widen packed or palette pixels.
#include "imaging/dib.h"

namespace imaging {

// DibPixelFormat codes: bit 64 = palette of greys, bit 128 = palette with colour, low bits
// = bits per pixel.
enum DibPixelFormat : int {
  kFormatNone = 0,
  kFormatBW = 65,       // 1 bit, grey table
  kFormatGrey16 = 68,   // 4 bits, grey table ("16 greys")
  kFormatGrey256 = 72,  // 8 bits, grey table
  kFormatPal2 = 129,    // 1 bit, colour table
  kFormatPal16 = 132,   // 4 bits, colour table
  kFormatPal256 = 136,  // 8 bits, colour table
  kFormatRgb555 = 37,   // 16-bit 5-5-5
  kFormatRgb24 = 40,
  kFormatRgb64 = 48,      // four 16-bit words
  kFormatGrey16Bit = 80,  // 16-bit greyscale samples (biCompression 1000)
};

int GetDibPixelFormat(const BITMAPINFOHEADER* header);
int IsGreyPalette(const BITMAPINFOHEADER* header);

// Cost 0..9 of converting `from` to `to` (0 same, smaller nearer), or -1 for unknown
// codes. *lossy, when given, receives whether the conversion loses information.
int FormatConversionCost(int from, int to, int* lossy = nullptr);
// The code of `formats` nearest to `from`, scanning from the last entry; -1 when none.
int ChooseNearestFormat(int from, const int* formats, int count);

// A Dib in the target format, or null. Returns `source` itself when nothing is to do;
// callers compare before deleting. palette/paletteCount optionally fix the palette of 129,
// 132 and 136 targets (paletteCount 0 = the target's full size).
Dib* ConvertDibFormat(const Dib* source, int target, DibProgressProc progress = nullptr,
                      DibProgressContext context = 0, const RGBQUAD* palette = nullptr,
                      int paletteCount = 0);

// Converts bare header and bits. On success *outHeader and *outBits receive new blocks
// (delete[] as BYTE arrays, header and table in one block), or the source's own pointers
// when the format already matches (callers compare before freeing). 0 on failure; blocks
// already placed in the outputs are then the caller's to free.
int ConvertDibBits(int sourceFormat, const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                   int target, BITMAPINFOHEADER** outHeader, BYTE** outBits,
                   DibProgressProc progress = nullptr, DibProgressContext context = 0,
                   const RGBQUAD* palette = nullptr, int paletteCount = 0);

// ---- row helpers (n pixels) ----
void Row32To24(const BYTE* source, BYTE* target, int n);
void Row555To24(const BYTE* source, BYTE* target, int n);
// One byte per pixel; run from the last pixel, so source and target may be the same row.
void Row1ToBytes(const BYTE* source, BYTE* target, int n, BYTE value0 = 0, BYTE value1 = 1);
void Row4ToBytes(const BYTE* source, BYTE* target, int n);
void RowBytesTo1(const BYTE* source, BYTE* target, int n);
void RowBytesTo4(const BYTE* source, BYTE* target, int n);
void Row1To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette);
void Row4To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette);
void Row8To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette);

// CMYK scanner rows to blue, green, red.
class CmykConverter {
 public:
  CmykConverter() { Init(); }
  void Init();
  // Interleaved C, M, Y, K bytes, or four planes of n bytes when planar.
  void ConvertRow(const BYTE* source, BYTE* target, int n, int inverted, int planar) const;

 private:
  BYTE clamp_[512] = {};
};

}  // namespace imaging
