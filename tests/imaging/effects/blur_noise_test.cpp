/*
 * Runs the blur and noise effects on small generated images and checks results that can be known
 * beforehand. Neutral settings must give back the source's pixels, uniform images must come
 * through the blurs unchanged, a repeated seed must repeat the picture, and tiny inputs have
 * values worked out by hand. Results go straight into a DibPtr, which deletes them, while the
 * source is only lent through get() and afterwards serves as the reference, so an effect that
 * wrote into its source would upset these comparisons.
 */
#include "imaging/effects/blur_noise.h"

#include <gtest/gtest.h>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(DirectionalBlurs, NeutralSettingsCopy) {
  auto src = TestPicture(40, 25);
  struct Case {
    const char* name;
    DibPtr out;
  };
  // A window of one point averages only the point itself, and two bytes cannot differ by more than
  // 255, so these settings leave nothing to change.
  Case cases[] = {
      {"motion length 1", DibPtr(MotionBlurDib(src.get(), 30, 1))},
      {"zoom amount 1", DibPtr(ZoomBlurDib(src.get(), 500, 500, 1, 1))},
      {"diffuse 0", DibPtr(DiffuseDib(src.get(), 0, 0, 5))},
      {"unsharp threshold 255", DibPtr(UnsharpMaskDib(src.get(), 300, 5, 255))},
  };
  // Taken by reference because a Case owns its image through a DibPtr and cannot be copied.
  for (const auto& c : cases) {
    ASSERT_TRUE(c.out) << c.name;
    EXPECT_TRUE(SamePixels(*c.out, *src)) << c.name;
  }
}

TEST(MotionBlur, AveragesAlongRows) {
  // Angle 0: lines are rows; the window of 3 runs from each point along the line's direction.
  auto src = MakeRgb24(6, 1, [](int x, int) { return Bgr{BYTE(x * 30), 0, 0}; });
  DibPtr out(MotionBlurDib(src.get(), 0, 3));
  ASSERT_TRUE(out);
  // Direction -1 at angle 0: point j averages j, j - 1, j - 2 as far as they exist.
  const int expected[6] = {0, 15, 30, 60, 90, 120};
  // The divisor is the number of points that exist, not 3: x = 1 gives (30 + 0) / 2 = 15, while x
  // = 3 gives (90 + 60 + 30) / 3 = 60.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(*out, x, 0)[0], expected[x]) << x;
}

TEST(LinearBlur, AnyWholeAngleTurnsIntoTheCircle) {
  // A dial may report -90 or 360: the line blur takes the angle modulo 360 rather than
  // holding it to 0..359 (which turned -90 into 0).
  auto src = TestPicture(40, 25);
  const struct {
    int given, turned;
  } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {-360, 0}, {135, 135}};
  // The motion blur gets the angle already reduced and acts as the reference: -90 + 360 = 270, 725
  // - 2 x 360 = 5. A bare % would keep -90 negative.
  for (const auto& c : cases) {
    DibPtr line(LinearBlurDib(src.get(), c.given, 12)),
        motion(MotionBlurDib(src.get(), c.turned, 12));
    ASSERT_TRUE(line && motion) << c.given;
    EXPECT_TRUE(SamePixels(*line, *motion)) << c.given;
  }
}

TEST(StretchBlur, TheSameSeedScattersTheSameWay) {
  auto src = TestPicture(30, 20);
  DibPtr a(StretchBlurDib(src.get(), 800, 300, 0)), b(StretchBlurDib(src.get(), 800, 300, 0));
  DibPtr other(StretchBlurDib(src.get(), 800, 300, 9));
  ASSERT_TRUE(a && b && other);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *src));
  EXPECT_FALSE(SamePixels(*a, *other));
  DibPtr still(StretchBlurDib(src.get(), 0, 0, 0));
  ASSERT_TRUE(still);
  EXPECT_TRUE(SamePixels(*still, *src));
}

TEST(RadialBlur, SmallAnglesLeaveTheCentre) {
  auto src = TestPicture(60, 60);
  DibPtr out(RadialBlurDib(src.get(), 500, 500, 1, 1));
  ASSERT_TRUE(out);
  // D = trunc(r x 0.01745) + 1 is 1 for rings below 58: the inner area is copied.
  for (int row = 20; row < 40; ++row)
    for (int x = 20; x < 40; ++x) EXPECT_EQ(At(*out, x, row), At(*src, x, row));
  DibPtr wide(RadialBlurDib(src.get(), 500, 500, 40, 0));
  ASSERT_TRUE(wide);
  EXPECT_FALSE(SamePixels(*wide, *src));
  // An average of equal values is that value, so a wrong divisor or a sample from outside the
  // image would show here.
  auto flat = Uniform24(30, 20, {5, 6, 7});
  DibPtr flatOut(RadialBlurDib(flat.get(), 300, 700, 90, 1));
  EXPECT_TRUE(IsUniform(*flatOut, {5, 6, 7}));
}

TEST(ZoomAndDiffuse, UniformStaysUniformAndSeedsRepeat) {
  auto flat = Uniform24(30, 20, {5, 6, 7});
  DibPtr zoom(ZoomBlurDib(flat.get(), 200, 800, 500, 0));
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(IsUniform(*zoom, {5, 6, 7}));
  auto src = TestPicture(30, 20);
  DibPtr a(DiffuseDib(src.get(), 1000, 1000, 4)), b(DiffuseDib(src.get(), 1000, 1000, 4));
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *src));
}

TEST(UnsharpMask, RaisesContrastAcrossAnEdge) {
  auto src = MakeRgb24(20, 3, [](int x, int) {
    return x < 10 ? Bgr{60, 60, 60} : Bgr{180, 180, 180};
  });
  DibPtr out(UnsharpMaskDib(src.get(), 100, 2, 0));
  ASSERT_TRUE(out);
  // Near the edge the blur pulls 60 up and 180 down; moving each pixel away from its blurred value
  // therefore overshoots both. Column 0 is too far from the edge to change.
  EXPECT_LT(At(*out, 9, 1)[0], 60);
  EXPECT_GT(At(*out, 10, 1)[0], 180);
  EXPECT_EQ(At(*out, 0, 1)[0], 60);
  auto wide = MakeRgb64(4, 4, [](int, int) { return std::array<WORD, 3>{1000, 2000, 3000}; });
  DibPtr wideOut(UnsharpMaskDib(wide.get(), 100, 2, 10));
  ASSERT_TRUE(wideOut);
  // The fourth word is compared too, so 0x1234 must survive.
  EXPECT_TRUE(SamePixels(*wideOut, *wide));
}

TEST(AddNoise, IntensityAndArea) {
  auto src = Uniform24(40, 40, {100, 100, 100});
  DibPtr none(AddNoiseDib(src.get(), 1, 50, 0, 0, 0, 0, 0, 3));  // rand() / 32 must be 0
  DibPtr most(AddNoiseDib(src.get(), 1000, 50, 0, 0, 1, 0, 0, 3));
  ASSERT_TRUE(none && most);
  int changedNone = 0, changedMost = 0;
  for (int row = 0; row < 40; ++row)
    for (int x = 0; x < 40; ++x) {
      changedNone += At(*none, x, row) != Bgr{100, 100, 100};
      const Bgr c = At(*most, x, row);
      changedMost += c != Bgr{100, 100, 100};
      EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]);  // monochrome noise
    }
  // With a 15-bit rand(), rand() / 32 is 0 for 32 of 32768 values, about 1.6 of the 1600 pixels
  // for one draw each.
  EXPECT_LT(changedNone, 5);
  EXPECT_GT(changedMost, 1200);
  // Far from the area colour nothing is touched: m = 3 x 765 exceeds any intensity.
  auto white = Uniform24(10, 10, {255, 255, 255});
  // White differs from black by 3 x 255 = 765, and 3 x 765 = 2295 is above the 1000 given.
  DibPtr far(AddNoiseDib(white.get(), 1000, 50, 0, 1, 0, 0, RGB(0, 0, 0), 3));
  EXPECT_TRUE(SamePixels(*far, *white));
}

TEST(RemoveNoise, MediansPerPattern) {
  BYTE values[5] = {9, 1, 7, 3, 5};
  EXPECT_EQ(MedianOfBytes(values, 5), 5);
  BYTE even[4] = {9, 1, 7, 3};
  EXPECT_EQ(MedianOfBytes(even, 4), 3);  // the lower middle
  // Blue values by storage row: 0 10 20, 30 40 50, 60 70 80.
  auto src = MakeRgb24(3, 3, [](int x, int row) { return Bgr{BYTE(10 * (x + 3 * row)), 0, 0}; });
  struct Case {
    int pattern;
    int x, row;
    BYTE expected;
  };
  // Neighbours outside the image are left out, not repeated from the border: repeating would make
  // the first case {0, 0, 0, 10, 30}, with median 0.
  const Case cases[] = {
      {1, 0, 0, 10},                 // corner: {0, 10, 30}
      {0, 0, 0, 10},                 // corner of the box: {0, 10, 30, 40}: lower middle 10
      {0, 1, 1, 40}, {2, 1, 1, 40},  // centre and diagonals {0, 20, 40, 60, 80}
      {2, 1, 0, 30},                 // edge: {10, 30, 50}
  };
  for (const auto& c : cases) {
    DibPtr out(RemoveNoiseDib(src.get(), c.pattern));
    ASSERT_TRUE(out);
    EXPECT_EQ(At(*out, c.x, c.row)[0], c.expected)
        << "pattern " << c.pattern << " at " << c.x << "," << c.row;
  }
}

}  // namespace
