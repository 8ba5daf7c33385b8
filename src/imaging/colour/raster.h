#pragma once
// Row access and shared helpers for the colour and effect operations. A Raster is a plain
// view of a bitmap's pixel rows (bottom-up storage order, rows padded to 4 bytes) so that
// the kernels need nothing but the rows and can be handed any bitmap the library holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imaging/dib.h"
#include "imaging/parallel.h"
#include "platform/wintypes.h"

namespace imaging {

inline int StrideFor(int width, int bitCount) {
  return ((width * bitCount + 31) >> 5) * 4;
}

struct Raster {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bitCount = 0;

  bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
  BYTE* Row(int i) const { return bits + std::ptrdiff_t(i) * stride; }
  WORD* Row16(int i) const { return reinterpret_cast<WORD*>(Row(i)); }
  BYTE* Pixel24(int x, int y) const { return Row(y) + 3 * x; }
  std::size_t Size() const { return std::size_t(stride) * std::size_t(height); }
};

inline bool SameShape(const Raster& a, const Raster& b) {
  return a.width == b.width && a.height == b.height && a.bitCount == b.bitCount;
}

inline BYTE ClampByte(int v) {
  return BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
}
inline WORD ClampWord(int v) {
  return WORD(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}
inline int ClampTo(int v, int low, int high) {
  return v < low ? low : (v > high ? high : v);
}

// A progress callback with its context, as every operation of the library takes them.
// Calling it answers false when the operation is to stop.
struct Progress {
  DibProgressProc proc = nullptr;
  DibProgressContext context = 0;
  bool operator()(int value, int total) const {
    return proc == nullptr || proc(context, value, total) != 0;
  }
  // The percent form: after row i of `rows`, (i + 1) * 100 / rows when that grew.
  bool Percent(int i, int rows) const { return ReportPercent(proc, context, i, rows); }
};

inline Raster RasterOf(const Dib& dib) {
  return {dib.bits, dib.GetWidth(), dib.GetHeight(), dib.GetStride(), dib.GetBitCount()};
}
inline Raster RasterOf(const Dib* dib) {
  return dib ? RasterOf(*dib) : Raster{};
}

inline bool IsUncompressed(const Dib& dib) {
  return dib.header && dib.header->biCompression == BI_RGB;
}
inline bool Is24(const Dib& dib) {
  return !dib.IsEmpty() && dib.GetBitCount() == 24 && IsUncompressed(dib);
}
inline bool Is64(const Dib& dib) {
  return !dib.IsEmpty() && dib.GetBitCount() == 64;
}

// A new owned Dib with the source's size, depth, greyscale mark and colour table and rows
// not yet written; null when it cannot be made.
Dib* NewDibLike(const Dib& source);
// The same, with the source's rows copied in.
Dib* CopyOfDib(const Dib& source);

// Copies every row of `src` into `dst` (same shape).
void CopyRows(const Raster& dst, const Raster& src);

}  // namespace imaging
