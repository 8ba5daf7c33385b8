/*
 * Builds effects that move, repaint or regroup pixels, each writing a fresh result while reading
 * the untouched source, so an output pixel cannot feed back into a later one. Most prepare shared
 * data first (a shading map, a stroke canvas, a line table, a blurred grey copy) and then fill the
 * result from it; in the row-parallel passes that data is only read. Water drops and brush strokes
 * draw from platform::Rand without seeding it, while stained glass seeds it with a constant. A
 * progress call that returns false ends the work early.
 */
#include "imaging/effects/more_effects.h"

#include <chrono>
#include <vector>

#include "imaging/colour/filters.h"
#include "imaging/colour/format_bridge.h"
#include "imaging/effects/effect.h"
#include "platform/trace.h"

namespace imaging {

// Replaces rows 0 to m with a rippled, darkened mirror image of the rows beyond m. With height 400
// and band 25, m is 100 and row 30 reads row 170 - f, where f is the ripple's displacement.
Dib* WaterReflectionDib(const Dib* source, int band, int, int, int, int amplitude, int spread,
                        int period, int fade, DibProgressProc progress,
                        DibProgressContext context) {
  ClampInt(&band, 0, 100);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int h = s.height;
    const int m = int(band * 0.01 * h);
    // The mirrored rows run up to 2 * m, so m must stay below half the height; a larger band
    // leaves the picture unchanged.
    const bool reflecting = m < h / 2;
    return RowsInParallel(s, std::size_t(s.width) * 3, {progress, context}, [&](int i) {
      if (!reflecting || i > m) {
        std::memcpy(d.Row(i), s.Row(i), std::size_t(3 * s.width));
        return;
      }
      int f = 0, n = 0;
      if (i > 0) {
        // t grows from near 0 at row 0 to 1 at the mirror row, so the ripple is strongest far from
        // the mirror row. Row 0 is left out because t would be 0 and divide by zero.
        const double t = double(i) / m;
        const double g = amplitude / t;
        const double q = spread / (period * t);
        const double wave = g * std::sin(i / (q * q));
        // A spread of 0 makes q zero and the sine of infinity is not a number; converting that to
        // int would be undefined, so such a row gets no displacement.
        f = std::isfinite(wave) ? int(wave) : 0;
        // Keep the row read inside the image: row h is one past the last.
        if (2 * m - f - i < 0 || 2 * m - f - i > h - 1) f = 0;
        const double shade = f / g * fade;
        // An amplitude of 0 makes f / g zero over zero, which this check turns into no extra
        // shade.
        n = std::isfinite(shade) ? int(shade) : 0;
      }
      // The reflection is darkened by 20 at least, and positive n darkens it further: n = 15 gives
      // -35, while n = -15 still gives -20.
      const int delta = std::min(-n, 0) - 20;
      const BYTE* in = s.Row(2 * m - f - i);
      BYTE* out = d.Row(i);
      for (int k = 0; k < 3 * s.width; ++k) out[k] = ClampByte(in[k] + delta);
    });
  });
}

// Grey offset for a point of a drop, from its angle a in radians, its distance e from the centre
// and the radius r. The rings are tested from the rim inwards and each checks only its lower
// bound, so their order matters. With r = 10, a point at e = 9.5 and a = -1 gets -80, one at e =
// 7.5 and a = 2 gets the highlight of 60, and anything closer than 2 gets 0.
int ShadeDrop(double a, double e, double r) {
  if (e >= 0.9 * r) {
    if (a > -2.25 && a <= 0) return -80;
    if ((a > -2.5 && a <= -2.25) || (a > 0 && a <= 0.25)) return -40;
  } else if (e >= 0.8 * r) {
    if (a > -1.5 && a <= -0.75) return -40;
    if ((a > -0.75 && a <= 0.1) || (a > -2.35 && a <= -1.5)) return -30;
  } else if (e >= 0.7 * r) {
    if (a > -2 && a <= -0.1) return -20;
    if (a > 1.9 && a <= 2.5) return 60;
  } else if (e >= 0.6 * r) {
    if (a > -1.75 && a <= -0.5) return -20;
    if ((a > -0.25 && a <= 0) || (a > -2.25 && a <= -2)) return 20;
  } else if (e >= 0.5 * r) {
    if ((a > -0.5 && a <= -0.25) || (a > -2 && a <= -1.75)) return 30;
  } else if (e >= 0.4 * r) {
    if (a > -1.75 && a <= -0.5) return 40;
  } else if (e >= 0.3 * r) {
    if (a > -2.25 && a <= 0) return 30;
  } else if (e >= 0.2 * r) {
    if (a > -1.75 && a <= -0.5) return 20;
  }
  return 0;
}

// Works in four stages, each reporting a quarter of the progress: copy the source, place the
// drops, build their shading, draw their lenses.
Dib* WaterDropsDib(const Dib* source, int count, int, int size, int magnification, int, int, int,
                   DibProgressProc progress, DibProgressContext context) {
  ClampInt(&count, 1, 1000);
  ClampInt(&size, 1, 1000);
  ClampInt(&magnification, 0, 1000);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const Progress p{progress, context};
    CopyRows(d, s);
    for (int row = 0; row < h; ++row)
      if (!p(row, 4 * h)) return false;
    // Without magnification the drops have no lens: the copy of the source.
    if (magnification == 0) return true;

    // Centre and radius in pixels. A radius of 0 keeps its place in the list but draws nothing.
    struct Drop {
      int x, y, r;
    };
    std::vector<Drop> drops;
    // The integer division comes first, so sizes 1 and 2 give a largest radius of 0 and no visible
    // drops.
    const int rMax = int((size / 3) * 0.001 * Diagonal(w, h));
    for (int i = 0; i < count; ++i) {
      const int x = int((long long)platform::Rand() * (w - 2) / 32767);
      const int y = int((long long)platform::Rand() * (h - 2) / 32767);
      const int r = int((long long)platform::Rand() * rMax / 32767);
      bool meets = false;
      // Compares bounding squares, and touching counts as meeting. A rejected drop is not tried
      // again, so count is an upper limit. Because accepted squares do not overlap, the stages
      // below can treat each drop on its own.
      for (const Drop& o : drops)
        if (x - r <= o.x + o.r && o.x - o.r <= x + r && y - r <= o.y + o.r && o.y - o.r <= y + r) {
          meets = true;
          break;
        }
      if (!meets) drops.push_back({x, y, r});
      if (!p(i + count, 4 * count)) return false;
    }
    const int k = int(drops.size());

    // The shading map: grey 128 with each drop's light and shadow, softened per drop.
    Dib map;
    map.Create(w, h, 24);
    if (map.IsEmpty() || !FillDibColor(&map, RGB(128, 128, 128))) return false;
    const Raster shading = RasterOf(map);
    for (int i = 0; i < k; ++i) {
      const Drop& drop = drops[std::size_t(i)];
      for (int row = std::max(0, drop.y - drop.r); row <= std::min(h - 1, drop.y + drop.r); ++row)
        for (int col = std::max(0, drop.x - drop.r); col <= std::min(w - 1, drop.x + drop.r);
             ++col) {
          const double e = std::hypot(double(col - drop.x), double(row - drop.y));
          if (e < drop.r)
            AddToPixel(shading.Row(row) + 3 * col,
                       ShadeDrop(std::atan2(row - drop.y, col - drop.x), e, drop.r));
        }
      if (drop.r > 0) {
        Dib patch, soft;
        patch.Create(2 * drop.r, 2 * drop.r, 24);
        soft.Create(2 * drop.r, 2 * drop.r, 24);
        if (patch.IsEmpty() || soft.IsEmpty()) return false;
        // Whatever part of the patch the copy below does not cover stays at the neutral 128.
        FillDibColor(&patch, RGB(128, 128, 128));
        const int left = drop.x - drop.r, right = drop.x + drop.r, bottom = drop.y - drop.r,
                  top = drop.y + drop.r;
        CopyDibRect(&map, &patch, left, top, right, bottom);
        if (!GaussianBlur(RasterOf(patch), RasterOf(soft), drop.r / 5)) return false;
        PasteDibAt(&soft, &map, left, top, right, bottom);
      }
      if (!p(i + 2 * k, 4 * k)) return false;
    }

    // The lens: each drop magnifies what lies under it.
    for (int i = 0; i < k; ++i) {
      const Drop& drop = drops[std::size_t(i)];
      if (drop.r > 0) {
        // c is above zero because magnification 0 has already returned; with c = 0, both the
        // logarithm in G and the division by c would end in a division by zero.
        const double c = magnification * 0.0003;
        const double G = drop.r / std::log(drop.r * c + 1);
        for (int row = std::max(0, drop.y - drop.r); row <= std::min(h - 1, drop.y + drop.r); ++row)
          for (int col = std::max(0, drop.x - drop.r); col <= std::min(w - 1, drop.x + drop.r);
               ++col) {
            const double e = std::hypot(double(col - drop.x), double(row - drop.y));
            if (e >= drop.r) continue;
            const double a = std::atan2(double(row - drop.y), double(col - drop.x));
            // Maps the distance e in the drop to a smaller distance n in the source, which
            // enlarges the middle. At the rim n equals the radius again, so the lens joins the
            // surrounding picture without a jump. With magnification 1000 and radius 100, c is 0.3
            // and G about 29.1, and a pixel 50 from the centre reads the source about 15 from it.
            const double n = (std::pow(2.7182818, e / G) - 1) / c;
            // A drop near the edge would sample outside the image: keep the position inside.
            const double X = std::clamp(drop.x + n * std::cos(a), 0.0, double(w - 1));
            const double Y = std::clamp(drop.y + n * std::sin(a), 0.0, double(h - 1));
            BYTE sample[3];
            SampleBilinear(s.bits, s.stride, sample, w, h, X, Y);
            const BYTE* shade = shading.Row(row) + 3 * col;
            BYTE* out = d.Row(row) + 3 * col;
            // 128 in the map means no change: a sample of 200 under a shade of 48 becomes 120.
            for (int ch = 0; ch < 3; ++ch) out[ch] = ClampByte(sample[ch] + shade[ch] - 128);
          }
      }
      if (!p(i + 3 * k, 4 * k)) return false;
    }
    return true;
  });
}

namespace {

// Draws a line whose grey tapers from full at its middle to half at its ends, antialiased
// across its minor axis.
void DrawTaperedLine(const Raster& canvas, int x0, int y0, int x1, int y1) {
  auto set = [&](int x, int y, int grey) {
    // Strokes may start or end outside the canvas, so clipping happens per pixel. A later stroke
    // overwrites an earlier one and does not add to it.
    if (x < 0 || x >= canvas.width || y < 0 || y >= canvas.height) return;
    BYTE* p = canvas.Row(y) + 3 * x;
    p[0] = p[1] = p[2] = BYTE(grey);
  };
  const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
  // The loops below count upwards along the longer axis, so the end points are put in ascending
  // order.
  if (alongX ? x0 > x1 : y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
  const int start = alongX ? x0 : y0, end = alongX ? x1 : y1;
  const int extent = end - start;
  const int middle = start + extent / 2;
  auto taper = [&](int at) {
    return extent == 0 ? 1.0 : 1.0 - std::abs(middle - at) / double(extent);
  };
  if (x0 == x1 || y0 == y1) {
    for (int at = start; at <= end; ++at) {
      const int grey = int(taper(at) * 255);
      alongX ? set(at, y0, grey) : set(x0, at, grey);
    }
    return;
  }
  // The slope is 16.16 fixed point. The divisor cannot be 0, as lines with equal x or equal y have
  // returned above.
  const long long slope =
      alongX ? ((long long)(y1 - y0) << 16) / (x1 - x0) : ((long long)(x1 - x0) << 16) / (y1 - y0);
  long long position = (long long)(alongX ? y0 : x0) << 16;
  for (int at = start; at <= end; ++at, position += slope) {
    const int whole = int(position >> 16);
    // Upper eight bits of the fraction, which split the grey between two neighbouring pixels. For
    // a line from (0,0) to (10,5), at = 3 gives position 98304, so whole is 1 and c is 128; with a
    // taper of 0.8, pixel (3,1) gets 101 and (3,2) gets 102.
    const int c = int((position >> 8) & 0xFF);
    const double k = taper(at);
    const int near = int((255 - c) / 255.0 * 255 * k), far = int(c / 255.0 * 255 * k);
    if (alongX) {
      set(at, whole, near);
      set(at, whole + 1, far);
    } else {
      set(whole, at, near);
      set(whole + 1, at, far);
    }
  }
}

// Equal bounds return early because the division needs a non-zero width. A width above 32767 makes
// step 0, which is raised to 1 for the same reason.
int RandomInRange(int a, int b) {
  if (a == b) return a;
  int step = 32767 / (b - a);
  if (step == 0) step = 1;
  return a + platform::Rand() / step;
}

}  // namespace

Dib* BrushStrokesDib(const Dib* source, int angle, int length, int strength, int strokeCount,
                     int angleSpread, int lengthSpread, int blurRadius, COLORREF colour,
                     DibProgressProc progress, DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  ClampInt(&length, 1, 1000);
  const Bgr24 paint = ColourOf(colour);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    // Length 1000 stands for three tenths of the diagonal. The minimum of 1 keeps a stroke length
    // even in tiny images.
    const int L = std::max(1, int(Diagonal(w, h) * length * 0.001 * 0.3));
    const int C = int(lengthSpread * 0.01 * L);
    WorkImage canvas(w, h);
    for (long long i = 0; i < (long long)strokeCount * 10; ++i) {
      // Start points reach L beyond the image on each side, so strokes can also enter across the
      // edges.
      const int x = RandomInRange(-L, w + L), y = RandomInRange(-L, h + L);
      const int len = RandomInRange(L - C, L + C);
      const int a = RandomInRange(angle - angleSpread, angle + angleSpread);
      const double radians = a * 0.017452006980802792;
      DrawTaperedLine(canvas.raster, x, y, int(len * std::cos(radians) + x),
                      int(len * std::sin(radians) + y));
    }
    WorkImage blurred(w, h);
    // The strokes are laid over the source itself, or over its blurred copy when a blur radius is
    // given.
    const Raster* base = &s;
    if (blurRadius >= 1) {
      if (!GaussianBlur(s, blurred.raster, blurRadius)) return false;
      base = &blurred.raster;
    }
    const double pc[3] = {double(paint.b), double(paint.g), double(paint.r)};
    return RowsInParallel(s, std::size_t(w) * 6, {progress, context}, [&](int row) {
      const BYTE* cv = canvas.raster.Row(row);
      const BYTE* in = base->Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        // Opacity of the paint, on a strength scale of 0 to 255. With strength 255 and canvas grey
        // 128, Q is about 0.502, so paint 200 over 100 gives 150.
        const double Q = strength * (cv[3 * col] / 255.0) * (1.0 / 255);
        if (Q > 0.001) {
          // Strengths above 255 would leave the byte range: clamp.
          for (int c = 0; c < 3; ++c)
            out[3 * col + c] = ClampByte(int(Q * pc[c] + (1 - Q) * in[3 * col + c]));
        } else {
          CopyPixel24(out + 3 * col, in + 3 * col);
        }
      }
    });
  });
}

Dib* LineWaveDib(const Dib* source, int angle, int period, int amplitude, int imageFlag,
                 COLORREF background, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  const Bgr24 back = ColourOf(background);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const Progress p{progress, context};
    // The wave below divides by period, so 0 has to be handled before it.
    if (period == 0) {
      // No wave length: the copy of the source.
      CopyRows(d, s);
      return p(0, s.height);
    }
    LineTable table;
    table.Init(nullptr, 0, 0, 1);
    const BITMAPINFOHEADER header = Header24(s);
    if (!table.Build(s.width, s.height, angle, &header, s.bits)) return false;
    const auto body = [&](int i) {
      const int shift = int(amplitude * std::sin(double(i) / period) + 0.5);
      const LineTable::Line& line = table.lines[i];
      // A negative first marks a line without points, which the loop condition skips. The colours
      // come from the table, not from the result, so writing one point does not disturb another.
      for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
        const LineTable::Point& at = line.points[j];
        BYTE* o = d.Row(at.y) + 3 * at.x;
        const int k = j + shift;
        if (k >= line.first && k <= line.last) {
          const LineTable::Point& from = line.points[k];
          o[0] = from.blue, o[1] = from.green, o[2] = from.red;
        } else if (imageFlag) {
          o[0] = at.blue, o[1] = at.green, o[2] = at.red;
        } else {
          PutColour(o, back);
        }
      }
    };
    return ForRowsReporting(table.count, std::size_t(std::max(s.width, s.height)) * 4, body,
                            [&](int i) { return p(i, s.height); });
  });
}

// Moves each pixel's sampling point along the ray from the centre by a sine of its angle, which
// gives waves around the centre that grow with distance.
Dib* AngularWaveDib(const Dib* source, int x, int y, int amplitude, int frequency, int brightness,
                    int horizontal, int vertical, int imageFlag, COLORREF background,
                    DibProgressProc progress, DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&amplitude, 1, 1000);
  ClampInt(&frequency, 1, 1000);
  ClampInt(&brightness, 0, 100);
  const Bgr24 back = ColourOf(background);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const float diag = float(Diagonal(w, h));
    const float cx = x * 0.001f * w, cy = y * 0.001f * h;
    const float t = amplitude * 0.0001f * diag;
    // Number of waves around the centre: frequency 490 gives 10, and 510 gives 10 running the
    // other way. At 500, k is 0, so C is 0 and nothing is displaced or shaded.
    const float k = float(500 - frequency);
    return RowsInParallel(s, std::size_t(w) * 20, {progress, context}, [&](int row) {
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        BYTE* o = out + 3 * col;
        const float dx = col - cx, dy = row - cy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float C = std::sin(k * a);
        // Shading follows the wave: with brightness 50, C = 1 and a distance of 0.4 diagonals the
        // pixel is darkened by 20, and a negative C lightens it.
        const int offset = int(dist / diag * float(int(-brightness * C)));
        // With a diagonal of 1000 and amplitude 500, t is 50, so a pixel 400 from the centre with
        // C = 1 reads from distance 420.
        const float n = dist + dist / diag * C * t;
        float X = horizontal ? cx + std::cos(a) * n + 0.5f : float(col);
        float Y = vertical ? std::sin(a) * n + cy + 0.5f : float(row);
        // On false no sample is taken and no shading is added to this pixel.
        if (!KeepSampleInside(X, Y, w, h, col, row, imageFlag != 0, back, o)) continue;
        CopyPixel24(o, s.Row(int(Y)) + 3 * int(X));
        AddToPixel(o, offset);
      }
    });
  });
}

// Finds edges by comparing each pixel's grey with a blurred grey copy: they differ strongly only
// where brightness changes nearby. Conversion, blur and the final pass each report progress
// through the same callback.
Dib* EdgeThresholdDib(const Dib* source, int radius, int threshold, int keepEdge,
                      COLORREF edgeColour, int keepRest, COLORREF restColour,
                      DibProgressProc progress, DibProgressContext context) {
  ClampInt(&radius, 1, 100);
  ClampInt(&threshold, 1, 255);
  if (source == nullptr || !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> grey(ConvertToGrey8(*source, progress, context));
  if (!grey) return nullptr;
  std::unique_ptr<Dib> blurred(NewDibLike(*grey));
  if (!blurred || !GaussianBlur(RasterOf(*grey), RasterOf(*blurred), radius, progress, context))
    return nullptr;
  // The unblurred grey image is no longer needed, so its memory is released before the result is
  // made; the final pass recomputes the grey from the source.
  grey.reset();
  const Bgr24 edge = ColourOf(edgeColour), rest = ColourOf(restColour);
  const Raster b = RasterOf(*blurred);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    return RowsInParallel(s, std::size_t(s.width) * 4, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      const BYTE* soft = b.Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < s.width; ++col) {
        const BYTE* px = in + 3 * col;
        const int A = int(0.3 * px[2] + 0.11 * px[0] + 0.59 * px[1]);
        // The absolute difference marks both the dark and the light side of a step: grey 40 with a
        // blurred value of 90 is an edge at threshold 30. A difference equal to the threshold is
        // not.
        const bool isEdge = std::abs(soft[col] - A) > threshold;
        BYTE* o = out + 3 * col;
        if (isEdge ? keepEdge : keepRest)
          CopyPixel24(o, px);
        else
          PutColour(o, isEdge ? edge : rest);
      }
    });
  });
}

// Scatters seeds over a jittered grid, grows all of them ring by ring until they meet, then paints
// each region in its average colour with black lines between regions. The growth is sequential on
// purpose of its result: which seed claims a pixel depends on the order of the claims.
Dib* StainedGlassDib(const Dib* source, int size, DibProgressProc progress,
                     DibProgressContext context) {
  ClampInt(&size, 1, 100);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto elapsed = [&] {
      return int(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    };
    const int w = s.width, h = s.height;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    // Grid cell size as a percentage of the image; the minimum of 1 keeps the divisions below
    // valid for small images.
    const int tw = std::max(1, int(w * size * 0.01)), th = std::max(1, int(h * size * 0.01));
    const int seeds = (w / tw) * (h / th + 1);
    // Position, running channel sums and pixel count of one region. Its index in cells is the id
    // stored in owner.
    struct Seed {
      int x, y;
      long long sum[3] = {0, 0, 0};
      long long count = 0;
      bool finished = false;
    };
    std::vector<Seed> cells(static_cast<std::size_t>(seeds));
    // A constant start value, set before the first draw, makes the layout repeatable for the same
    // image size and cell size.
    platform::SeedRand(4684);
    const int pickX = std::max(1, 32767 / tw), pickY = std::max(1, 32767 / th);
    int gx = 0, gy = 0;
    for (Seed& seed : cells) {
      // The limit w lies one past the last column, so a seed can sit just outside the image; the
      // bounds test during growth lets it still claim pixels inside.
      seed.x = std::min(gx + platform::Rand() / pickX, w);
      seed.y = std::min(gy + platform::Rand() / pickY, h);
      gx += tw;
      if (gx > w) {
        gx = 0;
        gy += th;
        if (gy > h) gy = 0;
      }
    }
    platform::DebugTrace("%d ms to get to 1\n", elapsed());

    // -1 means not claimed yet; otherwise the id of the seed that owns the pixel.
    std::vector<int> owner(pixels, -1);
    std::vector<bool> border(pixels, false);
    std::size_t assigned = 0;
    const Progress p{progress, context};
    const double diag = Diagonal(w, h);
    const long long total = (long long)pixels;
    int unfinished = seeds;
    // Growth ends when the ring exceeds the diagonal, no pixel is left, or no seed can grow any
    // more.
    for (int r = 1; r <= diag && assigned < pixels && unfinished > 0; ++r) {
      // The angle step moves about 0.4 pixels along the circle, so larger rings get more samples
      // and neighbouring samples stay less than a pixel apart.
      const double step = std::atan2(0.4, double(r));
      for (int id = 0; id < seeds; ++id) {
        Seed& seed = cells[std::size_t(id)];
        if (seed.finished) continue;
        bool any = false;
        for (double a = 0; a <= 6.283184; a += step) {
          const int x = int(r * std::cos(a)) + seed.x, y = int(r * std::sin(a)) + seed.y;
          if (x < 0 || x >= w || y < 0 || y >= h) continue;
          const long long index = (long long)y * w + x;
          // The first claim stands, so within a ring the seed with the lower id wins a contested
          // pixel.
          if (owner[std::size_t(index)] >= 0) continue;
          owner[std::size_t(index)] = id;
          ++assigned;
          any = true;
          const BYTE* px = s.Row(y) + 3 * x;
          seed.sum[0] += px[0], seed.sum[1] += px[1], seed.sum[2] += px[2];
          ++seed.count;
          // Neighbours by index in the pixel array: at the left and right edges they reach
          // into the adjacent row.
          static const long long offsets[8][2] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                                  {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
          for (const auto& off : offsets) {
            const long long n = index + off[0] * w + off[1];
            if (n < 0 || n >= total) continue;
            const int other = owner[std::size_t(n)];
            if (other >= 0 && other != id) {
              // Only the pixel claimed later is marked, which keeps the line on one side of the
              // boundary. It still counts in its region's average.
              border[std::size_t(index)] = true;
              break;
            }
          }
        }
        // A ring without a single new pixel retires the seed for good, which spares the remaining
        // rings the work.
        if (!any) {
          seed.finished = true;
          --unfinished;
        }
        if (!p(int(assigned), int(std::min<std::size_t>(pixels, 0x7FFFFFFF)))) return false;
      }
    }
    platform::DebugTrace("%d ms to get to 4\n", elapsed());

    CopyRows(d, s);  // pixels no seed reaches keep their own colour
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t index = std::size_t(y) * std::size_t(w) + std::size_t(x);
        const int id = owner[index];
        if (id < 0) continue;
        BYTE* o = d.Row(y) + 3 * x;
        if (border[index]) {
          o[0] = o[1] = o[2] = 0;
          continue;
        }
        const Seed& seed = cells[std::size_t(id)];
        // count is at least 1 here, because a pixel with an owner was counted when it was claimed.
        for (int c = 0; c < 3; ++c) o[c] = BYTE(seed.sum[c] / seed.count);
      }
    platform::DebugTrace("%d ms to get to 5\n", elapsed());
    return true;
  });
}

}  // namespace imaging
