#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/colour/rotate_flip.h"
#include "imaging/pixel_format.h"
#include "imaging/resampler.h"
#include "platform/mul_div.h"

namespace imaging {

// ---- nearest-neighbour rows ------------------------------------------------------------

namespace {

// Target pixel i takes the source pixel that integer error accumulation reaches: additions
// and comparisons only.
// At equal widths the accumulation would show pixel i - 1 at i (dropping the last pixel);
// a row of the same width is copied instead.
template <int Bytes>
void ScaleBytes(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  if (sourceWidth == targetWidth) {
    std::memcpy(target, source, std::size_t(targetWidth) * Bytes);
    return;
  }
  int s = 0, acc = 0;
  for (int i = 0; i < targetWidth; ++i, target += Bytes) {
    std::memcpy(target, source + std::ptrdiff_t(s) * Bytes, Bytes);
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

}  // namespace

void ScaleRow1Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  std::memset(target, 0, std::size_t((targetWidth + 7) / 8));
  int acc = 0, t = 0;
  for (int s = 0; s < sourceWidth && t < targetWidth; ++s) {
    acc += targetWidth;
    const BYTE bit = (source[s >> 3] >> (7 - (s & 7))) & 1;
    while (acc >= sourceWidth && t < targetWidth) {
      target[t >> 3] |= BYTE(bit << (7 - (t & 7)));
      acc -= sourceWidth;
      ++t;
    }
  }
}

void ScaleRow4Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  if (sourceWidth == targetWidth) {
    std::memcpy(target, source, std::size_t(targetWidth + 1) / 2);
    return;
  }
  int s = 0, acc = 0;
  for (int i = 0; i < targetWidth; ++i) {
    const BYTE v = (s & 1) ? source[s >> 1] & 0x0F : source[s >> 1] >> 4;
    if (i & 1)
      target[i >> 1] = BYTE((target[i >> 1] & 0xF0) | v);
    else
      target[i >> 1] = BYTE((target[i >> 1] & 0x0F) | (v << 4));
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

void ScaleRow8Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<1>(source, sourceWidth, target, targetWidth);
}
void ScaleRow16Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<2>(source, sourceWidth, target, targetWidth);
}
void ScaleRow24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<3>(source, sourceWidth, target, targetWidth);
}
void ScaleRow32Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<4>(source, sourceWidth, target, targetWidth);
}
void ScaleRow64Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  ScaleBytes<8>(source, sourceWidth, target, targetWidth);
}

void ScaleRow555To24Nearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth) {
  int s = 0, acc = 0;
  const bool same = sourceWidth == targetWidth;
  for (int i = 0; i < targetWidth; ++i, target += 3) {
    if (same) s = i;
    const unsigned p = unsigned(source[2 * s]) | (unsigned(source[2 * s + 1]) << 8);
    target[0] = BYTE(p << 3);
    target[1] = BYTE((p >> 2) & 0xF8);
    target[2] = BYTE((p >> 7) & 0xF8);
    acc += sourceWidth;
    while (acc > targetWidth) {
      acc -= targetWidth;
      ++s;
    }
  }
}

bool ScaleRowNearest(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth,
                     int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      ScaleRow1Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 4:
      ScaleRow4Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 8:
      ScaleRow8Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 16:
      ScaleRow16Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 24:
      ScaleRow24Nearest(source, sourceWidth, target, targetWidth);
      return true;
    case 32:
      ScaleRow32Nearest(source, sourceWidth, target, targetWidth);
      return true;
    default:
      return false;
  }
}

// ---- the filtered resampler ------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double t) {
  return t == 0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
}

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

// Contributions of the source to every target index along one axis: source indices and
// signed 16.16 weights, one run per target index.
struct Contributions {
  std::vector<int> start;  // run of target index i: [start[i], start[i + 1])
  std::vector<int> index;
  std::vector<int> weight;
  int first(int i) const { return start[std::size_t(i)]; }
  int count(int i) const { return start[std::size_t(i) + 1] - start[std::size_t(i)]; }
};

bool BuildContributions(int sourceSize, int targetSize, int filter, double support,
                        Contributions& out) {
  const double scale = double(targetSize) / double(sourceSize);
  const double width = scale < 1 ? support / scale : support;
  const std::size_t perList = std::size_t(std::floor(2 * width + 1.5)) + 1;
  try {
    out.start.assign(std::size_t(targetSize) + 1, 0);
    out.index.clear();
    out.weight.clear();
    out.index.reserve(perList * std::size_t(targetSize));
    out.weight.reserve(perList * std::size_t(targetSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < targetSize; ++i) {
    const double centre = i / scale;
    const int left = int(std::ceil(centre - width)), right = int(std::floor(centre + width));
    const std::size_t begin = out.index.size();
    double sum = 0;
    for (int j = left; j <= right; ++j) {
      const double w = scale < 1 ? FilterValue(filter, (centre - j) * scale) * scale
                                 : FilterValue(filter, centre - j);
      // Mirror at the edges; a source smaller than the filter's reach is clamped after that.
      int n = j < 0 ? -j : j >= sourceSize ? 2 * sourceSize - j - 1 : j;
      n = std::clamp(n, 0, sourceSize - 1);
      out.index.push_back(n);
      out.weight.push_back(int(w * 65536.0 + 0.5));
      sum += w;
    }
    if (sum != 0) {
      const double normal = 1.0 / sum;
      for (std::size_t k = begin; k < out.weight.size(); ++k)
        out.weight[k] = int(out.weight[k] * normal);
    }
    out.start[std::size_t(i) + 1] = int(out.index.size());
  }
  return true;
}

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
    // Inside the image the contributors are consecutive pixels: walk them with a pointer;
    // one pass sums and checks for a flat run at once.
    if (index[n - 1] - index[0] == n - 1) {
      const T* p = first;
      for (int k = 0; k < n; ++k, p += stride) {
        const Acc w = weight[k];
        for (int c = 0; c < N; ++c) {
          acc[c] += Acc(p[c]) * w;
          differ |= unsigned(p[c] ^ first[c]);
        }
      }
    } else {
      for (int k = 0; k < n; ++k) {
        const T* p = base + index[k] * stride;
        const Acc w = weight[k];
        for (int c = 0; c < N; ++c) {
          acc[c] += Acc(p[c]) * w;
          differ |= unsigned(p[c] ^ first[c]);
        }
      }
    }
    for (int c = 0; c < N; ++c)
      out[c] = differ == 0 ? first[c] : T(std::clamp<Acc>(acc[c] >> 16, 0, kMax));
  }
};

struct SourceView {
  const BYTE* bits;
  std::int64_t stride;
  int width, height, bpp;
  DWORD compression;
  const RGBQUAD* table;
  int colours;
};

// Reads source pixels [s0, s1] of a row into the target's layout.
template <typename T, int N>
void ReadRow(const SourceView& s, int row, int s0, int s1, T* out) {
  const BYTE* r = s.bits + s.stride * row;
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

// 8-bit channels of a row split into one 32-bit plane per channel, so that the weighted sum
// over consecutive pixels is a plain dot product the compiler can vectorise. Gives the same
// values as Pixels::Sum.
template <int N>
struct Planes {
  std::vector<std::int32_t> data;
  int length = 0;
  void Reserve(int width) { data.resize(std::size_t(width) * N); }
  void Split(const BYTE* line, int width) {
    length = width;
    for (int c = 0; c < N; ++c) {
      std::int32_t* plane = data.data() + std::size_t(c) * std::size_t(length);
      for (int x = 0; x < width; ++x) plane[x] = line[x * N + c];
    }
  }
  void Sum(int start, const int* weight, int n, BYTE* out) const {
    std::int32_t acc[N];
    std::uint32_t differ = 0;
    for (int c = 0; c < N; ++c) {
      const std::int32_t* v = data.data() + std::size_t(c) * std::size_t(length) + start;
      const std::int32_t first = v[0];
      std::int32_t a = 0;
      std::uint32_t d = 0;
      for (int k = 0; k < n; ++k) {
        a += v[k] * weight[k];
        d |= std::uint32_t(v[k] ^ first);
      }
      acc[c] = a;
      differ |= d;
    }
    const std::int32_t* base = data.data() + start;
    for (int c = 0; c < N; ++c)
      out[c] = differ == 0 ? BYTE(base[std::size_t(c) * std::size_t(length)])
                           : BYTE(std::clamp(acc[c] >> 16, 0, 255));
  }
};

// Target columns are made in blocks: the horizontal pass fills one work column per target
// column of the block from every source row, then the vertical pass turns each work column
// into a target column. The result equals making one column at a time, with the source
// read row by row.
template <typename T, int N>
int Resample(const SourceView& s, BYTE* targetBits, int tw, int th, const Contributions& cols,
             const Contributions& rows, DibProgressProc progress, DibProgressContext context) {
  constexpr int kBlock = 32;
  const std::int64_t targetStride = DibStride64(tw, int(sizeof(T)) * N * 8);
  std::vector<T> work, line;
  try {
    work.resize(std::size_t(kBlock) * std::size_t(s.height) * N);
    line.resize((std::size_t(s.width) + 1) * N);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::vector<int> shifted;
  Planes<N> planes;
  if constexpr (sizeof(T) == 1) planes.Reserve(s.width + 1);
  for (int c0 = 0; c0 < tw; c0 += kBlock) {
    const int c1 = std::min(tw, c0 + kBlock);
    int s0 = s.width, s1 = -1;
    for (int c = c0; c < c1; ++c)
      for (int k = cols.first(c); k < cols.first(c) + cols.count(c); ++k) {
        s0 = std::min(s0, cols.index[std::size_t(k)]);
        s1 = std::max(s1, cols.index[std::size_t(k)]);
      }
    // Indices relative to the block's span of source columns.
    shifted.assign(cols.index.begin() + cols.first(c0), cols.index.begin() + cols.first(c1));
    for (int& v : shifted) v -= s0;
    for (int r = 0; r < s.height; ++r) {
      ReadRow<T, N>(s, r, s0, s1, line.data());
      if constexpr (sizeof(T) == 1) planes.Split(line.data(), s1 - s0 + 1);
      for (int c = c0; c < c1; ++c) {
        const int k = cols.first(c) - cols.first(c0);
        T* out = work.data() + (std::size_t(c - c0) * std::size_t(s.height) + std::size_t(r)) * N;
        const int* index = shifted.data() + k;
        const int* weight = cols.weight.data() + cols.first(c);
        const int n = cols.count(c);
        if constexpr (sizeof(T) == 1) {
          if (index[n - 1] - index[0] == n - 1) {
            planes.Sum(index[0], weight, n, out);
            continue;
          }
        }
        Pixels<T, N>::Sum(line.data(), N, index, weight, n, out);
      }
    }
    for (int c = c0; c < c1; ++c) {
      const T* column = work.data() + std::size_t(c - c0) * std::size_t(s.height) * N;
      for (int i = 0; i < th; ++i) {
        T* out = reinterpret_cast<T*>(targetBits + targetStride * i) + std::ptrdiff_t(c) * N;
        Pixels<T, N>::Sum(column, N, rows.index.data() + rows.first(i),
                          rows.weight.data() + rows.first(i), rows.count(i), out);
      }
      const int p = platform::MulDiv(c, 100, tw);
      if (progress && p != platform::MulDiv(c - 1, 100, tw) && !progress(context, p, 100)) return 0;
    }
  }
  return 1;
}

}  // namespace

int ResampleDibBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                    BITMAPINFOHEADER* targetHeader, BYTE* targetBits, int filter,
                    DibProgressProc progress, DibProgressContext context) {
  if (!sourceHeader || !sourceBits || !targetHeader || !targetBits) return 0;
  const DWORD compression = sourceHeader->biCompression;
  if (compression != BI_RGB && compression != BI_GRAY16 && compression != BI_RGB64) return 0;
  const int targetBpp = targetHeader->biBitCount;
  if (targetBpp == 8) {
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(targetHeader) + kHeaderSize);
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  }
  double support = FilterSupport(filter);
  if (support < 0) return 0;
  SourceView s;
  s.bits = sourceBits;
  s.width = std::abs(sourceHeader->biWidth);
  s.height = std::abs(sourceHeader->biHeight);
  s.bpp = sourceHeader->biBitCount;
  s.stride = DibStride64(s.width, s.bpp);
  s.compression = compression;
  s.table =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sourceHeader) + kHeaderSize);
  s.colours = GetDibColorCount(sourceHeader);
  const int tw = std::abs(targetHeader->biWidth), th = std::abs(targetHeader->biHeight);
  if (s.width <= 0 || s.height <= 0 || tw <= 0 || th <= 0) return 0;
  // Which source layouts each target layout can read.
  const bool readable = (targetBpp == 8 && s.bpp <= 8) ||
                        (targetBpp == 16 && s.bpp == 16 && compression == BI_GRAY16) ||
                        (targetBpp == 24 && (s.bpp <= 8 || (s.bpp == 16 && compression == BI_RGB) ||
                                             s.bpp == 24 || s.bpp == 32)) ||
                        (targetBpp == 64 && s.bpp == 64);
  if (!readable) return 0;
  if (tw < support || th < support) {
    filter = kFilterBox;
    support = FilterSupport(kFilterBox);
  }
  Contributions cols, rows;
  if (!BuildContributions(s.width, tw, filter, support, cols) ||
      !BuildContributions(s.height, th, filter, support, rows))
    return 0;
  switch (targetBpp) {
    case 8:
      return Resample<BYTE, 1>(s, targetBits, tw, th, cols, rows, progress, context);
    case 16:
      return Resample<WORD, 1>(s, targetBits, tw, th, cols, rows, progress, context);
    case 24:
      return Resample<BYTE, 3>(s, targetBits, tw, th, cols, rows, progress, context);
    default:
      return Resample<WORD, 4>(s, targetBits, tw, th, cols, rows, progress, context);
  }
}

int ResampleDibInto(const Dib* source, Dib** out, int newWidth, int newHeight, int filter,
                    DibProgressProc progress, DibProgressContext context) {
  if (out) *out = nullptr;
  if (!source || source->IsEmpty() || !out || newWidth <= 0 || newHeight <= 0) return 1;
  int depth = 24;
  bool grey16 = false;
  if (source->GetBitCount() == 64)
    depth = 64;
  else if (source->GetPixelFormat() == kFormatGrey16Bit)
    depth = 16, grey16 = true;
  else if (IsGreyPalette(source->header))
    depth = 8;
  if (std::int64_t(newWidth) * newHeight * (depth / 8) >= (std::int64_t(1) << 31)) return 1;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return 1;
  result->Create(newWidth, newHeight, depth, depth == 8 ? 256 : 0, nullptr, nullptr,
                 grey16 ? 1 : 0);
  if (result->IsEmpty()) return 1;
  if (!ResampleDibBits(source->header, source->bits, result->header, result->bits, filter, progress,
                       context))
    return 2;
  *out = result.release();
  return 0;
}

Dib* ResampleDib(const Dib* source, int newWidth, int newHeight, int filter,
                 DibProgressProc progress, DibProgressContext context) {
  Dib* out = nullptr;
  return ResampleDibInto(source, &out, newWidth, newHeight, filter, progress, context) == 0
             ? out
             : nullptr;
}

// ---- ResizeDib -------------------------------------------------------------------------

namespace {

Dib* ResizeNearest(const Dib& source, int newWidth, int newHeight, DibProgressProc progress,
                   DibProgressContext context) {
  const int bpp = source.GetBitCount();
  void (*scale)(const BYTE*, int, BYTE*, int) = nullptr;
  switch (bpp) {
    case 1:
      scale = ScaleRow1Nearest;
      break;
    case 4:
      scale = ScaleRow4Nearest;
      break;
    case 8:
      scale = ScaleRow8Nearest;
      break;
    case 16:
      scale = ScaleRow16Nearest;
      break;
    case 24:
      scale = ScaleRow24Nearest;
      break;
    case 32:
      scale = ScaleRow32Nearest;
      break;
    case 64:
      scale = ScaleRow64Nearest;
      break;
    default:
      return nullptr;  // no scaler: better nothing than rows of garbage
  }
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(newWidth, newHeight, bpp, source.GetColorCount(), source.GetPalette(), nullptr,
                 source.header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  const int w = source.GetWidth(), h = source.GetHeight();
  for (int y = 0; y < newHeight; ++y) {
    scale(source.Row(platform::MulDiv(y, h, newHeight)), w, result->Row(y), newWidth);
    if (!ReportRow(progress, context, y, newHeight)) return nullptr;
  }
  return result.release();
}

Dib* ResizeArea(const Dib& source, int newWidth, int newHeight, bool sharpen,
                DibProgressProc progress, DibProgressContext context) {
  const int w = source.GetWidth(), h = source.GetHeight();
  int bpp = source.GetBitCount();
  const bool grey = IsGreyPalette(source.header) != 0;
  std::vector<BYTE> widened;
  if (bpp == 32) {  // read as blue, green, red with the fourth byte dropped
    widened.resize(std::size_t(w) * 3 + 4);
  } else if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) {
    return nullptr;
  }
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  result->Create(newWidth, newHeight, grey ? 8 : 24, grey ? 256 : 0, grey ? ramp : nullptr);
  if (result->IsEmpty()) return nullptr;
  RGBQUAD palette[256] = {};
  if (bpp <= 8)
    std::memcpy(palette, source.GetPalette(),
                4 * std::size_t(std::min(source.GetColorCount(), 256)));
  auto resampler = std::make_unique<Resampler>();
  if (resampler->Init(w, h, newWidth, newHeight, bpp == 32 ? 24 : bpp, grey, palette, sharpen) != 0)
    return nullptr;
  int fed = 0, produced = 0;
  while (produced < newHeight) {
    const BYTE* row = source.Row(std::min(fed, h - 1));
    if (bpp == 32) {
      Row32To24(row, widened.data(), w);
      row = widened.data();
    }
    const int got = resampler->PutLine(row, result->Row(produced));
    fed = std::min(fed + 1, h);
    if (!ReportRow(progress, context, fed, h)) return nullptr;
    produced += got;
  }
  return result.release();
}

}  // namespace

Dib* ResizeDib(const Dib* source, int newWidth, int newHeight, int method, DibProgressProc progress,
               DibProgressContext context) {
  if (!source || source->IsEmpty() || newWidth <= 0 || newHeight <= 0) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  if (w >= newWidth && h >= newHeight && method != kResizeFiltered) {
    if (method == kResizeNearest)
      return ResizeNearest(*source, newWidth, newHeight, progress, context);
    // The area path reads only palette, 5-5-5, 24- and 32-bit rows; high-precision images
    // keep their precision through the filtered resampler.
    if (!source->IsHighPrecision() && source->GetBitCount() != 48)
      return ResizeArea(*source, newWidth, newHeight, method == kResizeAreaSharpen, progress,
                        context);
  }
  return ResampleDib(source, newWidth, newHeight, kFilterLanczos3, progress, context);
}

// ---- CropDib ---------------------------------------------------------------------------

Dib* CropDib(const Dib* source, const RECT& rect, DibProgressProc progress,
             DibProgressContext context) {
  if (!source || source->IsEmpty()) return nullptr;
  // The rows are copied without further checks, so the rectangle must lie inside.
  if (rect.left < 0 || rect.top < 0 || rect.right > source->GetWidth() ||
      rect.bottom > source->GetHeight() || rect.right <= rect.left || rect.bottom <= rect.top)
    return nullptr;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(rect.right - rect.left, rect.bottom - rect.top, source->GetBitCount(),
                 source->GetColorCount(), source->GetPalette(), nullptr,
                 source->header->biCompression == BI_GRAY16);
  if (result->IsEmpty()) return nullptr;
  if (!CropRows(source->header, source->bits, result->header, result->bits, rect, progress,
                context))
    return nullptr;
  return result.release();
}

}  // namespace imaging
