#pragma once
// Dib: the system's one in-memory image. A 40-byte bitmap header with its colour table in
// one block, the pixel rows in another. Rows are stored bottom-up (the first row in memory
// is the bottom of the picture) and padded to 4 bytes; 24-bit pixels are blue, green, red;
// 64-bit pixels are four little-endian 16-bit words red, green, blue and an unused word.
//
// Calling convention of every pixel operation of the library: the source Dib is never
// changed (unless an operation says it works in place), the result is a new heap Dib in the
// owned form that the caller deletes, or null when the source is unusable, memory runs out
// or the progress callback stopped the work. The callback gets (context, value, total) and
// stops the operation by returning 0.
#include <atomic>
#include <cstdint>

#include "imaging/bitmap_info.h"
#include "imaging/handles.h"

class QPainter;

namespace imaging {

class GammaTable;

// Context handed back unchanged to a progress callback. Pointer-sized, so that a caller
// can pass an object of its own.
using DibProgressContext = std::intptr_t;
using DibProgressProc = int (*)(DibProgressContext context, int value, int total);

// Largest pixel block the library will allocate for one image. Sizes come from image files,
// so they are checked in 64 bits against this before anything is allocated.
inline constexpr std::int64_t kMaxDibImageBytes = std::int64_t(1) << 32;

class Dib {
 public:
  Dib() = default;
  ~Dib() { Free(); }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  // Moving hands the storage over and leaves the other record empty.
  Dib(Dib&& other) noexcept;
  Dib& operator=(Dib&& other) noexcept;

  // ---- fields, in this order ----
  HGLOBAL hGlobal = nullptr;           // packed bitmap the record wraps (FromGlobal)
  BITMAPINFOHEADER* header = nullptr;  // header, followed by the colour table
  BYTE* bits = nullptr;                // pixel rows, bottom-up
  std::uint32_t ownsBits = 0;          // Free releases the rows (or the section)
  std::int32_t ownsHeader = 0;         // Free releases the header block
  HBITMAP hSection = nullptr;          // DIB section whose rows `bits` points into

  // ---- accessors (an empty record gives 0 / null) ----
  int GetWidth() const { return header ? Abs(header->biWidth) : 0; }
  int GetHeight() const { return header ? Abs(header->biHeight) : 0; }
  int GetBitCount() const { return header ? header->biBitCount : 0; }
  int GetStride() const {
    return header ? int(DibStride64(header->biWidth, header->biBitCount)) : 0;
  }
  std::int64_t GetImageSize() const {
    return header ? DibStride64(header->biWidth, header->biBitCount) * Abs(header->biHeight) : 0;
  }
  int GetColorCount() const { return GetDibColorCount(header); }
  RGBQUAD* GetPalette() const {
    return GetColorCount()
               ? reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + kHeaderSize)
               : nullptr;
  }
  bool IsEmpty() const { return header == nullptr || bits == nullptr; }

  // Row in storage order (0 = bottom of the picture) and row counted from the top.
  BYTE* Row(int storageRow) const { return bits + std::ptrdiff_t(storageRow) * GetStride(); }
  BYTE* RowFromTop(int y) const { return Row(GetHeight() - 1 - y); }

  // ---- creation, attachment, copy, release ----
  // Expects an empty record. Allocates a zeroed header block of 40 + 4 x colorCount bytes
  // and GetImageSize() bytes of rows (not cleared), copying palette and bits when given.
  // biCompression is 1001 for 48 and 64 bits, else 1000 when grey16, else 0. The record
  // stays empty when the size is invalid or too large (see kMaxDibImageBytes) or memory
  // runs out; callers test IsEmpty().
  Dib& Create(int width, int height, int bitCount, int colorCount = 0,
              const RGBQUAD* palette = nullptr, const BYTE* initialBits = nullptr, int grey16 = 0);
  // Wraps a packed bitmap (header, colour table, rows) without copying; Free releases the
  // block. The record stays empty when the block is too short for what its header says.
  Dib& FromGlobal(HGLOBAL block);
  // Wraps a DIB section's rows without copying; with `own` Free deletes the section.
  Dib& AttachBitmap(HBITMAP section, int own);
  // A full copy of a DIB section; 16-bit bit-field rows become 5-5-5.
  Dib& FromBitmap(HBITMAP section);
  // A deep copy; copying onto itself does nothing.
  Dib& Copy(const Dib& source);
  void Free();

  // ---- pixel access (y counted from the top) ----
  // Blue, green, red of a pixel of 1, 4, 8, 16 or 24 bits. Other depths give black.
  void GetPixelColor(int x, int y, BYTE bgr[3]) const;
  // colour is 0x00RRGGBB; 24-bit records only.
  void SetPixel24(int x, int y, DWORD colour);

  // ---- handles out ----
  HBITMAP ToDIBSection() const;  // null for the 1000 and 1001 markers
  // The same section, made by handing this record's own rows over rather than copying them
  // (a copy when the rows are not the record's own); the record is empty afterwards either
  // way. Null as ToDIBSection.
  HBITMAP ReleaseToDIBSection();
  HGLOBAL ToGlobal() const;  // packed bitmap: header, colour table, rows

  // ---- pixel format (pixel_format.h) ----
  int GetPixelFormat() const;
  bool IsHighPrecision() const;
  bool IsGrayscale() const;

  // ---- direct conversions (pixel_format.cpp); new Dib or null, progress per row ----
  Dib* ConvertRgb64To24(DibProgressProc progress = nullptr, DibProgressContext context = 0) const;
  Dib* ConvertRgb24To64(DibProgressProc progress = nullptr, DibProgressContext context = 0) const;
  Dib* ConvertRgb24ToGray16(DibProgressProc progress = nullptr,
                            DibProgressContext context = 0) const;
  Dib* ConvertGray16To24(DibProgressProc progress = nullptr, DibProgressContext context = 0) const;
  Dib* ConvertGray16To64(DibProgressProc progress = nullptr, DibProgressContext context = 0) const;
  Dib* ConvertRgb64ToGray16(DibProgressProc progress = nullptr,
                            DibProgressContext context = 0) const;
  Dib* ConvertRgb64RedToGray16(DibProgressProc progress = nullptr,
                               DibProgressContext context = 0) const;

  // ---- display gamma (gamma.cpp), in place ----
  void ApplyGamma(const GammaTable& table);
  void ApplyGammaValue(double gamma);
  // A palette of the colour table, through the gamma unless it is exactly 1; null above 8 bits.
  HPALETTE CreatePalette(double gamma = 1.0) const;

  // ---- drawing (scaled_draw.cpp); the painter stands for the device context ----
  // The whole image into the rectangle; 64-bit and greyscale images draw their 24-bit form.
  // stretchMode 0 keeps the painter's smoothing; COLORONCOLOR draws unsmoothed.
  bool Draw(QPainter* dc, const RECT& rect, int stretchMode = 0) const;
  // The whole image into the rectangle through the library's own scalers.
  int DrawScaled(QPainter* dc, const RECT& rect) const;

 private:
  static int Abs(LONG v) { return v < 0 ? int(-std::int64_t(v)) : int(v); }
};

// Stretch modes of Dib::Draw.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Repacks 16-bit pixels described by red, green and blue masks into 5-5-5, each channel
// left-aligned to 8 bits and its top 5 bits kept. Rows are ((width + 1) / 2) x 4 bytes in
// source and target. bitCount other than 16 converts nothing.
void RowBitfieldsTo555(const DWORD masks[3], const BYTE* source, BYTE* target, int width,
                       int height, int bitCount);

// Counted holder of one Dib. Thumbnails travel between the fetch threads, the caches and the
// window thread, so the count changes atomically; the Dib itself is not guarded.
class SharedDib {
 public:
  explicit SharedDib(HBITMAP section);    // full copy of the section
  explicit SharedDib(HGLOBAL block);      // takes the packed block over
  explicit SharedDib(const Dib& source);  // deep copy
  SharedDib(const SharedDib&) = delete;
  SharedDib& operator=(const SharedDib&) = delete;

  int AddRef() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
  int Release();  // the new count; at 0 the holder deletes itself
  // Applies the gamma to the image the first time only.
  void ApplyGamma(const GammaTable& table);

  Dib dib;
  std::atomic<int> count{1};
  int gammaApplied = 0;

 private:
  ~SharedDib() = default;
};

// Channel histogram of a 24-bit (256 counts) or 64-bit (65536 counts) image.
class DibHistogram {
 public:
  DibHistogram() = default;
  ~DibHistogram() { Clear(); }
  DibHistogram(const DibHistogram&) = delete;
  DibHistogram& operator=(const DibHistogram&) = delete;

  int Compute(const Dib* dib, DibProgressProc progress = nullptr, DibProgressContext context = 0);
  int IsValidFor(int w, int h, int any) const;
  void Allocate(int n);
  void Clear();

  int* red = nullptr;
  int* green = nullptr;
  int* blue = nullptr;
  int* luminance = nullptr;
  int width = 0;
  int height = 0;
};

// ---- progress helpers shared by the operations ----
// Row form: called after each finished row. False when the callback asks to stop.
inline bool ReportRow(DibProgressProc progress, DibProgressContext context, int row, int total) {
  return progress == nullptr || progress(context, row, total) != 0;
}

// Percent form: after row i of h rows the callback gets ((i + 1) x 100) / h, only when that
// value grew past (i x 100) / h.
inline bool ReportPercent(DibProgressProc progress, DibProgressContext context, int row,
                          int total) {
  if (progress == nullptr || total <= 0) return true;
  const int now = int((std::int64_t(row) + 1) * 100 / total);
  const int before = int(std::int64_t(row) * 100 / total);
  return now <= before || progress(context, now, 100) != 0;
}

}  // namespace imaging
