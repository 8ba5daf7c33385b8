#include "imaging/effects/edges.h"

#include <gtest/gtest.h>

#include "../test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

ConvolutionPreset Preset(int index) {
  ConvolutionPreset p;
  GetConvolutionPreset(&p, index);
  return p;
}

TEST(ColoredEdges, FlatImagesStayAndStrengthBoundsTheTint) {
  auto flat = Uniform24(12, 10, {40, 80, 120});
  DibPtr same(ColoredEdgesDib(flat.get(), 100, RGB(255, 0, 0), Preset(3), Preset(3), 0));
  ASSERT_TRUE(same);
  EXPECT_TRUE(SamePixels(*same, *flat));
  // A white edge image at strength 1 tints by 765 / 3 / 256 / 3 = 0.33 of the way.
  auto src = MakeRgb24(5, 5, [](int x, int) { return x == 2 ? Bgr{255, 255, 255} : Bgr{0, 0, 0}; });
  DibPtr out(ColoredEdgesDib(src.get(), 1, RGB(0, 0, 255), Preset(3), Preset(3), 0));
  ASSERT_TRUE(out);
  const double x = 765 * (1.0 / 3) * (1.0 / 256) * (1.0 / 3);
  EXPECT_EQ(At(*out, 2, 2)[1], 255 + int(x * (0 - 255)));
  EXPECT_EQ(At(*out, 2, 2)[0], 255);
  // The second kernel runs on the first edge image.
  DibPtr twice(ColoredEdgesDib(src.get(), 100, RGB(0, 0, 255), Preset(3), Preset(0), 1));
  ASSERT_TRUE(twice);
  EXPECT_FALSE(SamePixels(*twice, *out));
}

TEST(Wind, DensityAndThresholdDecideTheStreaks) {
  auto src = MakeRgb24(40, 20, [](int x, int) {
    return x < 20 ? Bgr{0, 0, 0} : Bgr{255, 255, 255};
  });
  // A flat image has no edges: with the background taken from the image nothing changes.
  auto still = Uniform24(30, 20, {30, 60, 90});
  DibPtr calm(WindDib(still.get(), 45, 50, 10, RGB(255, 0, 0), 100, 0, 1, 0, Preset(3), 7));
  ASSERT_TRUE(calm);
  EXPECT_TRUE(SamePixels(*calm, *still));
  DibPtr a(WindDib(src.get(), 0, 50, 40, RGB(255, 0, 0), 100, 0, 1, 0, Preset(3), 7));
  DibPtr b(WindDib(src.get(), 0, 50, 40, RGB(255, 0, 0), 100, 0, 1, 0, Preset(3), 7));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *src));
  // Streaks run along the rows at angle 0: rows stay apart.
  int tinted = 0;
  for (int row = 1; row < 19; ++row)
    for (int x = 0; x < 40; ++x) tinted += At(*a, x, row)[2] > At(*a, x, row)[0];
  EXPECT_GT(tinted, 18);
}

TEST(FurryEdges, StrandsNeedLengthAndEdges) {
  auto src = MakeRgb24(40, 40, [](int x, int row) {
    return (x / 10 + row / 10) % 2 ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
  });
  // Fur length 1: one-point strands draw nothing; the background is the image.
  DibPtr none(FurryEdgesDib(src.get(), 1000, 1, 1, Preset(3), 0, RGB(255, 0, 0), 1, 0, 0, 10, 3));
  ASSERT_TRUE(none);
  EXPECT_TRUE(SamePixels(*none, *src));
  DibPtr fur(FurryEdgesDib(src.get(), 1000, 1, 300, Preset(3), 0, RGB(255, 0, 0), 1, 0, 90, 10, 3));
  DibPtr again(
      FurryEdgesDib(src.get(), 1000, 1, 300, Preset(3), 0, RGB(255, 0, 0), 1, 0, 90, 10, 3));
  ASSERT_TRUE(fur && again);
  EXPECT_TRUE(SamePixels(*fur, *again));
  EXPECT_FALSE(SamePixels(*fur, *src));
  DibPtr plain(FurryEdgesDib(src.get(), 1000, 1, 1, Preset(3), 0, RGB(255, 0, 0), 0, RGB(0, 0, 9),
                             0, 10, 3));
  EXPECT_TRUE(IsUniform(*plain, {9, 0, 0}));
}

}  // namespace
