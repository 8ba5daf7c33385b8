#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/colour/filters.h"

namespace imaging {
namespace {

// The 2n weights w(-n)..w(n-1) of a blur of this radius; w(n) is not used, so the window
// reaches n samples before the centre and n - 1 after it.
std::vector<int> BlurWeights(int radius) {
  const double sigma = radius / std::sqrt(2.0 * std::log(255.0));
  const int n = int(std::ceil(std::sqrt(2.0 * sigma * sigma * std::log(255.0))));
  std::vector<int> w(std::size_t(2 * n));
  for (int t = -n; t < n; ++t)
    w[std::size_t(t + n)] =
        t == 0 ? 255 : int(255.0 * std::exp(-double(t) * t / (2.0 * sigma * sigma)));
  return w;
}

template <typename Sample, typename Acc>
class Blur {
 public:
  Blur(const Raster& source, const Raster& result, const std::vector<int>& weights, int channels)
      : src_(source), dst_(result), w_(weights), n_(int(weights.size() / 2)), ch_(channels) {
    for (int v : w_) total_ += v;
  }

  // Columns [c0, c1) of every row, from the source into the result.
  void Columns(int c0, int c1) {
    const int s0 = c0 * ch_, count = (c1 - c0) * ch_;
    ParallelBands(src_.height, std::size_t(count) * w_.size(), [&](int k0, int k1) {
      std::vector<Acc> acc(static_cast<std::size_t>(count));
      for (int k = k0; k < k1; ++k) {
        std::fill(acc.begin(), acc.end(), Acc(0));
        for (int t = -n_; t < n_; ++t)
          AddWeighted(acc.data(), Row(src_, ClampTo(k + t, 0, src_.height - 1)) + s0,
                      w_[std::size_t(t + n_)], count);
        Divide(Row(dst_, k) + s0, acc.data(), count);
      }
    });
  }

  // One row of the result, in place.
  void RowInPlace(int k, std::vector<Sample>& padded, std::vector<Acc>& acc) const {
    const int width = dst_.width, count = width * ch_;
    padded.resize(std::size_t((width + 2 * n_) * ch_));
    acc.assign(std::size_t(count), Acc(0));
    Sample* row = Row(dst_, k);
    // The row between n copies of its first and of its last pixel.
    Sample* inner = padded.data() + std::size_t(n_) * std::size_t(ch_);
    std::memcpy(inner, row, std::size_t(count) * sizeof(Sample));
    for (int x = 1; x <= n_; ++x) {
      std::memcpy(inner - std::ptrdiff_t(x) * ch_, row, std::size_t(ch_) * sizeof(Sample));
      std::memcpy(inner + std::ptrdiff_t(width - 1 + x) * ch_,
                  row + std::ptrdiff_t(width - 1) * ch_, std::size_t(ch_) * sizeof(Sample));
    }
    for (int t = -n_; t < n_; ++t)
      AddWeighted(acc.data(), padded.data() + (t + n_) * ch_, w_[std::size_t(t + n_)], count);
    Divide(row, acc.data(), count);
  }

  int Run(const Progress& progress) {
    const int width = src_.width, height = src_.height;
    // Eight strips of columns, each shared out over the cores by rows: narrower strips made
    // each call too small for the threads, and the whole pass ran on one core. The sums are
    // integers, so how the work is split never changes a pixel.
    const int strip = std::max(32, (width + 7) / 8);
    for (int c0 = 0; c0 < width; c0 += strip) {
      const int c1 = std::min(width, c0 + strip);
      Columns(c0, c1);
      for (int c = c0; c < c1; ++c)
        if (!progress(c, 2 * width)) return 0;
    }
    const auto body = [&](int k) {
      thread_local std::vector<Sample> padded;
      thread_local std::vector<Acc> acc;
      RowInPlace(k, padded, acc);
    };
    const std::size_t work = std::size_t(width * ch_) * w_.size();
    return ForRowsReporting(height, work, body,
                            [&](int k) { return progress(height + k, 2 * height); })
               ? 1
               : 0;
  }

 private:
  static Sample* Row(const Raster& r, int i) { return reinterpret_cast<Sample*>(r.Row(i)); }

  // The sums and the samples never overlap: said, so that the loop runs on vectors.
  static void AddWeighted(Acc* __restrict acc, const Sample* __restrict in, Acc weight, int count) {
    for (int s = 0; s < count; ++s) acc[s] += weight * Acc(in[s]);
  }

  // out = acc / total, the integer quotient. Below 2^31 a sum and the total are exact
  // doubles, and a quotient that is not whole lies at least 1 / sum below the next whole
  // number, far more than the division's rounding: the double quotient truncates to the
  // integer one, and it runs on vectors where an integer division does not.
  void Divide(Sample* __restrict out, const Acc* __restrict acc, int count) const {
    if constexpr (sizeof(Acc) == 4) {
      const double total = double(total_);
      for (int s = 0; s < count; ++s) out[s] = Sample(std::int32_t(double(acc[s]) / total));
    } else {
      for (int s = 0; s < count; ++s) out[s] = Sample(acc[s] / total_);
    }
  }

  const Raster& src_;
  const Raster& dst_;
  const std::vector<int>& w_;
  int n_;
  int ch_;
  Acc total_ = 0;
};

}  // namespace

int GaussianBlur(const Raster& source, const Raster& result, int radius, DibProgressProc progress,
                 DibProgressContext context) {
  if (!source.Valid() || !result.Valid() || !SameShape(source, result)) return 0;
  const int bpp = source.bitCount;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32 && bpp != 64) return 0;
  if (radius <= 0) {
    CopyRows(result, source);
    return 1;
  }
  const std::vector<int> weights = BlurWeights(radius);
  const Progress p{progress, context};
  const std::int64_t reach = std::int64_t(weights.size()) * 255;
  if (bpp == 16 || bpp == 64) {
    const int channels = bpp == 64 ? 4 : 1;
    if (reach * 65535 < 0x7FFFFFFF)
      return Blur<WORD, std::int32_t>(source, result, weights, channels).Run(p);
    return Blur<WORD, std::int64_t>(source, result, weights, channels).Run(p);
  }
  const int channels = bpp / 8;
  if (reach * 255 < 0x7FFFFFFF)
    return Blur<BYTE, std::int32_t>(source, result, weights, channels).Run(p);
  return Blur<BYTE, std::int64_t>(source, result, weights, channels).Run(p);
}

}  // namespace imaging
