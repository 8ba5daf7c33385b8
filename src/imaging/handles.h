#pragma once
// The three handle kinds an image meets outside the library, as small objects of our own:
// - HGLOBAL: a movable memory block that knows its size (packed bitmaps, clipboard data,
//   blocks handed to and from plug-ins);
// - HBITMAP: a DIB section, that is a header, a colour table and pixel rows that a display
//   layer can read in place;
// - HPALETTE: a logical palette.
// None of them needs a display; drawing wraps a section's rows without copying them.
#include <cstddef>
#include <memory>

#include "imaging/bitmap_info.h"

namespace imaging {

// ---- memory blocks -------------------------------------------------------------------
struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr unsigned GMEM_FIXED = 0;
inline constexpr unsigned GMEM_ZEROINIT = 0x40;

// Null when the block cannot be had. The contents are zeroed only with GMEM_ZEROINIT.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);  // the block's bytes; blocks never move, so no count is kept
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);  // 0 for null
HGLOBAL GlobalFree(HGLOBAL block);      // null on success, as callers test it

// ---- DIB sections --------------------------------------------------------------------
struct DibSection;
using HBITMAP = DibSection*;

inline constexpr unsigned DIB_RGB_COLORS = 0;
inline constexpr unsigned DIB_PAL_COLORS = 1;

struct DIBSECTION {
  BITMAPINFOHEADER dsBmih;
  BYTE* bits = nullptr;
  LONG widthBytes = 0;        // bytes per row, a multiple of 4
  DWORD dsBitfields[3] = {};  // red, green, blue masks of a BI_BITFIELDS section
};

struct LogicalPalette;
using HPALETTE = LogicalPalette*;

// A new section with the header's size and depth and rows in the header's order. The
// colour table follows the header (palette depths); with DIB_PAL_COLORS it holds 16-bit
// indices into `palette` instead. Masks follow a BI_BITFIELDS header. Null for a header the
// section cannot hold (no size, an unknown depth, a marker of this system, a size that
// overflows). *bitsOut, when given, receives the rows.
HBITMAP CreateDIBSection(const BITMAPINFO* info, unsigned usage, HPALETTE palette, BYTE** bitsOut);
// A section (colour table given as colours) over rows already written, which it takes over
// without copying or clearing them: `rows` holds at least the header's size. Null, and the
// rows freed, for a header CreateDIBSection refuses.
HBITMAP CreateDIBSectionOverRows(const BITMAPINFO* info, std::unique_ptr<BYTE[]> rows);
// GetObject(DIBSECTION): false for null.
bool GetDibSection(HBITMAP section, DIBSECTION* out);
// Copies up to `count` entries from `start`; the number copied.
int GetDIBColorTable(HBITMAP section, int start, int count, RGBQUAD* out);
int SetDIBColorTable(HBITMAP section, int start, int count, const RGBQUAD* entries);
void DeleteObject(HBITMAP section);

// ---- palettes ------------------------------------------------------------------------
HPALETTE CreatePalette(const PALETTEENTRY* entries, int count);
int GetPaletteEntries(HPALETTE palette, int start, int count, PALETTEENTRY* out);
int GetPaletteSize(HPALETTE palette);
void DeleteObject(HPALETTE palette);

}  // namespace imaging
