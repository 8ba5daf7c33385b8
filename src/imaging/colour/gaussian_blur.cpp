#include <algorithm>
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
#include "imaging/vector_clones.h"

namespace imaging {
namespace {

// One term of a window's sum: weight x (a[s] + b[s]), b null for a sample without a partner.
// A window's terms are its centre and its farthest sample, both alone, and then the pairs of
// samples as far before and after the centre.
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

// SumTerms below on 16 samples at a time, where the processor has AVX2, from sample `first`:
// the samples up to the last whole group of 16, the index of the first sample left.
__attribute__((target("avx2"))) int SumTermsAvx2(std::int32_t* __restrict acc,
                                                 const std::vector<Term>& terms, int first,
                                                 int count) {
  int s = first;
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

// acc[s] = the sum of the terms at s, for s in [first, count). With bytes the terms are taken
// two at a time: the two values of a sample side by side as 16-bit words, and one multiply-add of
// the two weights gives both products summed into 32 bits, for 4 samples at once (8 with AVX2);
// 32-bit multiplications cost several times that. Every product and sum is exact, so the result is
// the plain sum's.
void SumTerms(std::int32_t* __restrict acc, const std::vector<Term>& terms, int first, int count) {
  int s = first;
#if defined(PICORA_BLUR_AVX2)
  if (HasAvx2()) s = SumTermsAvx2(acc, terms, s, count);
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

// The byte quotients acc / total for totals below kFloatTotal, on single-precision vectors
// (twice the lanes of doubles). A sum
// is at most 255 x total < 2^24, an exact float; the rounded reciprocal and the rounded
// product put the float within 255 x 2^-23 < 2^-15 of the true quotient, and adding the
// nudge 2^-14 rounds by at most 2^-17 more (the sum stays below 256). So the float lies above
// the whole part of the quotient and, while 1 / total exceeds 2^-14 + 2^-15 + 2^-17, below
// the next whole number: truncating gives the integer quotient. That covers radii up to 42,
// and for each of them every sum up to 255 x total was checked against the division.
constexpr int kFloatTotal = 1 << 13;

PICORA_AVX2_CLONES
void DivideBytes(BYTE* __restrict out, const std::int32_t* __restrict acc, int count,
                 float reciprocal) {
  const float nudge = 1.0f / float(1 << 14);
  for (int s = 0; s < count; ++s) out[s] = BYTE(std::int32_t(float(acc[s]) * reciprocal + nudge));
}

#if defined(PICORA_BLUR_AVX2)
// 16 bytes from p on as 16-bit values.
__attribute__((target("avx2"))) inline __m256i Words16(const BYTE* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The byte quotients of 16 sums as DivideBytes finds them, in order: lo holds sums 0-3 and
// 8-11, hi 4-7 and 12-15 (the interleaving works within each 128-bit lane), so packing the
// quotients of lo and hi puts the 16 words in order.
__attribute__((target("avx2"))) inline __m256i Quotients16(__m256i lo, __m256i hi, __m256 r,
                                                           __m256 nudge) {
  const __m256i qlo =
      _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(lo), r), nudge));
  const __m256i qhi =
      _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(hi), r), nudge));
  return _mm256_packs_epi32(qlo, qhi);
}

// The sums of SumTerms and their quotients by the total as DivideBytes finds them, 32 samples
// at a time, straight into the bytes: the sums never leave the registers. The terms are laid
// out as a window's are (the centre and the farthest sample alone, then pairs). The samples up
// to the last whole group of 32; the index of the first sample left.
__attribute__((target("avx2"))) int SumDivideAvx2(BYTE* __restrict out,
                                                  const std::vector<Term>& terms, int count,
                                                  float reciprocal) {
  const std::size_t size = terms.size();
  thread_local std::vector<int> packed;
  packed.clear();
  for (std::size_t j = 0; j + 1 < size; j += 2)
    packed.push_back(int((unsigned(terms[j + 1].weight) << 16) | unsigned(terms[j].weight)));
  const __m256 r = _mm256_set1_ps(reciprocal), nudge = _mm256_set1_ps(1.0f / float(1 << 14));
  int s = 0;
  for (; s + 32 <= count; s += 32) {
    // The centre and the farthest sample, each alone.
    __m256i w = _mm256_set1_epi32(packed[0]);
    __m256i x0 = Words16(terms[0].a + s), x1 = Words16(terms[1].a + s);
    __m256i y0 = Words16(terms[0].a + s + 16), y1 = Words16(terms[1].a + s + 16);
    __m256i lo0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(x0, x1), w);
    __m256i hi0 = _mm256_madd_epi16(_mm256_unpackhi_epi16(x0, x1), w);
    __m256i lo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(y0, y1), w);
    __m256i hi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(y0, y1), w);
    std::size_t j = 2;
    for (; j + 1 < size; j += 2) {
      const Term &t0 = terms[j], &t1 = terms[j + 1];
      w = _mm256_set1_epi32(packed[j / 2]);
      x0 = _mm256_add_epi16(Words16(t0.a + s), Words16(t0.b + s));
      x1 = _mm256_add_epi16(Words16(t1.a + s), Words16(t1.b + s));
      y0 = _mm256_add_epi16(Words16(t0.a + s + 16), Words16(t0.b + s + 16));
      y1 = _mm256_add_epi16(Words16(t1.a + s + 16), Words16(t1.b + s + 16));
      lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(x0, x1), w));
      hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(x0, x1), w));
      lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(y0, y1), w));
      hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(y0, y1), w));
    }
    if (j < size) {  // a pair without a second pair to go with
      const Term& t = terms[j];
      const __m256i zero = _mm256_setzero_si256();
      w = _mm256_set1_epi32(t.weight);
      x0 = _mm256_add_epi16(Words16(t.a + s), Words16(t.b + s));
      y0 = _mm256_add_epi16(Words16(t.a + s + 16), Words16(t.b + s + 16));
      lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(x0, zero), w));
      hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(x0, zero), w));
      lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(y0, zero), w));
      hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(y0, zero), w));
    }
    // Bytes of the two groups of 16 come out as 0-7, 16-23 | 8-15, 24-31: put back in order.
    const __m256i bytes =
        _mm256_packus_epi16(Quotients16(lo0, hi0, r, nudge), Quotients16(lo1, hi1, r, nudge));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s), _mm256_permute4x64_epi64(bytes, 0xD8));
  }
  return s;
}
#endif

// Two passes, over the columns and then over the rows, done row by row: each row of the
// result is first the column pass's row (the window of source rows around it, into a padded
// buffer of its own) and then the row pass over that buffer. One sweep over the picture
// instead of two, the column pass's row still in cache for the row pass, and one parallel
// loop instead of one per strip and pass. The sums and quotients are those of the two whole
// passes run one after the other, so no pixel changes.
template <typename Sample, typename Acc>
class Blur {
 public:
  Blur(const Raster& source, const Raster& result, const std::vector<int>& weights, int channels)
      : src_(source), dst_(result), w_(weights), n_(int(weights.size() / 2)), ch_(channels) {
    for (int v : w_) total_ += v;
  }

  int Run(const Progress& progress) {
    const int height = src_.height;
    const auto body = [&](int k) {
      thread_local std::vector<Sample> padded;
      thread_local std::vector<Acc> acc;
      RowOut(k, padded, acc);
    };
    // The reports of the two passes in their order (every column of the first, then every
    // row of the second), each once the share of the work it stands for is done.
    TwoPassReports reports(progress, src_.width, height);
    const std::size_t work = std::size_t(src_.width * ch_) * w_.size() * 2;
    return ForRowsReporting(height, work, body, [&](int k) { return reports.Done(k + 1); }) ? 1 : 0;
  }

 private:
  // The stretch of samples summed at a time: its sums stay in the first level of cache.
  static constexpr int kStretch = 2048;

  class TwoPassReports {
   public:
    TwoPassReports(const Progress& progress, int width, int height)
        : p_(progress), w_(width), h_(height) {}
    // `rows` rows of the result are done.
    bool Done(int rows) {
      for (; next_ < w_ + h_; ++next_) {
        // Column c of the first pass is c / 2w of the work; row k of the second (h + k) / 2h.
        const bool column = next_ < w_;
        const std::int64_t value = column ? next_ : h_ + (next_ - w_);
        const std::int64_t total = column ? 2 * std::int64_t(w_) : 2 * std::int64_t(h_);
        if (value * h_ > std::int64_t(rows) * total) return true;
        if (!p_(int(value), int(total))) return false;
      }
      return true;
    }

   private:
    const Progress& p_;
    int w_, h_;
    int next_ = 0;
  };

  static Sample* Row(const Raster& r, int i) { return reinterpret_cast<Sample*>(r.Row(i)); }

  // Row k of the result.
  void RowOut(int k, std::vector<Sample>& padded, std::vector<Acc>& acc) const {
    const int width = src_.width, height = src_.height, count = width * ch_;
    padded.resize(std::size_t((width + 2 * n_) * ch_));
    acc.resize(std::size_t(std::min(count, kStretch)));
    // The column pass's row k between n copies of its first and of its last pixel.
    Sample* inner = padded.data() + std::size_t(n_) * std::size_t(ch_);
    for (int s0 = 0; s0 < count; s0 += kStretch) {
      const int m = std::min(kStretch, count - s0);
      Window(
          inner + s0, acc.data(),
          [&](int t) { return Row(src_, ClampTo(k + t, 0, height - 1)) + s0; }, m);
    }
    for (int x = 1; x <= n_; ++x) {
      std::memcpy(inner - std::ptrdiff_t(x) * ch_, inner, std::size_t(ch_) * sizeof(Sample));
      std::memcpy(inner + std::ptrdiff_t(width - 1 + x) * ch_,
                  inner + std::ptrdiff_t(width - 1) * ch_, std::size_t(ch_) * sizeof(Sample));
    }
    Sample* row = Row(dst_, k);
    for (int s0 = 0; s0 < count; s0 += kStretch) {
      const int m = std::min(kStretch, count - s0);
      Window(
          row + s0, acc.data(), [&](int t) { return inner + t * ch_ + s0; }, m);
    }
  }

  // out = the weighted mean of the window, at(t) being the samples t steps from the centre;
  // acc holds the sums on the way. The weights are symmetric (only the farthest one, t = -n,
  // has no partner), so the two samples t before and after the centre are added first and
  // weighted once: half the multiplications, and the same integer sums.
  template <typename At>
  void Window(Sample* out, Acc* acc, At at, int count) const {
    if constexpr (std::is_same_v<Sample, BYTE> && std::is_same_v<Acc, std::int32_t>) {
      thread_local std::vector<Term> terms;
      terms.clear();
      terms.push_back({at(0), nullptr, w_[std::size_t(n_)]});
      terms.push_back({at(-n_), nullptr, w_[0]});
      for (int t = 1; t < n_; ++t) terms.push_back({at(-t), at(t), w_[std::size_t(n_ + t)]});
      int s = 0;
#if defined(PICORA_BLUR_AVX2)
      if (total_ < kFloatTotal && HasAvx2())
        s = SumDivideAvx2(out, terms, count, 1.0f / float(total_));
#endif
      if (s < count) {
        SumTerms(acc, terms, s, count);
        Divide(out + s, acc + s, count - s);
      }
      return;
    }
    Weighted(acc, at(0), w_[std::size_t(n_)], count);
    AddWeighted(acc, at(-n_), w_[0], count);
    for (int t = 1; t < n_; ++t) AddPair(acc, at(-t), at(t), w_[std::size_t(n_ + t)], count);
    Divide(out, acc, count);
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
    if constexpr (std::is_same_v<Sample, BYTE> && std::is_same_v<Acc, std::int32_t>) {
      if (total_ < kFloatTotal) {
        DivideBytes(out, acc, count, 1.0f / float(total_));
        return;
      }
    }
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
