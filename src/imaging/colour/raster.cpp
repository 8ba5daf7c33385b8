/*
 * Allocates a bitmap shaped like a given one and fills it row by row; one that comes out empty is
 * freed and reported as null.
 */
#include "imaging/colour/raster.h"

#include <cstring>

namespace imaging {

Dib* NewDibLike(const Dib& source) {
  if (source.header == nullptr) return nullptr;
  auto* dib = new Dib;
  dib->Create(source.GetWidth(), source.GetHeight(), source.GetBitCount(), source.GetColorCount(),
              source.GetPalette(), nullptr, source.header->biCompression == BI_GRAY16 ? 1 : 0);
  if (dib->IsEmpty()) {
    delete dib;
    return nullptr;
  }
  return dib;
}

Dib* CopyOfDib(const Dib& source) {
  Dib* dib = NewDibLike(source);
  if (dib && source.bits) CopyRows(RasterOf(*dib), RasterOf(source));
  return dib;
}

void CopyRows(const Raster& dst, const Raster& src) {
  // The smaller stride and height bound the copy, so neither buffer is overrun when shapes differ;
  // row padding is copied too.
  const std::size_t bytes = std::size_t(std::min(dst.stride, src.stride));
  for (int i = 0; i < std::min(dst.height, src.height); ++i)
    std::memcpy(dst.Row(i), src.Row(i), bytes);
}

}  // namespace imaging
