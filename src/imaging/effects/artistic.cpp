/*
 * Builds five stylised pictures: scattered tiles, blinds, contour lines, smeared strokes and metal
 * shading. Four of them hand RunEffect a lambda that fills a destination raster from a source
 * raster and returns false when progress stops the work or a helper table cannot be built.
 * Contours and metal first blur and posterize the source, so that flat areas with clear borders
 * exist to work on. The tile and smear effects seed the generator inside the lambda, and the order
 * of their random draws decides the picture a seed gives.
 */
#include "imaging/effects/artistic.h"

#include <vector>

#include "imaging/effects/edges.h"
#include "imaging/effects/effect.h"
#include "imaging/effects/light.h"

namespace imaging {

// Cuts the source into tiles and moves each by one random offset, applied to x and y alike, so
// tiles slide along a diagonal. Where tiles overlap, the one painted later wins.
Dib* ScatterTilesDib(const Dib* source, int tileWidth, int tileHeight, int square, int scatter,
                     COLORREF background, int seed, DibProgressProc progress,
                     DibProgressContext context) {
  ClampInt(&tileWidth, 1, 1000);
  ClampInt(&tileHeight, 1, 1000);
  ClampInt(&scatter, 1, 1000);
  ClampInt(&seed, 1, 999);
  const Bgr24 back = ColourOf(background);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double diag = Diagonal(w, h);
    platform::SeedRand(UINT(seed));
    const int r = std::max(1, int(scatter * 0.001 * (diag * 0.3)));
    const double e = diag * 0.1;
    // Sizes are thousandths of a tenth of the diagonal: diag 1000 and tileWidth 500 give 50
    // pixels. The minimum of 1 matters because tw and band are loop steps, and a step of 0 would
    // never end.
    const int tw = std::max(1, int(e * tileWidth * 0.001));
    const int band = std::max(1, square ? tw : int(e * tileHeight * 0.001));
    // Moved tiles leave gaps, so the background has to be down before the first tile.
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) PutColour(d.Row(row) + 3 * col, back);
    // Scales a draw of 0..32767 to the scatter range. With r = 30, pick is 1092, the quotient runs
    // 0..30 and the offset -15..15.
    const int pick = std::max(1, 32767 / r);
    const Progress p{progress, context};
    for (int top = 0; top < h; top += band) {
      for (int t = 0; t < w; t += tw) {
        const int o = platform::Rand() / pick - r / 2;
        for (int i = 0; i < band && top + i < h; ++i) {
          const int y = top + i + o;
          // A row above or below the picture is skipped, not the whole tile, since later rows of a
          // shifted tile may still fall inside.
          if (y < 0 || y >= h) continue;
          for (int j = 0; j < tw && t + j < w; ++j) {
            const int x = t + o + j;
            if (x < 0) continue;
            if (x >= w) break;
            BYTE* out = d.Row(y) + 3 * x;
            // The outermost pixels of a tile become a one-pixel frame in the background colour. A
            // tile less than 3 pixels wide or high is all frame.
            if (i != 0 && i < band - 1 && j != 0 && j < tw - 1)
              CopyPixel24(out, s.Row(top + i) + 3 * (t + j));
            else
              PutColour(out, back);
          }
        }
      }
      if (!p(top, h)) return false;
    }
    return true;
  });
}

Dib* BlindsDib(const Dib* source, int angle, int blindWidth, int opacity, COLORREF colour,
               DibProgressProc progress, DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  ClampInt(&blindWidth, 1, 1000);
  ClampInt(&opacity, 1, 99);
  const Bgr24 blind = ColourOf(colour);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int bw = std::max(1, int(Diagonal(s.width, s.height) * blindWidth * 0.001));
    // Opacity shifts the whole ramp by -0.49 to 0.49; 50 leaves it unshifted.
    const double g = (opacity - 50) * 0.01;
    LineTable table;
    table.Init(nullptr, 0, 0, 1);
    const BITMAPINFOHEADER header = Header24(s);
    // The table's points carry the source colours, so the loop below reads pixels from them and
    // not from s.
    if (!table.Build(s.width, s.height, angle, &header, s.bits)) return false;
    const Progress p{progress, context};
    // The counter runs 0..bw and back to 0: line i sees m = i mod (bw + 1).
    const auto body = [&](int i) {
      const int m = i % (bw + 1);
      // With bw = 4 and opacity 50 successive lines get 0, 0.25, 0.5, 0.75, 1, then 0 again. At
      // opacity 75 the ramp is 0.25, 0.5, 0.75, 1, 1, the last value clamped.
      const double o = std::clamp(double(m) / bw + g, 0.0, 1.0);
      const LineTable::Line& line = table.lines[i];
      // A negative first marks a line without points; the loop condition then skips it.
      for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
        const LineTable::Point& pt = line.points[j];
        BYTE* out = d.Row(pt.y) + 3 * pt.x;
        out[0] = ClampByte(int((1 - o) * pt.blue + o * blind.b));
        out[1] = ClampByte(int((1 - o) * pt.green + o * blind.g));
        out[2] = ClampByte(int((1 - o) * pt.red + o * blind.r));
      }
    };
    return ForRowsReporting(table.count, std::size_t(std::max(s.width, s.height)) * 4, body,
                            [&](int i) { return p(i, table.count); });
  });
}

namespace {

// The blurred and posterized image the contour and metal effects start from.
std::unique_ptr<Dib> BlurredLevels(const Dib* source, int blurRadius, int levels,
                                   DibProgressProc progress, DibProgressContext context) {
  std::unique_ptr<Dib> blurred(GaussianBlurDib(source, blurRadius, progress, context));
  if (!blurred) return nullptr;
  // A failed posterize leaves the returned pointer null, which both callers test before going on.
  return std::unique_ptr<Dib>(PosterizeDib(blurred.get(), levels, progress, context));
}

}  // namespace

Dib* ContourLinesDib(const Dib* source, int blurRadius, int levels, int topographic, int strength,
                     COLORREF colour, DibProgressProc progress, DibProgressContext context) {
  std::unique_ptr<Dib> levelled = BlurredLevels(source, blurRadius, levels, progress, context);
  if (!levelled) return nullptr;
  // The topographic form ignores strength and colour.
  if (topographic) return EdgeDetectDib(levelled.get(), progress, context);
  ConvolutionPreset edges;
  EdgeDetectPreset3(&edges);
  return ColoredEdgesDib(levelled.get(), strength, colour, edges, edges, 0, progress, context);
}

// Paints strokes shaped by random walks, each in the average source colour under it. Averages are
// read from s and written to d, so overlapping strokes cover one another but never feed into a
// later average.
Dib* SmearDib(const Dib* source, int strength, int frequency, int imageFlag, COLORREF background,
              int seed, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&strength, 1, 1000);
  ClampInt(&frequency, 1, 1000);
  ClampInt(&seed, 1, 999);
  const Bgr24 back = ColourOf(background);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    platform::SeedRand(UINT(seed));
    int n = std::max(2, int(strength * 0.001 * (Diagonal(w, h) * 0.5) + 0.5));
    if (std::uint32_t(n) * 255u > 2147483648u) n = 8421504;
    if (imageFlag) {
      CopyRows(d, s);
    } else {
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) PutColour(d.Row(row) + 3 * col, back);
    }
    std::vector<bool> bits(std::size_t(2 * n));
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = platform::Rand() < 16383;
    std::vector<bool> hits(3000);
    // A table of 3000 yes/no draws decides which pixels start a stroke, and repeats along the
    // rows. Frequency 500 accepts draws up to 4000, about one pixel in eight.
    for (std::size_t i = 0; i < hits.size(); ++i) hits[i] = frequency * 8 >= platform::Rand();
    const int pick = std::max(1, 32767 / n);
    std::vector<PointList> shapes(30);
    for (auto& shape : shapes) {
      if (!shape.Init(n)) return false;
      const int sx = platform::Rand() / pick, sy = platform::Rand() / pick;
      int x = 0, y = 0;
      for (int j = 0; j < n; ++j) {
        // Both coordinates change by one at every step, so the walk moves diagonally. The starting
        // pixel itself belongs to the shape only if the walk comes back to it.
        x += bits[std::size_t(sx + j)] ? 1 : -1;
        y += bits[std::size_t(sy + j)] ? 1 : -1;
        // A revisited point is stored once, so it does not weigh twice in the average; count may
        // therefore be below n.
        if (!shape.Contains(x, y)) shape.Push(x, y);
      }
    }
    const Progress p{progress, context};
    std::vector<std::pair<int, int>> taken;
    int hit = 0;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const bool on = hits[std::size_t(hit)];
        hit = hit + 1 == 3000 ? 0 : hit + 1;
        if (!on) continue;
        // 32767 / 1092 is 30, one past the last shape, hence the cap at 29.
        const PointList& shape = shapes[std::size_t(std::min(platform::Rand() / 1092, 29))];
        taken.clear();
        long long sum[3] = {0, 0, 0};
        for (int k = 0; k < shape.count; ++k) {
          const int x = col + shape.points[k].x, y = row + shape.points[k].y;
          // The stroke ends at the first point outside the picture, even if the walk would come
          // back in.
          if (x < 0 || x >= w || y < 0 || y >= h) break;
          taken.emplace_back(x, y);
          const BYTE* in = s.Row(y) + 3 * x;
          sum[0] += in[0], sum[1] += in[1], sum[2] += in[2];
        }
        const long long count = (long long)taken.size();
        // Strokes of one pixel or none are dropped, which also keeps the division below from
        // meeting a zero count.
        if (count <= 1) continue;
        const BYTE avg[3] = {BYTE(sum[0] / count), BYTE(sum[1] / count), BYTE(sum[2] / count)};
        for (auto [x, y] : taken) CopyPixel24(d.Row(y) + 3 * x, avg);
      }
      if (!p(row, h)) return false;
    }
    return true;
  });
}

// Follows parallel lines across the posterized image and shades each run of equal brightness
// between its own colour and the metal colour.
Dib* MetalSheetDib(const Dib* source, int blurRadius, int levels, int angle, int indent,
                   COLORREF colour, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  std::unique_ptr<Dib> levelled = BlurredLevels(source, blurRadius, levels, progress, context);
  if (!levelled) return nullptr;
  const Bgr24 metal = ColourOf(colour);
  const double mc[3] = {double(metal.b), double(metal.g), double(metal.r)};
  return RunEffect(levelled.get(), [&](const Raster& d, const Raster& b) {
    // Points that no closed run reaches keep their posterized value.
    CopyRows(d, b);
    LineTable table;
    table.Init(nullptr, 0, 0, 1);
    const BITMAPINFOHEADER header = Header24(b);
    if (!table.Build(b.width, b.height, angle, &header, b.bits)) return false;
    const auto shade = [&](const LineTable::Line& line, int start, int m) {
      const double H = m / 2.0;
      // Covers m + 1 points, the last being the one that closed the run. For m = 4, M is 1, 0.5,
      // 0, 0.5, 1: with indent the metal colour is full at the ends, otherwise in the middle. m is
      // at least 1, so H is never 0.
      for (int c = 0; c <= m; ++c) {
        const LineTable::Point& pt = line.points[start + c];
        const double M = std::fabs(H - c) / H, N = 1 - M;
        const double v[3] = {double(pt.blue), double(pt.green), double(pt.red)};
        BYTE* out = d.Row(pt.y) + 3 * pt.x;
        for (int k = 0; k < 3; ++k)
          out[k] = ClampByte(int(indent ? N * v[k] + M * mc[k] : M * v[k] + N * mc[k]));
      }
    };
    const auto body = [&](int i) {
      const LineTable::Line& line = table.lines[i];
      if (line.first < 0) return;
      int start = -1, length = 0, runValue = 0;
      for (int j = line.first; j <= line.last; ++j) {
        const LineTable::Point& pt = line.points[j];
        // Runs are compared by rounded luminance, so neighbouring colours of equal brightness
        // count as one run.
        const int E = int(0.3 * pt.red + 0.11 * pt.blue + 0.59 * pt.green + 0.5);
        if (start < 0) {
          start = j, length = 1, runValue = E;
        } else if (E == runValue && j != line.last) {
          ++length;
        } else {
          // Here start + length equals j. With 90, 90, 90, 40 at points 5 to 8, length is 3 and
          // points 5 to 8 are shaded; the next run starts at 9, not at the closing point.
          shade(line, start, length);
          start = -1;
        }
      }
    };
    const Progress p{progress, context};
    return ForRowsReporting(table.count, std::size_t(std::max(b.width, b.height)) * 8, body,
                            [&](int i) { return p(i, b.height); });
  });
}

}  // namespace imaging
