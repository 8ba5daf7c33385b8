/*
 * Rotates by quarter turns, mirrors, crops and pastes bitmaps without converting their pixels.
 * Rotating and flipping build a new bitmap of the same depth and palette, while cropping and
 * pasting write into memory the caller supplies. Pixels of whole bytes are moved with memcpy; 1-
 * and 4-bit pixels go through index helpers, one of which only sets bits and therefore needs a
 * cleared row. Rows are stored bottom-up, which is why row numbers are often mirrored.
 */
#include "imaging/colour/rotate_flip.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace imaging {

namespace {

bool Handled(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 64; }

inline int GetIndex(const BYTE* row, int x, int bpp) {
  // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5; at
  // 4 bits, x = 3 is the low half of byte 1.
  if (bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

// Or-s an index into a cleared 1- or 4-bit row.
inline void OrIndex(BYTE* row, int x, int bpp, int v) {
  if (bpp == 1) row[x >> 3] |= BYTE(v << (7 - (x & 7)));
  else row[x >> 1] |= BYTE((x & 1) ? v : v << 4);
}

// Writes an index into a 1- or 4-bit row whose other pixels must be kept.
inline void PutIndex(BYTE* row, int x, int bpp, int v) {
  if (bpp == 1) {
    const BYTE mask = BYTE(1 << (7 - (x & 7)));
    // The pixel's own bit is cleared before it is set, since or-ing alone could not turn a 1 into
    // a 0.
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
  result->Create(width, height, source.GetBitCount(), std::min(source.GetColorCount(), 256), source.GetPalette(),
                 nullptr, source.header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  // Packed pixels are or-ed in later, so stale bits would mix with them; deeper formats have whole
  // pixels overwritten and are not cleared here.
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
  for (int j = 0; j < width; ++j) std::memcpy(out + std::ptrdiff_t(width - 1 - j) * b, row + std::ptrdiff_t(j) * b, b);
}

// Moves pixels of B bytes to their places in a quarter turn. A 3 x 2 source gives a 2 x 3 result:
// its bottom-left pixel (hh 0, i 0) goes to storage row 2, column 0, the top left, when clockwise,
// and otherwise to row 0, column 1, the bottom right. On a stop it sets `stopped` and leaves `r`
// partly filled.
template <int B>
void TurnBytes(const Dib& s, Dib& r, bool clockwise, DibProgressProc progress, DibProgressContext context,
               bool& stopped) {
  // Blocks keep both the rows read and the rows written in cache.
  constexpr int kTile = 64;
  const int w = s.GetWidth(), h = s.GetHeight();
  const int rh = r.GetHeight(), rw = r.GetWidth();
  for (int h0 = 0; h0 < h; h0 += kTile) {
    const int h1 = std::min(h, h0 + kTile);
    for (int i0 = 0; i0 < w; i0 += kTile) {
      const int i1 = std::min(w, i0 + kTile);
      for (int hh = h0; hh < h1; ++hh) {
        const BYTE* src = s.Row(hh);
        for (int i = i0; i < i1; ++i) {
          BYTE* dst = clockwise ? r.Row(rh - 1 - i) + std::ptrdiff_t(hh) * B : r.Row(i) + std::ptrdiff_t(rw - 1 - hh) * B;
          std::memcpy(dst, src + std::ptrdiff_t(i) * B, B);
        }
      }
    }
    // Progress waits for the whole band, because its rows are completed tile by tile and not one
    // after another.
    for (int hh = h0; hh < h1; ++hh)
      if (!ReportPercent(progress, context, hh, h)) {
        stopped = true;
        return;
      }
  }
}

}  // namespace

Dib* RotateDib(const Dib* source, int angle, DibProgressProc progress, DibProgressContext context) {
  if (!source || source->IsEmpty() || !Handled(source->GetBitCount())) return nullptr;
  angle = (angle + 360) % 360;
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight(), bpp = source->GetBitCount();
  const bool quarter = angle == 90 || angle == 270;
  auto result = MakeLike(*source, quarter ? h : w, quarter ? w : h);
  if (!result) return nullptr;
  const std::size_t rowBytes = std::size_t(DibStride64(w, bpp));
  // For 180 degrees the rows swap ends and the pixels are reversed within each; a stop returns
  // null and the unique_ptr frees the partial result.
  if (angle == 0 || angle == 180) {
    for (int i = 0; i < h; ++i) {
      if (angle == 0) std::memcpy(result->Row(i), source->Row(i), rowBytes);
      else ReverseRow(source->Row(i), result->Row(h - 1 - i), w, bpp);
      if (!ReportPercent(progress, context, i, h)) return nullptr;
    }
    return result.release();
  }
  const bool clockwise = angle == 90;
  bool stopped = false;
  switch (bpp) {
    case 8: TurnBytes<1>(*source, *result, clockwise, progress, context, stopped); break;
    case 16: TurnBytes<2>(*source, *result, clockwise, progress, context, stopped); break;
    case 24: TurnBytes<3>(*source, *result, clockwise, progress, context, stopped); break;
    case 64: TurnBytes<8>(*source, *result, clockwise, progress, context, stopped); break;
    default: {
      const int rh = result->GetHeight(), rw = result->GetWidth();
      for (int hh = 0; hh < h; ++hh) {
        const BYTE* src = source->Row(hh);
        for (int i = 0; i < w; ++i) {
          const int v = GetIndex(src, i, bpp);
          if (clockwise) OrIndex(result->Row(rh - 1 - i), hh, bpp, v);
          else OrIndex(result->Row(i), rw - 1 - hh, bpp, v);
        }
        if (!ReportPercent(progress, context, hh, h)) return nullptr;
      }
    }
  }
  return stopped ? nullptr : result.release();
}

Dib* FlipDib(const Dib* source, int horizontal, int vertical, DibProgressProc progress, DibProgressContext context) {
  if (!source || source->IsEmpty() || !Handled(source->GetBitCount())) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight(), bpp = source->GetBitCount();
  auto result = MakeLike(*source, w, h);
  if (!result) return nullptr;
  const std::size_t rowBytes = std::size_t(DibStride64(w, bpp));
  for (int i = 0; i < h; ++i) {
    const BYTE* src = source->Row(vertical ? h - 1 - i : i);
    if (horizontal) ReverseRow(src, result->Row(i), w, bpp);
    else std::memcpy(result->Row(i), src, rowBytes);
    if (!ReportPercent(progress, context, i, h)) return nullptr;
  }
  return result.release();
}

// Fills the result from the rectangle's left and top; the size comes from the result header, so
// right and bottom are not read. The caller must keep that area inside the source, as nothing is
// clipped. A stop answers 0 and leaves the rows already copied in place.
int CropRows(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, const BITMAPINFOHEADER* resultHeader,
             BYTE* resultBits, const RECT& rect, DibProgressProc progress, DibProgressContext context) {
  if (!sourceHeader || !sourceBits || !resultHeader || !resultBits) return 0;
  const int bpp = sourceHeader->biBitCount;
  const int sh = std::abs(sourceHeader->biHeight);
  const int rw = std::abs(resultHeader->biWidth), rh = std::abs(resultHeader->biHeight);
  const std::int64_t sStride = DibStride64(sourceHeader->biWidth, bpp), rStride = DibStride64(rw, bpp);
  for (int i = 0; i < rh; ++i) {
    // `rect.top` counts from the top while storage starts at the bottom: with 100 source rows and
    // top 10, the first row read is storage row 89.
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
  // Palette indices are copied as numbers without matching the colour tables, so paletted images
  // keep their look only if both tables agree.
  if (bpp != destination->GetBitCount() || (bpp % 8 != 0 && bpp != 1 && bpp != 4)) return 0;
  const int dw = destination->GetWidth(), dh = destination->GetHeight();
  const int iw = image->GetWidth(), ih = image->GetHeight();
  // An image that just touches the left or top edge from outside passes this test, copies nothing
  // and still answers 1.
  if (x >= dw || y >= dh || std::int64_t(x) + iw < 0 || std::int64_t(y) + ih < 0) return 0;
  // Clips the columns: an image 10 wide pasted at x = -3 into a width of 5 gives d0 = 0, d1 = 5
  // and s0 = 3, so image columns 3 to 7 land on 0 to 4.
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
      std::memcpy(dst + std::ptrdiff_t(d0) * b, src + std::ptrdiff_t(s0) * b, std::size_t(d1 - d0) * std::size_t(b));
    }
  }
  return 1;
}

}  // namespace imaging
