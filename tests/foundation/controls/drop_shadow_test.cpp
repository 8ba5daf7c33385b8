// The drop shadow by its pixels over white: strips fading from alpha 128, corners fading
// with the distance from where the strips meet.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "foundation/controls/theme.h"

namespace foundation {
namespace {

TEST(DropShadowTest, CornerAlphaFallsWithDistanceFromTheInnerPoint) {
  struct Case {
    int kind, size, i, j, alpha;
  };
  const Case cases[] = {
      {2, 4, 0, 0, 128}, {2, 4, 1, 0, 96}, {2, 4, 0, 1, 96}, {2, 4, 3, 3, 0}, {2, 4, 0, 3, 32},
      {1, 4, 0, 3, 96},  {1, 4, 0, 0, 0},  {0, 4, 3, 0, 96}, {0, 4, 0, 0, 0}, {2, 8, 1, 0, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.i << "," << c.j);
    EXPECT_EQ(CDropShadow::CornerAlpha(c.kind, c.size, c.i, c.j), c.alpha);
  }
}

// White darkened by black at `alpha`.
int Over(int alpha) {
  return 255 - alpha;
}

TEST(DropShadowTest, DrawsStripsAndCornersOutsideTheRightAndBottomEdges) {
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  CDropShadow shadow;
  {
    QPainter p(&image);
    EXPECT_NE(shadow.Draw(p, 10, 10, 30, 30, 4), 0);
  }
  auto red = [&](int x, int y) { return qRed(image.pixel(x, y)); };
  // Right strip from (30, 14), bottom strip from (14, 30): alpha 128, 96, 64, 32 outward.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(red(30 + k, 20), Over(128 - 32 * k), 1);
    EXPECT_NEAR(red(20, 30 + k), Over(128 - 32 * k), 1);
  }
  // The corners.
  EXPECT_NEAR(red(31, 30), Over(96), 1) << "bottom-right, distance 1";
  EXPECT_EQ(red(33, 33), 255) << "bottom-right, distance 4 and more";
  EXPECT_NEAR(red(30, 13), Over(96), 1) << "top-right, next to the strip";
  EXPECT_EQ(red(30, 10), 255) << "top-right, far corner";
  EXPECT_NEAR(red(13, 30), Over(96), 1) << "bottom-left, next to the strip";
  EXPECT_EQ(red(10, 30), 255) << "bottom-left, far corner";
  // Nothing inside, left of or above the rectangle, nor beyond the width.
  EXPECT_EQ(red(20, 20), 255);
  EXPECT_EQ(red(34, 20), 255);
  EXPECT_EQ(red(20, 9), 255);
}

TEST(DropShadowTest, WidthZeroDrawsNothingAndCornersAreKeptPerSize) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  CDropShadow shadow;
  {
    QPainter p(&image);
    EXPECT_EQ(shadow.Draw(p, 5, 5, 25, 25, 0), 0);
    EXPECT_EQ(shadow.DrawCorner(p, 0, 0, 2, 0), 0);
  }
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
  // A corner of another size is made anew.
  {
    QPainter p(&image);
    EXPECT_EQ(shadow.DrawCorner(p, 0, 0, 2, 4), 1);
    EXPECT_EQ(shadow.DrawCorner(p, 20, 20, 2, 8), 1);
  }
  EXPECT_NEAR(qRed(image.pixel(21, 20)), Over(112), 1);
  EXPECT_NEAR(qRed(image.pixel(1, 0)), Over(96), 1);
}

TEST(DropShadowTest, AlphaBitmapsAreClearAndRefuseEmptySizes) {
  const QImage image = CreateAlphaBitmap(3, 2);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(image.pixel(2, 1), qRgba(0, 0, 0, 0));
  EXPECT_TRUE(CreateAlphaBitmap(0, 5).isNull());
  EXPECT_TRUE(CreateAlphaBitmap(5, -1).isNull());
}

}  // namespace
}  // namespace foundation
