#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/colour/filters.h"
#include "imaging/colour/format_bridge.h"

namespace imaging {
namespace {

// Division by a fixed divisor below 2^16, truncating toward zero like the integer division,
// by a multiplication and a shift. With m = floor(2^40 / d) + 1, x * m / 2^40 exceeds x / d
// by less than |x| / 2^40 < 2^-16 for |x| < 2^24, and a quotient that is not whole lies at
// least 1 / d > 2^-16 below the next whole number: the shift gives the integer quotient.
class FixedDivisor {
 public:
  explicit FixedDivisor(int d) : m_((std::int64_t(1) << 40) / d + 1) {}
  int Divide(int x) const {
    return x >= 0 ? int((std::int64_t(x) * m_) >> 40) : -int((std::int64_t(-x) * m_) >> 40);
  }

 private:
  std::int64_t m_;
};

// 3x3 filter with the edge weights 1 2 1 / 2 c 2 / 1 2 1, negated for sharpening.
template <typename Sample, int Channels, int Step>
void FilterRow(const Raster& s, const Raster& d, int row, int centre, int total, bool sharpen,
               int maxValue) {
  const Sample* __restrict up = reinterpret_cast<const Sample*>(s.Row(row + 1));
  const Sample* __restrict mid = reinterpret_cast<const Sample*>(s.Row(row));
  const Sample* __restrict down = reinterpret_cast<const Sample*>(s.Row(row - 1));
  Sample* __restrict out = reinterpret_cast<Sample*>(d.Row(row));
  const int w = s.width;
  // The sums stay below 2^24 (a centre below 100 and 12 times a 16-bit sample).
  const FixedDivisor divisor(total);
  std::memcpy(out, mid, sizeof(Sample) * Step);
  std::memcpy(out + (w - 1) * Step, mid + (w - 1) * Step, sizeof(Sample) * Step);
  for (int x = 1; x < w - 1; ++x) {
    const int l = (x - 1) * Step, c = x * Step, r = (x + 1) * Step;
    for (int k = 0; k < Channels; ++k) {
      const int ring = up[l + k] + up[r + k] + down[l + k] + down[r + k] +
                       2 * (up[c + k] + down[c + k] + mid[l + k] + mid[r + k]);
      int v;
      if (sharpen) {
        v = divisor.Divide(centre * mid[c + k] - ring + total / 2);
        v = v < 0 ? 0 : (v > maxValue ? maxValue : v);
      } else {
        v = divisor.Divide(centre * mid[c + k] + ring + total / 2);
      }
      out[c + k] = Sample(v);
    }
    for (int k = Channels; k < Step; ++k) out[c + k] = mid[c + k];
  }
}

Dib* Filter(const Dib* source, int strength, bool sharpen, DibProgressProc progress,
            DibProgressContext context) {
  if (source == nullptr || source->IsEmpty() || strength < 0 || strength > 100) return nullptr;
  const bool grey16 = source->header->biCompression == BI_GRAY16;
  if (grey16) {
    std::unique_ptr<Dib> wide(source->ConvertGray16To64());
    if (!wide) return nullptr;
    std::unique_ptr<Dib> filtered(Filter(wide.get(), strength, sharpen, progress, context));
    if (!filtered) return nullptr;
    return filtered->ConvertRgb64RedToGray16();
  }
  if (!Is24(*source) && !Is64(*source)) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  if (s.height <= 3) {
    CopyRows(d, s);
    return result.release();
  }
  int centre, total;
  if (sharpen) {
    centre = int((140 - strength) * 0.5);
    total = std::max(1, centre - 12);
  } else {
    centre = int((100 - strength) * 0.5);
    total = std::max(1, centre + 12);
  }
  std::memcpy(d.Row(0), s.Row(0), std::size_t(s.stride));
  std::memcpy(d.Row(s.height - 1), s.Row(s.height - 1), std::size_t(s.stride));
  const bool wide = s.bitCount == 64;
  const Progress p{progress, context};
  // Reports come before each inner row: report row i before doing it.
  const int inner = s.height - 2;
  const auto body = [&](int i) {
    if (wide)
      FilterRow<WORD, 3, 4>(s, d, i + 1, centre, total, sharpen, 65535);
    else
      FilterRow<BYTE, 3, 3>(s, d, i + 1, centre, total, sharpen, 255);
  };
  if (!p(1, s.height)) return nullptr;
  if (!ForRowsReporting(inner, std::size_t(s.width) * 30, body,
                        [&](int i) { return i + 2 > inner ? true : p(i + 2, s.height); }))
    return nullptr;
  return result.release();
}

}  // namespace

Dib* SoftenDib(const Dib* source, int strength, DibProgressProc progress,
               DibProgressContext context) {
  return Filter(source, strength, false, progress, context);
}

Dib* SharpenDib(const Dib* source, int strength, DibProgressProc progress,
                DibProgressContext context) {
  return Filter(source, strength, true, progress, context);
}

}  // namespace imaging
