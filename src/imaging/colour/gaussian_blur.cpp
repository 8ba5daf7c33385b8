#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PICORA_BLUR_AVX2 1
#endif

#include "imaging/colour/filters.h"

namespace imaging {
namespace {

// One term of a window's sum: weight x (a[s] + b[s]), b null for a sample without a partner.
struct Term {
  const BYTE* a;
  const BYTE* b;
  int weight;
};

#if defined(__SSE2__)
// 8 bytes of a term from sample s on, as 16-bit values (at most 2 x 255).
inline __m128i TermWords(const Term& t, int s) {
  const __m128i zero = _mm_setzero_si128();
  __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.a + s)), zero);
  if (t.b)
    v = _mm_add_epi16(
        v, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.b + s)), zero));
  return v;
}
#endif

#if defined(PICORA_BLUR_AVX2)
// 16 bytes of a term from sample s on, as 16-bit values.
__attribute__((target("avx2"))) inline __m256i TermWords16(const Term& t, int s) {
  __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.a + s)));
  if (t.b)
    v = _mm256_add_epi16(
        v, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.b + s))));
  return v;
}

// SumTerms below on 16 samples at a time, where the processor has AVX2: the samples up to the
// last whole group of 16, the index of the first sample left.
__attribute__((target("avx2"))) int SumTermsAvx2(std::int32_t* __restrict acc,
                                                 const std::vector<Term>& terms, int count) {
  int s = 0;
  const std::size_t pairs = terms.size() / 2;
  for (; s + 16 <= count; s += 16) {
    // Within each 128-bit lane the interleaving takes samples 0-3 and 8-11 into `lo`, 4-7 and
    // 12-15 into `hi`; the lanes are put back in order at the store.
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (std::size_t j = 0; j < pairs; ++j) {
      const Term &t0 = terms[2 * j], &t1 = terms[2 * j + 1];
      const __m256i x0 = TermWords16(t0, s), x1 = TermWords16(t1, s);
      const __m256i w = _mm256_set1_epi32(int((unsigned(t1.weight) << 16) | unsigned(t0.weight)));
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x0, x1), w));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x0, x1), w));
    }
    if (terms.size() % 2) {
      const Term& t = terms.back();
      const __m256i x = TermWords16(t, s), zero = _mm256_setzero_si256();
      const __m256i w = _mm256_set1_epi32(t.weight);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, zero), w));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, zero), w));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + s),
                        _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + s + 8),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  return s;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// acc[s] = the sum of the terms at s. With bytes the terms are taken two at a time: the two
// values of a sample side by side as 16-bit words, and one multiply-add of the two weights
// gives both products summed into 32 bits, for 4 samples at once (8 with AVX2); 32-bit
// multiplications cost several times that. Every product and sum is exact, so the result is
// the plain sum's.
void SumTerms(std::int32_t* __restrict acc, const std::vector<Term>& terms, int count) {
  int s = 0;
#if defined(PICORA_BLUR_AVX2)
  if (HasAvx2()) s = SumTermsAvx2(acc, terms, count);
#endif
#if defined(__SSE2__)
  const std::size_t pairs = terms.size() / 2;
  for (; s + 8 <= count; s += 8) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (std::size_t j = 0; j < pairs; ++j) {
      const Term &t0 = terms[2 * j], &t1 = terms[2 * j + 1];
      const __m128i x0 = TermWords(t0, s), x1 = TermWords(t1, s);
      const __m128i w = _mm_set1_epi32(int((unsigned(t1.weight) << 16) | unsigned(t0.weight)));
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(x0, x1), w));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(x0, x1), w));
    }
    if (terms.size() % 2) {
      const Term& t = terms.back();
      const __m128i x = TermWords(t, s), zero = _mm_setzero_si128();
      const __m128i w = _mm_set1_epi32(t.weight);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(x, zero), w));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(x, zero), w));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + s), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + s + 4), hi);
  }
#endif
  for (; s < count; ++s) {
    std::int32_t sum = 0;
    for (const Term& t : terms) sum += t.weight * (int(t.a[s]) + (t.b ? int(t.b[s]) : 0));
    acc[s] = sum;
  }
}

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
        Window(
            acc.data(), [&](int t) { return Row(src_, ClampTo(k + t, 0, src_.height - 1)) + s0; },
            count);
        Divide(Row(dst_, k) + s0, acc.data(), count);
      }
    });
  }

  // One row of the result, in place.
  void RowInPlace(int k, std::vector<Sample>& padded, std::vector<Acc>& acc) const {
    const int width = dst_.width, count = width * ch_;
    padded.resize(std::size_t((width + 2 * n_) * ch_));
    acc.resize(std::size_t(count));
    Sample* row = Row(dst_, k);
    // The row between n copies of its first and of its last pixel.
    Sample* inner = padded.data() + std::size_t(n_) * std::size_t(ch_);
    std::memcpy(inner, row, std::size_t(count) * sizeof(Sample));
    for (int x = 1; x <= n_; ++x) {
      std::memcpy(inner - std::ptrdiff_t(x) * ch_, row, std::size_t(ch_) * sizeof(Sample));
      std::memcpy(inner + std::ptrdiff_t(width - 1 + x) * ch_,
                  row + std::ptrdiff_t(width - 1) * ch_, std::size_t(ch_) * sizeof(Sample));
    }
    Window(
        acc.data(), [&](int t) { return inner + t * ch_; }, count);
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

  // acc = the weighted sum of the window, at(t) being the samples t steps from the centre.
  // The weights are symmetric (only the farthest one, t = -n, has no partner), so the two
  // samples t before and after the centre are added first and weighted once: half the
  // multiplications, and the same integer sums.
  template <typename At>
  void Window(Acc* acc, At at, int count) const {
    if constexpr (std::is_same_v<Sample, BYTE> && std::is_same_v<Acc, std::int32_t>) {
      thread_local std::vector<Term> terms;
      terms.clear();
      terms.push_back({at(0), nullptr, w_[std::size_t(n_)]});
      terms.push_back({at(-n_), nullptr, w_[0]});
      for (int t = 1; t < n_; ++t) terms.push_back({at(-t), at(t), w_[std::size_t(n_ + t)]});
      SumTerms(acc, terms, count);
      return;
    }
    Weighted(acc, at(0), w_[std::size_t(n_)], count);
    AddWeighted(acc, at(-n_), w_[0], count);
    for (int t = 1; t < n_; ++t) AddPair(acc, at(-t), at(t), w_[std::size_t(n_ + t)], count);
  }

  // The sums and the samples never overlap: said, so that the loops run on vectors.
  static void Weighted(Acc* __restrict acc, const Sample* __restrict in, Acc weight, int count) {
    for (int s = 0; s < count; ++s) acc[s] = weight * Acc(in[s]);
  }
  static void AddWeighted(Acc* __restrict acc, const Sample* __restrict in, Acc weight, int count) {
    for (int s = 0; s < count; ++s) acc[s] += weight * Acc(in[s]);
  }
  static void AddPair(Acc* __restrict acc, const Sample* __restrict a, const Sample* __restrict b,
                      Acc weight, int count) {
    for (int s = 0; s < count; ++s) acc[s] += weight * (Acc(a[s]) + Acc(b[s]));
  }

  // out = acc / total, the integer quotient, found on vectors where an integer division does
  // not run. Below 2^31 a sum is an exact double, and its product with the rounded reciprocal
  // of the total lies within 2^-30 of the true quotient (at most 65535); a quotient that is
  // not whole lies at least 1 / total below the next whole number. Adding 2^-20 and
  // truncating gives the integer quotient while 1 / total exceeds 2^-19, that is for radii up
  // to about 2,700 (the total is near 190 x the radius); larger totals divide.
  void Divide(Sample* __restrict out, const Acc* __restrict acc, int count) const {
    if constexpr (sizeof(Acc) == 4) {
      if (total_ < (1 << 19)) {
        const double reciprocal = 1.0 / double(total_), nudge = 1.0 / double(1 << 20);
        for (int s = 0; s < count; ++s)
          out[s] = Sample(std::int32_t(double(acc[s]) * reciprocal + nudge));
        return;
      }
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
