// The filtered resampler against a plain single-pass form of the same filter: one column at
// a time, one thread, no block averaging first. The fast form averages whole blocks before
// large reductions, sums in vector registers and splits the work over threads; it gives the
// same pixels where no blocks are averaged, and on pictures stays within a step of the plain
// form where they are.
#include "imaging/filtered_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/parallel.h"
#include "imaging/resize.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

double Sinc(double t) {
  const double pi = 3.14159265358979323846;
  return t == 0 ? 1.0 : std::sin(pi * t) / (pi * t);
}

double Filter(int filter, double x) {
  const double a = std::fabs(x);
  switch (filter) {
    case kFilterTriangle:
      return a < 1 ? 1 - a : 0.0;
    case kFilterMitchell:
      if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6.0;
      if (a < 2) return (-7.0 / 3.0 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6.0;
      return 0.0;
    default:  // Lanczos3
      return a < 3 ? Sinc(a) * Sinc(a / 3.0) : 0.0;
  }
}

double Support(int filter) {
  return filter == kFilterTriangle ? 1.0 : filter == kFilterMitchell ? 2.0 : 3.0;
}

struct Run {
  std::vector<int> index, weight;
};

// Contributions of one target index: mirrored source indices and 16.16 weights.
Run Contributions(int size, int target, int i, int filter) {
  const double scale = double(target) / size, support = Support(filter);
  const double width = scale < 1 ? support / scale : support, centre = i / scale;
  Run run;
  double sum = 0;
  for (int j = int(std::ceil(centre - width)); j <= int(std::floor(centre + width)); ++j) {
    const double w =
        scale < 1 ? Filter(filter, (centre - j) * scale) * scale : Filter(filter, centre - j);
    const int n = j < 0 ? -j : j >= size ? 2 * size - j - 1 : j;
    run.index.push_back(std::clamp(n, 0, size - 1));
    run.weight.push_back(int(w * 65536.0 + 0.5));
    sum += w;
  }
  if (sum != 0)
    for (int& w : run.weight) w = int(w * (1.0 / sum));
  return run;
}

// One channel's weighted sum.
BYTE Sum(const std::vector<BYTE>& values, const Run& run) {
  long long acc = 0;
  for (std::size_t k = 0; k < run.index.size(); ++k)
    acc += (long long)values[std::size_t(run.index[k])] * run.weight[k];
  return BYTE(std::clamp<long long>(acc >> 16, 0, 255));
}

// The plain single-pass form for 24-bit pictures: each target column from every row of the
// source, then down the column. Colour channels are independent except for the flat test,
// which compares whole pixels: a pixel run is flat when every channel's run is.
std::unique_ptr<Dib> Plain(const Dib& src, int tw, int th, int filter) {
  const int w = src.GetWidth(), h = src.GetHeight();
  auto out = std::make_unique<Dib>();
  out->Create(tw, th, 24);
  std::vector<BYTE> column(std::size_t(h) * 3), values;
  for (int c = 0; c < tw; ++c) {
    const Run cols = Contributions(w, tw, c, filter);
    for (int r = 0; r < h; ++r) {
      const BYTE* row = src.Row(r);
      bool flat = true;
      for (int k : cols.index)
        for (int ch = 0; ch < 3; ++ch)
          flat = flat && row[3 * k + ch] == row[3 * cols.index[0] + ch];
      for (int ch = 0; ch < 3; ++ch) {
        values.assign(std::size_t(w), 0);
        for (int x = 0; x < w; ++x) values[std::size_t(x)] = row[3 * x + ch];
        column[std::size_t(r) * 3 + std::size_t(ch)] =
            flat ? row[3 * cols.index[0] + ch] : Sum(values, cols);
      }
    }
    for (int i = 0; i < th; ++i) {
      const Run rows = Contributions(h, th, i, filter);
      bool flat = true;
      for (int k : rows.index)
        for (int ch = 0; ch < 3; ++ch)
          flat = flat && column[std::size_t(k) * 3 + std::size_t(ch)] ==
                             column[std::size_t(rows.index[0]) * 3 + std::size_t(ch)];
      for (int ch = 0; ch < 3; ++ch) {
        values.assign(std::size_t(h), 0);
        for (int r = 0; r < h; ++r)
          values[std::size_t(r)] = column[std::size_t(r) * 3 + std::size_t(ch)];
        out->Row(i)[3 * c + ch] =
            flat ? column[std::size_t(rows.index[0]) * 3 + std::size_t(ch)] : Sum(values, rows);
      }
    }
  }
  return out;
}

int LargestDifference(const Dib& a, const Dib& b) {
  int most = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth() * 3; ++x)
      most = std::max(most, std::abs(int(a.Row(y)[x]) - int(b.Row(y)[x])));
  return most;
}

// A photograph-like picture: smooth light, some texture and a few soft-edged shapes.
std::unique_ptr<Dib> Photo(int w, int h) {
  unsigned seed = 7;
  return MakeRgb24(w, h, [&](int x, int row) {
    seed = seed * 1103515245u + 12345u;
    const int noise = int((seed >> 16) % 7) - 3;
    const double fx = double(x) / w, fy = double(row) / h;
    const double disc = std::clamp((0.25 - std::hypot(fx - 0.6, fy - 0.45)) * 40, 0.0, 1.0);
    auto channel = [&](double base) {
      return BYTE(std::clamp(int(base * (1 - disc) + 200 * disc) + noise, 0, 255));
    };
    return Bgr{channel(60 + 120 * fy), channel(90 + 80 * fx * fy), channel(200 - 120 * fx)};
  });
}

struct Threads {
  explicit Threads(int n) { SetWorkerThreads(n); }
  ~Threads() { SetWorkerThreads(0); }
};

}  // namespace

TEST(FilteredResample, WithinOneStepOfThePlainSinglePass) {
  const auto photo = Photo(301, 203);
  struct Case {
    int w, h, filter;
    int most;  // largest difference allowed, in steps
  };
  const Case cases[] = {
      // Without block averaging the sums are the same: not a step apart.
      {150, 101, kFilterLanczos3, 0},
      {452, 305, kFilterLanczos3, 0},  // enlargement
      {75, 50, kFilterMitchell, 0},
      // Blocks of 2 x 2 and more first.
      {64, 40, kFilterTriangle, 1},
      {37, 25, kFilterLanczos3, 1},
      {20, 101, kFilterMitchell, 1},  // one axis averaged, the other not
      // A 33-fold reduction turns the disc's soft edge into a hard one, where the blocks
      // blur a little more than the filter alone.
      {9, 7, kFilterLanczos3, 3},
  };
  for (const auto& c : cases) {
    const auto plain = Plain(*photo, c.w, c.h, c.filter);
    for (int threads : {1, 8}) {
      Threads setting(threads);
      std::unique_ptr<Dib> fast(ResampleDib(photo.get(), c.w, c.h, c.filter));
      ASSERT_TRUE(fast);
      EXPECT_LE(LargestDifference(*fast, *plain), c.most)
          << c.w << " x " << c.h << " filter " << c.filter << ", " << threads << " threads";
    }
  }
}

// The same pixels whether the 8-bit passes run in vector registers or not, on widths and
// heights that leave every kind of remainder, grey and colour, and whatever the threads.
TEST(FilteredResample, VectorAndPlainKernelsAndThreadsAgree) {
  const auto colour = TestPicture(203, 77);
  const auto grey =
      MakeGrey8(131, 59, [](int x, int row) { return BYTE((x * 7 + row * 13) % 256); });
  for (const Dib* source : {colour.get(), grey.get()})
    for (auto [w, h] : {std::pair{50, 19}, std::pair{17, 71}, std::pair{301, 9}, std::pair{3, 3}})
      for (int filter : {kFilterBox, kFilterLanczos3, kFilterBSpline}) {
        std::unique_ptr<Dib> reference;
        for (bool vector : {false, true})
          for (int threads : {1, 8}) {
            resample::UseVectorKernels(vector);
            Threads setting(threads);
            std::unique_ptr<Dib> r(ResampleDib(source, w, h, filter));
            ASSERT_TRUE(r);
            if (!reference)
              reference = std::move(r);
            else
              EXPECT_TRUE(SamePixels(*r, *reference))
                  << w << " x " << h << " filter " << filter << (vector ? " vector" : "") << ", "
                  << threads << " threads";
          }
        resample::UseVectorKernels(true);
      }
}

// Planes of several megabytes come straight from the system rather than the heap: the
// result is the same, whatever the threads, and flat areas stay exact.
TEST(FilteredResample, LargePlanes) {
  const auto picture = MakeRgb24(2400, 1100, [](int x, int row) {
    return x < 1200 ? Bgr{10, 200, 30} : Bgr{BYTE(x % 251), BYTE(row % 241), 90};
  });
  std::unique_ptr<Dib> reference;
  for (int threads : {1, 8}) {
    Threads setting(threads);
    std::unique_ptr<Dib> r(ResampleDib(picture.get(), 1300, 1000, kFilterLanczos3));
    ASSERT_TRUE(r);
    EXPECT_EQ(At(*r, 100, 500), (Bgr{10, 200, 30}));
    if (!reference)
      reference = std::move(r);
    else
      EXPECT_TRUE(SamePixels(*r, *reference));
  }
}
