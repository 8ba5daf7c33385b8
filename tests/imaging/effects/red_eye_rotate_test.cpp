/*
 * Checks red-eye recolouring inside a rectangle and rotation by an angle, on synthetic pictures of
 * several bit depths. The red-eye tests build on one layout, a disc of radius 4 in the middle of a
 * 21 x 21 image, and compare a pupil pixel with points outside the disc or the rectangle. The
 * rotation tests check the output size, the fill colour, the pixel format and which source pixel
 * lands where.
 */
#include "imaging/effects/red_eye_rotate.h"

#include <gtest/gtest.h>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// A dark face with a red pupil around (10, 10) counted from the top.
DibPtr Eye() {
  return MakeRgb24(21, 21, [](int x, int row) {
    // This turns a row counted from the top into one counted from the bottom. The disc is centred
    // on row 10 of 21, so it looks the same either way.
    const int y = 20 - row;
    const bool pupil = (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 16;
    return pupil ? Bgr{40, 30, 220} : Bgr{90, 110, 130};
  });
}

TEST(RedEye, RecoloursTheRedPupilOnly) {
  auto src = Eye();
  // The rectangle holds the whole disc, which spans 6 to 14. Point (5, 5) is inside the rectangle,
  // but its squared distance from the centre is 50, past the limit of 16, so it is skin.
  const RECT rect{4, 4, 17, 17};
  struct Case {
    int colour;
    Bgr expected;  // for the pupil colour R 220, G 30, B 40
  };
  const Case cases[] = {
      {kEyeBlue, {50, 30, 72}},  // B + 10; R = (220 + 60 + 80) / 5
      {kEyeBrown, {30, 30, 72}},
      {kEyeGreen, {40, 40, 40}},  // G + 10, R = max(B, G)
  };
  for (const auto& c : cases) {
    DibPtr out(RedEyeDib(src.get(), 128, &rect, c.colour, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(At(*out, 10, 10), c.expected) << "colour " << c.colour;
    EXPECT_EQ(At(*out, 10, 3), (Bgr{90, 110, 130})) << "outside the rectangle";
    EXPECT_EQ(At(*out, 5, 5), (Bgr{90, 110, 130})) << "skin inside the rectangle";
  }
  DibPtr grey(RedEyeDib(src.get(), 128, &rect, kEyeGrey, 0));
  ASSERT_TRUE(grey);
  // For grey only equal channels are required; the level itself is left open.
  const Bgr g = At(*grey, 10, 10);
  EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]);
}

TEST(RedEye, ThinRectanglesAndOddFormats) {
  auto src = Eye();
  const RECT line{4, 10, 17, 11};  // height 1: no row strictly inside
  DibPtr out(RedEyeDib(src.get(), 128, &line, kEyeBlue, 0));
  ASSERT_TRUE(out);
  EXPECT_TRUE(SamePixels(*out, *src));
  const RECT outside{-30, -30, 60, 60};  // reaches past the image: kept inside it
  DibPtr big(RedEyeDib(src.get(), 0, &outside, kEyeBlue, 0));
  ASSERT_TRUE(big);
  auto grey = MakeGrey8(4, 4, [](int, int) { return BYTE(1); });
  EXPECT_EQ(RedEyeDib(grey.get(), 128, &line, 0, 0), nullptr);
}

TEST(RedEye, SixtyFourBitPupil) {
  auto src = MakeRgb64(21, 21, [](int x, int row) {
    const int y = 20 - row;
    const bool pupil = (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 16;
    return pupil ? std::array<WORD, 3>{56320, 7680, 10240}
                 : std::array<WORD, 3>{33280, 28160, 23040};
  });
  const RECT rect{4, 4, 17, 17};
  DibPtr out(RedEyeDib(src.get(), 128, &rect, kEyeBrown, 0));
  ASSERT_TRUE(out);
  // These are the 24-bit values times 256: (56320 + 15360 + 20480) / 5 = 18432 = 72 * 256. Blue
  // drops to green's 7680, and the fourth word must survive.
  EXPECT_EQ(At64(*out, 10, 10),
            (std::array<WORD, 4>{(56320 + 2 * 7680 + 2 * 10240) / 5, 7680, 7680, 0x1234}));
  EXPECT_EQ(At64(*out, 2, 2), (std::array<WORD, 4>{33280, 28160, 23040, 0x1234}));
}

TEST(RotateByAngle, SizesAndIdentity) {
  auto src = TestPicture(100, 100);
  DibPtr same(RotateDibByAngle(src.get(), 0, 0, 0));
  ASSERT_TRUE(same);
  EXPECT_TRUE(SamePixels(*same, *src));
  struct Case {
    double angle;
    int w, h;
  };
  // A side of 100 becomes 100 * (|cos| + |sin|): about 141.4 at 45 degrees and 128.2 at 200. 405
  // is 45 after a full turn, and 90 must not gain a pixel through rounding.
  const Case cases[] = {{45, 141, 141}, {200, 128, 128}, {405, 141, 141}, {90, 100, 100}};
  for (const auto& c : cases) {
    DibPtr out(RotateDibByAngle(src.get(), c.angle, 1, RGB(1, 2, 3)));
    ASSERT_TRUE(out) << c.angle;
    EXPECT_EQ(out->GetWidth(), c.w) << c.angle;
    EXPECT_EQ(out->GetHeight(), c.h) << c.angle;
  }
  DibPtr turned(RotateDibByAngle(src.get(), 45, 1, RGB(1, 2, 3)));
  EXPECT_EQ(At(*turned, 0, 0), (Bgr{3, 2, 1}));
  EXPECT_EQ(At(*turned, 140, 140), (Bgr{3, 2, 1}));
}

TEST(RotateByAngle, QuarterTurnMovesPixels) {
  // Blue stores the column and green the row, so each pixel tells where it came from. Position (4,
  // 2) must show row 4; it would show 2 without a turn and 0 after a turn the other way.
  auto src = MakeRgb24(5, 5, [](int x, int row) { return Bgr{BYTE(x), BYTE(row), 0}; });
  DibPtr out(RotateDibByAngle(src.get(), 90, 0, 0));
  ASSERT_TRUE(out);
  // Destination (x, y) reads source (2 - (y - 2), 2 + (x - 2)) within the rounding.
  const Bgr c = At(*out, 4, 2);
  EXPECT_EQ(c[1], 4);
}

TEST(RotateByAngle, WideAndGreyscaleSources) {
  auto wide = MakeRgb64(10, 6, [](int x, int) {
    return std::array<WORD, 3>{WORD(x * 1000), 2, 3};
  });
  DibPtr out(RotateDibByAngle(wide.get(), 30, 1, RGB(255, 0, 0)));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetBitCount(), 64);
  // The 64-bit layout puts red first, and the 8-bit fill value is scaled by 256, giving 65280
  // rather than 65535.
  EXPECT_EQ(At64(*out, 0, 0)[0], 255 * 256);
  auto grey = std::make_unique<Dib>();
  grey->Create(6, 6, 16, 0, nullptr, nullptr, 1);
  for (int row = 0; row < 6; ++row)
    for (int x = 0; x < 6; ++x) reinterpret_cast<WORD*>(grey->Row(row))[x] = 12345;
  DibPtr g(RotateDibByAngle(grey.get(), 0, 0, 0));
  ASSERT_TRUE(g);
  // 16 bits per pixel can also mean packed colour, so the format mark has to be carried over along
  // with the samples.
  EXPECT_EQ(g->header->biCompression, BI_GRAY16);
  EXPECT_EQ(reinterpret_cast<WORD*>(g->Row(3))[3], 12345);
}

}  // namespace
