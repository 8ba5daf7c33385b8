#include "imaging/bitmap_handles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/rotate_flip.h"

namespace imaging {

HGLOBAL BitmapToPackedDib(HBITMAP section) {
  Dib copy;
  copy.FromBitmap(section);
  return copy.IsEmpty() ? nullptr : copy.ToGlobal();
}

HBITMAP RotateDIBSection(HBITMAP section, HPALETTE palette, int angle) {
  if (angle == 0) return nullptr;
  if (angle == 270) angle = -90;
  DIBSECTION ds;
  if (!GetDibSection(section, &ds)) return nullptr;
  const int bpp = ds.dsBmih.biBitCount;
  const int w = std::abs(ds.dsBmih.biWidth), h = std::abs(ds.dsBmih.biHeight);
  const int turn = angle == 180 ? 180 : angle == 90 ? 90 : 270;
  const bool quarter = turn != 180;

  // Header and table of the new section: indices into the palette when one is given,
  // otherwise the section's own colours.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  *header = ds.dsBmih;
  header->biSize = kHeaderSize;
  header->biSizeImage = 0;
  if (quarter) {
    header->biWidth = h;
    header->biHeight = w;
  }
  const int entries = bpp <= 8 ? GetDibColorCount(&ds.dsBmih) : 0;
  unsigned usage = DIB_RGB_COLORS;
  BYTE* table = info.data() + kHeaderSize;
  if (entries && palette) {
    usage = DIB_PAL_COLORS;
    for (int i = 0; i < entries; ++i) reinterpret_cast<WORD*>(table)[i] = WORD(i);
  } else if (entries) {
    GetDIBColorTable(section, 0, entries, reinterpret_cast<RGBQUAD*>(table));
  }
  // Bit-field rows are turned as they stand and keep their masks.
  if (ds.dsBmih.biCompression == BI_BITFIELDS)
    std::memcpy(table, ds.dsBitfields, 12);
  else
    header->biCompression = BI_RGB;

  BYTE* bits = nullptr;
  HBITMAP turned =
      CreateDIBSection(reinterpret_cast<const BITMAPINFO*>(info.data()), usage, palette, &bits);
  if (!turned) return nullptr;
  if (!RotateRows(ds.bits, w, h, bpp, bits, turn)) {
    DeleteObject(turned);
    return nullptr;
  }
  return turned;
}

}  // namespace imaging
