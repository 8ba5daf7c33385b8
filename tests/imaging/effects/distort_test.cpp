#include "imaging/effects/distort.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../test_images.h"
#include "platform/rand.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Every pixel carries its own position, so a moved pixel tells where it came from.
DibPtr Positions(int w, int h) {
  return MakeRgb24(w, h, [](int x, int row) { return Bgr{BYTE(x), BYTE(row), 7}; });
}

TEST(Mirror, LargerSideIsMirroredOntoTheSmaller) {
  auto src = Positions(3, 101);
  DibPtr rows(MirrorDib(src.get(), 500, 0));
  ASSERT_TRUE(rows);
  for (int row = 0; row < 101; ++row)
    EXPECT_EQ(At(*rows, 0, row)[1], row < 50 ? row : 100 - row) << row;
  auto wide = Positions(10, 2);
  DibPtr cols(MirrorDib(wide.get(), 200, 1));  // f = 2 < 5: columns above 2 stay
  ASSERT_TRUE(cols);
  const int expected[10] = {4, 3, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(*cols, x, 1)[0], expected[x]) << x;
}

TEST(Bulge, ZeroStretchOrRadiusCopies) {
  auto src = TestPicture(30, 20);
  DibPtr flat(BulgeDib(src.get(), 500, 500, 300, 0, 1, 1, 1, 0));
  DibPtr tiny(BulgeDib(src.get(), 500, 500, 0, 300, 1, 1, 1, 0));
  ASSERT_TRUE(flat && tiny);
  EXPECT_TRUE(SamePixels(*flat, *src));
  EXPECT_TRUE(SamePixels(*tiny, *src));
  DibPtr bulged(BulgeDib(src.get(), 500, 500, 300, 300, 1, 1, 1, 0));
  ASSERT_TRUE(bulged);
  EXPECT_EQ(At(*bulged, 15, 10), At(*src, 15, 10));  // the centre samples itself
  EXPECT_FALSE(SamePixels(*bulged, *src));
}

TEST(BathroomWindow, NarrowBarsAlternateOffsets) {
  auto src = Positions(50, 3);
  DibPtr out(BathroomWindowDib(src.get(), 1, 0));  // bar size trunc(0.5) raised to 1
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 0, 0)[0], 0);  // offset -1 would leave the image: 0
  EXPECT_EQ(At(*out, 1, 0)[0], 1);  // offset 0
  EXPECT_EQ(At(*out, 2, 0)[0], 1);  // offset -1
  EXPECT_EQ(At(*out, 3, 0)[0], 3);
  auto tall = Positions(2, 40);
  DibPtr bars(BathroomWindowDib(tall.get(), 10, 1));  // b = 4 rows
  EXPECT_EQ(At(*bars, 0, 4)[1], 4);                   // row 4: 4 mod 8 - 4 = 0
  EXPECT_EQ(At(*bars, 0, 9)[1], 6);                   // row 9: 9 mod 8 - 4 = -3
}

TEST(Pixelate, BlocksAverageTheirPixels) {
  auto src = TestPicture(10, 10);
  DibPtr copy(PixelateDib(src.get(), 100, 100, 0));  // block size trunc(1.41) = 1
  ASSERT_TRUE(copy);
  EXPECT_TRUE(SamePixels(*copy, *src));
  auto squares = MakeRgb24(4, 3, [](int x, int row) { return Bgr{BYTE(10 * x + row), 0, 0}; });
  // Diagonal 5: s = 0.5, bw = trunc(0.5 x 100 x 0.01) = 0 raised to 1; 400 % gives 2.
  DibPtr out(PixelateDib(squares.get(), 100, 100, 1));
  ASSERT_TRUE(out);
  EXPECT_TRUE(SamePixels(*out, *squares));
}

TEST(Ripple, ClearFlagsOnlyChangeBrightness) {
  auto src = Uniform24(20, 20, {100, 100, 100});
  DibPtr out(RippleDib(src.get(), 500, 500, 50, 30, 0, 0, 0, 1, 0));
  ASSERT_TRUE(out);
  EXPECT_TRUE(SamePixels(*out, *src));
  DibPtr bright(RippleDib(src.get(), 500, 500, 50, 30, 100, 0, 0, 1, 0));
  ASSERT_TRUE(bright);
  // At the centre sin(0) = 0: no change; elsewhere the offset follows -100 sin(dist / L).
  EXPECT_EQ(At(*bright, 10, 10), (Bgr{100, 100, 100}));
  const double L = std::sqrt(800.0) * 30 * 0.0004;
  const int offset = int(-100 * std::sin(3.0 / L));
  EXPECT_EQ(At(*bright, 13, 10)[0], 100 + offset);
}

TEST(Swirl, TwistTurnsTheCentre) {
  auto src = Positions(41, 41);
  DibPtr none(SwirlDib(src.get(), 500, 500, 500, 0, 1, 1, 1, 1, 0));
  ASSERT_TRUE(none);
  EXPECT_TRUE(SamePixels(*none, *src));
  DibPtr out(SwirlDib(src.get(), 500, 500, 1000, -200, 1, 1, 1, 1, 0));
  ASSERT_TRUE(out);
  // Next to the centre (20, 20) the angle turns by almost half a circle.
  EXPECT_EQ(At(*out, 21, 20)[0], 19);
  EXPECT_EQ(At(*out, 21, 20)[1], 20);
}

TEST(LineShift, RowsShiftAtAngleZero) {
  auto src = Positions(30, 10);
  platform::SeedRand(3);
  DibPtr out(LineShiftDib(src.get(), 0, 300, 1, 0, RGB(1, 2, 3)));
  ASSERT_TRUE(out);
  // Each row is shifted as a whole: colours along a row stay consecutive, or background.
  for (int row = 0; row < 10; ++row) {
    int shift = 1000;
    for (int x = 0; x < 30; ++x) {
      const Bgr c = At(*out, x, row);
      if (c == Bgr{3, 2, 1}) continue;
      EXPECT_EQ(c[1], row);
      if (shift == 1000) shift = c[0] - x;
      EXPECT_EQ(c[0] - x, shift) << "row " << row;
    }
  }
}

TEST(PixelExplosion, SameSeedSameOutput) {
  auto src = TestPicture(30, 30);
  DibPtr a(PixelExplosionDib(src.get(), 500, 500, 45, 1, 1, 9));
  DibPtr b(PixelExplosionDib(src.get(), 500, 500, 45, 1, 1, 9));
  DibPtr c(PixelExplosionDib(src.get(), 500, 500, 45, 1, 1, 10));
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *c));
  DibPtr still(PixelExplosionDib(src.get(), 500, 500, 45, 0, 0, 9));
  EXPECT_TRUE(SamePixels(*still, *src));
}

}  // namespace
