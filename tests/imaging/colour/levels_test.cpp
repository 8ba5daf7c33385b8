/*
 * Checks the levels filters, from fixed settings to settings found in the image. LevelsDib applies
 * one table to all channels and ChannelLevelsDib one per channel. The automatic forms first look
 * for black and white points, skipping a given percentage of pixels at each end, and then stretch
 * between them. Points that leave no range between black and white give null instead of an image.
 * Expected values are worked out by hand from the stretch 255 x (v - black) / (white - black),
 * rounded by adding 0.5.
 */
#include "imaging/colour/levels.h"

#include <gtest/gtest.h>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// One row holding every value 0..255 in all three channels.
DibPtr AllValues() {
  // The column equals the input value, so a test reads the result for input v at x = v.
  return MakeRgb24(256, 1, [](int x, int) { return Bgr{BYTE(x), BYTE(x), BYTE(x)}; });
}

TEST(Levels, TableValues) {
  struct Case {
    // In order: black point, white point, contrast, brightness, gamma. With points 50 and 150,
    // input 100 gives 255 x 50 / 100 + 0.5 = 128.
    LevelsParams params;
    std::vector<std::pair<int, int>> map;  // input -> output
  };
  const Case cases[] = {
      {{0, 255, 0, 0, 1.0}, {{0, 0}, {1, 1}, {64, 64}, {254, 254}, {255, 255}}},
      {{0, 255, 50, 0, 1.0}, {{0, 0}, {64, 38}, {192, 218}, {255, 255}}},  // full S-curve
      {{0, 255, 0, 100, 1.0}, {{0, 255}, {128, 255}}},
      {{50, 150, 0, 0, 1.0}, {{0, 0}, {50, 0}, {100, 128}, {150, 255}, {200, 255}}},
      {{0, 255, 0, 0, 2.0}, {{64, 128}, {0, 0}}},  // trunc(255 x (64/255)^0.5 + 0.5)
  };
  auto src = AllValues();
  for (const auto& c : cases) {
    DibPtr out(LevelsDib(src.get(), c.params));
    ASSERT_TRUE(out);
    for (auto [in, expected] : c.map) EXPECT_EQ(At(*out, in, 0)[1], expected) << "input " << in;
  }
  // Equal points would mean a division by zero, so the call gives null.
  EXPECT_EQ(LevelsDib(src.get(), {100, 100, 0, 0, 1.0}), nullptr);
}

TEST(Levels, PaletteImagesMapTheirIndicesThroughTheGreen) {
  // An RGBQUAD starts with blue, so the second number is green. The other channels are 0, which
  // shows that green alone decides the new index.
  RGBQUAD palette[4] = {{0, 10, 0, 0}, {0, 200, 0, 0}, {0, 255, 0, 0}, {0, 0, 0, 0}};
  auto dib = std::make_unique<Dib>();
  dib->Create(4, 1, 8, 4, palette);
  dib->header->biClrUsed = 4;
  for (int x = 0; x < 4; ++x) dib->Row(0)[x] = BYTE(x);
  DibPtr out(LevelsDib(dib.get(), {0, 200, 0, 0, 1.0}));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Row(0)[0], 13);  // green 10 stretched: trunc(12.75 + 0.5)
  EXPECT_EQ(out->Row(0)[1], 255);
  // Once the indices hold levels, the palette must map each index to the grey of the same value.
  EXPECT_EQ(out->GetPalette()[1].rgbRed, 1);  // the table is the grey ramp
}

TEST(Levels, ShowClippingMarksPushedPixels) {
  auto src = MakeRgb24(3, 1, [](int x, int) {
    if (x == 0) return Bgr{10, 10, 250};  // red pushed to 255
    if (x == 1) return Bgr{60, 60, 60};   // pushed to 0
    return Bgr{255, 255, 255};            // already at the maximum: not marked
  });
  DibPtr out(LevelsDib(src.get(), {64, 245, 0, 0, 1.0}, nullptr, 0, true));
  ASSERT_TRUE(out);
  // Red marks a channel pushed to the maximum, green one pushed to 0. Pixel 0 has both, as its
  // blue and green lie below 64 and its red above 245, and it must read red.
  EXPECT_EQ(At(*out, 0, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(At(*out, 1, 0), (Bgr{0, 255, 0}));
  EXPECT_EQ(At(*out, 2, 0), (Bgr{255, 255, 255}));
}

TEST(ChannelLevels, PerChannelTablesAndClipping) {
  auto src = MakeRgb24(2, 1, [](int x, int) {
    return x == 0 ? Bgr{100, 100, 100} : Bgr{5, 100, 100};
  });
  // The parameters go in as red, green, blue, while the pixels below are written blue first.
  const LevelsParams red{0, 200, 0, 0, 1.0}, green{100, 255, 0, 0, 1.0}, blue{10, 110, 0, 0, 1.0};
  DibPtr out(ChannelLevelsDib(src.get(), red, green, blue));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 0, 0),
            (Bgr{230, 0, 128}));  // blue (90/100), green at its black point, red half
  DibPtr marked(ChannelLevelsDib(src.get(), red, green, blue, nullptr, 0, true));
  EXPECT_EQ(At(*marked, 1, 0), (Bgr{0, 255, 0}));  // blue 5 below its black point 10
  auto wide = MakeRgb64(1, 1, [](int, int) { return std::array<WORD, 3>{32768, 0, 65535}; });
  DibPtr wideOut(ChannelLevelsDib(wide.get(), {0, 65535, 0, 0, 1.0}, {0, 65535, 0, 0, 1.0},
                                  {0, 65535, 0, 0, 1.0}));
  ASSERT_TRUE(wideOut);
  // In 64-bit images the points are on the 0..65535 scale, so 0 and 65535 change nothing. The
  // fourth word must survive as well.
  EXPECT_EQ(At64(*wideOut, 0, 0), (std::array<WORD, 4>{32768, 0, 65535, 0x1234}));
  // One channel with equal points is enough to refuse the whole call.
  EXPECT_EQ(ChannelLevelsDib(src.get(), red, {5, 5, 0, 0, 1.0}, blue), nullptr);
}

TEST(AutoLevels, PercentilePoints) {
  // Ten pixels of values 10..19 in red only.
  auto src = MakeRgb24(10, 1, [](int x, int) { return Bgr{0, 0, BYTE(10 + x)}; });
  int black[3], white[3];
  ASSERT_EQ(FindChannelLevelPointsOf(src->header, src->bits, 0, 0, nullptr, 0, black, white), 1);
  // The points are in the order red, green, blue. The black point is the first value with more
  // than the allowed number of pixels below it: with 0 percent allowed, the single pixel at 10
  // makes it 11.
  EXPECT_EQ(black[2 - 2], 11);  // red: one above the darkest value
  EXPECT_EQ(white[0], 18);
  ASSERT_EQ(FindChannelLevelPointsOf(src->header, src->bits, 20, 20, nullptr, 0, black, white), 1);
  EXPECT_EQ(black[0], 13);  // more than 2 pixels below 13
  // 20 percent of ten pixels is 2; the three pixels 17, 18 and 19 lie above 16.
  EXPECT_EQ(white[0], 16);
  EXPECT_EQ(black[1], 1);  // green is all 0
  // All ten pixels lie above -1, so black 1 and white -1 cross over. A channel with a single value
  // ends up like this.
  EXPECT_EQ(white[1], -1);
}

TEST(AutoLevels, UniformImagesHaveNoValidPoints) {
  auto flat = Uniform24(4, 4, {80, 80, 80});
  // The value 80 gives black 81 and white 79, which leaves nothing to stretch.
  EXPECT_EQ(AutoLevelsDib(flat.get(), 0, 0), nullptr);
  EXPECT_EQ(AutoContrastDib(flat.get(), 0, 0), nullptr);
}

TEST(AutoLevels, StretchesEachChannel) {
  auto src = MakeRgb24(4, 4, [](int x, int row) {
    const BYTE v = BYTE(50 + 10 * (x + 4 * row));  // 50..200
    return Bgr{v, BYTE(v / 2), v};
  });
  DibPtr out(AutoLevelsDib(src.get(), 0, 0));
  ASSERT_TRUE(out);
  // Red points 51 and 199: 50 maps to 0, 200 to 255, 120 to trunc(255 x 69 / 148 + 0.5).
  EXPECT_EQ(At(*out, 0, 0)[2], 0);
  EXPECT_EQ(At(*out, 3, 3)[2], 255);
  // Column 3 of row 1 is step 7: 50 + 70 = 120.
  EXPECT_EQ(At(*out, 3, 1)[2], 119);
  DibHistogram histogram;
  ASSERT_EQ(histogram.Compute(src.get()), 1);
  DibPtr fromHistogram(AutoLevelsFromHistogramDib(src.get(), 0, 0, &histogram));
  ASSERT_TRUE(fromHistogram);
  // A histogram made beforehand must lead to the same points as letting the call count the pixels.
  EXPECT_TRUE(SamePixels(*fromHistogram, *out));
  DibHistogram other;
  auto small = Uniform24(2, 2, {1, 2, 3});
  other.Compute(small.get());
  EXPECT_EQ(AutoLevelsFromHistogramDib(src.get(), 0, 0, &other),
            nullptr);  // histogram of another size
}

TEST(AutoColor, RestoresLuminance) {
  auto src = MakeRgb24(4, 4, [](int x, int row) {
    const BYTE v = BYTE(60 + 8 * (x + 4 * row));
    return Bgr{BYTE(v / 2), v, BYTE(v + 20)};
  });
  DibHistogram histogram;
  ASSERT_EQ(histogram.Compute(src.get()), 1);
  DibPtr out(AutoColorDib(src.get(), 0, 0, &histogram));
  ASSERT_TRUE(out);
  // Pixel 5: R 120, G 100, B 50; points R 81..199, G 61..179, B 31..89.
  const int r = (120 - 81) * 255 / 118, g = (100 - 61) * 255 / 118, b = (50 - 31) * 255 / 58;
  // The change in luminance caused by the stretch. Here r = 84, g = 84 and b = 83 give 83.89
  // against 100.5 before, so d is about -16.6. Each channel moves back by its own weight times d,
  // truncated: blue + 1, green + 9, red + 4.
  const double d = (0.30 * r + 0.59 * g + 0.11 * b) - (0.30 * 120 + 0.59 * 100 + 0.11 * 50);
  EXPECT_EQ(At(*out, 1, 1),
            (Bgr{BYTE(b + int(-0.11 * d)), BYTE(g + int(-0.59 * d)), BYTE(r + int(-0.30 * d))}));
}

TEST(ColorLevelPoints, DarkAndBrightBins) {
  auto src = MakeRgb24(10, 1, [](int x, int) {
    if (x < 2) return Bgr{0, 0, 0};
    if (x < 4) return Bgr{1, 0, 0};  // s = 1
    if (x < 6) return Bgr{2, 3, 4};  // s = 9
    return Bgr{250, 250, 250};       // s = 750
  });
  // Filled as red, green, blue, the reverse of Bgr. Here s is the sum of a pixel's three channels,
  // 0..765.
  BYTE black[3], white[3];
  ASSERT_EQ(FindColorLevelPoints(src->header, src->bits, 20, 40, black, white), 1);
  // Two pixels reach the dark threshold at s = 0: the dark bin is s = 1 (blue 1).
  EXPECT_EQ(black[2], 1);
  EXPECT_EQ(black[0], 0);
  // Four pixels reach the bright threshold at s = 750: the bin 749 is empty.
  EXPECT_EQ(white[0], 0);
  // A flat image still succeeds with 1 but reports 0 for the points, whereas the 64-bit image
  // below is refused with 0.
  auto flat = Uniform24(3, 3, {9, 9, 9});
  ASSERT_EQ(FindColorLevelPoints(flat->header, flat->bits, 0, 0, black, white), 1);
  EXPECT_EQ(black[0], 0);
  EXPECT_EQ(white[0], 0);
  auto wide = MakeRgb64(1, 1, [](int, int) { return std::array<WORD, 3>{1, 2, 3}; });
  EXPECT_EQ(FindColorLevelPoints(wide->header, wide->bits, 0, 0, black, white), 0);
}

}  // namespace
