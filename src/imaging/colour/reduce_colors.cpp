/*
 * Turns an image into one with a palette or into 16-bit pixels by feeding its rows to one of two
 * quantizers, a colour cube or a median cut. The request is checked and the quantizer initialised
 * before the result is allocated. Rows the chosen quantizer is not to read directly pass through a
 * shared 24-bit work row. The display routine picks the method from the screen depth and may hand
 * back the source itself.
 */
#include "imaging/colour/reduce_colors.h"

#include <memory>
#include <new>
#include <vector>

#include "imaging/gamma.h"
#include "imaging/pixel_format.h"
#include "imaging/quantizers.h"
#include "imaging/screen.h"

namespace imaging {

namespace {

// Rows for the quantizers: the quantizers' direct readers take 24-bit rows (and 5-5-5 for
// dithering); any other layout is widened to 24 bits first.
const BYTE* Widen(const Dib& source, int y, std::vector<BYTE>& work) {
  // The pointer returned is either the source's own row or `work`, which the next call overwrites,
  // so a row must be used up before another is asked for.
  const BYTE* row = source.Row(y);
  const int w = source.GetWidth();
  switch (source.GetBitCount()) {
    case 24:
      return row;
    case 16:
      Row555To24(row, work.data(), w);
      return work.data();
    case 8:
      Row8To24(row, work.data(), w, source.GetPalette());
      return work.data();
    case 4:
      Row4To24(row, work.data(), w, source.GetPalette());
      return work.data();
    case 1:
      Row1To24(row, work.data(), w, source.GetPalette());
      return work.data();
    default:
      return nullptr;
  }
}

}  // namespace

Dib* ReduceDibColors(const Dib* source, int method, int bits, int colours, DibProgressProc,
                     DibProgressContext, const RGBQUAD* targetPalette) {
  if (!source || source->IsEmpty()) return nullptr;
  if (targetPalette && method != 2) return nullptr;
  // High-precision images are reduced from their 24-bit form.
  std::unique_ptr<Dib> wide;
  if (source->IsHighPrecision()) {
    wide.reset(ConvertDibFormat(source, kFormatRgb24));
    if (!wide) return nullptr;
    // From here on `source` points into `wide`, which therefore has to live until the function
    // returns.
    source = wide.get();
  }
  const int bpp = source->GetBitCount();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  const bool palette = bpp <= 8 && source->GetColorCount() > 0;

  bool medianCut = false, widen = false;
  std::unique_ptr<ColorCubeQuantizer> cube;
  std::unique_ptr<MedianCutQuantizer> median;
  if (bits == 8) {
    if (colours < 2 || colours > 256) return nullptr;
    // A target palette takes the median-cut path although the method asks for diffusion, because
    // that quantizer can be given its colours; method 2 without one uses the cube.
    medianCut = method == 3 || (method == 2 && targetPalette);
    if (medianCut) {
      // The median cut writes its up to 236 colours into the result's table.
      if (colours < 236) return nullptr;
      median.reset(new (std::nothrow) MedianCutQuantizer);
      if (!median || !median->Init(236, true, w, nullptr)) return nullptr;
      widen = true;
    } else {
      if (colours < 8) return nullptr;  // a cube needs two levels per component
      const int m = (method == 1 || method == 2) ? method : 0;
      // The plain mapping reads 24-bit rows; dithering reads indices and 5-5-5 itself.
      widen = m == 0 && bpp != 24;
      cube = std::make_unique<ColorCubeQuantizer>();
      // Widened rows already have the palette applied, so the cube is told 24 bits and gets no
      // palette; a palette source that is dithered directly passes its indices together with the
      // palette.
      if (!cube->Init(colours, m, w, widen ? 24 : bpp,
                      (palette && !widen) ? source->GetPalette() : nullptr))
        return nullptr;
    }
  } else if (bits == 16) {
    if (colours != 0) return nullptr;
    widen = bpp != 24;
    cube = std::make_unique<ColorCubeQuantizer>();
    if (!cube->Init(65536,
                    method == 1 ? ColorCubeQuantizer::kOrdered555 : ColorCubeQuantizer::kNone, w,
                    16, nullptr))
      return nullptr;
  } else {
    return nullptr;
  }

  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(w, h, bits, bits == 8 ? colours : 0);
  if (result->IsEmpty()) return nullptr;
  if (bits == 8) result->header->biClrUsed = result->header->biClrImportant = DWORD(colours);

  std::vector<BYTE> work(std::size_t(w) * 3 + 4);
  auto row = [&](int y) { return widen ? Widen(*source, y, work) : source->Row(y); };
  if (cube) {
    for (int y = 0; y < h; ++y) cube->QuantizeRow(row(y), result->Row(y), y);
    if (bits == 8) cube->GetPalette(result->GetPalette());
    cube->Release();
  } else {
    if (targetPalette) {
      median->SetPalette(targetPalette);
    } else {
      // Two passes over the rows: the colours are selected from the counts of the whole image, and
      // only then can mapping begin. A target palette makes the counting pass unnecessary.
      for (int y = 0; y < h; ++y) median->CountRow(row(y));
      median->SelectColors();
    }
    for (int y = 0; y < h; ++y) median->MapRow(row(y), result->Row(y), w);
    median->GetPalette(result->GetPalette());
    median->Release();
  }
  return result.release();
}

Dib* ReduceDibForDisplay(SharedDib* shared, int preferDiffusion, DibProgressProc progress,
                         DibProgressContext context, int screenBits) {
  if (!shared) return nullptr;
  Dib* source = &shared->dib;
  if (screenBits < 0) screenBits = ScreenBitsPerPixel();
  const int bpp = source->GetBitCount();
  if (screenBits == 8) {
    if (bpp > 8) return ReduceDibColors(source, preferDiffusion ? 2 : 3, 8, 236, progress, context);
    // An image of 8 bits or fewer comes back as the holder's own Dib unless diffusion is
    // preferred, so a caller must compare pointers before deleting the result.
    return preferDiffusion ? ReduceDibColors(source, 2, 8, 240, progress, context) : source;
  }
  if (screenBits == 16)
    return bpp > 16 ? ReduceDibColors(source, 1, 16, 0, progress, context) : source;
  return source;
}

HPALETTE CreateColorCubePalette(double gamma) {
  // Only the cube's palette is wanted and no row is quantized, so a width of 1 is enough.
  ColorCubeQuantizer cube;
  if (!cube.Init(240, ColorCubeQuantizer::kOrdered, 1, 24, nullptr)) return nullptr;
  RGBQUAD entries[256];
  const int n = cube.GetPalette(entries);
  cube.Release();
  return CreateGammaPalette(entries, n, gamma);
}

}  // namespace imaging
