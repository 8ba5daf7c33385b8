/*
 * Checks the conversions between RGB and HSL in 8 and 16 bits, and from RGB to YIQ. Known colours
 * fix the conventions first: hue is a fraction of a turn, red comes out as 1 rather than 0, and
 * greys carry hue -1. The round trip then relies on both directions sharing those conventions.
 */
#include "imaging/colour/colour_space.h"

#include <gtest/gtest.h>

using namespace imaging;

namespace {

TEST(ColourSpace, RgbToHslKnownColours) {
  struct Case {
    BYTE r, g, b;
    float h, s, l;
  };
  const Case cases[] = {
      {255, 0, 0, 1.0f, 1.0f, 0.5f},               // red: r max, g min gives (5 + 1) / 6
      {0, 255, 255, 0.5f, 1.0f, 0.5f},             // cyan
      {0, 255, 0, 1.0f / 3, 1.0f, 0.5f},           // green
      {0, 0, 255, 2.0f / 3, 1.0f, 0.5f},           // blue
      {128, 128, 128, -1.0f, 0.0f, 128.0f / 255},  // grey has no hue
      {0, 0, 0, -1.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    const Hsl hsl = RgbToHsl(c.r, c.g, c.b);
    EXPECT_NEAR(hsl.h, c.h, 1e-6) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(hsl.s, c.s, 1e-6);
    EXPECT_NEAR(hsl.l, c.l, 1e-6);
  }
}

TEST(ColourSpace, HueOneIsHueZeroAndGreysIgnoreSaturation) {
  BYTE r0, g0, b0, r1, g1, b1;
  HslToRgb({0.0f, 1.0f, 0.5f}, r0, g0, b0);
  HslToRgb({1.0f, 1.0f, 0.5f}, r1, g1, b1);
  EXPECT_EQ(r0, 255);
  EXPECT_EQ(g0, 0);
  EXPECT_EQ(b0, 0);
  EXPECT_EQ(r0, r1);
  EXPECT_EQ(g0, g1);
  EXPECT_EQ(b0, b1);
  // A negative hue marks a grey, so the saturation of 0.9 is ignored and only lightness counts:
  // 0.5 x 255 = 127.5, rounded to 128.
  HslToRgb({-1.0f, 0.9f, 0.5f}, r0, g0, b0);
  EXPECT_EQ(r0, 128);
  EXPECT_EQ(g0, 128);
  EXPECT_EQ(b0, 128);
}

TEST(ColourSpace, EightBitColoursSurviveTheRoundTrip) {
  // The steps 15, 17 and 51 all divide 255, so both ends of each channel are included: 18 x 16 x 6
  // = 1728 colours.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) {
        BYTE rr, gg, bb;
        HslToRgb(RgbToHsl(BYTE(r), BYTE(g), BYTE(b)), rr, gg, bb);
        ASSERT_EQ(rr, r) << r << "," << g << "," << b;
        ASSERT_EQ(gg, g);
        ASSERT_EQ(bb, b);
      }
}

TEST(ColourSpace, SixteenBitFormsUseTheFullRange) {
  const Hsl hsl = RgbToHsl16(65535, 0, 0);
  EXPECT_FLOAT_EQ(hsl.h, 1.0f);
  WORD r, g, b;
  HslToRgb16({0.5f, 1.0f, 0.5f}, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 65535);
  EXPECT_EQ(b, 65535);
}

TEST(ColourSpace, YiqOfWhiteAndRed) {
  const Yiq white = RgbToYiq(1, 1, 1);
  EXPECT_NEAR(white.y, 1.0, 1e-12);
  EXPECT_NEAR(white.i, 0.0, 1e-12);
  // White gives the sum of the weights in each row; those of q add up to -0.005, not 0.
  EXPECT_NEAR(white.q, -0.005, 1e-12);
  const Yiq red = RgbToYiq(1, 0, 0);
  EXPECT_DOUBLE_EQ(red.i, 0.596);
}

}  // namespace
