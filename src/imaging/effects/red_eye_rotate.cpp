/*
 * Recolours the reddish pixels inside an ellipse and turns pictures by an angle, each into a new
 * Dib that the caller owns, or null when the input does not suit, a copy fails or the progress
 * callback asks to stop. The red-eye part makes four passes over one band of rows: it measures
 * redness, derives a threshold from the whole ellipse, cleans up the resulting mask and recolours
 * what is left. Each pass needs the finished result of the one before, so they cannot be merged
 * into one loop. The rotation works backwards, from each target pixel to the source point it
 * shows, so the turned picture has no gaps.
 */
#include "imaging/effects/red_eye_rotate.h"

#include <cmath>
#include <vector>

#include "imaging/colour/colour_space.h"
#include "imaging/effects/effect.h"

namespace imaging {
namespace {

// The cube roots of every channel value of a depth: the same doubles std::cbrt gives, looked
// up instead of computed for each channel of each pixel of the ellipse.
const std::vector<double>& CubeRoots(bool wide) {
  const auto make = [](int count) {
    std::vector<double> roots(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) roots[std::size_t(v)] = std::cbrt(double(v));
    return roots;
  };
  // Built on the first call and kept for the life of the program. The 65536-entry table below is
  // only made once a 64-bit image is processed, so 24-bit work never pays for it.
  static const std::vector<double> narrow = make(256);
  if (!wide) return narrow;
  static const std::vector<double> deep = make(65536);
  return deep;
}

// Reads and writes the red, green and blue of a pixel of either depth as ints.
struct PixelAccess {
  // Held by reference, so the Raster must outlive this object.
  const Raster& image;
  bool wide;
  void Get(int x, int row, int rgb[3]) const {
    if (wide) {
      // 64-bit pixels are four words in the order red, green, blue and a fourth that is ignored
      // here; 24-bit pixels are stored blue first, hence the reversed indices in the other branch.
      const WORD* p = image.Row16(row) + 4 * x;
      rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
    } else {
      const BYTE* p = image.Row(row) + 3 * x;
      rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    }
  }
  void Put(int x, int row, const int rgb[3]) const {
    if (wide) {
      WORD* p = image.Row16(row) + 4 * x;
      // The fourth word is not written, so it keeps the value copied from the source.
      p[0] = WORD(rgb[0]), p[1] = WORD(rgb[1]), p[2] = WORD(rgb[2]);
    } else {
      BYTE* p = image.Row(row) + 3 * x;
      p[2] = BYTE(rgb[0]), p[1] = BYTE(rgb[1]), p[0] = BYTE(rgb[2]);
    }
  }
};

Hsl HslOf(const int rgb[3], bool wide) {
  return wide ? RgbToHsl16(WORD(rgb[0]), WORD(rgb[1]), WORD(rgb[2]))
              : RgbToHsl(BYTE(rgb[0]), BYTE(rgb[1]), BYTE(rgb[2]));
}

void RgbOf(const Hsl& hsl, int rgb[3], bool wide) {
  if (wide) {
    WORD r, g, b;
    HslToRgb16(hsl, r, g, b);
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
  } else {
    BYTE r, g, b;
    HslToRgb(hsl, r, g, b);
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
  }
}

// Replaces rgb in place. R, G and B keep the original values because some cases overwrite one
// channel before computing another from all three.
void Recolour(int eye, const Hsl& custom, int maxValue, bool wide, int rgb[3]) {
  const int R = rgb[0], G = rgb[1], B = rgb[2];
  switch (eye) {
    case kEyeBlue:
      // Blue ends at least 10 above green or level with it, without passing maxValue. For (200,
      // 40, 50) in 24 bits, 40 is below 60, so blue becomes 60 and red becomes (200 + 80 + 100) /
      // 5 = 76.
      rgb[2] = G >= B + 10 ? G : (B + 10 > maxValue ? B : B + 10);
      rgb[0] = (R + 2 * G + 2 * B) / 5;
      break;
    case kEyeBrown:
      rgb[2] = rgb[1] = std::min(B, G);
      rgb[0] = (R + 2 * G + 2 * B) / 5;
      break;
    case kEyeGreen:
      rgb[1] = G + 10 > maxValue ? G : G + 10;
      rgb[0] = std::max(B, G);
      break;
    case kEyeGrey: {
      const Hsl own = HslOf(rgb, wide);
      RgbOf({-1.0f, 0.0f, 0.8f * own.l}, rgb, wide);
      break;
    }
    // Takes kEyeCustom and every unlisted value. Hue and saturation come from the custom colour,
    // while the pixel's own lightness scales the custom one, so highlights and shadows in the eye
    // survive.
    default: {
      const Hsl own = HslOf(rgb, wide);
      RgbOf({custom.h, custom.s, custom.l * own.l}, rgb, wide);
      break;
    }
  }
}

// One row of a 24-bit turn: output pixel x samples the source at (x - halfW) times the
// turn's cosine and sine from the row's start. Every value is a parameter or a local, so the
// stores into the row cannot be taken for changes of them.
void TurnRow24(const BYTE* bits, int stride, int w, int h, BYTE* out, int W, int halfW,
               double cosine, double sine, double rowX, double rowY, Bgr24 fill, bool interpolate) {
  for (int x = 0; x < W; ++x, out += 3) {
    const double dx = x - halfW;
    const double X = dx * cosine + rowX, Y = dx * sine + rowY;
    // This test must come before the conversions to int: truncation would turn -0.5 into column 0.
    // Past it, int(X) lies in 0..w-1 and int(Y) in 0..h-1.
    if (X >= w || X < 0 || Y >= h || Y < 0)
      PutColour(out, fill);
    else if (interpolate)
      SampleBilinear(bits, stride, out, w, h, X, Y);
    else
      CopyPixel24(out, bits + std::ptrdiff_t(int(Y)) * stride + 3 * int(X));
  }
}

}  // namespace

Dib* RedEyeDib(const Dib* source, int amount, const RECT* rect, int eyeColour, COLORREF custom,
               DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || rect == nullptr) return nullptr;
  const bool wide = Is64(*source);
  if (!wide && !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> result(CopyOfDib(*source));
  if (!result) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const int w = s.width, h = s.height;
  const int maxValue = wide ? 65535 : 255;
  const int left = rect->left, right = rect->right, top = rect->top, bottom = rect->bottom;
  // Rows here count from the bottom, while the rectangle counts from the top. With h = 100, top =
  // 20 and bottom = 60, G is 40, L is 80, the band is rows 41 to 79 and the centre row cy is 60.
  const int G = h - bottom, L = h - top;
  const int cx = (left + right) / 2, cy = (2 * h - top - bottom) / 2;
  const int a = (right - left) / 2, b = (bottom - top) / 2;
  // The band of rows strictly inside the rectangle, kept inside the image.
  const int firstRow = std::max(G + 1, 0), lastRow = std::min(L - 1, h - 1);
  const PixelAccess in{s, wide}, out{d, wide};
  // Half the ellipse's width at a row, from the ellipse equation: a at the centre row, 0 at or
  // beyond the ends. The early return avoids dividing by zero for a rectangle less than two rows
  // high.
  auto halfWidth = [&](int row) {
    if (b == 0) return 0;
    const double q = 1 - double(row - cy) * (row - cy) / (double(b) * b);
    return q <= 0 ? 0 : int(std::sqrt(q) * a);
  };
  auto inside = [&](int col, int row) {
    const int c = halfWidth(row);
    // The comparisons are strict, so a half width of 0 selects nothing. With cx = 20 and c = 10,
    // columns 11 to 29 are inside.
    return row > G && row < L && col > cx - c && col < cx + c && col >= 0 && col < w && row >= 0 &&
           row < h;
  };
  const Progress p{progress, context};
  // Reports a whole pass at once after it has finished, so the callback sees the same row numbers
  // again for each pass. Only the last pass reports row by row as it works.
  auto reportBand = [&]() {
    for (int row = firstRow; row <= lastRow; ++row)
      if (!p(row, h)) return false;
    return true;
  };

  // Pass 1: the I of the YIQ of the cube roots, summed over the ellipse.
  double sum = 0, maxI = 0, minI = 1.0;
  // Starting at 1 keeps the mean below from dividing by zero when the ellipse covers no pixel;
  // otherwise the mean comes out slightly low, as sum / (n + 1).
  long long count = 1;
  std::vector<double> iValue(std::size_t(w) * std::size_t(h), 0.0);
  const std::vector<double>& roots = CubeRoots(wide);
  for (int row = firstRow; row <= lastRow; ++row) {
    // The column range is only a quick outer bound, one wider than needed at each end; inside()
    // makes the exact decision.
    for (int col = std::max(0, cx - halfWidth(row)); col < w && col < cx + halfWidth(row) + 1;
         ++col) {
      if (!inside(col, row)) continue;
      int rgb[3];
      in.Get(col, row, rgb);
      const double I = RgbToYiq(roots[std::size_t(rgb[0])], roots[std::size_t(rgb[1])],
                                roots[std::size_t(rgb[2])])
                           .i;
      iValue[std::size_t(row) * std::size_t(w) + std::size_t(col)] = I;
      sum += I;
      ++count;
      maxI = std::max(maxI, I);
      minI = std::min(minI, I);
    }
  }
  if (!reportBand()) return nullptr;

  // Pass 2: the mask of red pixels.
  double k;
  // A larger amount gives a smaller k, and so normally a lower threshold and more pixels taken. In
  // 24 bits, amount 0 gives about 2.01, 127 gives 1.008, 128 gives exactly 1.0 and 255 gives 0.25.
  // The wide branch follows nearly the same curve on amount x 256.
  if (wide) {
    const int A = amount * 256;
    k = A <= 32767 ? (65535 - A) * (1.0 / 32767) : (65535 - A) * (0.75 / 32767) + 0.25;
  } else {
    k = amount <= 127 ? (255 - amount) * (1.0 / 127) : (255 - amount) * (0.75 / 127) + 0.25;
  }
  // The threshold adapts to the picture: the mean redness plus a fifth of its spread, scaled by k.
  // With a maximum of 2, a minimum of 0, a mean of 0.5 and k = 1, a pixel needs more than 0.9.
  const double T = ((maxI - minI) * 0.2 + sum / double(count)) * k;
  std::vector<BYTE> mask(std::size_t(w) * std::size_t(h), 0);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = 0; col < w; ++col)
      if (inside(col, row) && iValue[std::size_t(row) * std::size_t(w) + std::size_t(col)] > T)
        mask[std::size_t(row) * std::size_t(w) + std::size_t(col)] = 1;
  if (!reportBand()) return nullptr;

  // Pass 3: keep mask pixels with at least three mask pixels around them.
  auto maskAt = [&](int col, int row) {
    return col >= 0 && col < w && row >= 0 && row < h
               ? mask[std::size_t(row) * std::size_t(w) + std::size_t(col)]
               : 0;
  };
  // A separate array, because writing into mask would change the counts of pixels still to be
  // visited.
  std::vector<BYTE> selected(mask.size(), 0);
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = std::max(left + 1, 0); col <= right && col < w; ++col) {
      int n;
      if (col == 0 || col == w - 1 || row == 0 || row == h - 1) {
        // Pixels on the image's edge lack a full neighbourhood, so their own mask value decides
        // alone.
        n = maskAt(col, row) ? 3 : 0;
      } else {
        // The count covers all nine pixels, the centre included. A lone mask pixel is dropped,
        // while an unmasked one with three masked neighbours is taken, which closes small holes.
        n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) n += maskAt(col + dx, row + dy);
      }
      selected[std::size_t(row) * std::size_t(w) + std::size_t(col)] = n >= 3;
    }
  }
  if (!reportBand()) return nullptr;

  // Pass 4: recolour the selected pixels inside the ellipse; the rest stays a copy.
  Hsl customHsl = RgbToHsl(GetRValue(custom), GetGValue(custom), GetBValue(custom));
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = std::max(left, 0); col < right && col < w; ++col) {
      // The neighbour count can select pixels just outside the ellipse, so the ellipse is tested
      // again here.
      if (!inside(col, row) || !selected[std::size_t(row) * std::size_t(w) + std::size_t(col)])
        continue;
      int rgb[3];
      in.Get(col, row, rgb);
      Recolour(eyeColour, customHsl, maxValue, wide, rgb);
      out.Put(col, row, rgb);
    }
    if (!p(row, h)) return nullptr;
  }
  return result.release();
}

Dib* RotateDibByAngle(const Dib* source, double angle, int interpolate, COLORREF fill,
                      DibProgressProc progress, DibProgressContext context) {
  if (source == nullptr || source->IsEmpty()) return nullptr;
  // 16-bit greyscale is widened to 64-bit, turned by the recursive call and narrowed again; the
  // unique_ptrs free both intermediate pictures on every path.
  if (source->header->biCompression == BI_GRAY16) {
    std::unique_ptr<Dib> wide(source->ConvertGray16To64());
    if (!wide) return nullptr;
    std::unique_ptr<Dib> turned(
        RotateDibByAngle(wide.get(), angle, interpolate, fill, progress, context));
    if (!turned) return nullptr;
    return turned->ConvertRgb64RedToGray16();
  }
  const bool wide = Is64(*source);
  if (!wide && !Is24(*source)) return nullptr;
  if (angle >= 360) angle = std::fmod(angle, 360.0);
  // The canvas size needs sine and cosine of equal sign, so the second and fourth quadrants are
  // folded into the first. In the third both are negative and std::abs corrects the sum. A 200 x
  // 100 picture at 120 degrees is sized as at 60, giving 186 x 223.
  double sizeAngle = angle;
  if (angle > 90 && angle < 180)
    sizeAngle = 180 - angle;
  else if (angle >= 270)
    sizeAngle = 360 - angle;
  const int w = source->GetWidth(), h = source->GetHeight();
  const double t = sizeAngle * kDegreesToRadians;
  const int W = std::abs(int(std::sin(t) * h + std::cos(t) * w));
  const int H = std::abs(int(std::sin(t) * w + std::cos(t) * h));
  auto result = std::make_unique<Dib>();
  result->Create(W, H, source->GetBitCount(), source->GetColorCount(), source->GetPalette());
  if (result->IsEmpty()) return nullptr;
  const Raster s = RasterOf(*source), d = RasterOf(*result);
  const int halfW = int(W * 0.5), halfH = int(H * 0.5), halfw = int(w * 0.5), halfh = int(h * 0.5);
  // Sampling uses the real angle; the folded one serves only for the size.
  const double turn = angle * kDegreesToRadians;
  // The point (dx, dy) from the centre turned by the angle: the same as turning its polar
  // form, without an arc tangent, a root, a sine and a cosine per pixel.
  const double cosine = std::cos(turn), sine = std::sin(turn);
  const Bgr24 colour = ColourOf(fill);
  const bool ok = ForRowsReporting(
      H, std::size_t(W) * 8,
      [&](int y) {
        const double dy = y - halfH;
        // The parts of the source position that stay constant along a row. The added 0.5 aims at
        // pixel centres, so at angle 0 target column x reads x + 0.5, which truncates to x again.
        const double rowX = halfw + 0.5 - dy * sine, rowY = halfh + 0.5 + dy * cosine;
        if (!wide) {
          TurnRow24(s.bits, s.stride, w, h, d.Row(y), W, halfW, cosine, sine, rowX, rowY, colour,
                    interpolate != 0);
          return;
        }
        for (int x = 0; x < W; ++x) {
          const double dx = x - halfW;
          const double X = dx * cosine + rowX, Y = dx * sine + rowY;
          const bool outside = X >= w || X < 0 || Y >= h || Y < 0;
          if (wide) {
            WORD* o = d.Row16(y) + 4 * x;
            if (outside) {
              // The 8-bit fill colour is scaled by 256, so 255 becomes 65280, and the fourth word
              // is set to 0.
              o[0] = WORD(colour.r * 256), o[1] = WORD(colour.g * 256), o[2] = WORD(colour.b * 256),
              o[3] = 0;
            } else if (interpolate) {
              SampleBilinear64(s.Row16(0), o, w, h, X, Y);
            } else {
              const WORD* from = s.Row16(int(Y)) + 4 * int(X);
              o[0] = from[0], o[1] = from[1], o[2] = from[2], o[3] = from[3];
            }
          } else {
            BYTE* o = d.Row(y) + 3 * x;
            if (outside)
              PutColour(o, colour);
            else if (interpolate)
              SampleBilinear(s.bits, s.stride, o, w, h, X, Y);
            else
              CopyPixel24(o, s.Row(int(Y)) + 3 * int(X));
          }
        }
      },
      [&](int y) {
        return Progress{progress, context}(y, H);
      });
  // After a stop the partly filled picture is freed by its unique_ptr and the caller gets null.
  return ok ? result.release() : nullptr;
}

}  // namespace imaging
