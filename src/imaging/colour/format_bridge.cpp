#include "imaging/colour/format_bridge.h"

#include <memory>

#include "imaging/colour/raster.h"

namespace imaging {
namespace {

bool IsGreyTable(const Dib& dib) {
  const RGBQUAD* palette = dib.GetPalette();
  if (palette == nullptr) return false;
  for (int i = 0; i < dib.GetColorCount(); ++i)
    if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue) return false;
  return true;
}

int PaletteIndex(const BYTE* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

BYTE GreyOf(int r, int g, int b) { return BYTE((306 * r + 601 * g + 117 * b) >> 10); }

// A new image of another depth with every pixel mapped by fn(in, out, x).
template <typename Fn>
Dib* MapPixels(const Dib& source, int bitCount, int grey16, Fn fn, DibProgressProc progress = nullptr,
               DibProgressContext context = 0) {
  if (source.IsEmpty()) return nullptr;
  auto result = std::make_unique<Dib>();
  result->Create(source.GetWidth(), source.GetHeight(), bitCount, 0, nullptr, nullptr, grey16);
  if (result->IsEmpty()) return nullptr;
  const Progress p{progress, context};
  for (int row = 0; row < source.GetHeight(); ++row) {
    const BYTE* in = source.Row(row);
    BYTE* out = result->Row(row);
    for (int x = 0; x < source.GetWidth(); ++x) fn(in, out, x);
    if (!p(row, source.GetHeight())) return nullptr;
  }
  return result.release();
}

WORD Word(const BYTE* p, int i) { return WORD(p[2 * i] | (p[2 * i + 1] << 8)); }
void PutWord(BYTE* p, int i, int v) {
  p[2 * i] = BYTE(v & 0xFF);
  p[2 * i + 1] = BYTE(v >> 8);
}

}  // namespace

Dib* Rgb64To24(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  return MapPixels(
      source, 24, 0,
      [](const BYTE* in, BYTE* out, int x) {
        out[3 * x] = BYTE(Word(in, 4 * x + 2) >> 8);
        out[3 * x + 1] = BYTE(Word(in, 4 * x + 1) >> 8);
        out[3 * x + 2] = BYTE(Word(in, 4 * x) >> 8);
      },
      progress, context);
}

Dib* Rgb24To64(const Dib& source) {
  return MapPixels(source, 64, 0, [](const BYTE* in, BYTE* out, int x) {
    PutWord(out, 4 * x, in[3 * x + 2] << 8);
    PutWord(out, 4 * x + 1, in[3 * x + 1] << 8);
    PutWord(out, 4 * x + 2, in[3 * x] << 8);
    PutWord(out, 4 * x + 3, 0);
  });
}

Dib* Gray16To24(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  return MapPixels(
      source, 24, 0,
      [](const BYTE* in, BYTE* out, int x) { out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = BYTE(Word(in, x) >> 8); },
      progress, context);
}

Dib* Gray16To64(const Dib& source) {
  return MapPixels(source, 64, 0, [](const BYTE* in, BYTE* out, int x) {
    const int v = Word(in, x);
    PutWord(out, 4 * x, v), PutWord(out, 4 * x + 1, v), PutWord(out, 4 * x + 2, v), PutWord(out, 4 * x + 3, 65535);
  });
}

Dib* Rgb24ToGray16(const Dib& source) {
  return MapPixels(source, 16, 1, [](const BYTE* in, BYTE* out, int x) {
    const double grey = 0.11 * in[3 * x] + 0.59 * in[3 * x + 1] + 0.30 * in[3 * x + 2];
    PutWord(out, x, int(grey * 0.00392156862745098 * 65535));
  });
}

Dib* Rgb64RedToGray16(const Dib& source) {
  return MapPixels(source, 16, 1, [](const BYTE* in, BYTE* out, int x) { PutWord(out, x, Word(in, 4 * x)); });
}

bool IsGrey8(const Dib& dib) {
  return !dib.IsEmpty() && dib.GetBitCount() == 8 && IsUncompressed(dib) && IsGreyTable(dib);
}

Dib* ConvertToRgb24(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  if (source.IsEmpty()) return nullptr;
  const DWORD compression = source.header->biCompression;
  if (compression == BI_RGB64 && source.GetBitCount() == 64) return Rgb64To24(source, progress, context);
  if (compression == BI_GRAY16) return Gray16To24(source, progress, context);
  if (compression != BI_RGB) return nullptr;
  const int bpp = source.GetBitCount();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) return nullptr;
  auto result = std::make_unique<Dib>();
  result->Create(source.GetWidth(), source.GetHeight(), 24);
  if (result->IsEmpty()) return nullptr;
  const Raster s = RasterOf(source), d = RasterOf(*result);
  const RGBQUAD* palette = source.GetPalette();
  const int colours = source.GetColorCount();
  const Progress p{progress, context};
  for (int row = 0; row < s.height; ++row) {
    const BYTE* in = s.Row(row);
    BYTE* out = d.Row(row);
    for (int x = 0; x < s.width; ++x, out += 3) {
      if (bpp == 24) {
        out[0] = in[3 * x], out[1] = in[3 * x + 1], out[2] = in[3 * x + 2];
      } else if (bpp == 16) {
        const int v = in[2 * x] | (in[2 * x + 1] << 8);
        out[0] = BYTE(v << 3), out[1] = BYTE((v >> 2) & 0xF8), out[2] = BYTE((v >> 7) & 0xF8);
      } else {
        const int index = PaletteIndex(in, x, bpp);
        const RGBQUAD c = index < colours && palette ? palette[index] : RGBQUAD{};
        out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
      }
    }
    if (!p(row, s.height)) return nullptr;
  }
  return result.release();
}

Dib* ConvertToGrey8(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  if (source.IsEmpty()) return nullptr;
  std::unique_ptr<Dib> wide;
  const Dib* src = &source;
  if (!Is24(source)) {
    wide.reset(ConvertToRgb24(source));
    if (!wide) return nullptr;
    src = wide.get();
  }
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  auto result = std::make_unique<Dib>();
  result->Create(src->GetWidth(), src->GetHeight(), 8, 256, ramp);
  if (result->IsEmpty()) return nullptr;
  result->header->biClrUsed = result->header->biClrImportant = 256;
  const Raster s = RasterOf(*src), d = RasterOf(*result);
  const Progress p{progress, context};
  for (int row = 0; row < s.height; ++row) {
    const BYTE* in = s.Row(row);
    BYTE* out = d.Row(row);
    for (int x = 0; x < s.width; ++x, in += 3) out[x] = GreyOf(in[2], in[1], in[0]);
    if (!p(row, s.height)) return nullptr;
  }
  return result.release();
}

Dib* ConvertToGrey8OrRgb24(const Dib& source) {
  if (source.IsEmpty()) return nullptr;
  // Grey palettes and 16-bit greyscale are nearer to the grey ramp; everything else to 24 bits.
  const bool greyish = source.header->biCompression == BI_GRAY16 ||
                       (source.GetBitCount() <= 8 && IsGreyTable(source));
  return greyish ? ConvertToGrey8(source) : ConvertToRgb24(source);
}

Dib* ConvertLike(const Dib& image, const Dib& model) {
  if (image.IsEmpty() || model.IsEmpty()) return nullptr;
  std::unique_ptr<Dib> rgb;
  const Dib* src = &image;
  if (!Is24(image)) {
    rgb.reset(ConvertToRgb24(image));
    if (!rgb) return nullptr;
    src = rgb.get();
  }
  if (Is24(model)) return CopyOfDib(*src);
  if (model.header->biCompression == BI_RGB64) return Rgb24To64(*src);
  if (model.header->biCompression == BI_GRAY16) return Rgb24ToGray16(*src);
  if (IsGrey8(model)) return ConvertToGrey8(*src);
  return nullptr;
}

}  // namespace imaging
