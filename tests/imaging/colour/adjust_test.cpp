/*
 * Checks the colour adjustments on small pictures against values worked out by hand. Each function
 * leaves its source alone and returns a new image, held here by a DibPtr, or null when it refuses
 * the format or is stopped. Amounts are percentages, given as red, green, blue, while 24-bit
 * pixels are compared in the stored order blue, green, red.
 */
#include "imaging/colour/adjust.h"

#include <gtest/gtest.h>

#include <vector>

#include "../test_images.h"
#include "imaging/colour/colour_space.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// The context carries the limit itself and not a pointer to anything. With 3, the values 0 to 2
// return 1 and the work goes on; 3 returns 0 and stops it.
int StopAt(DibProgressContext context, int value, int) {
  return value >= int(context) ? 0 : 1;
}

TEST(RgbAdjust, GainsPerChannel) {
  auto src = MakeRgb24(4, 3, [](int x, int row) {
    return Bgr{BYTE(10 * x), BYTE(60 + row), BYTE(200)};
  });
  struct Case {
    int r, g, b;
    std::function<Bgr(Bgr)> expect;
  };
  const Case cases[] = {
      {0, 0, 0, [](Bgr c) { return c; }},
      {-100, 0, 0,
       [](Bgr c) {
         return Bgr{c[0], c[1], 0};
       }},
      {0, 0, -100,
       [](Bgr c) {
         return Bgr{0, c[1], c[2]};
       }},
      // 200 x 1.5 clamps to 255; 61 x 1.5 = 91.5 rounds to 92
      {50, 50, 0,
       [](Bgr c) {
         return Bgr{c[0], BYTE(int(c[1] * 1.5f + 0.5f)), 255};
       }},
  };
  for (const auto& c : cases) {
    DibPtr out(RgbAdjustDib(src.get(), c.r, c.g, c.b));
    ASSERT_TRUE(out);
    for (int row = 0; row < 3; ++row)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(*out, x, row), c.expect(At(*src, x, row))) << c.r << c.g << c.b;
  }
}

TEST(RgbAdjust, SixtyFourBitKeepsDepthAndFourthWord) {
  auto src = MakeRgb64(2, 2, [](int x, int) {
    return std::array<WORD, 3>{WORD(1000 + x), 40000, 65535};
  });
  DibPtr same(RgbAdjustDib(src.get(), 0, 0, 0));
  ASSERT_TRUE(same);
  EXPECT_TRUE(SamePixels(*same, *src));
  DibPtr out(RgbAdjustDib(src.get(), 10, -50, -100));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetBitCount(), 64);
  // 1001 x 1.1 = 1101.1 is stored as 1101, 40000 is halved and -100 leaves 0. The fourth word is
  // not a colour and stays as it was.
  EXPECT_EQ(At64(*out, 1, 0), (std::array<WORD, 4>{1101, 20000, 0, 0x1234}));
}

TEST(RgbAdjust, PaletteSourceBecomesTwentyFourBits) {
  auto src = MakeGrey8(3, 2, [](int x, int) { return BYTE(100 * x); });
  DibPtr out(RgbAdjustDib(src.get(), 0, 0, 0));
  ASSERT_TRUE(out);
  // The result has 24 bits even when all gains are zero, so the indices have to be looked up in
  // either case.
  EXPECT_EQ(out->GetBitCount(), 24);
  EXPECT_EQ(At(*out, 2, 1), (Bgr{200, 200, 200}));
}

TEST(RgbAdjust, ProgressStopGivesNull) {
  auto src = Uniform24(4, 8, {1, 2, 3});
  // A stopped run gives no partly finished image.
  EXPECT_EQ(RgbAdjustDib(src.get(), 5, 5, 5, StopAt, 3), nullptr);
}

TEST(HslAdjust, HueRotationAndGreys) {
  auto src = MakeRgb24(2, 1, [](int x, int) { return x == 0 ? Bgr{0, 0, 255} : Bgr{90, 90, 90}; });
  // 50 is half a turn: red's hue 1 becomes 1.5, which wraps to 0.5, cyan. Its saturation is
  // already full, so the 40 adds nothing.
  DibPtr out(HslAdjustDib(src.get(), 50, 40, 0));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 0, 0), (Bgr{255, 255, 0}));  // pure red (H = 1) turns cyan
  EXPECT_EQ(At(*out, 1, 0), (Bgr{90, 90, 90}));   // greys keep no hue whatever the saturation
  DibPtr same(HslAdjustDib(src.get(), 0, 0, 0));
  EXPECT_TRUE(SamePixels(*same, *src));
}

TEST(HslAdjust, CacheIsFilledOnceAndThenRead) {
  auto src = TestPicture(9, 7);
  // Three floats for each of the 63 pixels. The filler -5 is no possible hue, so an entry that was
  // not written would show.
  std::vector<float> cache(9 * 7 * 3, -5.0f);
  DibPtr first(HslAdjustDib(src.get(), 10, -20, 5, nullptr, 0, cache.data(), false));
  const Hsl expected = RgbToHsl(At(*src, 4, 3)[2], At(*src, 4, 3)[1], At(*src, 4, 3)[0]);
  // Pixel (4, 3) is number 3 x 9 + 4 = 31, so its hue is at index 93.
  EXPECT_FLOAT_EQ(cache[(3 * 9 + 4) * 3], expected.h);
  // With the cache marked filled the pixels are not read: a different source gives the
  // same result.
  auto other = Uniform24(9, 7, {0, 0, 0});
  DibPtr second(HslAdjustDib(other.get(), 10, -20, 5, nullptr, 0, cache.data(), true));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(SamePixels(*first, *second));
}

TEST(HslAdjust, RefusesPaletteImages) {
  auto src = MakeGrey8(2, 2, [](int, int) { return BYTE(3); });
  // Unlike the RGB adjustment, this one does not convert a palette image first.
  EXPECT_EQ(HslAdjustDib(src.get(), 1, 1, 1), nullptr);
}

TEST(Sepia, RampStopsShortOfWhite) {
  auto src = MakeRgb24(2, 1, [](int x, int) { return x == 0 ? Bgr{255, 255, 255} : Bgr{0, 0, 0}; });
  DibPtr out(SepiaDib(src.get(), 8, 24));
  ASSERT_TRUE(out);
  BYTE r, g, b;
  // White has level 255, which is divided by 256 and so stays below full lightness.
  HslToRgb({0.08f, 0.24f, 255.0f / 256.0f}, r, g, b);
  EXPECT_EQ(At(*out, 0, 0), (Bgr{b, g, r}));
  EXPECT_NE(At(*out, 0, 0), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(*out, 1, 0), (Bgr{0, 0, 0}));
  // An 8-bit grey source uses its index as the level and gives the same picture.
  auto grey = MakeGrey8(2, 1, [](int x, int) { return BYTE(x == 0 ? 255 : 0); });
  DibPtr fromGrey(SepiaDib(grey.get(), 8, 24));
  ASSERT_TRUE(fromGrey);
  EXPECT_EQ(fromGrey->GetBitCount(), 24);
  EXPECT_TRUE(SamePixels(*fromGrey, *out));
}

TEST(Negative, TwiceGivesTheSourceBack) {
  auto src = TestPicture(7, 5);
  DibPtr once(NegativeDib(src.get()));
  ASSERT_TRUE(once);
  // Taking the value from 255 loses nothing, so a second pass restores it exactly.
  EXPECT_EQ(At(*once, 3, 2)[0], 255 - At(*src, 3, 2)[0]);
  DibPtr twice(NegativeDib(once.get()));
  EXPECT_TRUE(SamePixels(*twice, *src));
}

TEST(Negative, PaletteImagesInvertTheTableOnly) {
  auto src = MakeGrey8(3, 1, [](int x, int) { return BYTE(x); });
  DibPtr out(NegativeDib(src.get()));
  ASSERT_TRUE(out);
  // The pixel keeps its index 2, while that entry's colour changes from 2 to 253.
  EXPECT_EQ(out->Row(0)[2], 2);
  EXPECT_EQ(out->GetPalette()[2].rgbRed, 253);
  EXPECT_EQ(out->GetPalette()[0].rgbBlue, 255);
}

TEST(Negative, RefusesSixtyFourBits) {
  auto src = MakeRgb64(1, 1, [](int, int) { return std::array<WORD, 3>{1, 2, 3}; });
  EXPECT_EQ(NegativeDib(src.get()), nullptr);
}

}  // namespace
