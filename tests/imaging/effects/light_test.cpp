/*
 * Checks the light and tone operations against values worked out by hand: the light spot,
 * posterizing, solarizing, curves and the removal of a colour cast. Most cases use images of a few
 * pixels whose colours sit on either side of a rule's limit, so a shifted comparison or a changed
 * rounding shows at once. Curves and cast removal are also run on 64-bit images, whose samples are
 * 16 bits wide and stored red first, unlike the blue-first 24-bit pixels.
 */
#include "imaging/effects/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(LightSpot, CentreTurnsWhiteAndFarPixelsStay) {
  auto src = Uniform24(101, 101, {10, 90, 200});
  DibPtr out(LightSpotDib(src.get(), 500, 500, 1));  // lit radius: a tenth of the diagonal
  ASSERT_TRUE(out);
  EXPECT_EQ(At(*out, 50, 50), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(*out, 0, 0), (Bgr{10, 90, 200}));
  // The lit radius is 14.28 pixels. Five pixels from the centre the added light is 1.5707963 x
  // 14.28 / 5 = 4.49, cut to 4, so blue goes from 10 to 14. The corner, 70 pixels away, gets none.
  const double f = std::sqrt(2.0) * 101 * 0.01 * 10;
  const int l = int(1.5707963 / (5.0 / f));
  EXPECT_EQ(At(*out, 55, 50)[0], std::min(255, 10 + l));
}

TEST(Posterize, Tables) {
  // The pairs give input and output, mostly on both sides of a jump: with 7 levels 36 still gives
  // 0 and 37 already 43.
  struct Case {
    int levels;
    std::vector<std::pair<int, int>> map;
  };
  const Case cases[] = {
      {2, {{0, 0}, {128, 0}, {129, 255}, {255, 255}}},
      {7,
       {{36, 0},
        {37, 43},
        {74, 43},
        {75, 87},
        {113, 131},
        {151, 176},
        {189, 220},
        {226, 220},
        {227, 255}}},
      {150, {{0, 0}, {1, 0}, {2, 2}, {4, 2}, {5, 5}, {8, 8}}},
  };
  for (const auto& c : cases) {
    BYTE table[256];
    PosterizeTable(c.levels, table);
    for (auto [in, out] : c.map) EXPECT_EQ(table[in], out) << c.levels << " levels, input " << in;
  }
  BYTE table[256];
  PosterizeTable(255, table);
  // Counts the changes from one input to the next, which equals the number of different outputs as
  // long as the table never falls.
  int distinct = 1;
  for (int i = 1; i < 256; ++i) distinct += table[i] != table[i - 1];
  EXPECT_EQ(distinct, 86);
}

TEST(Solarize, ThresholdEdges) {
  auto src = MakeRgb24(4, 1, [](int x, int) {
    const Bgr colours[4] = {{0, 0, 0}, {1, 0, 0}, {90, 90, 90}, {3, 0, 0}};
    return colours[x];
  });
  // With the last argument 1, pixels whose whole-number average lies above the threshold are
  // inverted.
  DibPtr sol(SolarizeDib(src.get(), 0, 1));
  ASSERT_TRUE(sol);
  EXPECT_EQ(At(*sol, 0, 0), (Bgr{0, 0, 0}));  // average 0 equals the threshold
  EXPECT_EQ(At(*sol, 1, 0), (Bgr{1, 0, 0}));  // average 1 / 3 = 0 as well
  EXPECT_EQ(At(*sol, 2, 0), (Bgr{165, 165, 165}));
  EXPECT_EQ(At(*sol, 3, 0), (Bgr{252, 255, 255}));  // average 1
  // With the last argument 0, pixels below the threshold are inverted: none at threshold 0, but
  // the average 90 at threshold 100 gives 255 - 90 = 165.
  DibPtr luna(SolarizeDib(src.get(), 0, 0));
  EXPECT_TRUE(SamePixels(*luna, *src));
  DibPtr high(SolarizeDib(src.get(), 100, 0));
  EXPECT_EQ(At(*high, 2, 0), (Bgr{165, 165, 165}));
}

TEST(Curves, IdentityWarningAndWideImages) {
  std::vector<int> identity(256), raise(256);
  for (int i = 0; i < 256; ++i) identity[i] = i, raise[i] = i >= 250 ? 255 : i;
  auto src = MakeRgb24(2, 1, [](int x, int) {
    return x == 0 ? Bgr{10, 20, 250} : Bgr{10, 20, 30};
  });
  DibPtr same(
      CurvesDib(src.get(), identity.data(), identity.data(), identity.data(), identity.data()));
  ASSERT_TRUE(same);
  EXPECT_TRUE(SamePixels(*same, *src));
  DibPtr warned(CurvesDib(src.get(), raise.data(), identity.data(), identity.data(),
                          identity.data(), nullptr, 0, 1));
  ASSERT_TRUE(warned);
  // Red 250 is raised to 255, and the warning view drops the pixel's blue 10 and green 20. The
  // other pixel reaches no limit and stays.
  EXPECT_EQ(At(*warned, 0, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(At(*warned, 1, 0), (Bgr{10, 20, 30}));
  // The master and a channel curve add: red(v) + master(v) - v.
  std::vector<int> plus10(256);
  for (int i = 0; i < 256; ++i) plus10[i] = std::min(255, i + 10);
  DibPtr both(CurvesDib(src.get(), plus10.data(), plus10.data(), identity.data(), identity.data()));
  // Red 30 has both curves raised: 40 + 40 - 30 = 50. Blue and green get the master's 10 alone.
  EXPECT_EQ(At(*both, 1, 0), (Bgr{20, 30, 50}));
  // A 64-bit image indexes its curves by the full 16-bit sample, so each table needs 65536
  // entries.
  std::vector<int> wideIdentity(65536);
  for (int i = 0; i < 65536; ++i) wideIdentity[std::size_t(i)] = i;
  auto wide = MakeRgb64(1, 1, [](int, int) { return std::array<WORD, 3>{1, 60000, 65535}; });
  const int* t = wideIdentity.data();
  DibPtr wideOut(CurvesDib(wide.get(), t, t, t, t));
  ASSERT_TRUE(wideOut);
  EXPECT_TRUE(SamePixels(*wideOut, *wide));
}

TEST(ColourCast, GreyPickLeavesTheImageAndStrengthHundredNeutralises) {
  auto src = TestPicture(6, 4);
  const BYTE grey[3] = {77, 77, 77};
  DibPtr same(RemoveColorCastDib(src.get(), 100, grey));
  ASSERT_TRUE(same);
  EXPECT_TRUE(SamePixels(*same, *src));
  const BYTE picked[3] = {40, 120, 200};  // blue, green, red
  BYTE corrected[3];
  CorrectCastColor(corrected, 100, picked);
  // The weights sum to 1024, so the shift by 10 brings the result back to the sample range: 138000
  // >> 10 = 134.
  const int y = (200 * 306 + 120 * 601 + 40 * 117) >> 10;
  EXPECT_EQ(corrected[0], y);
  EXPECT_EQ(corrected[1], y);
  EXPECT_EQ(corrected[2], y);
  auto one = Uniform24(1, 1, {40, 120, 200});
  DibPtr fixed(RemoveColorCastDib(one.get(), 100, picked));
  EXPECT_EQ(At(*fixed, 0, 0), (Bgr{BYTE(y), BYTE(y), BYTE(y)}));
  auto wide = MakeRgb64(1, 1, [](int, int) { return std::array<WORD, 3>{51200, 30720, 10240}; });
  DibPtr wideOut(RemoveColorCastDib(wide.get(), 100, picked));
  ASSERT_TRUE(wideOut);
  // The shifts are worked out in 8-bit steps and scaled by 256 for wide samples: red 51200 - 66 x
  // 256 and blue 10240 + 94 x 256 both give 34304, which is 134 x 256.
  const int sR = 200 - y, sB = 40 - y;
  EXPECT_EQ(At64(*wideOut, 0, 0)[0], 51200 - sR * 256);
  EXPECT_EQ(At64(*wideOut, 0, 0)[2], 10240 - sB * 256);
  EXPECT_EQ(At64(*wideOut, 0, 0)[3], 0x1234);
}

}  // namespace
