#include "imaging/dib.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "imaging/pixel_utils.h"

namespace imaging {

int GetDibColorCount(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  if (header->biClrUsed != 0) return int(std::min<DWORD>(header->biClrUsed, 256));
  if (header->biBitCount <= 8) return 1 << header->biBitCount;
  return 0;
}

namespace {

// Rows of a large image asked to be mapped in huge pages where the system gives them on
// request: a picture's buffer is written whole soon after it is made, and in 4 KB pages the
// kernel's faults and their accounting cost more than a 3 x 3 median's arithmetic on them,
// and they serialise threads that fill the rows together. Only the whole 2 MB blocks inside
// the allocation are named, so nothing outside it changes.
void AdviseHugePages(BYTE* rows, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(1) << 21;
  if (size < 4 * kHuge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(rows);
  const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (start + size) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)rows, (void)size;
#endif
}

// Entries a palette depth needs for every index to be valid.
int FullTable(int bitCount) {
  return bitCount >= 1 && bitCount <= 8 ? 1 << bitCount : 0;
}

bool ValidGeometry(std::int64_t width, std::int64_t height, int bitCount) {
  if (bitCount <= 0 || bitCount > 64) return false;
  const std::int64_t w = width < 0 ? -width : width;
  const std::int64_t h = height < 0 ? -height : height;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;  // LONG_MIN has no absolute value
  const std::int64_t stride = DibStride64(w, bitCount);
  return stride <= 0x7FFFFFFF && stride * h <= kMaxDibImageBytes;
}

}  // namespace

Dib::Dib(Dib&& other) noexcept {
  *this = std::move(other);
}

Dib& Dib::operator=(Dib&& other) noexcept {
  if (this != &other) {
    Free();
    hGlobal = std::exchange(other.hGlobal, nullptr);
    header = std::exchange(other.header, nullptr);
    bits = std::exchange(other.bits, nullptr);
    ownsBits = std::exchange(other.ownsBits, 0);
    ownsHeader = std::exchange(other.ownsHeader, 0);
    hSection = std::exchange(other.hSection, nullptr);
  }
  return *this;
}

Dib& Dib::Create(int width, int height, int bitCount, int colorCount, const RGBQUAD* palette,
                 const BYTE* initialBits, int grey16) {
  hGlobal = nullptr;
  header = nullptr;
  bits = nullptr;
  ownsBits = ownsHeader = 0;
  hSection = nullptr;
  if (colorCount < 0 || colorCount > 256 || !ValidGeometry(width, height, bitCount)) return *this;

  // A palette depth without a table still reports a full one (biClrUsed 0 means every index),
  // so the block holds it, cleared: readers of the table never look past the block.
  const int entries = colorCount > 0 ? colorCount : FullTable(bitCount);
  auto* block = new (std::nothrow) BYTE[std::size_t(kHeaderSize) + 4 * std::size_t(entries)]();
  if (!block) return *this;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
  h->biSize = kHeaderSize;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = WORD(bitCount);
  h->biCompression = (bitCount == 48 || bitCount == 64) ? BI_RGB64 : grey16 ? BI_GRAY16 : BI_RGB;
  // A short table is recorded in biClrUsed so that no reader looks past the block.
  if (colorCount > 0 && colorCount < FullTable(bitCount)) h->biClrUsed = DWORD(colorCount);

  const std::int64_t size =
      DibStride64(width, bitCount) * (height < 0 ? -std::int64_t(height) : height);
  auto* rows = new (std::nothrow) BYTE[std::size_t(std::max<std::int64_t>(size, 1))];
  if (!rows) {
    delete[] block;
    return *this;
  }
  AdviseHugePages(rows, std::size_t(std::max<std::int64_t>(size, 0)));
  header = h;
  bits = rows;
  ownsBits = 1;
  ownsHeader = 1;
  if (palette && colorCount > 0)
    std::memcpy(block + kHeaderSize, palette, 4 * std::size_t(colorCount));
  if (initialBits && size > 0) {
    std::memcpy(bits, initialBits, std::size_t(size));
  } else {
    // The pixels are left for the caller to fill, but the padding at the end of each row is
    // cleared: operations write whole pixels only, and rows are saved and compared whole.
    const std::int64_t stride = DibStride64(width, bitCount);
    const std::int64_t used = (std::int64_t(std::abs(std::int64_t(width))) * bitCount + 7) / 8;
    if (used < stride)
      for (std::int64_t y = 0, h = std::abs(std::int64_t(height)); y < h; ++y)
        std::memset(bits + y * stride + used, 0, std::size_t(stride - used));
  }
  return *this;
}

Dib& Dib::FromGlobal(HGLOBAL block) {
  Free();
  if (!block) return *this;
  const std::size_t available = GlobalSize(block);
  auto* base = static_cast<BYTE*>(GlobalLock(block));
  if (available < sizeof(BITMAPINFOHEADER)) {
    GlobalUnlock(block);
    return *this;
  }
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(base);
  const int entryBytes = (h->biBitCount == 48 || h->biBitCount == 64) ? 8 : 4;
  const std::int64_t table = std::int64_t(GetDibColorCount(h)) * entryBytes;
  // The header's numbers come from whoever made the block: the rows it describes must lie
  // inside the block before anyone reads them.
  const std::int64_t offset = std::int64_t(h->biSize) + table;
  if (h->biSize < sizeof(BITMAPINFOHEADER) ||
      !ValidGeometry(h->biWidth, h->biHeight, h->biBitCount) ||
      offset + DibStride64(h->biWidth, h->biBitCount) * std::abs(std::int64_t(h->biHeight)) >
          std::int64_t(available) ||
      std::int64_t(kHeaderSize) + 4 * std::int64_t(GetDibColorCount(h)) > std::int64_t(available)) {
    GlobalUnlock(block);
    return *this;
  }
  hGlobal = block;
  header = h;
  bits = base + offset;
  return *this;
}

Dib& Dib::AttachBitmap(HBITMAP section, int own) {
  Free();
  DIBSECTION ds;
  if (!section || !GetDibSection(section, &ds)) return *this;
  const int bpp = ds.dsBmih.biBitCount;
  const int entries = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  auto* block = new (std::nothrow) BYTE[std::size_t(kHeaderSize) + 4 * std::size_t(entries) + 4]();
  if (!block) return *this;
  std::memcpy(block, &ds.dsBmih, kHeaderSize);
  if (entries)
    GetDIBColorTable(section, 0, entries, reinterpret_cast<RGBQUAD*>(block + kHeaderSize));
  header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = kHeaderSize;
  bits = ds.bits;
  ownsHeader = 1;
  ownsBits = own ? 1 : 0;
  hSection = section;
  return *this;
}

namespace {

// Lowest set bit and number of set bits of a colour mask.
void MaskShape(DWORD mask, int& shift, int& count) {
  shift = 0;
  count = 0;
  if (mask == 0) return;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1u) {
    mask >>= 1;
    ++count;
  }
}

// A channel of a bit-field pixel, left-aligned to 8 bits.
inline BYTE MaskedChannel(DWORD p, DWORD mask, int shift, int count) {
  const DWORD v = (p & mask) >> shift;
  return count >= 8 ? BYTE(v >> (count - 8)) : BYTE(v << (8 - count));
}

}  // namespace

void RowBitfieldsTo555(const DWORD masks[3], const BYTE* source, BYTE* target, int width,
                       int height, int bitCount) {
  if (bitCount != 16) return;
  int sR, nR, sG, nG, sB, nB;
  MaskShape(masks[0], sR, nR);
  MaskShape(masks[1], sG, nG);
  MaskShape(masks[2], sB, nB);
  const std::size_t rowBytes = std::size_t((width + 1) / 2) * 4;
  for (int y = 0; y < height; ++y) {
    const auto* s = source + rowBytes * std::size_t(y);
    auto* t = target + rowBytes * std::size_t(y);
    for (int x = 0; x < width; ++x) {
      const DWORD p = DWORD(s[2 * x]) | (DWORD(s[2 * x + 1]) << 8);
      // Each channel's top five bits; channels of more than 8 bits are cut, not shifted left.
      const DWORD red = DWORD(MaskedChannel(p, masks[0], sR, nR)) >> 3;
      const DWORD green = DWORD(MaskedChannel(p, masks[1], sG, nG)) >> 3;
      const DWORD blue = DWORD(MaskedChannel(p, masks[2], sB, nB)) >> 3;
      const DWORD w = (red << 10) | (green << 5) | blue;
      t[2 * x] = BYTE(w);
      t[2 * x + 1] = BYTE(w >> 8);
    }
  }
}

Dib& Dib::FromBitmap(HBITMAP section) {
  Free();
  DIBSECTION ds;
  if (!section || !GetDibSection(section, &ds)) return *this;
  const int bpp = ds.dsBmih.biBitCount;
  const bool bitfields = ds.dsBmih.biCompression == BI_BITFIELDS;
  const int entries = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  const std::size_t headerBytes =
      std::size_t(kHeaderSize) + (bitfields ? 12 : 0) + 4 * std::size_t(entries) + 4;
  auto* block = new (std::nothrow) BYTE[headerBytes]();
  if (!block) return *this;
  std::memcpy(block, &ds.dsBmih, kHeaderSize);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
  h->biSize = kHeaderSize;
  if (entries) {
    GetDIBColorTable(section, 0, entries, reinterpret_cast<RGBQUAD*>(block + kHeaderSize));
  } else if (bitfields) {
    std::memcpy(block + kHeaderSize, ds.dsBitfields, 12);
  }
  const std::int64_t stride = DibStride64(h->biWidth, bpp);
  const std::int64_t size = stride * std::abs(std::int64_t(h->biHeight));
  auto* rows = new (std::nothrow) BYTE[std::size_t(std::max<std::int64_t>(size, 1))];
  if (!rows) {
    delete[] block;
    return *this;
  }
  const int width = std::abs(h->biWidth), height = std::abs(h->biHeight);
  if (bitfields && bpp == 16) {
    RowBitfieldsTo555(ds.dsBitfields, ds.bits, rows, width, height, 16);
    h->biCompression = BI_RGB;
  } else if (bitfields && bpp == 32) {
    // Masked 32-bit rows become plain blue, green, red and an unused byte.
    int s[3], n[3];
    for (int c = 0; c < 3; ++c) MaskShape(ds.dsBitfields[c], s[c], n[c]);
    for (int y = 0; y < height; ++y) {
      const auto* src = reinterpret_cast<const BYTE*>(ds.bits) + stride * y;
      auto* dst = rows + stride * y;
      for (int x = 0; x < width; ++x) {
        DWORD p;
        std::memcpy(&p, src + 4 * x, 4);
        dst[4 * x + 0] = MaskedChannel(p, ds.dsBitfields[2], s[2], n[2]);
        dst[4 * x + 1] = MaskedChannel(p, ds.dsBitfields[1], s[1], n[1]);
        dst[4 * x + 2] = MaskedChannel(p, ds.dsBitfields[0], s[0], n[0]);
        dst[4 * x + 3] = 0;
      }
    }
    h->biCompression = BI_RGB;
  } else {
    std::memcpy(rows, ds.bits, std::size_t(size));
  }
  header = h;
  bits = rows;
  ownsHeader = 1;
  ownsBits = 1;
  return *this;
}

Dib& Dib::Copy(const Dib& source) {
  if (&source == this) return *this;
  if (!source.header) {
    Free();
    return *this;
  }
  const int width = source.GetWidth(), height = source.GetHeight(), bpp = source.GetBitCount();
  const DWORD compression = source.header->biCompression;
  const int count = source.GetColorCount();
  const RGBQUAD* palette = source.GetPalette();
  Dib copy;
  copy.Create(width, height, bpp, count, palette, source.bits);
  if (copy.header) copy.header->biCompression = compression;
  *this = std::move(copy);
  return *this;
}

void Dib::Free() {
  if (hGlobal) {
    GlobalUnlock(hGlobal);
    GlobalFree(hGlobal);
  } else {
    if (hSection) {
      if (ownsBits) DeleteObject(hSection);
    } else if (ownsBits) {
      delete[] bits;
    }
    if (ownsHeader) delete[] reinterpret_cast<BYTE*>(header);
  }
  hGlobal = nullptr;
  header = nullptr;
  bits = nullptr;
  ownsBits = 0;
  ownsHeader = 0;
  hSection = nullptr;
}

void Dib::GetPixelColor(int x, int y, BYTE bgr[3]) const {
  bgr[0] = bgr[1] = bgr[2] = 0;
  if (IsEmpty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return;
  const BYTE* row = RowFromTop(y);
  const int bpp = GetBitCount();
  if (bpp <= 8) {
    int index = 0;
    if (bpp == 1)
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    else if (bpp == 4)
      index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    else if (bpp == 8)
      index = row[x];
    else
      return;
    if (index >= GetColorCount()) return;
    const RGBQUAD& e = GetPalette()[index];
    bgr[0] = e.rgbBlue;
    bgr[1] = e.rgbGreen;
    bgr[2] = e.rgbRed;
  } else if (bpp == 15 || bpp == 16) {
    const unsigned p = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
    if (header->biCompression == BI_GRAY16) {
      bgr[0] = bgr[1] = bgr[2] = BYTE(p >> 8);
    } else {
      bgr[0] = BYTE(p << 3);
      bgr[1] = BYTE((p >> 2) & 0xF8);
      bgr[2] = BYTE((p >> 7) & 0xF8);
    }
  } else if (bpp == 24 || bpp == 32) {
    const BYTE* p = row + x * (bpp / 8);
    bgr[0] = p[0];
    bgr[1] = p[1];
    bgr[2] = p[2];
  } else if (bpp == 64) {
    const BYTE* p = row + x * 8;  // words red, green, blue: their high bytes
    bgr[0] = p[5];
    bgr[1] = p[3];
    bgr[2] = p[1];
  }
}

void Dib::SetPixel24(int x, int y, DWORD colour) {
  if (IsEmpty() || GetBitCount() != 24 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
    return;
  BYTE* p = RowFromTop(y) + 3 * x;
  p[0] = BYTE(colour & 0xFF);
  p[1] = BYTE((colour >> 8) & 0xFF);
  p[2] = BYTE((colour >> 16) & 0xFF);
}

HBITMAP Dib::ToDIBSection() const {
  if (IsEmpty()) return nullptr;
  // The copy fills every row: a section's own cleared rows would be written twice.
  const std::size_t size = std::size_t(GetImageSize());
  std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[size]);
  if (!rows) return nullptr;
  std::memcpy(rows.get(), bits, size);
  return CreateDIBSectionOverRows(reinterpret_cast<const BITMAPINFO*>(header), std::move(rows));
}

HBITMAP Dib::ReleaseToDIBSection() {
  if (IsEmpty()) return nullptr;
  HBITMAP section = nullptr;
  if (ownsBits && !hGlobal && !hSection) {
    std::unique_ptr<BYTE[]> rows(bits);
    bits = nullptr;
    ownsBits = 0;
    section =
        CreateDIBSectionOverRows(reinterpret_cast<const BITMAPINFO*>(header), std::move(rows));
  } else {
    section = ToDIBSection();
  }
  Free();
  return section;
}

HGLOBAL Dib::ToGlobal() const {
  if (IsEmpty()) return nullptr;
  const std::size_t table = 4 * std::size_t(GetColorCount());
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, kHeaderSize + table + std::size_t(GetImageSize()));
  if (!block) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(p, header, kHeaderSize + table);
  reinterpret_cast<BITMAPINFOHEADER*>(p)->biSize = kHeaderSize;
  std::memcpy(p + kHeaderSize + table, bits, std::size_t(GetImageSize()));
  GlobalUnlock(block);
  return block;
}

// ---- SharedDib -----------------------------------------------------------------------

SharedDib::SharedDib(HBITMAP section) {
  dib.FromBitmap(section);
}
SharedDib::SharedDib(HGLOBAL block) {
  dib.FromGlobal(block);
  // The holder takes the block over even when its contents are refused.
  if (dib.IsEmpty() && block) GlobalFree(block);
}
SharedDib::SharedDib(const Dib& source) {
  dib.Copy(source);
}

int SharedDib::Release() {
  // The last release must see every write other holders made before theirs.
  const int left = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// ---- DibHistogram --------------------------------------------------------------------

int DibHistogram::Compute(const Dib* dib, DibProgressProc progress, DibProgressContext context) {
  if (!dib || dib->IsEmpty()) return 0;
  const int n = dib->GetBitCount() == 64 ? 65536 : 256;
  Clear();
  Allocate(n);
  if (!red || !green || !blue || !luminance) return 0;
  width = dib->GetWidth();
  height = dib->GetHeight();
  return ComputeDibHistogram(dib->header, dib->bits, red, green, blue, luminance, progress,
                             context);
}

int DibHistogram::IsValidFor(int w, int h, int any) const {
  return red && green && blue && luminance && (any || (width == w && height == h)) ? 1 : 0;
}

void DibHistogram::Allocate(int n) {
  for (int** a : {&red, &green, &blue, &luminance})
    if (!*a) *a = new (std::nothrow) int[std::size_t(n)]();
}

void DibHistogram::Clear() {
  for (int** a : {&red, &green, &blue, &luminance}) {
    delete[] * a;
    *a = nullptr;
  }
}

}  // namespace imaging
