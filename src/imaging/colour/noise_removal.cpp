#include <memory>
#include <vector>

#include "imaging/colour/filters.h"

namespace imaging {
namespace {

constexpr int kSteps = 56;

// One channel with a one-cell border of zeros, and the scratch plane of the same size.
class Hull {
 public:
  Hull(int width, int height)
      : w_(width + 2), h_(height + 2), a_(std::size_t(w_) * std::size_t(h_)), s_(a_.size()) {}

  BYTE* Cells() { return a_.data(); }
  int Pitch() const { return w_; }

  // One pass with offset e = (dx columns, dy storage rows): the scratch plane from the
  // channel, then the channel from the scratch plane. Each sweep reads only the other
  // plane, so rows can be done in any order.
  void Pass(int dx, int dy, bool raise) {
    if (raise)
      Sweep<true>(dx, dy);
    else
      Sweep<false>(dx, dy);
  }

 private:
  // Each step reads a few bytes per cell: the work told to ParallelBands counts that, so that
  // a screen-sized plane goes over the cores. The rules are written on bytes (a step moves a
  // cell by one level at most, and never past 0 or 255) in functions of their own, so that
  // the loops run on vectors.
  template <bool Raise>
  void Sweep(int dx, int dy) {
    const std::ptrdiff_t e = std::ptrdiff_t(dy) * w_ + dx;
    const int cols = w_ - 2;
    const std::size_t work = std::size_t(cols) * 4;
    ParallelBands(h_ - 2, work, [&](int r0, int r1) {
      for (int r = r0 + 1; r < r1 + 1; ++r)
        Towards<Raise>(a_.data() + std::ptrdiff_t(r) * w_ + 1,
                       s_.data() + std::ptrdiff_t(r) * w_ + 1, e, cols);
    });
    ParallelBands(h_ - 2, work, [&](int r0, int r1) {
      for (int r = r0 + 1; r < r1 + 1; ++r)
        Between<Raise>(s_.data() + std::ptrdiff_t(r) * w_ + 1,
                       a_.data() + std::ptrdiff_t(r) * w_ + 1, e, cols);
    });
  }

  // One row of cells from `a` into `s`, each moved one level towards its neighbour at offset
  // e. Raise: when the neighbour is above it. Lower: when it is more than one level below,
  // that is v - n >= 2 with the difference stopping at 0.
  template <bool Raise>
  static void Towards(const BYTE* __restrict a, BYTE* __restrict s, std::ptrdiff_t e, int cols) {
    for (int x = 0; x < cols; ++x) {
      const BYTE v = a[x], n = a[x + e];
      s[x] = Raise ? BYTE(v + BYTE(n > v)) : BYTE(v - BYTE(SubAtZero(v, n) > 1));
    }
  }
  // One row from `s` back into `a`: a cell between its two neighbours along e moves one level
  // when both allow it.
  template <bool Raise>
  static void Between(const BYTE* __restrict s, BYTE* __restrict a, std::ptrdiff_t e, int cols) {
    for (int x = 0; x < cols; ++x) {
      const BYTE v = s[x], before = s[x - e], after = s[x + e];
      a[x] = Raise ? BYTE(v + BYTE((before >= v) & (after > v)))
                   : BYTE(v - BYTE((SubAtZero(v, before) > 1) & (after < v)));
    }
  }

  static BYTE SubAtZero(BYTE a, BYTE b) { return a > b ? BYTE(a - b) : BYTE(0); }

  int w_, h_;
  std::vector<BYTE> a_, s_;
};

}  // namespace

Dib* DespeckleDib(const Dib* source, DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const int w = s.width, h = s.height;
  std::vector<std::unique_ptr<Hull>> planes;
  for (int c = 0; c < 3; ++c) {
    planes.push_back(std::make_unique<Hull>(w, h));
    BYTE* cells = planes.back()->Cells();
    const int pitch = planes.back()->Pitch();
    for (int row = 0; row < h; ++row) {
      const BYTE* in = s.Row(row) + c;
      BYTE* out = cells + std::ptrdiff_t(row + 1) * pitch + 1;
      for (int x = 0; x < w; ++x) out[x] = in[3 * x];
    }
  }
  const Progress p{progress, context};
  if (!p(4, kSteps)) return nullptr;
  static const int directions[4][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
  int step = 4;
  for (auto& plane : planes) {
    for (const auto& dir : directions) {
      const int dx = dir[0], dy = dir[1];
      const struct {
        int dx, dy;
        bool raise;
      } passes[4] = {{dx, dy, true}, {-dx, -dy, true}, {-dx, -dy, false}, {dx, dy, false}};
      for (const auto& pass : passes) {
        plane->Pass(pass.dx, pass.dy, pass.raise);
        if (!p(step++, kSteps)) return nullptr;
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    const BYTE* cells = planes[std::size_t(c)]->Cells();
    const int pitch = planes[std::size_t(c)]->Pitch();
    for (int row = 0; row < h; ++row) {
      const BYTE* in = cells + std::ptrdiff_t(row + 1) * pitch + 1;
      BYTE* out = d.Row(row) + c;
      for (int x = 0; x < w; ++x) out[3 * x] = in[x];
    }
  }
  if (!p(kSteps, kSteps)) return nullptr;
  return result.release();
}

}  // namespace imaging
