#pragma once
// Small pixel routines shared by the effects and the editor: histograms, clamping,
// bilinear sampling, fills and rectangle copies of 24-bit images, sample lines across an
// image at an angle and a rotatable list of points. Rows are in storage order (bottom-up).
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/dib.h"

namespace imaging {

// Clears each non-null array (256 entries for 24 bits, 65536 for 64 bits) and counts every
// pixel's red, green, blue and luminance: (306 R + 601 G + 117 B) >> 10 for 24 bits,
// (299 R + 587 G + 114 B) / 1000 on the words for 64 bits. Only uncompressed (or 1001)
// images of 24 or 64 bits; anything else gives 0 and leaves the arrays untouched. Progress
// in percent; a stop gives 0.
int ComputeDibHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* red, int* green,
                        int* blue, int* luminance, DibProgressProc progress = nullptr,
                        DibProgressContext context = 0);
// 16-bit images: 256 counts of the high byte of each sample.
int ComputeGray16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts,
                           DibProgressProc progress = nullptr, DibProgressContext context = 0);
// 24 bits: the luminance counts above; uncompressed 8 bits: counts of the indices.
int ComputeLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts,
                              DibProgressProc progress = nullptr, DibProgressContext context = 0);

inline void ClampInt(int* value, int low, int high) {
  if (*value < low)
    *value = low;
  else if (*value > high)
    *value = high;
}

// Adds delta to the three bytes of a 24-bit pixel, each clamped to 0..255.
inline void AddToPixel(BYTE* pixel, int delta) {
  for (int c = 0; c < 3; ++c) {
    const int v = pixel[c] + delta;
    pixel[c] = BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// Every pixel of a 24-bit Dib set to the colour (red in the low byte). 0 when the Dib is
// not 24-bit or has no bits.
int FillDibColor(Dib* dib, COLORREF colour);

// Rectangles in storage rows with top above bottom: (right - left) columns and
// (top - bottom) rows from column left, row bottom. Positions outside either image are
// skipped. Both images must be 24-bit (else 0).
// CopyDibRect: source (left + j, bottom + i) -> destination (j, i).
int CopyDibRect(const Dib* source, Dib* destination, int left, int top, int right, int bottom);
// PasteDibAt: source (j, i) -> destination (left + j, bottom + i).
int PasteDibAt(const Dib* source, Dib* destination, int left, int top, int right, int bottom);

// Bilinear value at (x, y) in storage coordinates; the right and upper neighbours fall back
// to the pixel itself at the last column or row. x and y must lie inside the image. Inline:
// the turns call it for every pixel of their target.
// Every byte as a double, read instead of converted for each sample.
inline constexpr std::array<double, 256> kByteAsDouble = [] {
  std::array<double, 256> values{};
  for (int i = 0; i < 256; ++i) values[std::size_t(i)] = double(i);
  return values;
}();

inline void SampleBilinear(const BYTE* bits, int stride, BYTE* out, int width, int height, double x,
                           double y) {
  const int x0 = int(x), y0 = int(y);
  const double fx = x - x0, fy = y - y0;
  const double gx = 1 - fx, gy = 1 - fy;
  const int x1 = (x0 + 1 >= 0 && x0 + 1 <= width - 1) ? x0 + 1 : x0;
  const int y1 = (y0 + 1 >= 0 && y0 + 1 <= height - 1) ? y0 + 1 : y0;
  const BYTE* p00 = bits + std::ptrdiff_t(y0) * stride + 3 * x0;
  const BYTE* p10 = bits + std::ptrdiff_t(y0) * stride + 3 * x1;
  const BYTE* p01 = bits + std::ptrdiff_t(y1) * stride + 3 * x0;
  const BYTE* p11 = bits + std::ptrdiff_t(y1) * stride + 3 * x1;
  const double* v = kByteAsDouble.data();
  for (int c = 0; c < 3; ++c)
    out[c] =
        BYTE(int(fy * (gx * v[p01[c]] + fx * v[p11[c]]) + gy * (gx * v[p00[c]] + fx * v[p10[c]])));
}
// The same on the four 16-bit words of 64-bit pixels (row pitch width x 8 bytes).
void SampleBilinear64(const WORD* pixels, WORD* out, int width, int height, double x, double y);

// Parallel digital lines covering an image at an angle, with the source colours on them.
class LineTable {
 public:
  struct Point {
    int x;
    int y;
    BYTE blue, green, red, spare;
  };
  static_assert(sizeof(Point) == 12);
  struct Line {
    Point* points = nullptr;  // indexed by step along the line; valid from first to last
    int first = -1;           // -1 when the line never enters the image
    int last = -1;
  };

  LineTable() = default;
  ~LineTable() { Free(); }
  LineTable(const LineTable&) = delete;
  LineTable& operator=(const LineTable&) = delete;

  // The progress total of Build is trunc(line count / scale).
  void Init(DibProgressProc progress, DibProgressContext context, double unused, double scale);
  // angle in degrees 0..359 over a 24-bit image. 0 when memory runs out or progress stops.
  int Build(int width, int height, int angle, const BITMAPINFOHEADER* header, const BYTE* bits);
  const Line* GetLine(int i) const { return i >= 0 && i < count ? &lines[i] : nullptr; }
  void Free();

  Line* lines = nullptr;
  int count = 0;
  int direction = 0;  // -1 or +1
  DibProgressProc progress = nullptr;
  DibProgressContext context = 0;
  double scale = 1.0;
};

// A bounded list of integer points.
class PointList {
 public:
  struct Pair {
    int x;
    int y;
  };
  PointList() = default;
  ~PointList() { delete[] points; }
  PointList(const PointList&) = delete;
  PointList& operator=(const PointList&) = delete;

  int Init(int capacity);  // 0 when the allocation fails
  int Push(int x, int y);  // 0 when full
  int Contains(int x, int y) const;
  // Turns every point about the origin by the angle in degrees, rounding to integers.
  void Rotate(double degrees);

  int capacity = 0;
  int count = 0;
  Pair* points = nullptr;
};

}  // namespace imaging
