/*
 * Checks BlendLayer on small images whose pixels can be worked out by hand. A typical test builds
 * a destination and a layer, fills a BlendSettings, blends in place and reads destination pixels
 * back. The cases go from placement and clipping through opacity, masks and the blend modes to
 * palette images and missing headers. Pixel rows are addressed in storage order, bottom row first,
 * while the placement y and the clip rectangle count from the top.
 */
#include "imaging/colour/blend.h"

#include <gtest/gtest.h>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Gives an 8-bit image with one value throughout, used as a destination or layer mask.
DibPtr Mask(int w, int h, BYTE value) {
  auto mask = MakeGrey8(w, h, [&](int, int) { return value; });
  return mask;
}

TEST(BlendLayer, NormalFullOpacityCopiesTheIntersectionOnly) {
  auto dst = Uniform24(6, 5, {1, 2, 3});
  // Blue and green carry the layer's own coordinates, so a copy shifted or flipped by one pixel
  // shows up.
  auto layer = MakeRgb24(3, 2, [](int x, int row) { return Bgr{BYTE(x), BYTE(row), 200}; });
  BlendSettings s;
  s.x = 2;
  s.y = 1;  // top row 1 from the top: storage rows 5 - 1 - 2 = 2 and 3
  ASSERT_EQ(BlendLayer(dst.get(), nullptr, layer.get(), nullptr, s), 1);
  for (int row = 0; row < 5; ++row)
    for (int x = 0; x < 6; ++x) {
      // The 3 x 2 layer at x = 2 covers columns 2..4. Layer row 0 is also its bottom row, so it
      // lands on storage row 2 and the same offset serves both axes below.
      const bool inside = x >= 2 && x < 5 && row >= 2 && row < 4;
      const Bgr expected = inside ? At(*layer, x - 2, row - 2) : Bgr{1, 2, 3};
      EXPECT_EQ(At(*dst, x, row), expected) << x << "," << row;
    }
}

TEST(BlendLayer, PlacementOutsideAndClipping) {
  auto layer = Uniform24(20, 2, {9, 9, 9});
  struct Case {
    int x, y;
    const RECT* clip;
    // Both ends are inclusive, unlike the right and bottom of a RECT.
    int firstWritten, lastWritten;  // columns written in the top row, -1 for none
  };
  const RECT miss{0, 3, 4, 4};      // rows 3..3 from the top: the layer covers rows 0..1
  const RECT narrow{12, 0, 14, 1};  // columns 12..13 of the top row only
  const Case cases[] = {
      {-10, 0, nullptr, 0, 9},  // only the layer's columns from 10 on land
      {30, 0, nullptr, -1, -1}, {0, -5, nullptr, -1, -1},
      {0, 0, &miss, -1, -1},    {0, 0, &narrow, 12, 13},
  };
  for (const auto& c : cases) {
    auto dst = Uniform24(16, 4, {0, 0, 0});
    BlendSettings s;
    s.x = c.x, s.y = c.y, s.clip = c.clip;
    // A layer that misses the image or the clip rectangle still counts as success: 1 comes back
    // and nothing is written.
    EXPECT_EQ(BlendLayer(dst.get(), nullptr, layer.get(), nullptr, s), 1);
    for (int x = 0; x < 16; ++x) {
      const bool written = c.firstWritten >= 0 && x >= c.firstWritten && x <= c.lastWritten;
      // Storage row 3 is the top row of an image 4 high, the one that the layer at y = 0 and the
      // one-row clip both touch.
      EXPECT_EQ(At(*dst, x, 3)[0], written ? 9 : 0) << "case x=" << c.x << " column " << x;
    }
  }
}

TEST(BlendLayer, OpacityAndMasksScaleTheMix) {
  struct Case {
    int opacity;
    int destMask, layerMask;  // -1 for none
    int expected;             // red of s = 255 over d = 0
  };
  // Opacity is a percentage brought to 0..255 and truncated: 50 x 255 / 100 = 127. A destination
  // mask of 255 must leave the result at 126, the same as no mask.
  const Case cases[] = {
      {50, -1, -1, 126},                         // o = 127: 0 + (255 x 127 >> 8)
      {50, 255, -1, 126},  {100, 128, -1, 127},  // m = 128
      {100, 200, 100, 77},                       // l = 100 x 200 >> 8 = 78, m = 78: 255 x 78 >> 8
      {100, 0, -1, 0},     {0, -1, -1, 0},
  };
  for (const auto& c : cases) {
    auto dst = Uniform24(2, 2, {0, 0, 0});
    auto layer = Uniform24(2, 2, {0, 0, 255});
    auto dm = c.destMask >= 0 ? Mask(2, 2, BYTE(c.destMask)) : nullptr;
    auto lm = c.layerMask >= 0 ? Mask(2, 2, BYTE(c.layerMask)) : nullptr;
    BlendSettings s;
    s.opacity = c.opacity;
    BlendLayer(dst.get(), dm.get(), layer.get(), lm.get(), s);
    // Index 2 is red, the one channel where layer and destination differ.
    EXPECT_EQ(At(*dst, 1, 1)[2], c.expected)
        << c.opacity << " " << c.destMask << " " << c.layerMask;
  }
}

TEST(BlendLayer, ModeValues) {
  struct Case {
    int mode;
    // The layer's value s and the destination's d. Overlay picks its formula by d: s = 0 over d =
    // 200 takes the bright branch, 2 (0 + 200 - 0) - 255 = 145. Hard light picks by s, so s = 200
    // over d = 100 takes that branch too.
    BYTE s, d;
    BYTE expected;
  };
  // Uniform grey pixels, so the destination average equals d.
  const Case cases[] = {
      {kBlendScreen, 100, 100, 161},         // 200 - 10000 / 255
      {kBlendMultiply, 200, 100, 78},        // 20000 >> 8
      {kBlendBrighten, 100, 100, 178},       // 100 + (10000 >> 7)
      {kBlendDarkenByAverage, 100, 100, 7},  // 100 - (155 x 155 >> 8)
      {kBlendOverlay, 0, 200, 145},
      {kBlendOverlay, 100, 100, 78},  // 2 (10000 >> 8)
      {kBlendDifference, 30, 200, 170},
      {kBlendDarken, 30, 200, 30},
      {kBlendLighten, 30, 200, 200},
      {kBlendHardLight, 200, 100, 189},   // 2 (200 + 100 - 78) - 255
      {kBlendSoftLight, 100, 100, 77},    // 100 - (155 x 155 >> 10)
      {kBlendSoftLight, 200, 100, 128},   // (100 + (20000 >> 7)) >> 1
      {kBlendLuminosity, 200, 100, 200},  // greys: the layer's lightness
      {kBlendHue, 200, 100, 100},         // greys: the destination's lightness
  };
  for (const auto& c : cases) {
    auto dst = Uniform24(1, 1, {c.d, c.d, c.d});
    auto layer = Uniform24(1, 1, {c.s, c.s, c.s});
    BlendSettings s;
    s.mode = c.mode;
    BlendLayer(dst.get(), nullptr, layer.get(), nullptr, s);
    EXPECT_EQ(At(*dst, 0, 0)[1], c.expected) << "mode " << c.mode;
  }
}

TEST(BlendLayer, ColourModesMixHueAndLightness) {
  auto dst = Uniform24(1, 1, {0, 0, 255});      // red
  auto layer = Uniform24(1, 1, {255, 255, 0});  // cyan
  BlendSettings s;
  s.mode = kBlendHue;
  BlendLayer(dst.get(), nullptr, layer.get(), nullptr, s);
  EXPECT_EQ(At(*dst, 0, 0), (Bgr{255, 255, 0}));  // cyan hue at red's saturation and lightness
}

TEST(BlendLayer, DissolveIsRepeatableAndFollowsOpacity) {
  auto layer = Uniform24(16, 16, {255, 255, 255});
  auto run = [&](int opacity) {
    auto dst = Uniform24(16, 16, {0, 0, 0});
    BlendSettings s;
    s.mode = kBlendDissolve;
    s.opacity = opacity;
    BlendLayer(dst.get(), nullptr, layer.get(), nullptr, s);
    return dst;
  };
  EXPECT_TRUE(IsUniform(*run(100), {255, 255, 255}));
  EXPECT_TRUE(IsUniform(*run(0), {0, 0, 0}));
  // Two runs with equal input must choose the same pixels, so the pattern may not depend on state
  // left by an earlier call.
  auto a = run(40), b = run(40);
  EXPECT_TRUE(SamePixels(*a, *b));
  int taken = 0;
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) taken += At(*a, x, row)[0] == 255;
  // The bounds are wide because the pattern only approximates the opacity; about 100 pixels are
  // expected.
  EXPECT_GT(taken, 60);  // about 39 % of 256
  EXPECT_LT(taken, 140);
}

TEST(BlendLayer, PaletteDestinationsCopyWhereTheMaskAllows) {
  auto dst = MakeGrey8(4, 1, [](int, int) { return BYTE(0); });
  auto layer = MakeGrey8(4, 1, [](int x, int) { return BYTE(10 + x); });
  auto mask = MakeGrey8(4, 1, [](int x, int) { return BYTE(x % 2 ? 255 : 0); });
  BlendSettings s;
  s.opacity = 10;  // not used for palette images
  s.mode = kBlendMultiply;
  // Multiplying with a destination of 0 would leave 0 everywhere, so the 11 and 13 below show that
  // the indices are copied and the mode is ignored.
  BlendLayer(dst.get(), mask.get(), layer.get(), nullptr, s);
  EXPECT_EQ(dst->Row(0)[0], 0);
  EXPECT_EQ(dst->Row(0)[1], 11);
  EXPECT_EQ(dst->Row(0)[3], 13);
}

TEST(BlendLayer, MissingHeadersGiveZero) {
  auto dst = Uniform24(1, 1, {0, 0, 0});
  Dib empty;
  // A Dib without an image gives 0 in either role, which tells it apart from a valid layer that
  // merely lands outside.
  EXPECT_EQ(BlendLayer(dst.get(), nullptr, &empty, nullptr, BlendSettings{}), 0);
  EXPECT_EQ(BlendLayer(&empty, nullptr, dst.get(), nullptr, BlendSettings{}), 0);
}

}  // namespace
