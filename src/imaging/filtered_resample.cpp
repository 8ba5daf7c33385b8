#include "imaging/filtered_resample.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "imaging/parallel.h"
#include "imaging/resize.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PICORA_X86_KERNELS 1
#endif

namespace imaging::resample {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Whole-block averaging stops at this many source pixels per block along an axis, which
// keeps the 8-bit block sums inside 32 bits.
constexpr int kMostBlock = 4096;
// How many times the target the averaged blocks leave for the filter.
constexpr int kFilterRoom = 4;

std::atomic<bool> g_vectorKernels{true};

double Sinc(double t) {
  return t == 0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
}

double FilterValue(int filter, double x) {
  const double a = std::fabs(x);
  switch (filter) {
    case kFilterBox:
      return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case kFilterTriangle:
      return a < 1 ? 1 - a : 0.0;
    case kFilterHermite:
      return a < 1 ? (2 * a - 3) * a * a + 1 : 0.0;
    case kFilterBell:
      if (a < 0.5) return 0.75 - a * a;
      if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
      return 0.0;
    case kFilterBSpline:
      if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
      if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6.0;
      return 0.0;
    case kFilterLanczos3:
      return a < 3 ? Sinc(a) * Sinc(a / 3.0) : 0.0;
    case kFilterMitchell:
      if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6.0;
      if (a < 2) return (-7.0 / 3.0 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6.0;
      return 0.0;
    default:
      return 0.0;
  }
}

// ---- contributions ---------------------------------------------------------------------

// What the source gives to every target index along one axis, one run per target index:
// source indices (mirrored at the edges, then clamped) with 16.16 weights. For 8-bit
// channels the same runs also start at `first` in a line padded by `pad` mirrored pixels on
// the left, `taps` weights per run (zeros after the run), each weight split into a signed
// high part and an unsigned low byte (weight = high x 256 + low), so that 16-bit
// multiply-adds give exactly the 32-bit sums.
struct Axis {
  std::vector<int> start;  // run of target index i: [start[i], start[i + 1])
  std::vector<int> index;
  std::vector<int> weight;
  std::vector<int> first;
  std::vector<std::int16_t> high, low;
  // For three-channel rows, each group of 4 taps as four vectors of 8 weights: the high
  // parts of taps 0, 1 repeated, of taps 2, 3, then the low parts the same way.
  std::vector<std::int16_t> groups;
  int taps = 0;
  int pad = 0;
  int paddedLength = 0;
  bool splits = true;  // every weight's high part fits 16 bits

  int Begin(int i) const { return start[std::size_t(i)]; }
  int Count(int i) const { return start[std::size_t(i) + 1] - start[std::size_t(i)]; }
};

int Mirror(int j, int size) {
  const int n = j < 0 ? -j : j >= size ? 2 * size - j - 1 : j;
  return std::clamp(n, 0, size - 1);
}

// `size` source pixels that stand for `original` pixels averaged in blocks of `block`;
// target index i lies at original position i x original / target, as without blocks.
bool BuildAxis(int size, int original, int block, int target, int filter, double support,
               int tapMultiple, Axis& out) {
  const double scale = double(target) / double(original);
  const double fs = scale * block;  // the filter's scale against the (averaged) source
  const double width = fs < 1 ? support / fs : support;
  const std::size_t perRun = std::size_t(std::floor(2 * width + 1.5)) + 1;
  std::vector<int> left(std::size_t(target) + 1);
  try {
    out.start.assign(std::size_t(target) + 1, 0);
    out.index.clear();
    out.weight.clear();
    out.index.reserve(perRun * std::size_t(target));
    out.weight.reserve(perRun * std::size_t(target));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int minLeft = 0, maxRight = 0, longest = 1;
  for (int i = 0; i < target; ++i) {
    // A block's average sits at the middle of the block.
    const double centre = (i / scale - (block - 1) / 2.0) / block;
    const int l = int(std::ceil(centre - width)), r = int(std::floor(centre + width));
    const std::size_t begin = out.index.size();
    double sum = 0;
    for (int j = l; j <= r; ++j) {
      const double w =
          fs < 1 ? FilterValue(filter, (centre - j) * fs) * fs : FilterValue(filter, centre - j);
      out.index.push_back(Mirror(j, size));
      out.weight.push_back(int(w * 65536.0 + 0.5));
      sum += w;
    }
    if (sum != 0) {
      const double normal = 1.0 / sum;
      for (std::size_t k = begin; k < out.weight.size(); ++k)
        out.weight[k] = int(out.weight[k] * normal);
    }
    out.start[std::size_t(i) + 1] = int(out.index.size());
    left[std::size_t(i)] = l;
    minLeft = std::min(minLeft, l);
    maxRight = std::max(maxRight, r);
    longest = std::max(longest, r - l + 1);
  }
  // The 8-bit form: runs of `taps` weights from a padded line.
  out.taps = (longest + tapMultiple - 1) / tapMultiple * tapMultiple;
  out.pad = -minLeft;
  out.paddedLength = out.pad + std::max(size, maxRight + 1) + out.taps + 2;
  try {
    out.first.assign(std::size_t(target), 0);
    out.high.assign(std::size_t(target) * std::size_t(out.taps), 0);
    out.low.assign(std::size_t(target) * std::size_t(out.taps), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < target; ++i) {
    out.first[std::size_t(i)] = left[std::size_t(i)] + out.pad;
    const std::size_t at = std::size_t(i) * std::size_t(out.taps);
    for (int k = 0; k < out.Count(i); ++k) {
      const int w = out.weight[std::size_t(out.Begin(i) + k)];
      const int high = w >> 8;
      if (high < -32768 || high > 32767) out.splits = false;
      out.high[at + std::size_t(k)] = std::int16_t(std::clamp(high, -32768, 32767));
      out.low[at + std::size_t(k)] = std::int16_t(w & 0xFF);
    }
  }
  if (tapMultiple == 4) {
    try {
      out.groups.assign(std::size_t(target) * std::size_t(out.taps) * 8, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (std::size_t i = 0; i < std::size_t(target); ++i)
      for (std::size_t g = 0; g < std::size_t(out.taps) / 4; ++g) {
        const std::size_t at = i * std::size_t(out.taps) + 4 * g;
        std::int16_t* v = out.groups.data() + at * 8;
        const std::int16_t* parts[4] = {&out.high[at], &out.high[at + 2], &out.low[at],
                                        &out.low[at + 2]};
        for (int q = 0; q < 4; ++q)
          for (int r = 0; r < 4; ++r) {
            v[8 * q + 2 * r] = parts[q][0];
            v[8 * q + 2 * r + 1] = parts[q][1];
          }
      }
  }
  return true;
}

// ---- reading source rows ---------------------------------------------------------------

// Reads source pixels [s0, s1] of a row into the target's layout.
template <typename T, int N>
void ReadRow(const SourceView& s, int row, int s0, int s1, T* out) {
  const BYTE* r = s.bits + s.stride * row;
  if (s.native || (N == 3 && sizeof(T) == 1 && s.bpp == 24)) {
    std::memcpy(out, r + std::ptrdiff_t(s0) * N * std::ptrdiff_t(sizeof(T)),
                std::size_t(s1 - s0 + 1) * N * sizeof(T));
    return;
  }
  auto entry = [&](int i) -> const RGBQUAD& {
    static const RGBQUAD black{};
    return i < s.colours ? s.table[i] : black;
  };
  auto index = [&](int x) {
    if (s.bpp == 8) return int(r[x]);
    if (s.bpp == 4) return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
    return (r[x >> 3] >> (7 - (x & 7))) & 1;
  };
  for (int x = s0; x <= s1; ++x, out += N) {
    if constexpr (N == 1 && sizeof(T) == 1) {
      out[0] = entry(index(x)).rgbGreen;
    } else if constexpr (N == 1) {
      out[0] = T(r[2 * x] | (r[2 * x + 1] << 8));
    } else if constexpr (N == 3) {
      if (s.bpp <= 8) {
        const RGBQUAD& e = entry(index(x));
        out[0] = e.rgbBlue;
        out[1] = e.rgbGreen;
        out[2] = e.rgbRed;
      } else if (s.bpp == 16) {
        const unsigned p = unsigned(r[2 * x]) | (unsigned(r[2 * x + 1]) << 8);
        out[0] = T((p << 3) & 0xF8);
        out[1] = T((p >> 2) & 0xF8);
        out[2] = T((p >> 7) & 0xF8);
      } else {
        const BYTE* p = r + std::ptrdiff_t(x) * (s.bpp / 8);
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    } else {
      std::memcpy(out, r + 8 * std::ptrdiff_t(x), 8);
    }
  }
}

// A row of the source in the target's layout: the stored row itself when it already is,
// else converted into `buffer`.
template <typename T, int N>
const T* RowOf(const SourceView& s, int row, std::vector<T>& buffer) {
  if (s.native || (N == 3 && sizeof(T) == 1 && s.bpp == 24))
    return reinterpret_cast<const T*>(s.bits + s.stride * row);
  ReadRow<T, N>(s, row, 0, s.width - 1, buffer.data());
  return buffer.data();
}

// ---- whole-block averaging -------------------------------------------------------------

// Memory for a large plane, mapped from the system with huge pages where it allows them: a
// fresh plane of tens of megabytes otherwise costs thousands of page faults, which on a
// busy machine take longer than the filtering itself.
class Block {
 public:
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { Reset(); }

  bool Allocate(std::size_t bytes) {
    Reset();
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    if (bytes >= 2 * kHuge) {
      const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
      void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) {
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without it the plane still works
        data_ = p;
        mapped_ = rounded;
        return true;
      }
    }
    data_ = ::operator new(std::max<std::size_t>(bytes, 1), std::nothrow);
    return data_ != nullptr;
  }
  void Reset() {
    if (mapped_)
      munmap(data_, mapped_);
    else
      ::operator delete(data_);
    data_ = nullptr;
    mapped_ = 0;
  }
  void* get() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t mapped_ = 0;
};

// A rows x (width x N) buffer of target-layout pixels viewed as a native source. Its rows
// are left unset: every pass writes each value of the rows it makes.
template <typename T, int N>
struct Plane {
  Block block;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;  // elements per row
  bool Allocate(int w, int h, int slack) {
    width = w;
    height = h;
    stride = std::ptrdiff_t(w) * N + slack;
    return block.Allocate(std::size_t(stride) * std::size_t(h) * sizeof(T));
  }
  T* Data() const { return static_cast<T*>(block.get()); }
  T* Row(int r) const { return Data() + stride * r; }
  SourceView View() const {
    SourceView v;
    v.bits = reinterpret_cast<const BYTE*>(Data());
    v.stride = stride * std::ptrdiff_t(sizeof(T));
    v.width = width;
    v.height = height;
    v.bpp = int(sizeof(T)) * N * 8;
    v.native = true;
    return v;
  }
};

// Averages blocks of bx x by source pixels (the last ones along each axis may be smaller)
// into rows [first, last) of `out`.
template <typename T, int N>
void AverageBlocks(const SourceView& s, int bx, int by, Plane<T, N>& out, int first, int last) {
  using Sum = std::conditional_t<sizeof(T) == 1, std::uint32_t, std::uint64_t>;
  const std::size_t values = std::size_t(s.width) * N;
  std::vector<Sum> column(values);
  std::vector<T> buffer(std::size_t(s.width) * N + N);
  for (int r = first; r < last; ++r) {
    const int y0 = r * by, y1 = std::min(s.height, y0 + by);
    std::fill(column.begin(), column.end(), Sum(0));
    for (int y = y0; y < y1; ++y) {
      const T* row = RowOf<T, N>(s, y, buffer);
      for (std::size_t i = 0; i < values; ++i) column[i] += row[i];
    }
    T* o = out.Row(r);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * bx, x1 = std::min(s.width, x0 + bx);
      const Sum count = Sum(x1 - x0) * Sum(y1 - y0);
      for (int c = 0; c < N; ++c) {
        Sum total = 0;
        for (int i = x0; i < x1; ++i) total += column[std::size_t(i) * N + std::size_t(c)];
        o[std::ptrdiff_t(x) * N + c] = T((total + count / 2) / count);
      }
    }
  }
}

// ---- 8-bit kernels ---------------------------------------------------------------------

inline BYTE Clamp8(std::int32_t sum) {
  const std::int32_t v = sum >> 16;
  return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The padded line's pixels [first, first + count) are all equal.
template <int N>
bool FlatRun(const BYTE* p, int count) {
  for (int k = 1; k < count; ++k)
    if (std::memcmp(p, p + std::ptrdiff_t(k) * N, N) != 0) return false;
  return true;
}

// One padded line of N-channel pixels to `count` target pixels starting at target index
// `from`.
template <int N>
void HorizontalScalar(const BYTE* line, const Axis& a, int from, int count, BYTE* out) {
  for (int i = from; i < from + count; ++i, out += N) {
    const BYTE* p = line + std::ptrdiff_t(a.first[std::size_t(i)]) * N;
    const std::size_t at = std::size_t(i) * std::size_t(a.taps);
    if (FlatRun<N>(p, a.Count(i))) {
      std::memcpy(out, p, N);
      continue;
    }
    std::int32_t acc[N] = {};
    for (int k = 0; k < a.taps; ++k) {
      const std::int32_t w =
          std::int32_t(a.high[at + std::size_t(k)]) * 256 + a.low[at + std::size_t(k)];
      for (int c = 0; c < N; ++c) acc[c] += std::int32_t(p[std::ptrdiff_t(k) * N + c]) * w;
    }
    for (int c = 0; c < N; ++c) out[c] = Clamp8(acc[c]);
  }
}

// Target row bytes [from, length) from `n` rows with their weights; a pixel of N bytes that
// is the same in every row is copied.
template <int N>
void VerticalScalar(const BYTE* const* rows, const int* w, int n, int from, int length, BYTE* out) {
  for (int x = from; x < length; x += N) {
    bool flat = true;
    for (int k = 1; k < n && flat; ++k) flat = std::memcmp(rows[k] + x, rows[0] + x, N) == 0;
    for (int c = 0; c < N; ++c) {
      std::int32_t acc = 0;
      for (int k = 0; k < n; ++k) acc += std::int32_t(rows[k][x + c]) * w[k];
      out[x + c] = flat ? rows[0][x + c] : Clamp8(acc);
    }
  }
}

#ifdef PICORA_X86_KERNELS

// Two weights side by side, as the multiply-add of 16-bit pairs wants them.
__attribute__((target("ssse3"))) inline __m128i WeightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, 4);
  return _mm_set1_epi32(pair);
}

// high x 256 + low, shifted down to the 8-bit value.
__attribute__((target("ssse3"))) inline __m128i Combine(__m128i high, __m128i low) {
  return _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(high, 8), low), 16);
}

// Three-channel pixels: 4 pixels per 16-byte load, two pixels per multiply-add.
__attribute__((target("ssse3"))) void Horizontal3Vector(const BYTE* line, const Axis& a, int from,
                                                        int count, BYTE* out) {
  const __m128i lowPair =
      _mm_setr_epi8(0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, -128, -128, -128, -128);
  const __m128i highPair =
      _mm_setr_epi8(6, -128, 9, -128, 7, -128, 10, -128, 8, -128, 11, -128, -128, -128, -128, -128);
  const __m128i repeat = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
  for (int i = from; i < from + count; ++i, out += 3) {
    const BYTE* p = line + std::ptrdiff_t(a.first[std::size_t(i)]) * 3;
    const auto* w = reinterpret_cast<const __m128i*>(a.groups.data() +
                                                     std::size_t(i) * std::size_t(a.taps) * 8);
    const int n = a.Count(i);
    const __m128i firstPixel =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), repeat);
    __m128i accHigh = _mm_setzero_si128(), accLow = _mm_setzero_si128();
    int differ = 0;
    for (int k = 0; k < a.taps; k += 4, w += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * k));
      const __m128i lo = _mm_shuffle_epi8(v, lowPair), hi = _mm_shuffle_epi8(v, highPair);
      accHigh = _mm_add_epi32(accHigh, _mm_madd_epi16(lo, _mm_loadu_si128(w)));
      accHigh = _mm_add_epi32(accHigh, _mm_madd_epi16(hi, _mm_loadu_si128(w + 1)));
      accLow = _mm_add_epi32(accLow, _mm_madd_epi16(lo, _mm_loadu_si128(w + 2)));
      accLow = _mm_add_epi32(accLow, _mm_madd_epi16(hi, _mm_loadu_si128(w + 3)));
      const int inRun = std::min(4, n - k);
      const int valid = inRun <= 0 ? 0 : (1 << (3 * inRun)) - 1;
      differ |= ~_mm_movemask_epi8(_mm_cmpeq_epi8(v, firstPixel)) & valid;
    }
    if (differ == 0) {
      std::memcpy(out, p, 3);
      continue;
    }
    const __m128i sum = Combine(accHigh, accLow);
    const std::int32_t bgr = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, sum), sum));
    std::memcpy(out, &bgr, 3);
  }
}

// One-channel pixels: 8 per load and multiply-add.
__attribute__((target("ssse3"))) void Horizontal1Vector(const BYTE* line, const Axis& a, int from,
                                                        int count, BYTE* out) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = from; i < from + count; ++i, ++out) {
    const BYTE* p = line + a.first[std::size_t(i)];
    const std::size_t at = std::size_t(i) * std::size_t(a.taps);
    const int n = a.Count(i);
    const __m128i firstPixel = _mm_set1_epi8(char(p[0]));
    __m128i accHigh = zero, accLow = zero;
    int differ = 0;
    for (int k = 0; k < a.taps; k += 8) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k));
      const __m128i v = _mm_unpacklo_epi8(bytes, zero);
      accHigh =
          _mm_add_epi32(accHigh, _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                       a.high.data() + at + k))));
      accLow = _mm_add_epi32(
          accLow, _mm_madd_epi16(
                      v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.low.data() + at + k))));
      const int inRun = std::min(8, n - k);
      const int valid = inRun <= 0 ? 0 : (1 << inRun) - 1;
      differ |= ~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, firstPixel)) & valid;
    }
    if (differ == 0) {
      *out = p[0];
      continue;
    }
    __m128i sum = _mm_add_epi32(_mm_slli_epi32(accHigh, 8), accLow);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    *out = Clamp8(_mm_cvtsi128_si32(sum));
  }
}

// 16 bytes of the target row at a time, two source rows per multiply-add. `differ` gets,
// per byte, whether the rows disagree there, for the flat pixels to be settled afterwards.
__attribute__((target("ssse3"))) int VerticalVector(const BYTE* const* rows, const std::int16_t* wh,
                                                    const std::int16_t* wl, int n, int length,
                                                    BYTE* out, BYTE* differ) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= length; x += 16) {
    __m128i h0 = zero, h1 = zero, h2 = zero, h3 = zero;
    __m128i l0 = zero, l1 = zero, l2 = zero, l3 = zero;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + x));
    __m128i other = zero;
    for (int k = 0; k < n; k += 2) {
      const bool pair = k + 1 < n;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      const __m128i b =
          pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x)) : first;
      other = _mm_or_si128(other, _mm_or_si128(_mm_xor_si128(a, first), _mm_xor_si128(b, first)));
      const std::int16_t highs[2] = {wh[k], pair ? wh[k + 1] : std::int16_t(0)};
      const std::int16_t lows[2] = {wl[k], pair ? wl[k + 1] : std::int16_t(0)};
      const __m128i wH = WeightPair(highs), wL = WeightPair(lows);
      const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
      const __m128i p0 = _mm_unpacklo_epi8(lo, zero), p1 = _mm_unpackhi_epi8(lo, zero);
      const __m128i p2 = _mm_unpacklo_epi8(hi, zero), p3 = _mm_unpackhi_epi8(hi, zero);
      h0 = _mm_add_epi32(h0, _mm_madd_epi16(p0, wH));
      h1 = _mm_add_epi32(h1, _mm_madd_epi16(p1, wH));
      h2 = _mm_add_epi32(h2, _mm_madd_epi16(p2, wH));
      h3 = _mm_add_epi32(h3, _mm_madd_epi16(p3, wH));
      l0 = _mm_add_epi32(l0, _mm_madd_epi16(p0, wL));
      l1 = _mm_add_epi32(l1, _mm_madd_epi16(p1, wL));
      l2 = _mm_add_epi32(l2, _mm_madd_epi16(p2, wL));
      l3 = _mm_add_epi32(l3, _mm_madd_epi16(p3, wL));
    }
    const __m128i low = _mm_packs_epi32(Combine(h0, l0), Combine(h1, l1));
    const __m128i high = _mm_packs_epi32(Combine(h2, l2), Combine(h3, l3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(differ + x), other);
  }
  return x;
}

bool HasVectorKernels() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has && g_vectorKernels.load(std::memory_order_relaxed);
}

#else

bool HasVectorKernels() {
  return false;
}

#endif

template <int N>
void Horizontal8(const BYTE* line, const Axis& a, int from, int count, BYTE* out) {
#ifdef PICORA_X86_KERNELS
  if (HasVectorKernels()) {
    if constexpr (N == 3)
      Horizontal3Vector(line, a, from, count, out);
    else
      Horizontal1Vector(line, a, from, count, out);
    return;
  }
#endif
  HorizontalScalar<N>(line, a, from, count, out);
}

// A target row of `length` bytes from `n` rows; `weights` are the run's 16.16 weights and
// `differ` a scratch row of `length` + 16 bytes.
template <int N>
void Vertical8(const BYTE* const* rows, const Axis& a, int i, int length, BYTE* out, BYTE* differ) {
  const int n = a.Count(i);
  const int* weights = a.weight.data() + a.Begin(i);
  int done = 0;
#ifdef PICORA_X86_KERNELS
  if (HasVectorKernels()) {
    const std::size_t at = std::size_t(i) * std::size_t(a.taps);
    done = VerticalVector(rows, a.high.data() + at, a.low.data() + at, n, length, out, differ);
    // A pixel whose bytes agree in every row is copied, as the plain sums do.
    for (int x = 0; x + N <= done; x += N) {
      bool same = true;
      for (int c = 0; c < N; ++c) same = same && differ[x + c] == 0;
      if (same) std::memcpy(out + x, rows[0] + x, N);
    }
    // The vector part may end inside a pixel: the rest starts at that pixel.
    done -= done % N;
  }
#endif
  VerticalScalar<N>(rows, weights, n, done, length, out);
}

// ---- 16-bit channels (and 8-bit weights that do not fit 16 bits) -----------------------

// A pixel of N channels of type T; sums of 16-bit channels run in 64 bits.
template <typename T, int N>
struct Pixels {
  using Acc = std::conditional_t<sizeof(T) == 1, int, std::int64_t>;
  static constexpr int kMax = sizeof(T) == 1 ? 255 : 65535;

  // out = the weighted sum of the listed pixels (each `stride` elements apart), or the
  // first pixel itself when all of them are equal: flat areas stay exactly flat.
  static void Sum(const T* base, std::ptrdiff_t stride, const int* index, const int* weight, int n,
                  T* out) {
    const T* first = base + index[0] * stride;
    Acc acc[N] = {};
    unsigned differ = 0;
    for (int k = 0; k < n; ++k) {
      const T* p = base + index[k] * stride;
      const Acc w = weight[k];
      for (int c = 0; c < N; ++c) {
        acc[c] += Acc(p[c]) * w;
        differ |= unsigned(p[c] ^ first[c]);
      }
    }
    for (int c = 0; c < N; ++c)
      out[c] = differ == 0 ? first[c] : T(std::clamp<Acc>(acc[c] >> 16, 0, kMax));
  }
};

// ---- the passes over bands of rows -----------------------------------------------------

// Runs body(first, last) over [0, rows) on the worker threads, in a few rounds with a
// report after each when the caller wants reports. False when a report said stop.
bool Rounds(int rows, std::size_t workPerRow, std::int64_t& done, std::int64_t total,
            const Report& report, const std::function<void(int, int)>& body) {
  if (!report) {
    ParallelBands(rows, workPerRow, body);
    done += rows;
    return true;
  }
  const int round = std::max(1, (rows + 7) / 8);
  for (int first = 0; first < rows; first += round) {
    const int last = std::min(rows, first + round);
    ParallelBands(last - first, workPerRow, [&](int a, int b) { body(first + a, first + b); });
    done += last - first;
    if (!report(done, total)) return false;
  }
  return true;
}

template <typename T, int N>
int RunTyped(const SourceView& source, BYTE* targetBits, int tw, int th, int filter,
             const Report& report) {
  double support = FilterSupport(filter);
  // Large reductions first average whole blocks, as long as at least four times the target
  // remains for the filter to work on: with only twice, the blocks' blur shows as two steps
  // on edges at moderate reductions, with four the result keeps within a step of the filter
  // alone, at the same speed (the filter's work on what remains is small either way).
  const int bx = std::clamp(source.width / std::max(1, kFilterRoom * tw), 1, kMostBlock);
  const int by = std::clamp(source.height / std::max(1, kFilterRoom * th), 1, kMostBlock);
  const int sw = (source.width + bx - 1) / bx, sh = (source.height + by - 1) / by;
  const bool averaged = bx > 1 || by > 1;
  const std::int64_t rowsOfWork = std::int64_t(averaged ? sh : 0) + sh + th;
  std::int64_t done = 0;

  Plane<T, N> blocks;
  SourceView s = source;
  if (averaged) {
    if (!blocks.Allocate(sw, sh, 0)) return 0;
    const std::size_t work = std::size_t(source.width) * std::size_t(by) * N;
    if (!Rounds(sh, work, done, rowsOfWork, report,
                [&](int a, int b) { AverageBlocks<T, N>(source, bx, by, blocks, a, b); }))
      return 0;
    s = blocks.View();
  }

  constexpr bool kBytes = sizeof(T) == 1;
  Axis cols, rows;
  if (!BuildAxis(s.width, source.width, bx, tw, filter, support, N == 3 ? 4 : 8, cols) ||
      !BuildAxis(s.height, source.height, by, th, filter, support, 2, rows))
    return 0;
  const bool fast = kBytes && cols.splits && rows.splits;

  // Horizontal pass: every source row to the target width.
  Plane<T, N> across;
  if (!across.Allocate(tw, s.height, 0)) return 0;
  const std::size_t hWork = std::size_t(tw) * std::size_t(cols.taps) * N;
  const bool ok = Rounds(s.height, hWork, done, rowsOfWork, report, [&](int a, int b) {
    if constexpr (kBytes) {
      if (fast) {
        std::vector<T> line(std::size_t(cols.paddedLength) * N + 16);
        T* inner = line.data() + std::ptrdiff_t(cols.pad) * N;
        for (int r = a; r < b; ++r) {
          ReadRow<T, N>(s, r, 0, s.width - 1, inner);
          // The reach past either edge reads mirrored pixels.
          for (int p = 0; p < cols.paddedLength; ++p) {
            const int j = p - cols.pad;
            if (j >= 0 && j < s.width) {
              p = cols.pad + s.width - 1;
              continue;
            }
            std::memcpy(line.data() + std::ptrdiff_t(p) * N,
                        inner + std::ptrdiff_t(Mirror(j, s.width)) * N, N);
          }
          Horizontal8<N>(line.data(), cols, 0, tw, across.Row(r));
        }
        return;
      }
    }
    std::vector<T> line(std::size_t(s.width) * N);
    for (int r = a; r < b; ++r) {
      ReadRow<T, N>(s, r, 0, s.width - 1, line.data());
      T* out = across.Row(r);
      for (int c = 0; c < tw; ++c)
        Pixels<T, N>::Sum(line.data(), N, cols.index.data() + cols.Begin(c),
                          cols.weight.data() + cols.Begin(c), cols.Count(c), out + c * N);
    }
  });
  if (!ok) return 0;
  blocks.block.Reset();

  // Vertical pass: each target row from the rows of the horizontal pass.
  const std::int64_t targetStride = DibStride64(tw, int(sizeof(T)) * N * 8);
  const std::size_t vWork = std::size_t(tw) * std::size_t(rows.taps) * N;
  const bool finished = Rounds(th, vWork, done, rowsOfWork, report, [&](int a, int b) {
    std::vector<const BYTE*> pointers(std::size_t(rows.taps) + 1);
    std::vector<BYTE> differ(std::size_t(tw) * N + 16);
    for (int i = a; i < b; ++i) {
      T* out = reinterpret_cast<T*>(targetBits + targetStride * i);
      const int* index = rows.index.data() + rows.Begin(i);
      if constexpr (kBytes) {
        if (fast) {
          for (int k = 0; k < rows.Count(i); ++k) pointers[std::size_t(k)] = across.Row(index[k]);
          Vertical8<N>(pointers.data(), rows, i, tw * N, reinterpret_cast<BYTE*>(out),
                       differ.data());
          continue;
        }
      }
      for (int c = 0; c < tw; ++c)
        Pixels<T, N>::Sum(across.Data() + c * N, across.stride, index,
                          rows.weight.data() + rows.Begin(i), rows.Count(i), out + c * N);
    }
  });
  return finished ? 1 : 0;
}

}  // namespace

double FilterSupport(int filter) {
  switch (filter) {
    case kFilterBox:
      return 0.5;
    case kFilterTriangle:
    case kFilterHermite:
      return 1.0;
    case kFilterBell:
      return 1.5;
    case kFilterBSpline:
    case kFilterMitchell:
      return 2.0;
    case kFilterLanczos3:
      return 3.0;
    default:
      return -1;
  }
}

int Run(const SourceView& source, BYTE* targetBits, int tw, int th, int targetBpp, int filter,
        const Report& report) {
  if (FilterSupport(filter) < 0 || tw <= 0 || th <= 0 || source.width <= 0 || source.height <= 0)
    return 0;
  switch (targetBpp) {
    case 8:
      return RunTyped<BYTE, 1>(source, targetBits, tw, th, filter, report);
    case 16:
      return RunTyped<WORD, 1>(source, targetBits, tw, th, filter, report);
    case 24:
      return RunTyped<BYTE, 3>(source, targetBits, tw, th, filter, report);
    case 64:
      return RunTyped<WORD, 4>(source, targetBits, tw, th, filter, report);
    default:
      return 0;
  }
}

void UseVectorKernels(bool on) {
  g_vectorKernels = on;
}

}  // namespace imaging::resample
