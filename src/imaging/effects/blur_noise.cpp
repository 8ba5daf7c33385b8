#include "imaging/effects/blur_noise.h"

#include <algorithm>
#include <vector>

#include "imaging/colour/filters.h"
#include "imaging/effects/effect.h"
#include "imaging/vector_clones.h"

namespace imaging {
namespace {

struct Sample {
  int x, y;
  BYTE b, g, r;
  bool gap;
};

}  // namespace

Dib* MotionBlurDib(const Dib* source, int angle, int length, DibProgressProc progress,
                   DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  ClampInt(&length, 1, 100);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    LineTable table;
    table.Init(progress, context, 0, 0.5);
    const BITMAPINFOHEADER header = Header24(s);
    if (!table.Build(s.width, s.height, angle, &header, s.bits)) return false;
    const int n = table.count, step = table.direction;
    const Progress p{progress, context};
    // Every pixel lies on exactly one line, so lines can be blurred apart.
    const auto body = [&](int i) {
      const LineTable::Line& line = table.lines[i];
      if (line.first < 0) return;
      const int count = line.last - line.first + 1;
      thread_local std::vector<long long> prefix;
      prefix.assign(std::size_t(count + 1) * 3, 0);
      for (int k = 0; k < count; ++k) {
        const LineTable::Point& pt = line.points[line.first + k];
        prefix[std::size_t(k + 1) * 3] = prefix[std::size_t(k) * 3] + pt.blue;
        prefix[std::size_t(k + 1) * 3 + 1] = prefix[std::size_t(k) * 3 + 1] + pt.green;
        prefix[std::size_t(k + 1) * 3 + 2] = prefix[std::size_t(k) * 3 + 2] + pt.red;
      }
      for (int k = 0; k < count; ++k) {
        // The window runs from the point `length` points along the line's direction.
        const int lo = step > 0 ? k : std::max(0, k - length + 1);
        const int hi = step > 0 ? std::min(count - 1, k + length - 1) : k;
        const long long kept = hi - lo + 1;
        const LineTable::Point& pt = line.points[line.first + k];
        BYTE* o = d.Row(pt.y) + 3 * pt.x;
        for (int c = 0; c < 3; ++c)
          o[c] = BYTE((prefix[std::size_t(hi + 1) * 3 + std::size_t(c)] -
                       prefix[std::size_t(lo) * 3 + std::size_t(c)]) /
                      kept);
      }
    };
    return ForRowsReporting(n, std::size_t(std::max(s.width, s.height)) * 6, body,
                            [&](int i) { return p(n + i, 2 * n); });
  });
}

namespace {

struct Write {
  int x, y;
  BYTE b, g, r;
};

// One ring of the radial blur: its samples around the centre and the averages written back
// at their positions, in sample order.
class RadialRing {
 public:
  RadialRing(const Raster& source, int cx, int cy, std::size_t capacity, int angle, bool clockwise)
      : s_(source), cx_(cx), cy_(cy), capacity_(capacity), angle_(angle), clockwise_(clockwise) {}

  void Blur(int r, std::vector<Write>& out) {
    Collect(r);
    out.clear();
    const int k = int(ring_.size());
    if (k == 0) return;
    Prepare();
    const int D = int(r * angle_ * 0.01745) + 1;
    long long S[3] = {0, 0, 0};
    int n = 0;
    bool g = true;
    out.reserve(std::size_t(k));
    for (int i = 0; i < k; ++i) {
      const bool slide = clockwise_ ? (n == D && i + D < k && !ring_[std::size_t(i)].gap && !g)
                                    : (n == D && n < i && !ring_[std::size_t(i)].gap && !g);
      if (slide) {
        const Sample& in = ring_[std::size_t(clockwise_ ? i + D - 1 : i)];
        const Sample& gone = ring_[std::size_t(clockwise_ ? i - 1 : i - D)];
        S[0] += in.b - gone.b, S[1] += in.g - gone.g, S[2] += in.r - gone.r;
      } else {
        // Samples from i on (backward without the clockwise flag), wrapping once, until D
        // were added or one with a gap mark was added.
        const int limit = std::min(D, k);
        const int gapAt = clockwise_ ? forwardGap_[std::size_t(i)] : backwardGap_[std::size_t(i)];
        g = gapAt < limit;
        n = g ? gapAt + 1 : limit;
        const int first = clockwise_ ? i : i - n + 1 + (i - n + 1 < 0 ? k : 0);
        for (int c = 0; c < 3; ++c)
          S[c] = prefix_[std::size_t(first + n) * 3 + std::size_t(c)] -
                 prefix_[std::size_t(first) * 3 + std::size_t(c)];
      }
      const int div = n == 0 ? 1 : n;
      const Sample& at = ring_[std::size_t(i)];
      out.push_back({at.x, at.y, BYTE(S[0] / div), BYTE(S[1] / div), BYTE(S[2] / div)});
    }
  }

 private:
  void Collect(int r) {
    ring_.clear();
    const double step = std::atan2(0.4, double(r));
    bool gap = false;
    for (double a = 0; a < 6.283184; a += step) {
      const int px = int(r * std::cos(a)) + cx_, py = int(r * std::sin(a)) + cy_;
      if (px < 0 || px >= s_.width || py < 0 || py >= s_.height) {
        gap = true;
        continue;
      }
      if (ring_.size() >= capacity_) continue;
      const BYTE* in = s_.Row(py) + 3 * px;
      ring_.push_back({px, py, in[0], in[1], in[2], gap});
      gap = false;
    }
  }

  // Prefix sums over the ring laid out twice, and the distance from each sample to the next
  // gap mark forward and backward (k or more when there is none).
  void Prepare() {
    const int k = int(ring_.size());
    prefix_.assign(std::size_t(2 * k + 1) * 3, 0);
    for (int j = 0; j < 2 * k; ++j) {
      const Sample& v = ring_[std::size_t(j % k)];
      prefix_[std::size_t(j + 1) * 3] = prefix_[std::size_t(j) * 3] + v.b;
      prefix_[std::size_t(j + 1) * 3 + 1] = prefix_[std::size_t(j) * 3 + 1] + v.g;
      prefix_[std::size_t(j + 1) * 3 + 2] = prefix_[std::size_t(j) * 3 + 2] + v.r;
    }
    forwardGap_.assign(std::size_t(k), 0);
    backwardGap_.assign(std::size_t(k), 0);
    int next = 2 * k;  // in the doubled ring
    std::vector<int> ahead(std::size_t(2 * k));
    for (int j = 2 * k - 1; j >= 0; --j) {
      if (ring_[std::size_t(j % k)].gap) next = j;
      ahead[std::size_t(j)] = next - j;
    }
    int last = -1 - k;
    std::vector<int> behind(std::size_t(2 * k));
    for (int j = 0; j < 2 * k; ++j) {
      if (ring_[std::size_t(j % k)].gap) last = j;
      behind[std::size_t(j)] = j - last;
    }
    for (int i = 0; i < k; ++i) {
      forwardGap_[std::size_t(i)] = ahead[std::size_t(i)];
      backwardGap_[std::size_t(i)] = behind[std::size_t(i + k)];
    }
  }

  const Raster& s_;
  int cx_, cy_;
  std::size_t capacity_;
  int angle_;
  bool clockwise_;
  std::vector<Sample> ring_;
  std::vector<long long> prefix_;
  std::vector<int> forwardGap_, backwardGap_;
};

// Runs compute(item, writes) for items [0, count) in parallel chunks, then applies each
// item's writes in item order and reports it with its number of writes, so that later items
// overwrite earlier ones exactly as a sequential loop would.
template <typename Compute, typename Report>
bool InOrderWrites(int count, const Raster& d, Compute compute, Report report) {
  constexpr int kChunk = 64;
  std::vector<std::vector<Write>> writes(kChunk);
  for (int first = 0; first < count; first += kChunk) {
    const int n = std::min(kChunk, count - first);
    ParallelBands(n, std::size_t(1) << 16, [&](int a, int b) {
      for (int j = a; j < b; ++j) compute(first + j, writes[std::size_t(j)]);
    });
    for (int j = 0; j < n; ++j) {
      for (const Write& wr : writes[std::size_t(j)]) {
        BYTE* o = d.Row(wr.y) + 3 * wr.x;
        o[0] = wr.b, o[1] = wr.g, o[2] = wr.r;
      }
      if (!report(first + j, int(writes[std::size_t(j)].size()))) return false;
    }
  }
  return true;
}

}  // namespace

Dib* RadialBlurDib(const Dib* source, int x, int y, int angle, int clockwise,
                   DibProgressProc progress, DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&angle, 1, 360);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    // Pixels no ring reaches keep their source value.
    CopyRows(d, s);
    const int cx = int(x * 0.001 * w), cy = int(y * 0.001 * h);
    auto far = [](double a, double b) { return int(std::sqrt(a * a + b * b)); };
    const int rings =
        std::max({far(cx, cy), far(h - cy, cx), far(w - cx, cy), far(h - cy, w - cx)}) + 2;
    const std::size_t capacity = std::size_t(3) * (1 + std::size_t(rings * 6.283184));
    const Progress p{progress, context};
    return InOrderWrites(
        rings, d,
        [&](int r, std::vector<Write>& out) {
          RadialRing ring(s, cx, cy, capacity, angle, clockwise != 0);
          ring.Blur(r, out);
        },
        [&](int r, int) { return p(r, rings); });
  });
}

Dib* ZoomBlurDib(const Dib* source, int x, int y, int amount, int zoomIn, DibProgressProc progress,
                 DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&amount, 1, 1000);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double diag = Diagonal(w, h);
    const int cx = int(x * 0.001 * w), cy = int(y * 0.001 * h);
    const int L = std::max(1, int(amount * 0.001 * (diag * 0.2)));
    const std::size_t capacity = std::size_t(2 * diag);
    CopyRows(d, s);
    // Rays start on the left edge, the top, the right edge and the bottom, in that order.
    const int starts[4] = {h + 1, w + 1, h + 1, w + 1};
    const int rays = starts[0] + starts[1] + starts[2] + starts[3];
    auto edgeOf = [&](int ray, int* t) {
      int e = 0;
      while (ray >= starts[e]) ray -= starts[e++];
      *t = ray;
      return e;
    };
    const auto blurRay = [&](int ray, std::vector<Write>& out) {
      int t;
      const int e = edgeOf(ray, &t);
      const int sx = e == 0 ? 0 : (e == 2 ? w : t), sy = e == 1 ? h : (e == 3 ? 0 : t);
      const double dx = sx - cx, dy = sy - cy;
      const double dist = std::sqrt(dx * dx + dy * dy);
      thread_local std::vector<Sample> points;
      thread_local std::vector<long long> prefix;
      points.clear();
      if (dist > 0) {
        const double a = std::atan2(dy, dx), ca = std::cos(a), sa = std::sin(a);
        for (double r = dist; r > 0 && points.size() < capacity; r -= 1) {
          const int px = int(r * ca) + cx, py = int(r * sa) + cy;
          if (px < 0 || px >= w || py < 0 || py >= h) continue;
          const BYTE* in = s.Row(py) + 3 * px;
          points.push_back({px, py, in[0], in[1], in[2], false});
        }
      }
      const int n = int(points.size());
      prefix.assign(std::size_t(n + 1) * 3, 0);
      for (int k = 0; k < n; ++k) {
        prefix[std::size_t(k + 1) * 3] = prefix[std::size_t(k) * 3] + points[std::size_t(k)].b;
        prefix[std::size_t(k + 1) * 3 + 1] =
            prefix[std::size_t(k) * 3 + 1] + points[std::size_t(k)].g;
        prefix[std::size_t(k + 1) * 3 + 2] =
            prefix[std::size_t(k) * 3 + 2] + points[std::size_t(k)].r;
      }
      out.clear();
      out.reserve(std::size_t(n));
      for (int k = 0; k < n; ++k) {
        // Up to L points from k toward the border (zoom in) or toward the centre.
        const int lo = zoomIn ? std::max(0, k - L + 1) : k;
        const int hi = zoomIn ? k : std::min(n - 1, k + L - 1);
        const long long kept = hi - lo + 1;
        BYTE avg[3];
        for (int c = 0; c < 3; ++c)
          avg[c] = BYTE((prefix[std::size_t(hi + 1) * 3 + std::size_t(c)] -
                         prefix[std::size_t(lo) * 3 + std::size_t(c)]) /
                        kept);
        out.push_back({points[std::size_t(k)].x, points[std::size_t(k)].y, avg[0], avg[1], avg[2]});
      }
    };
    const Progress p{progress, context};
    return InOrderWrites(rays, d, blurRay, [&](int ray, int n) {
      int t;
      const int e = edgeOf(ray, &t);
      return p(n * (e + 1), 4 * n);
    });
  });
}

Dib* DiffuseDib(const Dib* source, int horizontal, int vertical, int seed, DibProgressProc progress,
                DibProgressContext context) {
  ClampInt(&horizontal, 0, 1000);
  ClampInt(&vertical, 0, 1000);
  ClampInt(&seed, 1, 999);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double diag = Diagonal(w, h);
    const int mx = int(diag * horizontal * 0.0001), my = int(diag * vertical * 0.0001);
    const int fx = mx ? std::max(1, 32767 / mx) : 1, fy = my ? std::max(1, 32767 / my) : 1;
    platform::SeedRand(UINT(seed));
    const Progress p{progress, context};
    for (int row = 0; row < h; ++row) {
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        int ox = 0, oy = 0;
        if (mx) ox = platform::Rand() / fx - mx / 2;
        if (my) oy = platform::Rand() / fy - my / 2;
        if (col + ox < 0 || col + ox >= w) ox = 0;
        if (row + oy < 0 || row + oy >= h) oy = 0;
        CopyPixel24(out + 3 * col, s.Row(row + oy) + 3 * (col + ox));
      }
      if (!p(row, h)) return false;
    }
    return true;
  });
}

Dib* LinearBlurDib(const Dib* source, int angle, int amount, DibProgressProc progress,
                   DibProgressContext context) {
  const int turned = ((angle % 360) + 360) % 360;
  return MotionBlurDib(source, turned, amount, progress, context);
}

Dib* StretchBlurDib(const Dib* source, int amountX, int amountY, int seed, DibProgressProc progress,
                    DibProgressContext context) {
  return DiffuseDib(source, amountX, amountY, seed, progress, context);
}

namespace {

// One 24-bit row of the unsharp mask: each pixel moves away from its blurred self by the
// amount, where the difference of their channel sums passes the threshold. A function of its
// own, so that the stores into the row are not taken for changes of the settings.
void UnsharpRow24(const BYTE* __restrict in, const BYTE* __restrict blurred, BYTE* __restrict out,
                  int width, double k, int threshold) {
  for (int x = 0; x < width; ++x, in += 3, blurred += 3, out += 3) {
    const int a =
        int(((blurred[0] + blurred[1] + blurred[2]) - (in[0] + in[1] + in[2])) * (1.0 / 3));
    const int v = std::abs(a) > threshold ? int(k * a) : 0;
    for (int c = 0; c < 3; ++c) out[c] = ClampByte(in[c] - v);
  }
}

}  // namespace

Dib* UnsharpMaskDib(const Dib* source, int amount, int radius, int threshold,
                    DibProgressProc progress, DibProgressContext context) {
  ClampInt(&amount, 1, 300);
  ClampInt(&radius, 1, 30);
  ClampInt(&threshold, 0, 255);
  if (source == nullptr) return nullptr;
  const bool wide = Is64(*source);
  if (!wide && !Is24(*source)) return nullptr;
  if (wide) threshold = int(threshold * (1.0 / 255) * 65535);
  std::unique_ptr<Dib> result(NewDibLike(*source));
  std::unique_ptr<Dib> blurred(NewDibLike(*source));
  if (!result || !blurred) return nullptr;
  const Raster s = RasterOf(*source), b = RasterOf(*blurred), d = RasterOf(*result);
  if (!GaussianBlur(s, b, radius, progress, context)) return nullptr;
  const double k = amount * 0.01;
  const bool ok = RowsInParallel(s, std::size_t(s.width) * 8, {progress, context}, [&](int row) {
    if (!wide) {
      UnsharpRow24(s.Row(row), b.Row(row), d.Row(row), s.width, k, threshold);
      return;
    }
    for (int x = 0; x < s.width; ++x) {
      const WORD* in = s.Row16(row) + 4 * x;
      const WORD* bl = b.Row16(row) + 4 * x;
      WORD* out = d.Row16(row) + 4 * x;
      const int a = int(((bl[0] + bl[1] + bl[2]) - (in[0] + in[1] + in[2])) * (1.0 / 3));
      const int v = std::abs(a) > threshold ? int(k * a) : 0;
      for (int c = 0; c < 3; ++c) out[c] = ClampWord(in[c] - v);
      out[3] = in[3];
    }
  });
  return ok ? result.release() : nullptr;
}

Dib* AddNoiseDib(const Dib* source, int intensity, int proximity, int adjustColour, int adjustArea,
                 int monochrome, COLORREF noiseColour, COLORREF areaColour, int seed,
                 DibProgressProc progress, DibProgressContext context) {
  ClampInt(&intensity, 1, 1000);
  ClampInt(&proximity, 1, 255);
  ClampInt(&seed, 1, 999);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    platform::SeedRand(UINT(seed));
    const int kR = 32767 / std::max<int>(GetRValue(noiseColour), 1);
    const int kG = 32767 / std::max<int>(GetGValue(noiseColour), 1);
    const int kB = 32767 / std::max<int>(GetBValue(noiseColour), 1);
    const int aR = GetRValue(areaColour), aG = GetGValue(areaColour), aB = GetBValue(areaColour);
    const int A = proximity, spread = std::max(1, 32767 / (2 * A));
    const Progress p{progress, context};
    for (int row = 0; row < s.height; ++row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int x = 0; x < s.width; ++x, in += 3, out += 3) {
        const int B = in[0], G = in[1], R = in[2];
        int m = adjustArea ? 3 * (std::abs(aG - G) + std::abs(aR - R) + std::abs(aB - B)) : 0;
        m += platform::Rand() / 32;
        if (intensity < m) {
          CopyPixel24(out, in);
          continue;
        }
        if (monochrome) {
          const int n = platform::Rand() / spread - A;
          out[0] = out[1] = out[2] = ClampByte(R + n);
          continue;
        }
        int nr = R + (platform::Rand() / spread - A);
        int ng = G + (platform::Rand() / spread - A);
        int nb = B + (platform::Rand() / spread - A);
        if (adjustColour) {
          nr += platform::Rand() / kR;
          ng += platform::Rand() / kG;
          nb += platform::Rand() / kB;
        }
        out[0] = ClampByte(nb), out[1] = ClampByte(ng), out[2] = ClampByte(nr);
      }
      if (!p(row, s.height)) return false;
    }
    return true;
  });
}

BYTE MedianOfBytes(BYTE* values, int n) {
  if (n <= 16) {
    // A filter's window at the picture's edge: sorting a few bytes by insertion costs less
    // than setting up a selection.
    for (int i = 1; i < n; ++i) {
      const BYTE v = values[i];
      int j = i;
      for (; j > 0 && values[j - 1] > v; --j) values[j] = values[j - 1];
      values[j] = v;
    }
    return values[(n - 1) / 2];
  }
  std::nth_element(values, values + (n - 1) / 2, values + n);
  return values[(n - 1) / 2];
}

namespace {

// The median routines' rules written as minimum and maximum of bytes, so that the row loops
// below run on vectors: a sort per pixel and channel cost tens of times more.
inline BYTE Lo(BYTE a, BYTE b) {
  return a < b ? a : b;
}
inline BYTE Hi(BYTE a, BYTE b) {
  return a < b ? b : a;
}
inline BYTE Median3(BYTE a, BYTE b, BYTE c) {
  return Hi(Lo(a, b), Lo(Hi(a, b), c));
}

// Of the four values a..d, the pairs' larger minimum and smaller maximum are the second and
// third in order; the middle of five is the middle of those two and e.
inline BYTE Median5(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  return Median3(e, Hi(Lo(a, b), Lo(c, d)), Lo(Hi(a, b), Hi(c, d)));
}

// The filters of one row's inner bytes: `up`, `mid` and `down` point at the same byte of the
// rows above, at and below the output row, and a pixel's neighbours lie 3 bytes away.
using MedianRow = void (*)(const BYTE*, const BYTE*, const BYTE*, BYTE*, int);

// The 3 x 3 box: with each column of three sorted, the median of the nine is the median of
// the columns' largest minimum, median of medians and smallest maximum. Each column serves
// three output pixels, so the columns of a stretch of the row are sorted once into small
// buffers (kept in the first level of cache) and the outputs combine them: half the work of
// sorting the three columns for every pixel.
PICORA_AVX2_CLONES
void SortColumns(const BYTE* __restrict up, const BYTE* __restrict mid, const BYTE* __restrict down,
                 BYTE* __restrict lo, BYTE* __restrict md, BYTE* __restrict hi, int count) {
  for (int i = 0; i < count; ++i) {
    const BYTE a = Lo(up[i], mid[i]), b = Hi(up[i], mid[i]);
    const BYTE c = Hi(a, down[i]);
    lo[i] = Lo(a, down[i]);
    md[i] = Lo(b, c);
    hi[i] = Hi(b, c);
  }
}

PICORA_AVX2_CLONES
void CombineColumns(const BYTE* __restrict lo, const BYTE* __restrict md, const BYTE* __restrict hi,
                    BYTE* __restrict out, int count) {
  for (int i = 0; i < count; ++i) {
    const BYTE l = Hi(Hi(lo[i], lo[i + 3]), lo[i + 6]);
    const BYTE m = Median3(md[i], md[i + 3], md[i + 6]);
    const BYTE h = Lo(Lo(hi[i], hi[i + 3]), hi[i + 6]);
    out[i] = Median3(l, m, h);
  }
}

void BoxRow(const BYTE* up, const BYTE* mid, const BYTE* down, BYTE* out, int count) {
  constexpr int kStretch = 2048;
  BYTE lo[kStretch + 6], md[kStretch + 6], hi[kStretch + 6];
  for (int first = 0; first < count; first += kStretch) {
    const int n = std::min(kStretch, count - first);
    // The columns from one pixel before the stretch to one after it.
    SortColumns(up + first - 3, mid + first - 3, down + first - 3, lo, md, hi, n + 6);
    CombineColumns(lo, md, hi, out + first, n);
  }
}

PICORA_AVX2_CLONES
void PlusRow(const BYTE* __restrict up, const BYTE* __restrict mid, const BYTE* __restrict down,
             BYTE* __restrict out, int count) {
  for (int i = 0; i < count; ++i) out[i] = Median5(mid[i - 3], mid[i + 3], up[i], down[i], mid[i]);
}

PICORA_AVX2_CLONES
void CrossRow(const BYTE* __restrict up, const BYTE* __restrict mid, const BYTE* __restrict down,
              BYTE* __restrict out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = Median5(up[i - 3], up[i + 3], down[i - 3], down[i + 3], mid[i]);
}

}  // namespace

Dib* RemoveNoiseDib(const Dib* source, int pattern, DibProgressProc progress,
                    DibProgressContext context) {
  ClampInt(&pattern, 0, 2);
  static const int box[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  static const int plus[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  static const int cross[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int(*offsets)[2] = pattern == 0 ? box : (pattern == 1 ? plus : cross);
  const int count = pattern == 0 ? 9 : 5;
  const MedianRow inner = pattern == 0 ? BoxRow : (pattern == 1 ? PlusRow : CrossRow);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    // A pixel on the edge: the median of the neighbours that are inside the picture.
    const auto edge = [&](int row, int col) {
      const bool corner = (col == 0 || col == w - 1) && (row == 0 || row == h - 1);
      if (pattern == 2 && corner && (w > 1 || h > 1)) {
        CopyPixel24(d.Row(row) + 3 * col,
                    s.Row(row) + 3 * col);  // not defined by the diagonal pattern
        return;
      }
      for (int c = 0; c < 3; ++c) {
        BYTE values[9];
        int n = 0;
        for (int k = 0; k < count; ++k) {
          const int x = col + offsets[k][0], y = row + offsets[k][1];
          if (x >= 0 && x < w && y >= 0 && y < h) values[n++] = s.Row(y)[3 * x + c];
        }
        d.Row(row)[3 * col + c] = MedianOfBytes(values, n);
      }
    };
    // On vectors a row costs about two plain operations per pixel: a job of this size is cut
    // into few rounds, so that the threads do not spend it waiting for each other.
    return RowsInParallel(s, std::size_t(w) * 2, {progress, context}, [&](int row) {
      if (row == 0 || row == h - 1 || w < 3) {
        for (int col = 0; col < w; ++col) edge(row, col);
        return;
      }
      edge(row, 0);
      inner(s.Row(row - 1) + 3, s.Row(row) + 3, s.Row(row + 1) + 3, d.Row(row) + 3, 3 * (w - 2));
      edge(row, w - 1);
    });
  });
}

}  // namespace imaging
