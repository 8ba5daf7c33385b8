/*
 * Convolves the source with a preset kernel and uses the brightness of that edge image to decide
 * where to paint. Coloured edges tint the source in proportion to it, wind smears streaks from
 * strong edge points along the lines of a LineTable, and furry edges grow short random strands
 * from them. The two random effects seed the generator first and consume draws in a fixed serial
 * order, so moving or adding a draw changes the picture for a given seed. Only work that draws
 * nothing is run in parallel.
 */
#include "imaging/effects/edges.h"

#include <vector>

#include "imaging/effects/effect.h"

namespace imaging {
namespace {

// The edge image must already have the source's size. False means the convolution failed, which
// the callers pass on so that RunEffect frees the result.
bool EdgeImage(const Raster& source, const ConvolutionPreset& kernel, WorkImage& edges) {
  return Convolve(edges.raster, source, kernel.kernel, kernel.size, kernel.divisor, kernel.bias) !=
         0;
}

// Gives 0..765; callers divide by 3 to compare with a byte-sized threshold.
int EdgeSum(const Raster& edges, int x, int y) {
  const BYTE* p = edges.Row(y) + 3 * x;
  return p[0] + p[1] + p[2];
}

// Thirty random strand shapes of up to n points, as the furry edges draw them.
struct StrandShapes {
  PointList shapes[30];
};

}  // namespace

// Blends the source towards the edge colour by a share x that grows with edge brightness and
// strength and stops at 1. An edge sum of 192 at strength 3 gives x = 0.25, so a channel of 100
// with target 200 becomes 125. A second kernel, if asked for, runs on the first one's output.
Dib* ColoredEdgesDib(const Dib* source, int strength, COLORREF edgeColour,
                     const ConvolutionPreset& first, const ConvolutionPreset& second, int useSecond,
                     DibProgressProc progress, DibProgressContext context) {
  ClampInt(&strength, 1, 100);
  const Bgr24 colour = ColourOf(edgeColour);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    WorkImage edges(s.width, s.height);
    if (!EdgeImage(s, first, edges)) return false;
    if (useSecond) {
      WorkImage again(s.width, s.height);
      if (!EdgeImage(edges.raster, second, again)) return false;
      // Swapping the vectors leaves the raster pointing at the buffer that `again` now owns and
      // frees at the end of this block, so the pointer has to be set anew.
      edges.data.swap(again.data);
      edges.raster.bits = edges.data.data();
    }
    const BYTE target[3] = {colour.b, colour.g, colour.r};
    return RowsInParallel(s, std::size_t(s.width) * 8, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < s.width; ++col) {
        const double x = std::min(
            1.0, EdgeSum(edges.raster, col, row) * (1.0 / 3) * (1.0 / 256) * strength * (1.0 / 3));
        for (int c = 0; c < 3; ++c) {
          const int v = in[3 * col + c];
          out[3 * col + c] = BYTE(std::min(255, v + int(x * (target[c] - v))));
        }
      }
    });
  });
}

// Works in two stages: a serial pass picks the edge points where streaks start, then the lines are
// smeared and painted independently of each other. Length 100 makes a streak a fifth of the
// diagonal long.
Dib* WindDib(const Dib* source, int angle, int length, int threshold, COLORREF windColour,
             int density, int windFromImage, int backgroundImage, COLORREF backgroundColour,
             const ConvolutionPreset& kernel, int seed, DibProgressProc progress,
             DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  ClampInt(&length, 1, 100);
  ClampInt(&threshold, 1, 255);
  ClampInt(&density, 1, 100);
  ClampInt(&seed, 1, 999);
  const Bgr24 wind = ColourOf(windColour), back = ColourOf(backgroundColour);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    platform::SeedRand(UINT(seed));
    const int L = std::max(1, int(length * 0.01 * (Diagonal(w, h) * 0.2)));
    const double p = density * 0.01;
    std::vector<double> weight(static_cast<std::size_t>(L));
    // Falls off with distance: L at the start point itself, L / 2 one point away, down to 1 at the
    // far end.
    for (int k = 0; k < L; ++k) weight[std::size_t(k)] = double(L) / (k + 1);
    WorkImage edges(w, h);
    if (!EdgeImage(s, kernel, edges)) return false;
    LineTable table;
    table.Init(nullptr, 0, 0, 1);
    const BITMAPINFOHEADER header = Header24(s);
    if (!table.Build(w, h, angle, &header, s.bits)) return false;
    const int step = table.direction;

    // Start values, drawn line by line and point by point in order.
    std::vector<std::vector<int>> starts(std::size_t(table.count));
    for (int i = 0; i < table.count; ++i) {
      const LineTable::Line& line = table.lines[i];
      if (line.first < 0) continue;
      auto& st = starts[std::size_t(i)];
      st.assign(std::size_t(line.last - line.first + 1), 0);
      for (int j = line.first; j <= line.last; ++j) {
        const LineTable::Point& pt = line.points[j];
        const int N = EdgeSum(edges.raster, pt.x, pt.y) / 3;
        // The draw is made only for points that reach the threshold, so changing the threshold
        // also shifts the random sequence for later points. Points on the image border never start
        // a streak.
        if (N >= threshold && platform::Rand() > (1 - p) * 32767 && pt.x != 0 && pt.y != 0 &&
            pt.x != w - 1 && pt.y != h - 1)
          st[std::size_t(j - line.first)] = N;
      }
    }

    const int firstOffset = LineTableFirstOffset(w, h, angle);
    const Progress progressOf{progress, context};
    const auto body = [&](int i) {
      const LineTable::Line& line = table.lines[i];
      if (line.first < 0) return;
      const auto& st = starts[std::size_t(i)];
      const int count = int(st.size());
      // One buffer per thread, reused between lines; assign clears what the previous line left in
      // it.
      thread_local std::vector<long long> sums;
      sums.assign(std::size_t(count), 0);
      // Each start spreads its weighted value back along the line, against the step.
      for (int q = 0; q < count; ++q) {
        const int v = st[std::size_t(q)];
        if (v == 0) continue;
        for (int k = 0; k < L; ++k) {
          const int j = q - k * step;
          if (j < 0 || j >= count) break;
          sums[std::size_t(j)] += (long long)(v * weight[std::size_t(k)]);
        }
      }
      Bgr24 lastWind{};
      bool haveWind = false;
      for (int j = 0; j < count; ++j) {
        const LineTable::Point& pt = line.points[line.first + j];
        const int reach = step > 0 ? count - j : j + 1;  // indices j, j + s, ... inside the line
        const int l = std::min(L, reach);
        // Turns the sum into a share of wind colour. With L = 10 and full reach, a start of 255
        // gives 2550 / 2550 = 1 at its own point and 1275 / 2550 = 0.5 one point away. Overlapping
        // streaks can exceed 1, which is why the channels go through ClampByte.
        const double P = double(sums[std::size_t(j)]) / (double(l) * 255);
        const Bgr24 own{pt.blue, pt.green, pt.red};
        const Bgr24 bg = backgroundImage ? own : back;
        if (st[std::size_t(j)] > 0) lastWind = own, haveWind = true;
        // With wind taken from the image, the colour is that of the latest start met in index
        // order; points before the first start use their own colour.
        const Bgr24 blow = windFromImage ? (haveWind ? lastWind : own) : wind;
        BYTE* o = d.Row(pt.y) + 3 * pt.x;
        o[0] = ClampByte(int((1 - P) * bg.b + P * blow.b));
        o[1] = ClampByte(int((1 - P) * bg.g + P * blow.g));
        o[2] = ClampByte(int((1 - P) * bg.r + P * blow.r));
      }
    };
    return ForRowsReporting(table.count, std::size_t(std::max(w, h)) * 8, body,
                            [&](int i) { return progressOf(firstOffset + i, h); });
  });
}

// Prepares thirty random strands, then visits the pixels and plants one at those edge points that
// win a draw. It stays serial because strands overlap and the later one must win.
Dib* FurryEdgesDib(const Dib* source, int frequency, int threshold, int furLength,
                   const ConvolutionPreset& kernel, int furFromImage, COLORREF furColour,
                   int backgroundImage, COLORREF backgroundColour, int direction, int variance,
                   int seed, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&frequency, 1, 1000);
  ClampInt(&threshold, 1, 255);
  ClampInt(&furLength, 1, 1000);
  ClampInt(&direction, 0, 359);
  ClampInt(&variance, 1, 359);
  ClampInt(&seed, 1, 999);
  const Bgr24 fur = ColourOf(furColour), back = ColourOf(backgroundColour);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    platform::SeedRand(UINT(seed));
    const int n = std::max(1, int(furLength * 0.001 * (Diagonal(w, h) * 0.2)));
    WorkImage edges(w, h);
    if (!EdgeImage(s, kernel, edges)) return false;
    if (backgroundImage) {
      CopyRows(d, s);
    } else {
      // The background is laid over the whole result first, since strands cover only part of it.
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) PutColour(d.Row(row) + 3 * col, back);
    }
    std::vector<bool> bits(std::size_t(2 * n));
    for (int i = 0; i < 2 * n; ++i) bits[std::size_t(i)] = platform::Rand() < 16383;
    auto shapes = std::make_unique<StrandShapes>();
    const int pick = std::max(1, 32767 / n);
    for (auto& shape : shapes->shapes) {
      if (!shape.Init(n)) return false;
      const int start = platform::Rand() / pick;
      int x = 0;
      for (int i = 1; i <= n; ++i) {
        // One step sideways for each step of length, so a strand is a jagged walk from its root;
        // rotation comes afterwards.
        x += bits[std::size_t(start + i - 1)] ? 1 : -1;
        if (!shape.Contains(x, i)) shape.Push(x, i);
      }
    }
    const int turn = std::max(1, 32767 / variance);
    for (auto& shape : shapes->shapes)
      shape.Rotate(direction + (platform::Rand() / turn) * 2 - variance);

    const int f = int((1000 - frequency) * 0.001 * 32767);
    const Progress p{progress, context};
    std::vector<std::pair<int, int>> taken;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        // Drawn for every pixel, before the edge test, so that edge strength does not decide
        // whether this number is used up.
        const int v = platform::Rand();
        if (v <= f || int(EdgeSum(edges.raster, col, row) * (1.0 / 3)) <= threshold) continue;
        // Draws from 32760 up would give 30, hence the limit to the last index, 29.
        const PointList& shape = shapes->shapes[std::min(platform::Rand() / 1092, 29)];
        taken.clear();
        for (int k = 0; k < shape.count; ++k) {
          const int x = col + shape.points[k].x, y = row + shape.points[k].y;
          // Ends the strand at the image border instead of skipping the point, so it cannot
          // re-enter farther along.
          if (x < 0 || x >= w || y < 0 || y >= h) break;
          taken.emplace_back(x, y);
        }
        const int J = int(taken.size());
        if (J < 2) continue;
        Bgr24 strand = fur;
        if (furFromImage) {
          long long sum[3] = {0, 0, 0};
          for (auto [x, y] : taken)
            for (int c = 0; c < 3; ++c) sum[c] += s.Row(y)[3 * x + c];
          strand = {BYTE(sum[0] / J), BYTE(sum[1] / J), BYTE(sum[2] / J)};
        }
        const double sc[3] = {double(strand.b), double(strand.g), double(strand.r)};
        const double bc[3] = {double(back.b), double(back.g), double(back.r)};
        for (int c = 0; c < J; ++c) {
          // Fades from full strand colour at the root to 1 / J at the tip: for J = 4 the shares
          // are 1, 0.75, 0.5 and 0.25. The rest comes from the source or the background colour,
          // not from the result, so a crossing strand replaces what was painted there.
          const double S = double(J - c) / J, U = double(c) / J;
          const auto [x, y] = taken[std::size_t(c)];
          const BYTE* in = s.Row(y) + 3 * x;
          BYTE* o = d.Row(y) + 3 * x;
          for (int k = 0; k < 3; ++k)
            o[k] = BYTE(backgroundImage ? int(S * sc[k] + U * in[k]) : int(U * bc[k] + S * sc[k]));
        }
      }
      if (!p(row, h)) return false;
    }
    return true;
  });
}

}  // namespace imaging
