// The fast median and Gaussian filters against plain per-pixel reference forms of the same
// rules, over pictures made by ImageMagick (plasma with impulse noise: smooth areas, steps and
// lone extremes) of odd sizes, so that every edge, corner and vector tail is met.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../test_images.h"
#include "imaging/colour/filters.h"
#include "imaging/effects/blur_noise.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// A seeded plasma of w x h with impulse noise, as binary PPM bytes from convert: the same
// picture every run.
std::vector<BYTE> Plasma(int w, int h) {
  QProcess run;
  run.start("convert", QStringList{"-seed", "11", "-size", QString("%1x%2").arg(w).arg(h),
                                   "plasma:", "-attenuate", "0.3", "+noise", "Impulse", "-depth",
                                   "8", "ppm:-"});
  if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
      run.exitCode() != 0)
    return {};
  const QByteArray out = run.readAllStandardOutput();
  // "P6\n<w> <h>\n255\n" then the samples.
  int newlines = 0, at = 0;
  while (at < out.size() && newlines < 3)
    if (out[at++] == '\n') ++newlines;
  const std::size_t size = std::size_t(w) * std::size_t(h) * 3;
  if (!out.startsWith("P6") || std::size_t(out.size() - at) != size) return {};
  return std::vector<BYTE>(out.begin() + at, out.end());
}

// The picture's bytes laid into the rows of a Dib of `bpp` bits, cycling through them.
DibPtr Fill(const std::vector<BYTE>& bytes, int w, int h, int bpp) {
  DibPtr d(new Dib);
  RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  if (bpp == 8)
    d->Create(w, h, 8, 256, grey);
  else
    d->Create(w, h, bpp);
  const int rowBytes = w * bpp / 8;
  std::size_t k = 0;
  for (int row = 0; row < h; ++row)
    for (int i = 0; i < rowBytes; ++i) d->Row(row)[i] = bytes[k++ % bytes.size()];
  return d;
}

// ---- the median: every pixel's in-picture neighbours sorted ----

DibPtr ReferenceMedian(const Dib& s, int pattern) {
  static const int box[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  static const int plus[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  static const int cross[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int(*offsets)[2] = pattern == 0 ? box : (pattern == 1 ? plus : cross);
  const int count = pattern == 0 ? 9 : 5;
  const int w = s.GetWidth(), h = s.GetHeight();
  DibPtr d(NewDibLike(s));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const bool corner = (col == 0 || col == w - 1) && (row == 0 || row == h - 1);
      for (int c = 0; c < 3; ++c) {
        BYTE v[9];
        int n = 0;
        for (int k = 0; k < count; ++k) {
          const int x = col + offsets[k][0], y = row + offsets[k][1];
          if (x >= 0 && x < w && y >= 0 && y < h) v[n++] = s.Row(y)[3 * x + c];
        }
        // At most nine values: sorted in place by insertion, the plainest reference.
        for (int i = 1; i < n; ++i)
          for (int j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
        // The diagonal pattern leaves the corners as they were.
        d->Row(row)[3 * col + c] =
            pattern == 2 && corner && (w > 1 || h > 1) ? s.Row(row)[3 * col + c] : v[(n - 1) / 2];
      }
    }
  return d;
}

// The first pixel (x, storage row) where two images of the same shape differ, or "".
std::string FirstDifference(const Dib& a, const Dib& b) {
  const int bytes = a.GetWidth() * a.GetBitCount() / 8, step = std::max(1, a.GetBitCount() / 8);
  for (int row = 0; row < a.GetHeight(); ++row)
    for (int i = 0; i < bytes; ++i)
      if (a.Row(row)[i] != b.Row(row)[i])
        return "pixel " + std::to_string(i / step) + ", storage row " + std::to_string(row) + ": " +
               std::to_string(a.Row(row)[i]) + " against " + std::to_string(b.Row(row)[i]);
  return "";
}

TEST(MedianAgainstReference, EverySizeAndPattern) {
  // 1 and 2 wide or high: only edges; 3: one inner row or column; the wider ones run the row
  // loops with tails of every length; the last is large enough to be split over threads.
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 6},  {7, 1},  {2, 2},  {3, 3},   {2, 9},    {5, 3},
               {4, 7}, {17, 5}, {33, 4}, {70, 9}, {97, 61}, {701, 801}};
  for (const auto& size : sizes) {
    const std::vector<BYTE> bytes = Plasma(size.w, size.h);
    ASSERT_FALSE(bytes.empty()) << "ImageMagick's convert is needed";
    DibPtr src = Fill(bytes, size.w, size.h, 24);
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", pattern " +
                   std::to_string(pattern));
      DibPtr fast(RemoveNoiseDib(src.get(), pattern));
      ASSERT_TRUE(fast);
      DibPtr reference = ReferenceMedian(*src, pattern);
      EXPECT_EQ(FirstDifference(*fast, *reference), "");
    }
  }
}

// ---- the Gaussian: the kernel of its radius, run over the columns and then the rows ----

// w(-n)..w(n-1), the weights of a blur of this radius.
std::vector<std::int64_t> Weights(int radius) {
  const double sigma = radius / std::sqrt(2.0 * std::log(255.0));
  const int n = int(std::ceil(std::sqrt(2.0 * sigma * sigma * std::log(255.0))));
  std::vector<std::int64_t> w;
  for (int t = -n; t < n; ++t)
    w.push_back(t == 0 ? 255
                       : std::int64_t(255.0 * std::exp(-double(t) * t / (2.0 * sigma * sigma))));
  return w;
}

// One pass: each sample the truncated weighted mean of its window along `step` samples, the
// window's samples beyond the picture taken from the edge.
template <typename Get, typename Put>
void Pass(int length, const std::vector<std::int64_t>& w, Get get, Put put) {
  const int n = int(w.size() / 2);
  std::int64_t total = 0;
  for (auto v : w) total += v;
  for (int k = 0; k < length; ++k) {
    std::int64_t sum = 0;
    for (int t = -n; t < n; ++t)
      sum += w[std::size_t(t + n)] * get(std::clamp(k + t, 0, length - 1));
    put(k, sum / total);
  }
}

DibPtr ReferenceBlur(const Dib& s, int radius) {
  const auto w = Weights(radius);
  const int bpp = s.GetBitCount(), wide = bpp == 16 || bpp == 64;
  const int channels = wide ? bpp / 16 : bpp / 8, width = s.GetWidth(), height = s.GetHeight();
  const auto get = [&](const Dib& d, int x, int row, int c) -> std::int64_t {
    return wide ? reinterpret_cast<const WORD*>(d.Row(row))[x * channels + c]
                : d.Row(row)[x * channels + c];
  };
  const auto put = [&](Dib& d, int x, int row, int c, std::int64_t v) {
    if (wide)
      reinterpret_cast<WORD*>(d.Row(row))[x * channels + c] = WORD(v);
    else
      d.Row(row)[x * channels + c] = BYTE(v);
  };
  DibPtr columns(NewDibLike(s)), out(NewDibLike(s));
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < channels; ++c)
      Pass(
          height, w, [&](int row) { return get(s, x, row, c); },
          [&](int row, std::int64_t v) { put(*columns, x, row, c, v); });
  for (int row = 0; row < height; ++row)
    for (int c = 0; c < channels; ++c)
      Pass(
          width, w, [&](int x) { return get(*columns, x, row, c); },
          [&](int x, std::int64_t v) { put(*out, x, row, c, v); });
  return out;
}

TEST(GaussianAgainstReference, EveryDepthSizeAndRadius) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 9}, {11, 1}, {3, 3}, {7, 5}, {31, 17}, {97, 61}};
  const int radii[] = {1, 2, 3, 5, 10, 25};
  for (const auto& size : sizes) {
    const std::vector<BYTE> bytes = Plasma(size.w, size.h);
    ASSERT_FALSE(bytes.empty()) << "ImageMagick's convert is needed";
    for (int bpp : {8, 24, 32, 64}) {
      DibPtr src = Fill(bytes, size.w, size.h, bpp);
      for (int radius : radii) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", " +
                     std::to_string(bpp) + " bits, radius " + std::to_string(radius));
        DibPtr fast(NewDibLike(*src));
        ASSERT_EQ(GaussianBlur(RasterOf(*src), RasterOf(*fast), radius), 1);
        DibPtr reference = ReferenceBlur(*src, radius);
        EXPECT_EQ(FirstDifference(*fast, *reference), "");
      }
    }
  }
}

}  // namespace
