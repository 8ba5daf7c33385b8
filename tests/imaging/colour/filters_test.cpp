#include "imaging/colour/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(OilPaint, UniformStaysUniformAndBoostRaisesTheDominantChannel) {
  auto img = Uniform24(9, 7, {30, 60, 120});
  DibPtr plain(OilPaintDib(img.get(), 2, 20, 0));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(IsUniform(*plain, {30, 60, 120}));
  struct Case {
    Bgr in;
    int boost;
    Bgr out;
  };
  const Case cases[] = {
      {{30, 60, 120}, 2, {30, 60, 132}},   // red dominant and below 140: + 6b
      {{30, 60, 150}, 2, {30, 60, 156}},   // red below 180: + 3b
      {{130, 60, 30}, -2, {110, 60, 30}},  // blue above 100 with a negative boost: + 10b
      {{30, 200, 30}, 2, {30, 200, 30}},   // green too high for either rule
      {{30, 170, 30}, 1, {30, 171, 30}},   // green below 180: + b
  };
  for (const auto& c : cases) {
    auto src = Uniform24(3, 3, c.in);
    DibPtr out(OilPaintDib(src.get(), 1, 20, c.boost));
    ASSERT_TRUE(out);
    EXPECT_EQ(At(*out, 1, 1), c.out) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
  }
}

TEST(OilPaint, LargeWindowsCountEveryPixelOfTheDominantBin) {
  // A 51 x 51 window around the centre holds 1792 dark pixels and 809 bright ones. Byte
  // counters would read 1792 as 0 and let the bright bin win.
  int placed = 0;
  auto img = MakeRgb24(51, 51, [&](int, int) {
    const bool dark = placed++ < 1792;
    return dark ? Bgr{10, 10, 10} : Bgr{240, 240, 240};
  });
  DibPtr out(OilPaintDib(img.get(), 25, 8, 0));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 25, 25), (Bgr{10, 10, 10}));
}

TEST(OilPaint, ModeAveragesThePixelsOfItsBin) {
  // Levels 2: bins by intensity >> 7. Five dark pixels of two shades beat four bright ones.
  auto img = MakeRgb24(3, 3, [](int x, int row) {
    const int i = x + 3 * row;
    if (i < 5) return i % 2 ? Bgr{20, 20, 20} : Bgr{10, 10, 10};
    return Bgr{250, 250, 250};
  });
  DibPtr out(OilPaintDib(img.get(), 1, 2, 0));
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 1, 1), (Bgr{14, 14, 14}));  // (3 x 10 + 2 x 20) / 5
  auto grey = MakeGrey8(3, 3, [](int, int) { return BYTE(1); });
  EXPECT_EQ(OilPaintDib(grey.get(), 1, 2, 0), nullptr);
  // Levels above 255 fall back to 8 bins.
  auto picture = TestPicture(16, 12);
  DibPtr eight(OilPaintDib(picture.get(), 2, 8, 0)), many(OilPaintDib(picture.get(), 2, 300, 0));
  DibPtr fine(OilPaintDib(picture.get(), 2, 255, 0));
  ASSERT_TRUE(eight && many && fine);
  EXPECT_TRUE(SamePixels(*eight, *many));
  EXPECT_FALSE(SamePixels(*eight, *fine));
}

TEST(Emboss, UniformImagesGiveTheBackground) {
  auto img = Uniform24(6, 5, {10, 200, 30});
  struct Case {
    int elevation;
    BYTE expected;
  };
  for (const Case c : {Case{90, 255}, Case{30, 127}, Case{0, 0}}) {
    DibPtr grey(EmbossDib(img.get(), 0, 0, c.elevation, 15));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetBitCount(), 8);
    for (int row = 0; row < 5; ++row)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(grey->Row(row)[x], c.expected);
  }
  DibPtr back(EmbossDib(img.get(), 1, 0, 90, 15));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetBitCount(), 24);
  EXPECT_TRUE(IsUniform(*back, {255, 255, 255}));
}

TEST(Emboss, ReliefFacingTheLightIsBright) {
  // Brighter to the right: Nx < 0; light from azimuth 180 (Lx < 0) lights that slope.
  auto ramp = MakeGrey8(5, 3, [](int x, int) { return BYTE(x * 20); });
  DibPtr lit(EmbossDib(ramp.get(), 0, 180, 45, 1));
  DibPtr dark(EmbossDib(ramp.get(), 0, 0, 45, 1));
  ASSERT_TRUE(lit && dark);
  // Nx = -120, Ny = 0, Nz = 1530; L = (-180, 0, 180)
  const double expected = (180.0 * 120 + 180.0 * 1530) / std::sqrt(120.0 * 120 + 1530.0 * 1530);
  EXPECT_EQ(lit->Row(1)[2], BYTE(int(expected)));
  EXPECT_LT(dark->Row(1)[2], lit->Row(1)[2]);
  EXPECT_EQ(lit->Row(0)[2], 180);  // borders take the background Lz
}

TEST(GaussianBlur, RadiusZeroCopiesAndUniformStaysUniform) {
  auto img = TestPicture(17, 11);
  DibPtr copy(NewDibLike(*img));
  ASSERT_EQ(GaussianBlur(RasterOf(*img), RasterOf(*copy), 0), 1);
  EXPECT_TRUE(SamePixels(*copy, *img));
  for (int radius : {1, 3, 12, 40}) {
    auto flat = Uniform24(13, 9, {17, 130, 250});
    DibPtr out(NewDibLike(*flat));
    ASSERT_EQ(GaussianBlur(RasterOf(*flat), RasterOf(*out), radius), 1);
    EXPECT_TRUE(IsUniform(*out, {17, 130, 250})) << radius;
    auto wide = MakeRgb64(5, 4, [](int, int) { return std::array<WORD, 3>{65535, 1234, 0}; });
    DibPtr wideOut(NewDibLike(*wide));
    ASSERT_EQ(GaussianBlur(RasterOf(*wide), RasterOf(*wideOut), radius), 1);
    EXPECT_EQ(At64(*wideOut, 4, 3), (std::array<WORD, 4>{65535, 1234, 0, 0x1234}));
  }
}

TEST(GaussianBlur, WeightsOfRadiusOne) {
  // Radius 1: n = 1, weights w(-1) = trunc(255 e^-(ln 255)) = 1, w(0) = 255; the window is
  // the pixel and its predecessor: (v[k-1] + 255 v[k]) / 256 per pass.
  auto img = MakeGrey8(3, 1, [](int x, int) { return BYTE(x == 0 ? 255 : 0); });
  DibPtr out(NewDibLike(*img));
  ASSERT_EQ(GaussianBlur(RasterOf(*img), RasterOf(*out), 1), 1);
  EXPECT_EQ(out->Row(0)[0], 255);
  EXPECT_EQ(out->Row(0)[1], 0);  // 255 / 256
  auto column = MakeGrey8(1, 3, [](int, int row) { return BYTE(row == 0 ? 0 : 255); });
  DibPtr outColumn(NewDibLike(*column));
  ASSERT_EQ(GaussianBlur(RasterOf(*column), RasterOf(*outColumn), 1), 1);
  EXPECT_EQ(outColumn->Row(1)[0], 254);  // (0 + 255 x 255) / 256
}

TEST(GaussianBlur, LargeImagesSplitOverThreadsGiveTheSameRows) {
  // Identical rows: the column pass gives each row back, so every row of the result must
  // equal the blur of a one-row image of that row.
  auto rowColour = [](int x) {
    return Bgr{BYTE((x * 37) & 0xFF), BYTE(x % 200), BYTE(x < 1000 ? 10 : 240)};
  };
  auto big = MakeRgb24(2000, 1500, [&](int x, int) { return rowColour(x); });
  auto one = MakeRgb24(2000, 1, [&](int x, int) { return rowColour(x); });
  DibPtr bigOut(NewDibLike(*big)), oneOut(NewDibLike(*one));
  ASSERT_EQ(GaussianBlur(RasterOf(*big), RasterOf(*bigOut), 9), 1);
  ASSERT_EQ(GaussianBlur(RasterOf(*one), RasterOf(*oneOut), 9), 1);
  for (int row = 0; row < 1500; row += 11)
    ASSERT_EQ(std::memcmp(bigOut->Row(row), oneOut->Row(0), 6000), 0) << "row " << row;
}

TEST(GaussianBlur, ProgressCountsColumnsThenRows) {
  auto img = Uniform24(3, 2, {1, 2, 3});
  DibPtr out(NewDibLike(*img));
  static std::vector<std::pair<int, int>> seen;
  seen.clear();
  auto record = [](DibProgressContext, int v, int t) {
    seen.emplace_back(v, t);
    return 1;
  };
  ASSERT_EQ(GaussianBlur(RasterOf(*img), RasterOf(*out), 2, record, 0), 1);
  const std::vector<std::pair<int, int>> expected = {{0, 6}, {1, 6}, {2, 6}, {2, 4}, {3, 4}};
  EXPECT_EQ(seen, expected);
}

TEST(Despeckle, UniformInteriorUnchangedAndSpeckleLowered) {
  // The planes have a border of zeros, so the outermost pixels are lowered a few steps;
  // everything further in keeps its value.
  auto flat = Uniform24(16, 12, {50, 100, 150});
  DibPtr same(DespeckleDib(flat.get()));
  ASSERT_TRUE(same);
  for (int row = 4; row < 8; ++row)
    for (int x = 4; x < 12; ++x)
      EXPECT_EQ(At(*same, x, row), (Bgr{50, 100, 150})) << x << "," << row;
  EXPECT_LT(At(*same, 0, 0)[0], 50);
  auto speck = MakeRgb24(15, 15, [](int x, int row) {
    return x == 7 && row == 7 ? Bgr{110, 110, 110} : Bgr{100, 100, 100};
  });
  DibPtr out(DespeckleDib(speck.get()));
  ASSERT_TRUE(out);
  EXPECT_LT(At(*out, 7, 7)[0], 110);
  auto grey = MakeGrey8(4, 4, [](int, int) { return BYTE(1); });
  EXPECT_EQ(DespeckleDib(grey.get()), nullptr);
}

TEST(SoftenSharpen, WeightsUniformityAndShortImages) {
  auto flat = Uniform24(6, 6, {3, 128, 250});
  for (int strength : {0, 50, 100}) {
    DibPtr soft(SoftenDib(flat.get(), strength));
    DibPtr sharp(SharpenDib(flat.get(), strength));
    ASSERT_TRUE(soft && sharp);
    EXPECT_TRUE(SamePixels(*soft, *flat)) << strength;
    EXPECT_TRUE(SamePixels(*sharp, *flat)) << strength;
  }
  auto dot = MakeRgb24(3, 4, [](int x, int row) {
    return x == 1 && row == 1 ? Bgr{120, 0, 0} : Bgr{0, 0, 0};
  });
  DibPtr soft(SoftenDib(dot.get(), 100));    // centre weight 0, total 12
  DibPtr sharp(SharpenDib(dot.get(), 100));  // centre weight 20, total 8
  ASSERT_TRUE(soft && sharp);
  EXPECT_EQ(At(*soft, 1, 1)[0], 0);     // (0 + 6) / 12
  EXPECT_EQ(At(*soft, 1, 2)[0], 20);    // (2 x 120 + 6) / 12
  EXPECT_EQ(At(*sharp, 1, 1)[0], 255);  // 20 x 120 / 8 clamps
  EXPECT_EQ(At(*sharp, 1, 2)[0], 0);    // (-240 + 4) / 8 clamps to 0
  auto shortImg = TestPicture(5, 3);
  DibPtr copy(SharpenDib(shortImg.get(), 40));
  EXPECT_TRUE(SamePixels(*copy, *shortImg));
  EXPECT_EQ(SoftenDib(flat.get(), 101), nullptr);
  EXPECT_EQ(SharpenDib(flat.get(), -1), nullptr);
}

TEST(SoftenSharpen, SixteenBitGreyRoundTrips) {
  auto grey = std::make_unique<Dib>();
  grey->Create(4, 4, 16, 0, nullptr, nullptr, 1);
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 4; ++x) reinterpret_cast<WORD*>(grey->Row(row))[x] = 40000;
  DibPtr out(SharpenDib(grey.get(), 30));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->header->biCompression, BI_GRAY16);
  EXPECT_EQ(reinterpret_cast<WORD*>(out->Row(2))[2], 40000);
}

}  // namespace
