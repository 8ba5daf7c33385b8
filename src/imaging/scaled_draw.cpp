#include "imaging/scaled_draw.h"

#include <QImage>
#include <QObject>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "imaging/clipboard.h"
#include "imaging/gamma.h"
#include "imaging/parallel.h"
#include "imaging/pixel_format.h"

namespace imaging {

// ---- colour transforms attached to devices ------------------------------------------------

namespace {

struct AttachedTransform {
  std::shared_ptr<const DeviceColorTransform> transform;
  QMetaObject::Connection widgetEnd;  // drops the entry when a widget device is destroyed
};

std::mutex& AttachedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<const QPaintDevice*, AttachedTransform>& Attached() {
  static std::unordered_map<const QPaintDevice*, AttachedTransform> attached;
  return attached;
}

void Detach(const QPaintDevice* device) {
  std::lock_guard lock(AttachedMutex());
  const auto it = Attached().find(device);
  if (it == Attached().end()) return;
  QObject::disconnect(it->second.widgetEnd);
  Attached().erase(it);
}

}  // namespace

void SetDeviceColorTransform(QPaintDevice* device,
                             std::shared_ptr<const DeviceColorTransform> transform) {
  if (!device) return;
  if (!transform) {
    Detach(device);
    return;
  }
  std::lock_guard lock(AttachedMutex());
  AttachedTransform& entry = Attached()[device];
  entry.transform = std::move(transform);
  // A later device at the same address must not inherit the transform.
  if (!entry.widgetEnd)
    if (auto* object = dynamic_cast<QObject*>(device))
      entry.widgetEnd = QObject::connect(object, &QObject::destroyed, [device] { Detach(device); });
}

std::shared_ptr<const DeviceColorTransform> GetDeviceColorTransform(const QPaintDevice* device) {
  if (!device) return nullptr;
  std::lock_guard lock(AttachedMutex());
  const auto it = Attached().find(device);
  return it == Attached().end() ? nullptr : it->second.transform;
}

namespace {

// ---- reading the source ------------------------------------------------------------------

// Blue, green, red rows of a source of any drawable depth. 24-bit rows are read in place;
// palette and 5-5-5 rows are widened on demand into a small cache of rows.
class PixelSource {
 public:
  PixelSource(const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours, int c0,
              int c1)
      : bits_(bits), colours_(colours), c0_(c0), c1_(c1) {
    width_ = std::abs(header->biWidth);
    height_ = std::abs(header->biHeight);
    bpp_ = header->biBitCount;
    stride_ = DibStride64(width_, bpp_);
    colourCount_ = bpp_ <= 8 ? std::min(GetDibColorCount(header), 256) : 0;
    if (bpp_ != 24)
      for (auto& slot : cache_) slot.data.resize(std::size_t(width_) * 3 + 3);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int bpp() const { return bpp_; }

  // Pixels of a storage row, indexed by absolute column (3 bytes each).
  const BYTE* Row(int storageRow) {
    const BYTE* src = bits_ + stride_ * storageRow;
    if (bpp_ == 24) return src;
    Slot& slot = cache_[std::size_t(storageRow) % cache_.size()];
    if (slot.row == storageRow) return slot.data.data();
    slot.row = storageRow;
    BYTE* out = slot.data.data();
    for (int c = c0_; c < c1_; ++c) {
      BYTE* p = out + 3 * c;
      if (bpp_ == 16 || bpp_ == 15) {
        const unsigned v = unsigned(src[2 * c]) | (unsigned(src[2 * c + 1]) << 8);
        p[0] = BYTE(v << 3);
        p[1] = BYTE((v >> 2) & 0xF8);
        p[2] = BYTE((v >> 7) & 0xF8);
      } else if (bpp_ == 32) {
        std::memcpy(p, src + 4 * c, 3);
      } else {
        int i;
        if (bpp_ == 8)
          i = src[c];
        else if (bpp_ == 4)
          i = (c & 1) ? src[c >> 1] & 0x0F : src[c >> 1] >> 4;
        else
          i = (src[c >> 3] >> (7 - (c & 7))) & 1;
        if (i < colourCount_) {
          p[0] = colours_[i].rgbBlue;
          p[1] = colours_[i].rgbGreen;
          p[2] = colours_[i].rgbRed;
        } else {
          p[0] = p[1] = p[2] = 0;
        }
      }
    }
    return out;
  }

 private:
  struct Slot {
    int row = -1;
    std::vector<BYTE> data;
  };
  const BYTE* bits_;
  const RGBQUAD* colours_;
  int c0_, c1_;
  int width_ = 0, height_ = 0, bpp_ = 0, colourCount_ = 0;
  std::int64_t stride_ = 0;
  std::array<Slot, 16> cache_;
};

// The region and how its rows, counted from the top as drawn, map to storage rows.
struct Region {
  int sx, sy, sw, sh;
  int imageHeight;
  bool bottomUp;
  // Storage row of region row r (r may run past the region), kept inside the image.
  int Storage(int r) const {
    const int s = bottomUp ? imageHeight - 1 - sy - r : sy + r;
    return std::clamp(s, 0, imageHeight - 1);
  }
};

bool Drawable(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

bool Valid(const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours, int width,
           int height, int sx, int sy, int sw, int sh) {
  if (!header || !bits || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return false;
  if (!Drawable(header->biBitCount) || header->biCompression == BI_GRAY16) return false;
  if (header->biBitCount <= 8 && !colours) return false;
  const int w = std::abs(header->biWidth), h = std::abs(header->biHeight);
  return sx >= 0 && sy >= 0 && std::int64_t(sx) + sw <= w && std::int64_t(sy) + sh <= h;
}

// ---- spans -------------------------------------------------------------------------------

// Enlarging: destination pixel t shows source pixel ceil((t + 1) x s / d) - 1.
std::vector<int> EnlargeMap(int s, int d) {
  std::vector<int> map(static_cast<std::size_t>(d));
  for (int t = 0; t < d; ++t) map[std::size_t(t)] = int((std::int64_t(t + 1) * s + d - 1) / d) - 1;
  return map;
}

// Number of destination pixels that show source pixel k by the enlargement rule, also for k
// just outside the source: floor((k + 1) d / s) - floor(k d / s).
int EnlargeSpan(int k, int s, int d) {
  auto f = [&](std::int64_t v) { return v >= 0 ? v / s : -((-v + s - 1) / s); };
  return int(f(std::int64_t(k + 1) * d) - f(std::int64_t(k) * d));
}

// Reducing: destination pixel i covers the source pixels s with ceil((s + 1) d / S) - 1 = i.
struct ReduceSpans {
  std::vector<int> first, count;
};
ReduceSpans Reduce(int s, int d) {
  ReduceSpans spans;
  spans.first.assign(std::size_t(d), 0);
  spans.count.assign(std::size_t(d), 0);
  for (int k = 0; k < s; ++k) {
    const int i = int((std::int64_t(k + 1) * d + s - 1) / s) - 1;
    if (spans.count[std::size_t(i)]++ == 0) spans.first[std::size_t(i)] = k;
  }
  return spans;
}

// ---- output ----------------------------------------------------------------------------

// A 24-bit image of the destination size, rows top-down, painted in one call.
struct Canvas {
  int width, height;
  std::size_t stride;
  std::vector<BYTE> data;
  Canvas(int w, int h, int spareRows = 0)
      : width(w),
        height(h),
        stride((std::size_t(w) * 3 + 3) & ~std::size_t(3)),
        data(stride * std::size_t(h + spareRows)) {}
  BYTE* Row(int t) { return data.data() + stride * std::size_t(t); }
};

int Paint(QPainter* dc, int x, int y, Canvas& canvas, const GammaTable* gamma) {
  if (!dc) return canvas.height;
  const auto transform = GetDeviceColorTransform(dc->device());
  // Widened to 32 bits in the same pass as the gamma and the colour transform (see
  // WidenBgrRow): a frame never waits for the slowest of Qt's threads to be scheduled.
  QImage image(canvas.width, canvas.height, QImage::Format_RGB32);
  if (image.isNull()) return 0;
  // Taken once: every scanLine() of a writable image would count a detach, from each band.
  uchar* const bits = image.bits();
  const qsizetype line = image.bytesPerLine();
  const auto finish = [&](int first, int last) {
    for (int t = first; t < last; ++t) {
      BYTE* row = canvas.Row(t);
      if (gamma) gamma->ApplyRgbInPlace(row, canvas.width);
      if (transform) transform->ApplyBgrInPlace(row, canvas.width);
      WidenBgrRow(row, canvas.width, reinterpret_cast<std::uint32_t*>(bits + line * t));
    }
  };
  // The widening alone is a quick copy of a window's worth of pixels, cheaper than waking
  // threads; the gamma and the colour transform are shared out over the cores.
  if (gamma || transform)
    ParallelBands(canvas.height, std::size_t(canvas.width) * 8, finish);
  else
    finish(0, canvas.height);
  dc->drawImage(QPoint(x, y), image);
  return canvas.height;
}

inline void Warn(BYTE* p, const ExposureWarnings& w) {
  if (w.showShadows && p[0] < w.shadowLevel && p[1] < w.shadowLevel && p[2] < w.shadowLevel) {
    p[0] = 0;
    p[1] = 255;
    p[2] = 0;
  } else if (w.showHighlights && p[0] > w.highlightLevel && p[1] > w.highlightLevel &&
             p[2] > w.highlightLevel) {
    p[0] = 0;
    p[1] = 0;
    p[2] = 255;
  }
}

// ---- the four scalers, each filling a canvas ---------------------------------------------

void Replicate(PixelSource& src, const Region& rg, Canvas& out, const ExposureWarnings* warnings) {
  const std::vector<int> cols = EnlargeMap(rg.sw, out.width), rows = EnlargeMap(rg.sh, out.height);
  int previous = -1;
  for (int t = 0; t < out.height; ++t) {
    BYTE* o = out.Row(t);
    if (rows[std::size_t(t)] == previous) {  // built once per source row, repeated after
      std::memcpy(o, out.Row(t - 1), std::size_t(out.width) * 3);
      continue;
    }
    previous = rows[std::size_t(t)];
    const BYTE* s = src.Row(rg.Storage(previous));
    for (int i = 0; i < out.width; ++i, o += 3) {
      std::memcpy(o, s + 3 * std::ptrdiff_t(rg.sx + cols[std::size_t(i)]), 3);
      if (warnings) Warn(o, *warnings);
    }
  }
}

// Mean of the n x n block whose top-left pixel is column c0 of lines[0]: sums >> log2(n^2).
template <int N>
inline void BlockAverage(const BYTE* const* lines, int c0, BYTE* o) {
  constexpr int kShift = N == 8 ? 6 : N == 4 ? 4 : 2;
  int b = 0, g = 0, r = 0;
  for (int k = 0; k < N; ++k) {
    const BYTE* p = lines[k] + 3 * std::ptrdiff_t(c0);
    for (int j = 0; j < N; ++j, p += 3) {
      b += p[0];
      g += p[1];
      r += p[2];
    }
  }
  o[0] = BYTE(b >> kShift);
  o[1] = BYTE(g >> kShift);
  o[2] = BYTE(r >> kShift);
}

// The same at the image's right edge (a 1-bit image's 2 x 2 block on a 1-pixel span can
// reach one column past it): columns are kept inside the image.
inline void BlockAverageClamped(const BYTE* const* lines, int c0, int n, int lastColumn, BYTE* o) {
  int sum[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j) {
      const BYTE* p = lines[k] + 3 * std::ptrdiff_t(std::min(c0 + j, lastColumn));
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  const int shift = n == 8 ? 6 : n == 4 ? 4 : 2;
  for (int c = 0; c < 3; ++c) o[c] = BYTE(sum[c] >> shift);
}

// Destination rows [first, last) of Sample.
void SampleRows(PixelSource& src, const Region& rg, Canvas& out, const ReduceSpans& cols,
                const ReduceSpans& rows, const ExposureWarnings* warnings, bool guarded, int first,
                int last) {
  const int lastColumn = src.width() - 1;
  const bool oneBit = src.bpp() == 1;
  const int rowsBelow = rg.imageHeight - rg.sy;  // image rows from the region's top row down
  for (int t = first; t < last; ++t) {
    const int r0 = rows.first[std::size_t(t)], rn = rows.count[std::size_t(t)];
    // The rows a block of this destination row can reach, looked up once.
    const BYTE* lines[8];
    for (int k = 0; k < 8; ++k) lines[k] = src.Row(rg.Storage(r0 + k));
    BYTE* o = out.Row(t);
    for (int i = 0; i < out.width; ++i, o += 3) {
      const int c0 = rg.sx + cols.first[std::size_t(i)];
      const int n = std::min(cols.count[std::size_t(i)], rn);
      int block = n >= 8 ? 8 : n >= 4 ? 4 : (n >= 2 || oneBit) ? 2 : 1;
      if (guarded)
        while (block > 1 && r0 + block > rowsBelow) block >>= 1;
      if (block == 1)
        std::memcpy(o, lines[0] + 3 * std::ptrdiff_t(c0), 3);
      else if (c0 + block - 1 > lastColumn)
        BlockAverageClamped(lines, c0, block, lastColumn, o);
      else if (block == 2)
        BlockAverage<2>(lines, c0, o);
      else if (block == 4)
        BlockAverage<4>(lines, c0, o);
      else
        BlockAverage<8>(lines, c0, o);
      if (warnings) Warn(o, *warnings);
    }
  }
}

// `guarded`: a block of n rows is taken only while n rows remain in the image below the
// current row; otherwise the next smaller block (the scaling into a Dib does this).
// A full view of a large photograph is millions of blocks: the destination rows are shared
// out over the cores, each band reading through a source of its own (the widened-row cache
// of a palette or 5-5-5 source is not to be shared).
void Sample(PixelSource& src, const Region& rg, Canvas& out, const ExposureWarnings* warnings,
            bool guarded) {
  const ReduceSpans cols = Reduce(rg.sw, out.width), rows = Reduce(rg.sh, out.height);
  // About a 2 x 2 block of three channels read per destination pixel.
  ParallelBands(out.height, std::size_t(out.width) * 12, [&](int first, int last) {
    PixelSource band(src);
    SampleRows(band, rg, out, cols, rows, warnings, guarded, first, last);
  });
}

// Reciprocal of a span length in 23-bit fixed point.
inline std::int64_t Reciprocal(int q) {
  return q == 0 ? 1 : (std::int64_t(1) << 31) / q >> 8;
}

inline BYTE Lerp(int c, int n, int j, std::int64_t r) {
  return BYTE(((std::int64_t(c) << 23) + std::int64_t(j) * (n - c) * r) >> 23);
}

void Linear(PixelSource& src, const Region& rg, Canvas& out) {
  // Spans: source pixel k covers its destination pixels by the enlargement rule.
  std::vector<int> colStart(std::size_t(rg.sw) + 1), rowStart(std::size_t(rg.sh) + 1);
  for (int k = 0; k < rg.sw; ++k)
    colStart[std::size_t(k) + 1] = colStart[std::size_t(k)] + EnlargeSpan(k, rg.sw, out.width);
  for (int k = 0; k < rg.sh; ++k)
    rowStart[std::size_t(k) + 1] = rowStart[std::size_t(k)] + EnlargeSpan(k, rg.sh, out.height);
  const int lastColumn = src.width() - 1;
  // Horizontal: region rows 0..sh (one past the region; the canvas has a spare row), each
  // stored at the first destination row of its span.
  for (int k = 0; k <= rg.sh; ++k) {
    const BYTE* s = src.Row(rg.Storage(k));
    BYTE* o = out.Row(rowStart[std::size_t(k)]);
    for (int p = 0; p < rg.sw; ++p) {
      const int column = rg.sx + p;
      const BYTE* c = s + 3 * std::ptrdiff_t(column);
      const BYTE* n = s + 3 * std::ptrdiff_t(std::min(column + 1, lastColumn));
      const int length = colStart[std::size_t(p) + 1] - colStart[std::size_t(p)];
      const std::int64_t r = Reciprocal(length);
      BYTE* d = o + 3 * std::ptrdiff_t(colStart[std::size_t(p)]);
      for (int j = 0; j < length; ++j, d += 3)
        for (int ch = 0; ch < 3; ++ch) d[ch] = Lerp(c[ch], n[ch], j, r);
    }
  }
  // Vertical: the rows between two stored rows.
  for (int k = 0; k < rg.sh; ++k) {
    const int first = rowStart[std::size_t(k)], length = rowStart[std::size_t(k) + 1] - first;
    const std::int64_t r = Reciprocal(length);
    const BYTE* c = out.Row(first);
    const BYTE* n = out.Row(first + length);
    for (int j = 1; j < length; ++j) {
      BYTE* d = out.Row(first + j);
      for (int b = 0; b < out.width * 3; ++b) d[b] = Lerp(c[b], n[b], j, r);
    }
  }
}

// Newton form of the cubic through four samples at nodes 0, F, F + B, F + B + C, evaluated
// at the B positions F .. F + B - 1; values carry 20 fraction bits.
// The samples are at most 255 << 20, so every divided difference fits in 32 bits (whose
// division is the cheaper one); only the evaluation needs 64.
struct Cubic {
  std::int64_t y0, d01, d012, d0123;
  Cubic(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, int F, int B, int C) {
    y0 = a;
    const std::int32_t e01 = (b - a) / F, e12 = (c - b) / B, e23 = (d - c) / C;
    const std::int32_t e012 = (e12 - e01) / (F + B), e123 = (e23 - e12) / (B + C);
    d01 = e01;
    d012 = e012;
    d0123 = (e123 - e012) / (F + B + C);
  }
  BYTE At(int i, int F, int B) const {
    const std::int64_t v = y0 + i * (d01 + (i - F) * (d012 + (i - F - B) * d0123));
    return BYTE(std::clamp<std::int64_t>(v >> 20, 0, 255));
  }
};

// The vertical pass of the cubic over whole rows at once: the same integer arithmetic as
// Cubic, carried in doubles so that it vectorises. Every value is an integer below 2^53 and
// every quotient is truncated after a correctly rounded division of integers whose exact
// quotient lies at least 1 / divisor from the next integer, so the results are identical.
class CubicColumns {
 public:
  explicit CubicColumns(int n)
      : y0_(std::size_t(n)), d01_(std::size_t(n)), d012_(std::size_t(n)), d0123_(std::size_t(n)) {}

  // Writes position i of the span between rows p[1] and p[2] into out; `fresh` when the
  // rows changed since the last call.
  void Emit(const BYTE* const p[4], int n, int F, int B, int C, int i, BYTE* __restrict out,
            bool fresh) {
    if (fresh) Prepare(p, n, F, B, C);
    const double fi = i, fo = i - F, fp = i - F - B;
    const double* __restrict y0 = y0_.data();
    const double* __restrict d01 = d01_.data();
    const double* __restrict d012 = d012_.data();
    const double* __restrict d0123 = d0123_.data();
    for (int b = 0; b < n; ++b) {
      const double v = y0[b] + fi * (d01[b] + fo * (d012[b] + fp * d0123[b]));
      const int o = int(std::floor(std::clamp(v * (1.0 / 1048576.0), -1.0, 256.0)));
      out[b] = BYTE(std::clamp(o, 0, 255));
    }
  }

 private:
  void Prepare(const BYTE* const p[4], int n, int F, int B, int C) {
    const double fF = F, fB = B, fC = C, fFB = F + B, fBC = B + C, fFBC = F + B + C;
    const BYTE* __restrict p0 = p[0];
    const BYTE* __restrict p1 = p[1];
    const BYTE* __restrict p2 = p[2];
    const BYTE* __restrict p3 = p[3];
    double* __restrict y0 = y0_.data();
    double* __restrict d01 = d01_.data();
    double* __restrict d012 = d012_.data();
    double* __restrict d0123 = d0123_.data();
    for (int b = 0; b < n; ++b) {
      const double a = int(p0[b]) * 1048576.0, q = int(p1[b]) * 1048576.0,
                   r = int(p2[b]) * 1048576.0, s = int(p3[b]) * 1048576.0;
      const double e01 = std::trunc((q - a) / fF), e12 = std::trunc((r - q) / fB),
                   e23 = std::trunc((s - r) / fC);
      const double e012 = std::trunc((e12 - e01) / fFB), e123 = std::trunc((e23 - e12) / fBC);
      y0[b] = a;
      d01[b] = e01;
      d012[b] = e012;
      d0123[b] = std::trunc((e123 - e012) / fFBC);
    }
  }

  std::vector<double> y0_, d01_, d012_, d0123_;
};

// One source row (given as absolute-column pixels) enlarged horizontally by the cubic.
void CubicRow(const BYTE* s, int sx, int sw, int lastColumn, const std::vector<int>& span,
              BYTE* o) {
  auto px = [&](int column) { return s + 3 * std::ptrdiff_t(std::clamp(column, 0, lastColumn)); };
  for (int k = 0; k < sw; ++k) {
    const BYTE* p[4] = {px(sx + k - 2), px(sx + k - 1), px(sx + k), px(sx + k + 1)};
    const int F = span[std::size_t(k)], B = span[std::size_t(k) + 1], C = span[std::size_t(k) + 2];
    for (int ch = 0; ch < 3; ++ch) {
      const Cubic cubic(p[0][ch] << 20, p[1][ch] << 20, p[2][ch] << 20, p[3][ch] << 20, F, B, C);
      BYTE* d = o + ch;
      for (int i = F; i < F + B; ++i, d += 3) *d = cubic.At(i, F, B);
    }
    o += 3 * std::ptrdiff_t(B);
  }
}

// Spans of region pixels -1 .. size + 1 (index shifted by one); the pixel before the region
// takes the span of the first.
std::vector<int> CubicSpans(int s, int d) {
  std::vector<int> span(std::size_t(s) + 3);
  for (int k = 0; k <= s + 1; ++k) span[std::size_t(k) + 1] = EnlargeSpan(k, s, d);
  span[0] = span[1];
  return span;
}

void CubicEnlarge(PixelSource& src, const Region& rg, int width, int height,
                  const std::function<BYTE*(int)>& outRow) {
  const std::vector<int> colSpan = CubicSpans(rg.sw, width), rowSpan = CubicSpans(rg.sh, height);
  const int lastColumn = src.width() - 1;
  // Horizontally enlarged rows for region rows -2 .. sh + 1, four at a time.
  std::array<std::vector<BYTE>, 4> ring;
  std::array<int, 4> held = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  for (auto& r : ring) r.resize(std::size_t(width) * 3);
  auto stored = [&](int k) -> const BYTE* {
    const std::size_t slot = std::size_t(k + 2) % 4;
    if (held[slot] != k) {
      held[slot] = k;
      CubicRow(src.Row(rg.Storage(k)), rg.sx, rg.sw, lastColumn, colSpan, ring[slot].data());
    }
    return ring[slot].data();
  };
  int t = 0;
  CubicColumns column(width * 3);
  for (int k = 0; k < rg.sh; ++k) {
    const BYTE* p[4] = {stored(k - 2), stored(k - 1), stored(k), stored(k + 1)};
    const int F = rowSpan[std::size_t(k)], B = rowSpan[std::size_t(k) + 1],
              C = rowSpan[std::size_t(k) + 2];
    for (int i = 0; i < B; ++i) column.Emit(p, width * 3, F, B, C, i + F, outRow(t + i), i == 0);
    t += B;
  }
}

// ---- the common front of the drawing routines ---------------------------------------------

enum class Mode { Cubic, Linear, Replicate, Reduce };

int Draw(Mode mode, QPainter* dc, int x, int y, int width, int height,
         const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours, int sx, int sy,
         int sw, int sh, int bottomUp, const ExposureWarnings* warnings, const GammaTable* gamma) {
  if (!Valid(header, bits, colours, width, height, sx, sy, sw, sh)) return 0;
  const int w = std::abs(header->biWidth);
  PixelSource src(header, bits, colours, std::max(sx - 2, 0), std::min(sx + sw + 2, w));
  const Region rg{sx, sy, sw, sh, std::abs(header->biHeight), bottomUp != 0};
  Canvas canvas(width, height, mode == Mode::Linear ? 1 : 0);
  switch (mode) {
    case Mode::Cubic:
      CubicEnlarge(src, rg, width, height, [&](int t) { return canvas.Row(t); });
      break;
    case Mode::Linear:
      Linear(src, rg, canvas);
      break;
    case Mode::Replicate:
      Replicate(src, rg, canvas, warnings);
      break;
    case Mode::Reduce:
      Sample(src, rg, canvas, warnings, false);
      break;
  }
  return Paint(dc, x, y, canvas, gamma);
}

const ExposureWarnings* Active(const ExposureWarnings& w) {
  return w.showShadows || w.showHighlights ? &w : nullptr;
}

// The section's header, bits and colour table for the HBITMAP forms.
struct SectionView {
  DIBSECTION ds;
  RGBQUAD table[256] = {};
  bool ok = false;
  explicit SectionView(HBITMAP section) {
    ok = GetDibSection(section, &ds);
    if (ok && ds.dsBmih.biBitCount <= 8) GetDIBColorTable(section, 0, 256, table);
  }
};

}  // namespace

int DrawEnlargedCubic(QPainter* dc, int x, int y, int width, int height,
                      const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                      int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma) {
  return Draw(Mode::Cubic, dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh, bottomUp,
              nullptr, gamma);
}

int DrawEnlargedLinear(QPainter* dc, int x, int y, int width, int height,
                       const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                       int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma) {
  return Draw(Mode::Linear, dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh,
              bottomUp, nullptr, gamma);
}

int DrawEnlargedReplicated(QPainter* dc, int x, int y, int width, int height,
                           const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                           int sx, int sy, int sw, int sh, int bottomUp,
                           const ExposureWarnings& warnings, const GammaTable* gamma) {
  return Draw(Mode::Replicate, dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh,
              bottomUp, Active(warnings), gamma);
}

int DrawReducedSampled(QPainter* dc, int x, int y, int width, int height,
                       const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                       int sx, int sy, int sw, int sh, int bottomUp,
                       const ExposureWarnings& warnings, const GammaTable* gamma) {
  return Draw(Mode::Reduce, dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh,
              bottomUp, Active(warnings), gamma);
}

int DrawBitmapEnlargedCubic(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                            int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma) {
  const SectionView v(section);
  return v.ok ? DrawEnlargedCubic(dc, x, y, width, height, &v.ds.dsBmih, v.ds.bits, v.table, sx, sy,
                                  sw, sh, bottomUp, gamma)
              : 0;
}

int DrawBitmapEnlargedLinear(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                             int sx, int sy, int sw, int sh, int bottomUp,
                             const GammaTable* gamma) {
  const SectionView v(section);
  return v.ok ? DrawEnlargedLinear(dc, x, y, width, height, &v.ds.dsBmih, v.ds.bits, v.table, sx,
                                   sy, sw, sh, bottomUp, gamma)
              : 0;
}

int DrawBitmapEnlargedReplicated(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                                 int sx, int sy, int sw, int sh, int bottomUp,
                                 const ExposureWarnings& warnings, const GammaTable* gamma) {
  const SectionView v(section);
  return v.ok ? DrawEnlargedReplicated(dc, x, y, width, height, &v.ds.dsBmih, v.ds.bits, v.table,
                                       sx, sy, sw, sh, bottomUp, warnings, gamma)
              : 0;
}

int DrawBitmapReducedSampled(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                             int sx, int sy, int sw, int sh, int bottomUp,
                             const ExposureWarnings& warnings, const GammaTable* gamma) {
  const SectionView v(section);
  return v.ok ? DrawReducedSampled(dc, x, y, width, height, &v.ds.dsBmih, v.ds.bits, v.table, sx,
                                   sy, sw, sh, bottomUp, warnings, gamma)
              : 0;
}

void WidenBgrRow(const BYTE* bgr, int width, std::uint32_t* out) {
  for (int i = 0; i < width; ++i, bgr += 3)
    out[i] = 0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}

void DrawStorageImage(QPainter* dc, const QRect& target, const QImage& storageRows,
                      const QRect& source, bool bottomUp) {
  if (!dc || storageRows.isNull()) return;
  if (!bottomUp) {
    dc->drawImage(target, storageRows, source);
    return;
  }
  // The rows are bottom-up: mirror the painter instead of the rows.
  const int h = storageRows.height();
  dc->save();
  dc->translate(target.left(), target.top() + target.height());
  dc->scale(1, -1);
  dc->drawImage(
      QRect(0, 0, target.width(), target.height()), storageRows,
      QRect(source.left(), h - source.top() - source.height(), source.width(), source.height()));
  dc->restore();
}

int DrawDibScaled(QPainter* dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                  const BYTE* bits, int sx, int sy, int sw, int sh, int bottomUp) {
  const auto* colours =
      header ? reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + kHeaderSize)
             : nullptr;
  if (!Valid(header, bits, colours, width, height, sx, sy, sw, sh)) return 0;
  // With a colour transform on the device the region goes through a destination image too.
  const bool managed = dc && GetDeviceColorTransform(dc->device());
  if (width == sw && height == sh && !managed) {
    // The region asked for, not the whole image from its corner.
    Dib borrowed;
    borrowed.header = const_cast<BITMAPINFOHEADER*>(header);
    borrowed.bits = const_cast<BYTE*>(bits);
    const QImage rows = StorageImage(borrowed);
    borrowed.header = nullptr;
    borrowed.bits = nullptr;
    DrawStorageImage(dc, QRect(x, y, width, height), rows, QRect(sx, sy, sw, sh), bottomUp != 0);
    return rows.isNull() ? 0 : height;
  }
  // At its own size the region's pixels are copied by the sampling, never interpolated.
  if (width >= sw && height >= sh && !(width == sw && height == sh))
    return DrawEnlargedCubic(dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh,
                             bottomUp, nullptr);
  if (width <= sw && height <= sh)
    return DrawReducedSampled(dc, x, y, width, height, header, bits, colours, sx, sy, sw, sh,
                              bottomUp, ExposureWarnings{0, 0, 1, 254}, nullptr);
  return 0;
}

// ---- Dib drawing -------------------------------------------------------------------------

bool Dib::Draw(QPainter* dc, const RECT& rect, int stretchMode) const {
  if (IsEmpty() || !dc) return false;
  std::unique_ptr<Dib> wide;
  const Dib* shown = this;
  const int f = GetPixelFormat();
  if (f == kFormatRgb64 || f == kFormatGrey16Bit) {
    wide.reset(f == kFormatRgb64 ? ConvertRgb64To24() : ConvertGray16To24());
    if (!wide) return false;
    shown = wide.get();
  }
  const QImage rows = StorageImage(*shown);
  if (rows.isNull()) return false;
  const QRect target(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const QRect whole(0, 0, shown->GetWidth(), shown->GetHeight());
  dc->save();
  if (stretchMode == COLORONCOLOR || stretchMode == BLACKONWHITE)
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
  else if (stretchMode == HALFTONE)
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
  DrawStorageImage(dc, target, rows, whole, true);
  dc->restore();
  return true;
}

int Dib::DrawScaled(QPainter* dc, const RECT& rect) const {
  if (IsEmpty()) return 0;
  return DrawDibScaled(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       header, bits, 0, 0, GetWidth(), GetHeight(), 1);
}

// ---- scaling into a Dib --------------------------------------------------------------------

int ScaleDibInto(const Dib* source, Dib* target, int bottomUp) {
  if (!source || !target || source->IsEmpty() || target->IsEmpty() || target->GetBitCount() != 24)
    return 0;
  const int sw = source->GetWidth(), sh = source->GetHeight();
  const int tw = target->GetWidth(), th = target->GetHeight();
  const RGBQUAD* colours = source->GetPalette();
  if (!Valid(source->header, source->bits, colours, tw, th, 0, 0, sw, sh)) return 0;
  if (tw > sw && th > sh) {
    PixelSource src(source->header, source->bits, colours, 0, sw);
    const Region rg{0, 0, sw, sh, sh, bottomUp != 0};
    CubicEnlarge(src, rg, tw, th, [&](int t) { return target->RowFromTop(t); });
    return 1;
  }
  if (tw <= sw && th <= sh) {
    PixelSource src(source->header, source->bits, colours, 0, sw);
    const Region rg{0, 0, sw, sh, sh, bottomUp != 0};
    Canvas canvas(tw, th);
    Sample(src, rg, canvas, nullptr, true);
    for (int t = 0; t < th; ++t)
      std::memcpy(target->RowFromTop(t), canvas.Row(t), std::size_t(tw) * 3);
    return 1;
  }
  // One dimension grows while the other shrinks: enlarge to the larger of each, then reduce.
  Dib between;
  between.Create(std::max(sw, tw), std::max(sh, th), 24);
  if (between.IsEmpty()) return 0;
  {
    PixelSource src(source->header, source->bits, colours, 0, sw);
    const Region rg{0, 0, sw, sh, sh, bottomUp != 0};
    CubicEnlarge(src, rg, between.GetWidth(), between.GetHeight(),
                 [&](int t) { return between.RowFromTop(t); });
  }
  return ScaleDibInto(&between, target, 1);
}

int ScaleDibTo24(const Dib* source, Dib** out, int width, int height) {
  if (!out) return 0;
  *out = nullptr;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return 0;
  result->Create(width, height, 24);
  if (result->IsEmpty() || !ScaleDibInto(source, result.get(), 1)) return 0;
  *out = result.release();
  return 1;
}

}  // namespace imaging
