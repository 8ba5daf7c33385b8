/*
 * Runs picture effects on small generated images whose expected pixels can be worked out by hand.
 * Neutral settings must give back the source pixel for pixel, while other settings must change it.
 * Where a result may depend on the shared random generator, the test seeds it just before the call
 * so that runs can be compared. Expected colours are written blue first, whereas RGB() takes red
 * first.
 */
#include "imaging/effects/more_effects.h"

#include <gtest/gtest.h>

#include "../test_images.h"
#include "platform/rand.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(WaterReflection, ReflectsAndDarkensTheBandOnly) {
  auto src = MakeRgb24(4, 10, [](int, int row) { return Bgr{BYTE(100 + row), 50, 50}; });
  // Band 40 % of 10 rows: m = 4; row 0 takes row 8, every reflected row 20 darker.
  DibPtr out(WaterReflectionDib(src.get(), 40, 0, 0, 0, 0, 1, 1, 0));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 0, 0), (Bgr{88, 30, 30}));
  EXPECT_EQ(At(*out, 0, 4), (Bgr{84, 30, 30}));  // row 4 takes row 4
  EXPECT_EQ(At(*out, 0, 5), At(*src, 0, 5));     // outside the band: unchanged
  // 60 % of 10 rows gives m = 6, which is not below 5, so the source must come back unchanged
  // although the wave arguments are not zero.
  DibPtr none(WaterReflectionDib(src.get(), 60, 0, 0, 0, 3, 4, 5, 6));  // m >= h / 2
  EXPECT_TRUE(SamePixels(*none, *src));
}

TEST(WaterReflection, NeverReadsPastTheLastRow) {
  // Row 1 of a 10-row image with m = 4: the wave gives f = trunc(4 sin 4) = -3, which would
  // read row 8 + 3 - 1 = 10, one past the image; the row reads 2m - i = 7 instead.
  auto src = MakeRgb24(3, 10, [](int, int row) { return Bgr{BYTE(100 + row), 0, 0}; });
  DibPtr out(WaterReflectionDib(src.get(), 40, 0, 0, 0, 1, 1, 8, 5));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 0, 1)[0], 107 - 20);
}

TEST(WaterDrops, ShadeBandsAndNeutralMagnification) {
  // With -1 as first argument the shade deepens with the second: 0 at 0.1, -40 at 0.85, -80 at
  // 0.95. A first argument of 1.0 gives 0 even at 0.95.
  EXPECT_EQ(ShadeDrop(-1, 0.85, 1), -40);
  EXPECT_EQ(ShadeDrop(-1, 0.95, 1), -80);
  EXPECT_EQ(ShadeDrop(2.0, 0.75, 1), 60);
  EXPECT_EQ(ShadeDrop(1.0, 0.95, 1), 0);
  EXPECT_EQ(ShadeDrop(-1, 0.1, 1), 0);
  auto src = TestPicture(40, 30);
  // Only the fifth argument differs from the calls below. At 0 it must give a plain copy, whatever
  // state the random generator is in.
  DibPtr copy(WaterDropsDib(src.get(), 20, 0, 500, 0, 0, 0, 0));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(SamePixels(*copy, *src));
  platform::SeedRand(1);
  DibPtr drops(WaterDropsDib(src.get(), 20, 0, 500, 500, 0, 0, 0));
  // Without this second seeding, draws made by the first call would shift the sequence and the two
  // pictures could differ.
  platform::SeedRand(1);
  DibPtr again(WaterDropsDib(src.get(), 20, 0, 500, 500, 0, 0, 0));
  ASSERT_TRUE(drops && again);
  EXPECT_TRUE(SamePixels(*drops, *again));
  EXPECT_FALSE(SamePixels(*drops, *src));
}

TEST(BrushStrokes, NoStrokesKeepTheBase) {
  auto src = TestPicture(30, 20);
  DibPtr out(BrushStrokesDib(src.get(), 30, 200, 255, 0, 10, 20, 0, RGB(255, 255, 255)));
  ASSERT_TRUE(out);
  EXPECT_TRUE(SamePixels(*out, *src));
  platform::SeedRand(2);
  DibPtr painted(BrushStrokesDib(src.get(), 30, 200, 255, 5, 10, 20, 1, RGB(255, 255, 255)));
  ASSERT_TRUE(painted);
  int white = 0;
  for (int row = 0; row < 20; ++row)
    for (int x = 0; x < 30; ++x) white += At(*painted, x, row) == Bgr{255, 255, 255};
  EXPECT_GT(white, 0);  // a full-strength stroke middle is the colour itself
}

TEST(Waves, NeutralSettingsCopy) {
  auto src = TestPicture(30, 20);
  DibPtr flatLine(LineWaveDib(src.get(), 30, 10, 0, 0, 0));
  DibPtr noPeriod(LineWaveDib(src.get(), 30, 0, 10, 0, 0));
  DibPtr flatAngle(AngularWaveDib(src.get(), 500, 500, 300, 500, 30, 1, 1, 1, 0));
  ASSERT_TRUE(flatLine && noPeriod && flatAngle);
  EXPECT_TRUE(SamePixels(*flatLine, *src));
  EXPECT_TRUE(SamePixels(*noPeriod, *src));
  EXPECT_TRUE(SamePixels(*flatAngle, *src));
  DibPtr wave(LineWaveDib(src.get(), 0, 3, 4, 0, RGB(9, 9, 9)));
  ASSERT_TRUE(wave);
  EXPECT_FALSE(SamePixels(*wave, *src));
}

TEST(EdgeThreshold, EdgesKeepTheImageAndTheRestTakesTheColour) {
  // The step lies between columns 14 and 15. Those two keep their colour, while columns 2 and 28,
  // at least 12 columns away from it, take the fill, whose blue of 200 comes first in Bgr.
  auto src = MakeRgb24(30, 10, [](int x, int) {
    return x < 15 ? Bgr{20, 20, 20} : Bgr{230, 230, 230};
  });
  DibPtr out(EdgeThresholdDib(src.get(), 3, 20, 1, 255, 0, RGB(0, 0, 200)));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 2, 5), (Bgr{200, 0, 0}));
  EXPECT_EQ(At(*out, 14, 5), (Bgr{20, 20, 20}));
  EXPECT_EQ(At(*out, 15, 5), (Bgr{230, 230, 230}));
  EXPECT_EQ(At(*out, 28, 5), (Bgr{200, 0, 0}));
}

TEST(StainedGlass, CellsAreFlatWithBlackBorders) {
  auto src = TestPicture(40, 30);
  DibPtr a(StainedGlassDib(src.get(), 25));
  platform::SeedRand(999);  // its seed is fixed: the shared state does not matter
  DibPtr b(StainedGlassDib(src.get(), 25));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(SamePixels(*a, *b));
  // Of the 1200 pixels, more than 20 must be black, so borders exist, and fewer than 600, so they
  // cover less than half the picture.
  int black = 0;
  for (int row = 0; row < 30; ++row)
    for (int x = 0; x < 40; ++x) black += At(*a, x, row) == Bgr{0, 0, 0};
  EXPECT_GT(black, 20);
  EXPECT_LT(black, 600);
}

}  // namespace
