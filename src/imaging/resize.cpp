/*
 * Resizes and crops whole bitmaps and provides nearest-neighbour scalers for single rows.
 * `ResizeDib` picks the route: reductions can go through the row scalers or the line-fed
 * `Resampler`, while enlargements and explicitly filtered requests go to `ResampleDib`. That call
 * chooses an output depth, allocates the bitmap and lets `ResampleDibBits` check the layouts
 * before running the filter. The functions that return a bitmap give the caller ownership, and
 * return null on bad arguments, failed allocation or a progress callback that stops the row loops.
 */
#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/filtered_resample.h"
#include "imaging/pixel_format.h"
#include "imaging/resampler.h"
#include "imaging/rotate_flip.h"
#include "platform/mul_div.h"

namespace imaging {

// ---- nearest-neighbour rows ------------------------------------------------------------

namespace {

// Target pixel i takes the source pixel that integer error accumulation reaches: additions
// and comparisons only.
// At equal widths the accumulation would show pixel i - 1 at i (dropping the last pixel);
// a row of the same width is copied instead.
template <int Bytes>
void ScaleBytes(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  // The strict comparison below makes the general path lag: 8 pixels to 4 picks 0, 1, 3, 5, and 2
  // to 4 picks 0, 0, 0, 1. The index stays below `sourceWidth` for every target pixel.
  if (sourceWidth == targetWidth) {
    std::memcpy(target, source, std::size_t(targetWidth) * Bytes);
    return;
  }
  int s = 0, acc = 0;
  for (int i = 0; i < targetWidth; ++i, target += Bytes) {
    std::memcpy(target, source + std::ptrdiff_t(s) * Bytes, Bytes);
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

}  // namespace

// Driven by source pixels, unlike the other row scalers, so equal widths need no special case.
// Each source pixel adds `targetWidth` and each output bit costs `sourceWidth`, which yields
// exactly `targetWidth` bits. Reducing 8 to 4 picks pixels 1, 3, 5, 7.
void ScaleRow1Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  // Bits are only ORed in below, so the row has to start at zero.
  std::memset(target, 0, std::size_t((targetWidth + 7) / 8));
  int acc = 0, t = 0;
  for (int s = 0; s < sourceWidth && t < targetWidth; ++s) {
    acc += targetWidth;
    const BYTE bit = (source[s >> 3] >> (7 - (s & 7))) & 1;
    while (acc >= sourceWidth && t < targetWidth) {
      target[t >> 3] |= BYTE(bit << (7 - (t & 7)));
      acc -= sourceWidth;
      ++t;
    }
  }
}

void ScaleRow4Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  if (sourceWidth == targetWidth) {
    // An odd width still occupies half of a last byte, hence the rounding up.
    std::memcpy(target, source, std::size_t(targetWidth + 1) / 2);
    return;
  }
  int s = 0, acc = 0;
  for (int i = 0; i < targetWidth; ++i) {
    const BYTE v = (s & 1) ? source[s >> 1] & 0x0F : source[s >> 1] >> 4;
    // Even pixels occupy the high nibble. Each write keeps the other half of the byte, so with an
    // odd width the final low nibble holds whatever the target had before.
    if (i & 1)
      target[i >> 1] = BYTE((target[i >> 1] & 0xF0) | v);
    else
      target[i >> 1] = BYTE((target[i >> 1] & 0x0F) | (v << 4));
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

void ScaleRow8Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<1>(source, sourceWidth, target, targetWidth);
}
void ScaleRow16Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<2>(source, sourceWidth, target, targetWidth);
}
void ScaleRow24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<3>(source, sourceWidth, target, targetWidth);
}
void ScaleRow32Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<4>(source, sourceWidth, target, targetWidth);
}
void ScaleRow64Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<8>(source, sourceWidth, target, targetWidth);
}

// Scales and converts in one step. Channels are shifted up without filling the low three bits, so
// a full 31 becomes 248, not the 255 that `Resampler` produces.
void ScaleRow555To24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  int s = 0, acc = 0;
  const bool same = sourceWidth == targetWidth;
  for (int i = 0; i < targetWidth; ++i, target += 3) {
    // Overrides the accumulated index at equal widths, where it would trail by one pixel.
    if (same) s = i;
    const unsigned p = unsigned(source[2 * s]) | (unsigned(source[2 * s + 1]) << 8);
    target[0] = BYTE(p << 3);
    target[1] = BYTE((p >> 2) & 0xF8);
    target[2] = BYTE((p >> 7) & 0xF8);
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

// The depth is the same on both sides. A false return means the depth has no scaler here, 64 bits
// included, and the target row is untouched.
bool ScaleRowNearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth,
                     int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      ScaleRow1Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 4:
      ScaleRow4Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 8:
      ScaleRow8Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 16:
      ScaleRow16Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 24:
      ScaleRow24Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 32:
      ScaleRow32Nearest(source, sourceWidth, target, targetWidth);
      return true;
    default:
      return false;
  }
}

// ---- the filtered resampler ------------------------------------------------------------

int ResampleDibBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                    BITMAPINFOHEADER* targetHeader, BYTE* targetBits, int filter,
                    DibProgressProc progress, DibProgressContext context) {
  // Zero is the failure result throughout this function.
  if (!sourceHeader || !sourceBits || !targetHeader || !targetBits) return 0;
  const DWORD compression = sourceHeader->biCompression;
  if (compression != BI_RGB && compression != BI_GRAY16 && compression != BI_RGB64) return 0;
  const int targetBpp = targetHeader->biBitCount;
  // The target header must have room for 256 entries behind it. The grey ramp is written before
  // the remaining checks, so it is there even when the call then fails.
  if (targetBpp == 8) {
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(targetHeader) + kHeaderSize);
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  }
  double support = resample::FilterSupport(filter);
  if (support < 0) return 0;
  resample::SourceView s;
  s.bits = sourceBits;
  // Only magnitudes go on to the filter; the sign of a height, which marks top-down storage, is
  // dropped.
  s.width = std::abs(sourceHeader->biWidth);
  s.height = std::abs(sourceHeader->biHeight);
  s.bpp = sourceHeader->biBitCount;
  s.stride = DibStride64(s.width, s.bpp);
  s.compression = compression;
  s.table =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sourceHeader) + kHeaderSize);
  s.colours = GetDibColorCount(sourceHeader);
  const int tw = std::abs(targetHeader->biWidth), th = std::abs(targetHeader->biHeight);
  if (s.width <= 0 || s.height <= 0 || tw <= 0 || th <= 0) return 0;
  // Which source layouts each target layout can read.
  const bool readable = (targetBpp == 8 && s.bpp <= 8) ||
                        (targetBpp == 16 && s.bpp == 16 && compression == BI_GRAY16) ||
                        (targetBpp == 24 && (s.bpp <= 8 || (s.bpp == 16 && compression == BI_RGB) ||
                                             s.bpp == 24 || s.bpp == 32)) ||
                        (targetBpp == 64 && s.bpp == 64);
  if (!readable) return 0;
  // A target narrower or lower than the filter's support falls back to the box filter. The test
  // uses the target size, not the source size.
  if (tw < support || th < support) filter = kFilterBox;
  // Progress in percent, each value once as it is reached.
  resample::Report report;
  // Starting at 0 means that zero percent is not announced. The lambda holds references to these
  // locals, which stay alive until `Run` returns.
  int reported = 0;
  if (progress)
    report = [&](std::int64_t done, std::int64_t total) {
      const int p = platform::MulDiv(done, 100, total);
      if (p == reported) return true;
      reported = p;
      return progress(context, p, 100) != 0;
    };
  return resample::Run(s, targetBits, tw, th, targetBpp, filter, report);
}

// Returns 0 on success, 1 for bad arguments, an oversized result or failed allocation, and 2 when
// the resampling itself fails. `*out` is cleared first and set only on success, when the caller
// takes ownership.
int ResampleDibInto(const Dib* source, Dib** out, int newWidth, int newHeight, int filter,
                    DibProgressProc progress, DibProgressContext context) {
  if (out) *out = nullptr;
  if (!source || source->IsEmpty() || !out || newWidth <= 0 || newHeight <= 0) return 1;
  // Colour palettes, 5-5-5 and 32-bit sources come out as 24 bits, since filtering creates colours
  // that no palette holds. 64-bit, 16-bit grey and grey-palette images keep their kind.
  int depth = 24;
  bool grey16 = false;
  if (source->GetBitCount() == 64)
    depth = 64;
  else if (source->GetPixelFormat() == kFormatGrey16Bit)
    depth = 16, grey16 = true;
  else if (IsGreyPalette(source->header))
    depth = 8;
  // Computed in 64 bits so the product cannot wrap before the test. At 24 bits, 20000 x 20000
  // needs 1.2 billion bytes and passes, while 30000 x 30000 needs 2.7 billion and is refused.
  if (std::int64_t(newWidth) * newHeight * (depth / 8) >= (std::int64_t(1) << 31)) return 1;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return 1;
  // An 8-bit result is created without palette data because `ResampleDibBits` fills in the ramp.
  result->Create(newWidth, newHeight, depth, depth == 8 ? 256 : 0, nullptr, nullptr,
                 grey16 ? 1 : 0);
  if (result->IsEmpty()) return 1;
  if (!ResampleDibBits(source->header, source->bits, result->header, result->bits, filter, progress,
                       context))
    return 2;
  *out = result.release();
  return 0;
}

// Folds both failure codes into null for callers that need no reason.
Dib* ResampleDib(const Dib* source, int newWidth, int newHeight, int filter,
                 DibProgressProc progress, DibProgressContext context) {
  Dib* out = nullptr;
  return ResampleDibInto(source, &out, newWidth, newHeight, filter, progress, context) == 0
             ? out
             : nullptr;
}

// ---- ResizeDib -------------------------------------------------------------------------

namespace {

// Copies pixels without mixing them, so depth, palette and the 16-bit grey marking carry over
// unchanged.
Dib* ResizeNearest(const Dib& source, int newWidth, int newHeight, DibProgressProc progress,
                   DibProgressContext context) {
  const int bpp = source.GetBitCount();
  void (*scale)(const BYTE*, int, BYTE*, int) = nullptr;
  switch (bpp) {
    case 1:
      scale = ScaleRow1Nearest;
      break;
    case 4:
      scale = ScaleRow4Nearest;
      break;
    case 8:
      scale = ScaleRow8Nearest;
      break;
    case 16:
      scale = ScaleRow16Nearest;
      break;
    case 24:
      scale = ScaleRow24Nearest;
      break;
    case 32:
      scale = ScaleRow32Nearest;
      break;
    case 64:
      scale = ScaleRow64Nearest;
      break;
    default:
      return nullptr;  // no scaler: better nothing than rows of garbage
  }
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(newWidth, newHeight, bpp, source.GetColorCount(), source.GetPalette(), nullptr,
                 source.header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  const int w = source.GetWidth(), h = source.GetHeight();
  for (int y = 0; y < newHeight; ++y) {
    // The caller admits only reductions. With h at least `newHeight`, the last index is at most h
    // - h / `newHeight`, thus no more than h - 1, even after rounding to nearest.
    scale(source.Row(platform::MulDiv(y, h, newHeight)), w, result->Row(y), newWidth);
    // A stop request returns null, and `result` frees the partly filled bitmap.
    if (!ReportRow(progress, context, y, newHeight)) return nullptr;
  }
  return result.release();
}

// The output is 8-bit grey for a grey palette and 24-bit otherwise, because averaged colours no
// longer match palette indices.
Dib* ResizeArea(const Dib& source, int newWidth, int newHeight, bool sharpen,
                DibProgressProc progress, DibProgressContext context) {
  const int w = source.GetWidth(), h = source.GetHeight();
  int bpp = source.GetBitCount();
  const bool grey = IsGreyPalette(source.header) != 0;
  std::vector<BYTE> widened;
  if (bpp == 32) {  // read as blue, green, red with the fourth byte dropped
    widened.resize(std::size_t(w) * 3 + 4);
  } else if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) {
    return nullptr;
  }
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  // The resampler writes grey levels rather than source indices, so the result needs a plain ramp
  // and not the source palette.
  result->Create(newWidth, newHeight, grey ? 8 : 24, grey ? 256 : 0, grey ? ramp : nullptr);
  if (result->IsEmpty()) return nullptr;
  // `Init` copies 2^bpp entries whatever the image's colour count, so a short palette is padded
  // here with black.
  RGBQUAD palette[256] = {};
  if (bpp <= 8)
    std::memcpy(palette, source.GetPalette(),
                4 * std::size_t(std::min(source.GetColorCount(), 256)));
  auto resampler = std::make_unique<Resampler>();
  if (resampler->Init(w, h, newWidth, newHeight, bpp == 32 ? 24 : bpp, grey, palette, sharpen) != 0)
    return nullptr;
  int fed = 0, produced = 0;
  // Runs on output lines, not source lines. After the last source row, that row is fed again,
  // which completes an output line left short by the rounded step and flushes the sharpener.
  while (produced < newHeight) {
    const BYTE* row = source.Row(std::min(fed, h - 1));
    if (bpp == 32) {
      Row32To24(row, widened.data(), w);
      row = widened.data();
    }
    // `PutLine` may return 0 without writing, so `produced` moves on only when this row was
    // filled.
    const int got = resampler->PutLine(row, result->Row(produced));
    // Stops at h, so progress stays at the end while the last row repeats.
    fed = std::min(fed + 1, h);
    if (!ReportRow(progress, context, fed, h)) return nullptr;
    produced += got;
  }
  return result.release();
}

}  // namespace

// The quick methods apply only if neither side grows: 800 x 600 to 400 x 700 is filtered even when
// nearest was requested. A method value that is neither nearest, filtered nor sharpening gets
// plain area averaging.
Dib* ResizeDib(const Dib* source, int newWidth, int newHeight, int method, DibProgressProc progress,
               DibProgressContext context) {
  if (!source || source->IsEmpty() || newWidth <= 0 || newHeight <= 0) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  if (w >= newWidth && h >= newHeight && method != kResizeFiltered) {
    if (method == kResizeNearest)
      return ResizeNearest(*source, newWidth, newHeight, progress, context);
    // The area path reads only palette, 5-5-5, 24- and 32-bit rows; high-precision images
    // keep their precision through the filtered resampler.
    if (!source->IsHighPrecision() && source->GetBitCount() != 48)
      return ResizeArea(*source, newWidth, newHeight, method == kResizeAreaSharpen, progress,
                        context);
  }
  return ResampleDib(source, newWidth, newHeight, kFilterLanczos3, progress, context);
}

// ---- CropDib ---------------------------------------------------------------------------

Dib* CropDib(const Dib* source, const RECT& rect, DibProgressProc progress,
             DibProgressContext context) {
  if (!source || source->IsEmpty()) return nullptr;
  // The rows are copied without further checks, so the rectangle must lie inside.
  if (rect.left < 0 || rect.top < 0 || rect.right > source->GetWidth() ||
      rect.bottom > source->GetHeight() || rect.right <= rect.left || rect.bottom <= rect.top)
    return nullptr;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  // Depth, palette and the 16-bit grey marking must equal the source's because the rows are copied
  // without conversion.
  result->Create(rect.right - rect.left, rect.bottom - rect.top, source->GetBitCount(),
                 source->GetColorCount(), source->GetPalette(), nullptr,
                 source->header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  if (!CropRows(source->header, source->bits, result->header, result->bits, rect, progress,
                context))
    return nullptr;
  return result.release();
}

}  // namespace imaging
