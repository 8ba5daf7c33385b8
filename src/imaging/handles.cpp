/*
 * Implements memory blocks, DIB sections and logical palettes as heap objects whose handles are
 * plain pointers. A block is one allocation with its size in front, a section owns its pixel rows
 * and colour table, and a palette owns a list of entries. Both ways of making a section go through
 * MakeSection, which checks the header before it allocates anything and can look colours up in a
 * logical palette. Each handle stays valid until its own GlobalFree or DeleteObject call.
 */
#include "imaging/handles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

// ---- memory blocks -------------------------------------------------------------------
// A block keeps its size in front of its bytes, so that whoever receives one (a pasted
// clipboard image, a plug-in's packed bitmap) can check what it holds against its length.
struct GlobalBlock {
  std::size_t size;
  std::size_t reserved;  // keeps the bytes 16-byte aligned
};

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
  // Refusing sizes above half the range keeps the sum with the header from wrapping round to a
  // tiny allocation.
  if (bytes > (std::size_t(-1) >> 1)) return nullptr;
  void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(GlobalBlock) + bytes)
                                      : std::malloc(sizeof(GlobalBlock) + bytes);
  if (!raw) return nullptr;
  auto* block = static_cast<GlobalBlock*>(raw);
  block->size = bytes;
  block->reserved = 0;
  return block;
}

// The handle is the address of the size header and the bytes start right after it. Only the handle
// may go to GlobalFree, since the pointer returned here is not the one the allocator gave out.
void* GlobalLock(HGLOBAL block) {
  return block ? reinterpret_cast<BYTE*>(block) + sizeof(GlobalBlock) : nullptr;
}

bool GlobalUnlock(HGLOBAL block) {
  return block != nullptr;
}

// The size asked for, without the header.
std::size_t GlobalSize(HGLOBAL block) {
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::free(block);
  return nullptr;
}

// ---- DIB sections --------------------------------------------------------------------
struct DibSection {
  DIBSECTION info;
  // Starts zeroed, so entries that nobody sets read as black.
  RGBQUAD colours[256] = {};
  // Owns the pixels; info.bits points into the same memory and dies with the section.
  std::unique_ptr<BYTE[]> rows;
};

namespace {

bool SectionDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The section of CreateDIBSection; with `rows` given the section takes them over instead of
// allocating its own.
HBITMAP MakeSection(const BITMAPINFO* info, unsigned usage, HPALETTE palette,
                    std::unique_ptr<BYTE[]> rows, BYTE** bitsOut) {
  // Cleared first, so that every refusal below leaves the caller with null rather than an old
  // pointer.
  if (bitsOut) *bitsOut = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biWidth == 0 || h.biHeight == 0 || !SectionDepth(h.biBitCount)) return nullptr;
  // Channel masks are accepted at 16 and 32 bits only; any other compression is refused.
  if (h.biCompression != BI_RGB &&
      !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return nullptr;
  const std::int64_t stride = DibStride64(h.biWidth, h.biBitCount);
  // A negative height marks rows stored top-down. It is widened before the sign changes because
  // the lowest 32-bit value has no positive counterpart.
  const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
  const std::int64_t size = stride * height;
  if (stride > 0x7FFFFFFF || size > (std::int64_t(1) << 32)) return nullptr;

  // Held by a smart pointer until the end, so an early return frees the section along with any
  // rows it has taken.
  auto section = std::unique_ptr<DibSection>(new (std::nothrow) DibSection);
  if (!section) return nullptr;
  // Rows handed in keep their contents, while newly allocated ones are zeroed by the trailing
  // parentheses.
  if (rows)
    section->rows = std::move(rows);
  else
    section->rows.reset(new (std::nothrow) BYTE[std::size_t(size)]());
  if (!section->rows) return nullptr;
  section->info.dsBmih = h;
  section->info.dsBmih.biSize = kHeaderSize;
  section->info.dsBmih.biSizeImage = DWORD(size);
  section->info.bits = section->rows.get();
  section->info.widthBytes = LONG(stride);

  const int entries = h.biBitCount <= 8 ? GetDibColorCount(&h) : 0;
  // The same place after the header holds masks, 16-bit palette indices or colours; compression
  // and usage decide which.
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(section->info.dsBitfields, info->bmiColors, sizeof(section->info.dsBitfields));
  } else if (entries > 0 && usage == DIB_PAL_COLORS) {
    const auto* indices = reinterpret_cast<const WORD*>(info->bmiColors);
    const int available = GetPaletteSize(palette);
    for (int i = 0; i < entries; ++i) {
      PALETTEENTRY e;
      if (indices[i] < available) GetPaletteEntries(palette, indices[i], 1, &e);
      // Palette entries run red, green, blue and table colours blue, green, red, hence the swap.
      section->colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  } else if (entries > 0) {
    std::memcpy(section->colours, info->bmiColors, std::size_t(entries) * sizeof(RGBQUAD));
  }
  if (bitsOut) *bitsOut = section->rows.get();
  // From here the caller owns the section; the pointer in bitsOut is only borrowed from it.
  return section.release();
}

}  // namespace

HBITMAP CreateDIBSection(const BITMAPINFO* info, unsigned usage, HPALETTE palette, BYTE** bitsOut) {
  return MakeSection(info, usage, palette, nullptr, bitsOut);
}

HBITMAP CreateDIBSectionOverRows(const BITMAPINFO* info, std::unique_ptr<BYTE[]> rows) {
  if (!rows) return nullptr;
  return MakeSection(info, DIB_RGB_COLORS, nullptr, std::move(rows), nullptr);
}

// The copy's bits pointer still refers to the section's own rows, so it must not outlive the
// section.
bool GetDibSection(HBITMAP section, DIBSECTION* out) {
  if (!section || !out) return false;
  *out = section->info;
  return true;
}

int GetDIBColorTable(HBITMAP section, int start, int count, RGBQUAD* out) {
  if (!section || !out || start < 0 || start >= 256 || section->info.dsBmih.biBitCount > 8)
    return 0;
  // The limit is the 256 stored entries, not the colour count of the depth: start 250 with count
  // 10 copies 6. Testing start beforehand keeps the subtraction positive.
  const int n = std::min(count, 256 - start);
  if (n <= 0) return 0;
  std::memcpy(out, section->colours + start, std::size_t(n) * sizeof(RGBQUAD));
  return n;
}

int SetDIBColorTable(HBITMAP section, int start, int count, const RGBQUAD* entries) {
  if (!section || !entries || start < 0 || start >= 256 || section->info.dsBmih.biBitCount > 8)
    return 0;
  const int n = std::min(count, 256 - start);
  if (n <= 0) return 0;
  std::memcpy(section->colours + start, entries, std::size_t(n) * sizeof(RGBQUAD));
  return n;
}

void DeleteObject(HBITMAP section) {
  delete section;
}

// ---- palettes ------------------------------------------------------------------------
struct LogicalPalette {
  std::vector<PALETTEENTRY> entries;
};

HPALETTE CreatePalette(const PALETTEENTRY* entries, int count) {
  // 65536 entries are as many as a 16-bit index can reach. A null list is accepted only with a
  // count of 0.
  if (count < 0 || count > 65536 || (count > 0 && !entries)) return nullptr;
  auto* palette = new (std::nothrow) LogicalPalette;
  if (!palette) return nullptr;
  palette->entries.assign(entries, entries + count);
  return palette;
}

int GetPaletteEntries(HPALETTE palette, int start, int count, PALETTEENTRY* out) {
  if (!palette || !out || start < 0) return 0;
  const int size = int(palette->entries.size());
  // A start past the end makes this negative and yields 0. With 16 entries, start 10 and count 20
  // copy 6.
  const int n = std::min(count, size - start);
  if (n <= 0) return 0;
  std::copy_n(palette->entries.begin() + start, n, out);
  return n;
}

int GetPaletteSize(HPALETTE palette) {
  return palette ? int(palette->entries.size()) : 0;
}

void DeleteObject(HPALETTE palette) {
  delete palette;
}

}  // namespace imaging
