/*
 * Builds a new 24-bit image by working out, for the pixels of the result, which source position
 * their colour comes from. The public functions clamp their settings, then hand a kernel to
 * RunEffect, which allocates the result and frees it again if the kernel returns false. Settings
 * are turned into pixel sizes inside the kernel, since they depend on the width, height or
 * diagonal. Kernels whose rows depend on the source alone run through RowsInParallel; line shift
 * stays serial because it draws random numbers as it goes, and pixel explosion draws all of its
 * numbers before the rows start.
 */
#include "imaging/effects/distort.h"

#include <vector>

#include "imaging/effects/effect.h"

namespace imaging {
namespace {

// Where a displaced position falls outside the image: its own position, or the background.
struct Outside {
  // With KeepSampleInside the fallback is per axis: a position too far right takes the pixel's own
  // column but keeps its displaced row.
  bool useImage;
  Bgr24 colour;
};

}  // namespace

// Reflects the larger side of the axis onto the smaller one, so 2 * e - row stays inside the
// image. With h = 10 and axis 500, e is 5: rows 5 to 9 are mirrored, row 9 reads row 1 and row 5
// reads itself. With axis 1000, e equals h, no row qualifies and the image is copied unchanged.
Dib* MirrorDib(const Dib* source, int axis, int columns, DibProgressProc progress,
               DibProgressContext context) {
  ClampInt(&axis, 1, 1000);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double a = axis * 0.001;
    const int e = int(a * h), f = int(a * w);
    return RowsInParallel(s, std::size_t(w) * 3, {progress, context}, [&](int row) {
      if (!columns) {
        const bool mirrored = e >= h / 2 ? row >= e : row <= e;
        const int from = mirrored ? 2 * e - row : row;
        std::memcpy(d.Row(row), s.Row(from), std::size_t(3 * w));
        return;
      }
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        const bool mirrored = f >= w / 2 ? col >= f : col <= f;
        CopyPixel24(out + 3 * col, in + 3 * (mirrored ? 2 * f - col : col));
      }
    });
  });
}

// Moves the sampling radius inside a circle of radius R and keeps the angle. A negative stretch
// uses the logarithm, which samples farther out than the pixel and so shrinks the middle; a
// positive one uses the inverse exponential, which samples nearer the centre and enlarges it.
// Switching off horizontal or vertical leaves that coordinate at the pixel's own.
Dib* BulgeDib(const Dib* source, int x, int y, int radius, int stretch, int horizontal,
              int vertical, int imageBackground, COLORREF background, DibProgressProc progress,
              DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&radius, 0, 1000);
  ClampInt(&stretch, -1000, 1000);
  const Outside outside{imageBackground != 0, ColourOf(background)};
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double cx = x * 0.001 * w, cy = y * 0.001 * h;
    const double R = Diagonal(w, h) * radius * 0.001;
    const int Ri = int(R), icx = int(cx), icy = int(cy);
    const double c = std::fabs(stretch * 0.0003);
    // H scales both curves so that dist = R maps to n = R, which joins the warped disc to the
    // untouched surroundings without a step. For stretch 0 or radius 0 this value is not usable,
    // and the copy branches below keep it from being used.
    const double H = R / std::log(c * R + 1);
    return RowsInParallel(s, std::size_t(w) * 20, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        BYTE* o = out + 3 * col;
        // A cheap test ahead of the square root: it drops only pixels at least Ri away in both
        // directions. The exact circle is decided by dist below.
        if (!(std::abs(col - icx) < Ri || std::abs(row - icy) < Ri)) {
          CopyPixel24(o, in + 3 * col);
          continue;
        }
        const double dx = col - cx, dy = row - cy;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist >= R || stretch == 0) {
          CopyPixel24(o, in + 3 * col);
          continue;
        }
        const double a = std::atan2(dy, dx);
        const double n =
            stretch < 0 ? std::log(dist * c + 1) * H : (std::pow(2.7182818, dist / H) - 1) / c;
        double X = horizontal ? std::cos(a) * n + cx : col;
        double Y = vertical ? std::sin(a) * n + cy : row;
        if (!KeepSampleInside(X, Y, w, h, col, row, outside.useImage, outside.colour, o)) continue;
        SampleBilinear(s.bits, s.stride, o, w, h, X, Y);
      }
    });
  });
}

// Splits the image into bars 2 * b wide and shifts the reading position by -b at the start of a
// bar up to b - 1 at its end. With b = 4, row 7 reads row 10, row 8 jumps back to row 4 and row 11
// reads row 10. Positions off the image fall back to the pixel itself.
Dib* BathroomWindowDib(const Dib* source, int barWidth, int horizontalBars,
                       DibProgressProc progress, DibProgressContext context) {
  ClampInt(&barWidth, 1, 20);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double share = barWidth * 0.01;
    // At least 1, because a small image can round the share down to 0 and the remainder by 2 * b
    // would then divide by zero.
    const int b = std::max(1, int(share * (horizontalBars ? h : w)));
    return RowsInParallel(s, std::size_t(w) * 3, {progress, context}, [&](int row) {
      BYTE* out = d.Row(row);
      if (horizontalBars) {
        int f = row % (2 * b) - b;
        if (row + f < 0 || row + f > h - 1) f = 0;
        std::memcpy(out, s.Row(row + f), std::size_t(3 * w));
        return;
      }
      const BYTE* in = s.Row(row);
      for (int col = 0; col < w; ++col) {
        int g = col % (2 * b) - b;
        if (col + g < 0 || col + g > w - 1) g = 0;
        CopyPixel24(out + 3 * col, in + 3 * (col + g));
      }
    });
  });
}

// Replaces blocks by their average colour. A block size of 100 is a tenth of the diagonal, and
// `square` makes the height follow the width. Rows of blocks are done one after another, and the
// blocks within one row in parallel, which works because they write separate columns.
Dib* PixelateDib(const Dib* source, int blockWidth, int blockHeight, int square,
                 DibProgressProc progress, DibProgressContext context) {
  ClampInt(&blockWidth, 1, 100);
  ClampInt(&blockHeight, 1, 100);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double scale = Diagonal(w, h) * 0.1;
    const int bw = std::max(1, int(scale * blockWidth * 0.01));
    const int bh = std::max(1, square ? bw : int(scale * blockHeight * 0.01));
    const Progress p{progress, context};
    for (int top = 0; top < h; top += bh) {
      const int rows = std::min(bh, h - top);
      const int bands = (w + bw - 1) / bw;
      ParallelBands(bands, std::size_t(bw) * std::size_t(rows) * 6, [&](int b0, int b1) {
        for (int band = b0; band < b1; ++band) {
          // The last block of a row is cut at the right edge, as `rows` is at the bottom, and the
          // average divides by the pixels really summed. With w = 10 and bw = 4 the third block
          // has 2 columns.
          const int left = band * bw, cols = std::min(bw, w - left);
          long long sum[3] = {0, 0, 0};
          for (int r = top; r < top + rows; ++r)
            for (int col = left; col < left + cols; ++col)
              for (int c = 0; c < 3; ++c) sum[c] += s.Row(r)[3 * col + c];
          const long long n = (long long)rows * cols;
          const BYTE avg[3] = {BYTE(sum[0] / n), BYTE(sum[1] / n), BYTE(sum[2] / n)};
          for (int r = top; r < top + rows; ++r)
            for (int col = left; col < left + cols; ++col) CopyPixel24(d.Row(r) + 3 * col, avg);
        }
      });
      // Asked between rows of blocks, when no band is running; a stop makes RunEffect drop the
      // partly filled result.
      if (!p(top, h)) return false;
    }
    return true;
  });
}

// Displaces the sampling radius by a sine of the distance from the centre, so rings form with a
// period of 2 * pi * L pixels. Amplitude 100 moves samples by up to a fifth of the diagonal. The
// minimum wavelength of 1 keeps L above zero for the division.
Dib* RippleDib(const Dib* source, int x, int y, int amplitude, int wavelength, int brightness,
               int horizontal, int vertical, int imageBackground, COLORREF background,
               DibProgressProc progress, DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&amplitude, 1, 100);
  ClampInt(&wavelength, 1, 100);
  ClampInt(&brightness, 0, 100);
  const Outside outside{imageBackground != 0, ColourOf(background)};
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double diag = Diagonal(w, h);
    const double cx = x * 0.001 * w, cy = y * 0.001 * h;
    const double A = diag * amplitude * 0.002, L = diag * wavelength * 0.0004;
    return RowsInParallel(s, std::size_t(w) * 20, {progress, context}, [&](int row) {
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        BYTE* o = out + 3 * col;
        const double dy = row - cy, dx = col - cx;
        const double dist = std::sqrt(dx * dx + dy * dy);
        const double a = std::atan2(dy, dx);
        const double sn = std::sin(dist / L);
        const double n = dist + sn * A;
        // The same sine drives the shading: rings that sample farther out are darkened, the others
        // lightened. Brightness 40 at sn = 0.5 gives -20, so a channel of 100 becomes 80;
        // ClampByte holds the ends.
        const int offset = int(-brightness * sn);
        // The added 0.5 makes the later truncation pick the nearest pixel; an axis that is
        // switched off is already a whole number.
        double X = horizontal ? std::cos(a) * n + cx + 0.5 : col;
        double Y = vertical ? std::sin(a) * n + cy + 0.5 : row;
        if (!KeepSampleInside(X, Y, w, h, col, row, outside.useImage, outside.colour, o)) continue;
        const BYTE* in = s.Row(int(Y)) + 3 * int(X);
        for (int c = 0; c < 3; ++c) o[c] = ClampByte(in[c] + offset);
      }
    });
  });
}

// Slides the pixels along parallel lines at the given angle, with one random shift shared by `per`
// neighbouring lines. The points of the table carry colours as well as positions, so the shift is
// an index offset within the line.
Dib* LineShiftDib(const Dib* source, int angle, int amplitude, int period, int imageBackground,
                  COLORREF background, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&angle, 0, 359);
  ClampInt(&amplitude, 1, 1000);
  ClampInt(&period, 1, 1000);
  const Outside outside{imageBackground != 0, ColourOf(background)};
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const double diag = Diagonal(w, h);
    const int amp = std::max(1, int(diag * amplitude * 0.001 * 0.3));
    const int per = std::max(1, int(diag * period * 0.001 * 0.3));
    LineTable table;
    table.Init(nullptr, 0, 0, 1);
    const BITMAPINFOHEADER header = Header24(s);
    if (!table.Build(w, h, angle, &header, s.bits)) return false;
    // Scales a draw of up to 32767 to about 0..amp, and subtracting amp / 2 centres it. With amp =
    // 100 the step is 327 and the shift runs from -50 to 50.
    const int step = std::max(1, 32767 / amp);
    const Progress p{progress, context};
    int m = 0;
    for (int i = 0; i < table.count; ++i) {
      if (i % per == 0) m = platform::Rand() / step - amp / 2;
      const LineTable::Line& line = table.lines[i];
      // A negative `first` marks a line without points; testing it here skips the line while its
      // turn in the `per` count and the progress still happens.
      for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
        const LineTable::Point& at = line.points[j];
        BYTE* o = d.Row(at.y) + 3 * at.x;
        const int k = j + m;
        if (k >= line.first && k <= line.last) {
          const LineTable::Point& from = line.points[k];
          o[0] = from.blue, o[1] = from.green, o[2] = from.red;
        } else if (outside.useImage) {
          o[0] = at.blue, o[1] = at.green, o[2] = at.red;
        } else {
          PutColour(o, outside.colour);
        }
      }
      if (!p(i, h)) return false;
    }
    return true;
  });
}

// Turns the sampling angle around the centre and keeps the distance, most strongly in the middle
// and fading towards the rim. Twist 200 turns the centre by half a circle, and the sign picks the
// direction. A radius below one pixel gives Ri = 0, so everything is copied before the division by
// R.
Dib* SwirlDib(const Dib* source, int x, int y, int radius, int twist, int exponent, int horizontal,
              int vertical, int imageBackground, COLORREF background, DibProgressProc progress,
              DibProgressContext context) {
  ClampInt(&x, 0, 1000);
  ClampInt(&y, 0, 1000);
  ClampInt(&radius, 0, 1000);
  ClampInt(&twist, -200, 200);
  ClampInt(&exponent, 1, 100);
  const Outside outside{imageBackground != 0, ColourOf(background)};
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const int cx = int(x * 0.001 * w), cy = int(y * 0.001 * h);
    const double R = Diagonal(w, h) * radius * 0.001;
    const int Ri = int(R);
    const double T = std::abs(twist) * 0.005 * 3.141592;
    return RowsInParallel(s, std::size_t(w) * 20, {progress, context}, [&](int row) {
      const BYTE* in = s.Row(row);
      BYTE* out = d.Row(row);
      for (int col = 0; col < w; ++col) {
        BYTE* o = out + 3 * col;
        const int dx = col - cx, dy = row - cy;
        if (!(std::abs(dx) < Ri || std::abs(dy) < Ri)) {
          CopyPixel24(o, in + 3 * col);
          continue;
        }
        const double dist = std::sqrt(double(dx) * dx + double(dy) * dy);
        if (dist >= R || twist == 0) {
          CopyPixel24(o, in + 3 * col);
          continue;
        }
        double a = std::atan2(double(dy), double(dx));
        // 1.5705 is just under half of pi, so the cosine stays positive up to the rim and is close
        // to 0 there. A higher exponent pulls the turn towards the centre: with twist 100 and
        // exponent 2, the quarter turn at the centre is down to about 45 degrees at dist = R / 2.
        const double turn = std::pow(std::cos(dist / R * 1.5705), exponent) * T;
        a = twist > 0 ? a + turn : a - turn;
        double X = horizontal ? std::cos(a) * dist + cx + 0.5 : col;
        double Y = vertical ? std::sin(a) * dist + cy + 0.5 : row;
        if (!KeepSampleInside(X, Y, w, h, col, row, outside.useImage, outside.colour, o)) continue;
        CopyPixel24(o, s.Row(int(Y)) + 3 * int(X));
      }
    });
  });
}

// Scatters pixels along the ray from the centre by a random distance of at most about a sixteenth
// of the diagonal either way at strength 100. A coordinate that leaves the image returns to the
// pixel's own, so no background colour is needed.
Dib* PixelExplosionDib(const Dib* source, int x, int y, int strength, int horizontal, int vertical,
                       int seed, DibProgressProc progress, DibProgressContext context) {
  ClampInt(&x, 1, 1000);
  ClampInt(&y, 1, 1000);
  ClampInt(&strength, 1, 100);
  ClampInt(&seed, 1, 999);
  return RunEffect(source, [&](const Raster& d, const Raster& s) {
    const int w = s.width, h = s.height;
    const int cx = int(x * 0.001 * w), cy = int(y * 0.001 * h);
    const double e = Diagonal(w, h) * strength * 0.00125;
    // One draw per pixel in storage order; drawn up front so that rows can be done apart.
    platform::SeedRand(UINT(seed));
    std::vector<std::uint16_t> draws(std::size_t(w) * std::size_t(h));
    for (auto& v : draws) v = std::uint16_t(platform::Rand());
    // Maps a draw of 0..32767 to 0..e, from which e * 0.5 is taken below. With e = 50, a draw of 0
    // moves the sample 25 pixels inwards and 32767 moves it 25 outwards.
    const double step = 32767 / e;
    return RowsInParallel(s, std::size_t(w) * 20, {progress, context}, [&](int row) {
      BYTE* out = d.Row(row);
      // Indexing by row gives a pixel the same draw whichever thread handles it, so equal seeds
      // and sizes give equal results.
      const std::uint16_t* r = draws.data() + std::size_t(row) * std::size_t(w);
      for (int col = 0; col < w; ++col) {
        const int dx = col - cx, dy = row - cy;
        const double f = std::sqrt(double(dy) * dy + double(dx) * dx) + r[col] / step - e * 0.5;
        const double a = std::atan2(double(dy), double(dx));
        int X = col, Y = row;
        if (horizontal) {
          X = cx + int(std::cos(a) * f);
          if (X < 0 || X >= w) X = col;
        }
        if (vertical) {
          Y = cy + int(std::sin(a) * f);
          if (Y < 0 || Y >= h) Y = row;
        }
        CopyPixel24(out + 3 * col, s.Row(Y) + 3 * X);
      }
    });
  });
}

}  // namespace imaging
