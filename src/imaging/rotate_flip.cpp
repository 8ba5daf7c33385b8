#include "imaging/rotate_flip.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/parallel.h"

namespace imaging {

namespace {

bool Handled(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 64;
}

inline int GetIndex(const BYTE* row, int x, int bpp) {
  if (bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

// Or-s an index into a cleared 1- or 4-bit row.
inline void OrIndex(BYTE* row, int x, int bpp, int v) {
  if (bpp == 1)
    row[x >> 3] |= BYTE(v << (7 - (x & 7)));
  else
    row[x >> 1] |= BYTE((x & 1) ? v : v << 4);
}

// Writes an index into a 1- or 4-bit row whose other pixels must be kept.
inline void PutIndex(BYTE* row, int x, int bpp, int v) {
  if (bpp == 1) {
    const BYTE mask = BYTE(1 << (7 - (x & 7)));
    row[x >> 3] = BYTE((row[x >> 3] & ~mask) | (v ? mask : 0));
  } else if (x & 1) {
    row[x >> 1] = BYTE((row[x >> 1] & 0xF0) | v);
  } else {
    row[x >> 1] = BYTE((row[x >> 1] & 0x0F) | (v << 4));
  }
}

std::unique_ptr<Dib> MakeLike(const Dib& source, int width, int height) {
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(width, height, source.GetBitCount(), std::min(source.GetColorCount(), 256),
                 source.GetPalette(), nullptr, source.header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  if (source.GetBitCount() < 8) std::memset(result->bits, 0, std::size_t(result->GetImageSize()));
  return result;
}

// Writes source row `row` reversed into `out`.
void ReverseRow(const BYTE* row, BYTE* out, int width, int bpp) {
  if (bpp < 8) {
    for (int j = 0; j < width; ++j) OrIndex(out, width - 1 - j, bpp, GetIndex(row, j, bpp));
    return;
  }
  const int b = bpp / 8;
  for (int j = 0; j < width; ++j)
    std::memcpy(out + std::ptrdiff_t(width - 1 - j) * b, row + std::ptrdiff_t(j) * b, b);
}

template <int B>
bool TurnBytes(const BYTE* source, std::int64_t sStride, int w, int h, BYTE* target,
               std::int64_t tStride, bool clockwise, DibProgressProc progress,
               DibProgressContext context) {
  // Blocks keep both the rows read and the rows written in cache. A band of source rows
  // fills its own columns of every target row, so bands go to several threads at once.
  constexpr int kTile = 64;
  const int rh = w, rw = h;
  const int bands = (h + kTile - 1) / kTile;
  return ForRowsReporting(
      bands, std::size_t(kTile) * std::size_t(w) * B,
      [&](int band) {
        const int h0 = band * kTile, h1 = std::min(h, h0 + kTile);
        for (int i0 = 0; i0 < w; i0 += kTile) {
          const int i1 = std::min(w, i0 + kTile);
          for (int hh = h0; hh < h1; ++hh) {
            const BYTE* src = source + sStride * hh;
            for (int i = i0; i < i1; ++i) {
              BYTE* dst = clockwise ? target + tStride * (rh - 1 - i) + std::ptrdiff_t(hh) * B
                                    : target + tStride * i + std::ptrdiff_t(rw - 1 - hh) * B;
              std::memcpy(dst, src + std::ptrdiff_t(i) * B, B);
            }
          }
        }
      },
      [&](int band) {
        for (int hh = band * kTile; hh < std::min(h, (band + 1) * kTile); ++hh)
          if (!ReportPercent(progress, context, hh, h)) return false;
        return true;
      });
}

}  // namespace

int RotateRows(const BYTE* source, int w, int h, int bpp, BYTE* target, int angle,
               DibProgressProc progress, DibProgressContext context) {
  const std::int64_t sStride = DibStride64(w, bpp);
  if (angle == 0 || angle == 180) {
    for (int i = 0; i < h; ++i) {
      if (angle == 0)
        std::memcpy(target + sStride * i, source + sStride * i, std::size_t(sStride));
      else
        ReverseRow(source + sStride * i, target + sStride * (h - 1 - i), w, bpp);
      if (!ReportPercent(progress, context, i, h)) return 0;
    }
    return 1;
  }
  if (angle != 90 && angle != 270) return 0;
  const bool clockwise = angle == 90;
  const std::int64_t tStride = DibStride64(h, bpp);
  switch (bpp) {
    case 8:
      return TurnBytes<1>(source, sStride, w, h, target, tStride, clockwise, progress, context);
    case 16:
      return TurnBytes<2>(source, sStride, w, h, target, tStride, clockwise, progress, context);
    case 24:
      return TurnBytes<3>(source, sStride, w, h, target, tStride, clockwise, progress, context);
    case 32:
      return TurnBytes<4>(source, sStride, w, h, target, tStride, clockwise, progress, context);
    case 64:
      return TurnBytes<8>(source, sStride, w, h, target, tStride, clockwise, progress, context);
    case 1:
    case 4: {
      const int rh = w, rw = h;
      for (int hh = 0; hh < h; ++hh) {
        const BYTE* src = source + sStride * hh;
        for (int i = 0; i < w; ++i) {
          const int v = GetIndex(src, i, bpp);
          if (clockwise)
            OrIndex(target + tStride * (rh - 1 - i), hh, bpp, v);
          else
            OrIndex(target + tStride * i, rw - 1 - hh, bpp, v);
        }
        if (!ReportPercent(progress, context, hh, h)) return 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}

Dib* RotateDib(const Dib* source, int angle, DibProgressProc progress, DibProgressContext context) {
  if (!source || source->IsEmpty() || !Handled(source->GetBitCount())) return nullptr;
  angle = (angle + 360) % 360;
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  const bool quarter = angle == 90 || angle == 270;
  auto result = MakeLike(*source, quarter ? h : w, quarter ? w : h);
  if (!result) return nullptr;
  if (!RotateRows(source->bits, w, h, source->GetBitCount(), result->bits, angle, progress,
                  context))
    return nullptr;
  return result.release();
}

Dib* FlipDib(const Dib* source, int horizontal, int vertical, DibProgressProc progress,
             DibProgressContext context) {
  if (!source || source->IsEmpty() || !Handled(source->GetBitCount())) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight(), bpp = source->GetBitCount();
  auto result = MakeLike(*source, w, h);
  if (!result) return nullptr;
  const std::size_t rowBytes = std::size_t(DibStride64(w, bpp));
  for (int i = 0; i < h; ++i) {
    const BYTE* src = source->Row(vertical ? h - 1 - i : i);
    if (horizontal)
      ReverseRow(src, result->Row(i), w, bpp);
    else
      std::memcpy(result->Row(i), src, rowBytes);
    if (!ReportPercent(progress, context, i, h)) return nullptr;
  }
  return result.release();
}

int CropRows(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
             const BITMAPINFOHEADER* resultHeader, BYTE* resultBits, const RECT& rect,
             DibProgressProc progress, DibProgressContext context) {
  if (!sourceHeader || !sourceBits || !resultHeader || !resultBits) return 0;
  const int bpp = sourceHeader->biBitCount;
  const int sh = std::abs(sourceHeader->biHeight);
  const int rw = std::abs(resultHeader->biWidth), rh = std::abs(resultHeader->biHeight);
  const std::int64_t sStride = DibStride64(sourceHeader->biWidth, bpp),
                     rStride = DibStride64(rw, bpp);
  for (int i = 0; i < rh; ++i) {
    const BYTE* src = sourceBits + sStride * (sh - 1 - (rect.top + i));
    BYTE* dst = resultBits + rStride * (rh - 1 - i);
    if (bpp < 8) {
      std::memset(dst, 0, std::size_t(rStride));
      for (int j = 0; j < rw; ++j) OrIndex(dst, j, bpp, GetIndex(src, rect.left + j, bpp));
    } else {
      const int b = bpp / 8;
      std::memcpy(dst, src + std::ptrdiff_t(rect.left) * b, std::size_t(rw) * std::size_t(b));
    }
    if (!ReportPercent(progress, context, i, rh)) return 0;
  }
  return 1;
}

int PasteDib(Dib* destination, const Dib* image, int x, int y, int, int) {
  if (!destination || !image || destination->IsEmpty() || image->IsEmpty()) return 0;
  const int bpp = image->GetBitCount();
  if (bpp != destination->GetBitCount() || (bpp % 8 != 0 && bpp != 1 && bpp != 4)) return 0;
  const int dw = destination->GetWidth(), dh = destination->GetHeight();
  const int iw = image->GetWidth(), ih = image->GetHeight();
  if (x >= dw || y >= dh || std::int64_t(x) + iw < 0 || std::int64_t(y) + ih < 0) return 0;
  const int d0 = std::max(x, 0), d1 = int(std::min<std::int64_t>(std::int64_t(x) + iw, dw));
  const int s0 = std::max(-x, 0);
  for (int i = 0; i < ih; ++i) {
    const int dy = y + i;
    if (dy < 0 || dy >= dh) continue;
    const BYTE* src = image->RowFromTop(i);
    BYTE* dst = destination->RowFromTop(dy);
    if (bpp < 8) {
      for (int d = d0; d < d1; ++d) PutIndex(dst, d, bpp, GetIndex(src, s0 + d - d0, bpp));
    } else if (d1 > d0) {
      const int b = bpp / 8;
      std::memcpy(dst + std::ptrdiff_t(d0) * b, src + std::ptrdiff_t(s0) * b,
                  std::size_t(d1 - d0) * std::size_t(b));
    }
  }
  return 1;
}

}  // namespace imaging
