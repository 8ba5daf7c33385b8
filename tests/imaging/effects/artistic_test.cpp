#include "imaging/effects/artistic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../test_images.h"
#include "imaging/effects/distort.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(ScatterTiles, TinyTilesAreAllBorder) {
  auto src = TestPicture(30, 20);
  // Diagonal 36: tile width trunc(3.6 x 300 / 1000) = 1: every tile pixel is a border pixel.
  DibPtr out(ScatterTilesDib(src.get(), 300, 300, 1, 100, RGB(10, 20, 30), 4));
  ASSERT_TRUE(out);
  EXPECT_TRUE(IsUniform(*out, {30, 20, 10}));
  auto big = TestPicture(100, 80);
  DibPtr a(ScatterTilesDib(big.get(), 600, 600, 1, 80, RGB(10, 20, 30), 4));
  DibPtr b(ScatterTilesDib(big.get(), 600, 600, 1, 80, RGB(10, 20, 30), 4));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(IsUniform(*a, {30, 20, 10}));
}

TEST(Blinds, OpacityRisesAcrossEachPeriod) {
  auto src = Uniform24(20, 12, {0, 0, 0});
  // Angle 0 lays the lines along the rows; a blind as wide as the diagonal (23) with
  // opacity 50 runs o = m / 23 from 0 on the first line.
  DibPtr out(BlindsDib(src.get(), 0, 1000, 50, RGB(230, 230, 230)));
  ASSERT_TRUE(out);
  // The first line of the table lies wholly outside; the lines that hold rows follow it,
  // each one step darker-to-lighter: along one column the value grows line by line.
  int rising = 0;
  for (int row = 1; row < 12; ++row) rising += At(*out, 5, row)[0] != At(*out, 5, row - 1)[0];
  EXPECT_GT(rising, 8);
  // Blind width 1 and opacity 99: lines alternate o = 0.49 and o = 1 (limited from 1.49).
  DibPtr narrow(BlindsDib(src.get(), 90, 1, 99, RGB(200, 100, 50)));
  ASSERT_TRUE(narrow);
  int full = 0, mixed = 0;
  for (int x = 0; x < 20; ++x) {
    const Bgr c = At(*narrow, x, 4);
    full += c == Bgr{50, 100, 200};
    mixed += c == Bgr{BYTE(0.49 * 50), BYTE(0.49 * 100), BYTE(0.49 * 200)};
  }
  EXPECT_EQ(full + mixed, 20);
  EXPECT_GE(full, 9);
  EXPECT_GE(mixed, 9);
}

TEST(MetalSheet, UniformRunsTakeTheColourAtTheirEnds) {
  auto src = Uniform24(12, 6, {100, 100, 100});
  DibPtr indent(MetalSheetDib(src.get(), 0, 2, 0, 1, RGB(250, 0, 0)));
  DibPtr raised(MetalSheetDib(src.get(), 0, 2, 0, 0, RGB(250, 0, 0)));
  ASSERT_TRUE(indent && raised);
  // Levels 2: 100 posterizes to 0. At angle 0 each row is one run, closed at its last point.
  EXPECT_EQ(At(*indent, 0, 3), (Bgr{0, 0, 250}));
  EXPECT_EQ(At(*indent, 11, 3), (Bgr{0, 0, 250}));
  EXPECT_EQ(At(*raised, 0, 3), (Bgr{0, 0, 0}));
  // The middle of a run: M = 0 in the middle gives the posterized value when indented.
  EXPECT_EQ(At(*indent, 5, 3)[2], int(std::abs(5.5 - 5) / 5.5 * 250));
}

TEST(ContourLines, LevelsTwoFollowTheBoundaries) {
  auto src = MakeRgb24(20, 20, [](int x, int) {
    return x < 10 ? Bgr{30, 30, 30} : Bgr{220, 220, 220};
  });
  DibPtr topo(ContourLinesDib(src.get(), 0, 2, 1, 0, 0));
  ASSERT_TRUE(topo);
  EXPECT_EQ(At(*topo, 4, 10), (Bgr{1, 1, 1}));  // flat areas: the edge kernel's bias
  EXPECT_NE(At(*topo, 10, 10), (Bgr{1, 1, 1}));
  DibPtr lines(ContourLinesDib(src.get(), 1, 2, 0, 100, RGB(255, 0, 0)));
  ASSERT_TRUE(lines);
  EXPECT_EQ(At(*lines, 10, 10)[2], 255);
}

TEST(Smear, SeedsRepeatAndFrequencyMatters) {
  auto src = TestPicture(40, 30);
  DibPtr a(SmearDib(src.get(), 100, 1000, 1, 0, 6));
  DibPtr b(SmearDib(src.get(), 100, 1000, 1, 0, 6));
  DibPtr rare(SmearDib(src.get(), 100, 1, 1, 0, 6));
  ASSERT_TRUE(a && b && rare);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *src));
  int changed = 0;
  for (int row = 0; row < 30; ++row)
    for (int x = 0; x < 40; ++x) changed += At(*rare, x, row) != At(*src, x, row);
  EXPECT_LT(changed, 200);
}

TEST(SeededEffects, SeedZeroIsSeedOne) {
  auto src = TestPicture(30, 30);
  DibPtr zero(PixelExplosionDib(src.get(), 500, 500, 45, 1, 1, 0));
  DibPtr one(PixelExplosionDib(src.get(), 500, 500, 45, 1, 1, 1));
  ASSERT_TRUE(zero && one);
  EXPECT_TRUE(SamePixels(*zero, *one));
}

}  // namespace
