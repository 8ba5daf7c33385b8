// The zoom rules apart from any window: the step lookups, the factor of each fit mode, the
// factor that fits a selection, the resampling cycle and the pan point kept in the picture.
#include "viewer/zoom_steps.h"

#include <gtest/gtest.h>

#include <limits>

namespace viewer {
namespace {

TEST(ZoomStepsTest, StepsBelowAndAboveAFactor) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    double factor;
    int down, up;  // percent
  } cases[] = {
      {0, 1, 1},           // no size reached the fit: the first step either way
      {-2, 1, 1},          //
      {kNaN, 1, 1},        //
      {0.004, 1, 1},       // 0.4 % rounds to 0 %
      {0.01, 1, 2},        // 1 %: nothing below the first step
      {0.995, 70, 150},    // rounds to 100 %
      {0.999, 70, 150},    //
      {1.0, 70, 150},      //
      {1.005, 70, 150},    // 100.49999... %: still 100 %
      {1.2, 100, 150},     //
      {99, 7000, 10000},   //
      {100, 7000, 10000},  // nothing above the last step
      {150, 10000, 10000}, {kInfinity, 10000, 10000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomStepPercent(c.factor, false), c.down) << c.factor;
    EXPECT_EQ(ZoomStepPercent(c.factor, true), c.up) << c.factor;
    for (int index : {ZoomStepDown(c.factor), ZoomStepUp(c.factor)}) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, ZoomStepCount);
    }
  }
  EXPECT_EQ(ZoomStepAt(0), 1);
  EXPECT_EQ(ZoomStepAt(ZoomStepCount - 1), MaxZoomPercent);
}

TEST(ZoomStepsTest, FitModesOverImageAndBoxSizes) {
  struct Case {
    FitRequest request;
    double expected;
  } cases[] = {
      // A large image fits the box by its tighter side, or the side the mode names.
      {{kZoomFitImage, 4000, 3000, 800, 450, 1.0, true, false}, 0.15},
      {{kZoomFitWidth, 4000, 3000, 800, 450, 1.0, true, false}, 0.2},
      {{kZoomFitHeight, 4000, 3000, 800, 450, 1.0, true, false}, 0.15},
      // Without auto-shrink it keeps min(current, 100 %).
      {{kZoomFitImage, 4000, 3000, 800, 450, 1.0, false, false}, 1.0},
      {{kZoomFitImage, 4000, 3000, 800, 450, 0.5, false, false}, 0.5},
      // A small image: without auto-zoom never beyond max(current, 100 %).
      {{kZoomFitImage, 100, 50, 800, 600, 1.0, true, false}, 1.0},
      {{kZoomFitImage, 100, 50, 800, 600, 3.0, true, false}, 3.0},
      {{kZoomFitImage, 100, 50, 800, 600, 1.0, true, true}, 8.0},
      // The result stays within 1 % .. 10000 %.
      {{kZoomFitImage, 1, 1, 800, 600, 1.0, true, true}, 100.0},
      {{kZoomFitWidth, 100000, 10, 10, 10, 1.0, true, true}, 0.01},
      // Modes that keep a factor give 100 % here.
      {{kZoomActualSize, 4000, 3000, 800, 600, 0.3, true, true}, 1.0},
      {{kZoomLock, 4000, 3000, 800, 600, 0.3, true, true}, 1.0},
  };
  for (const Case& c : cases) {
    const std::optional<double> factor = FitZoomFactor(c.request);
    ASSERT_TRUE(factor.has_value()) << c.request.mode;
    EXPECT_DOUBLE_EQ(*factor, c.expected)
        << "mode " << c.request.mode << " image " << c.request.imageWidth << "x"
        << c.request.imageHeight << " box " << c.request.boxWidth << "x" << c.request.boxHeight;
  }
  // An image or a box of no size changes nothing.
  EXPECT_FALSE(FitZoomFactor({kZoomFitImage, 0, 3000, 800, 600, 1.0, true, true}));
  EXPECT_FALSE(FitZoomFactor({kZoomFitImage, 4000, 3000, 800, 0, 1.0, true, true}));
}

TEST(ZoomStepsTest, SelectionFactorIsCappedAndCutToWholePercent) {
  struct Case {
    RECT selection;
    int boxWidth, boxHeight;
    double expected;
  } cases[] = {
      {{10, 10, 10, 10}, 800, 600, 100.0},     // one pixel: the largest zoom
      {{0, 0, 399, 299}, 800, 600, 2.0},       // edges count inclusively
      {{0, 0, 299, 99}, 800, 600, 2.66},       // 2.666... cut to whole percent
      {{0, 0, 99999, 99999}, 100, 100, 0.01},  // never below 1 %
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SelectionZoomFactor(c.boxWidth, c.boxHeight, c.selection), c.expected)
        << c.selection.right << "x" << c.selection.bottom;
}

TEST(ZoomStepsTest, ResamplingCyclesAndPanFractionsStayInside) {
  EXPECT_EQ(NextResampleLevel(0), 2);
  EXPECT_EQ(NextResampleLevel(2), 1);
  EXPECT_EQ(NextResampleLevel(1), 0);
  EXPECT_EQ(NextResampleLevel(7), 2);
  EXPECT_EQ(ClampPanFraction(0.25), 0.25);
  EXPECT_EQ(ClampPanFraction(1.7), 1.0);
  EXPECT_EQ(ClampPanFraction(-0.2), 0.0);
  EXPECT_EQ(ClampPanFraction(std::numeric_limits<double>::quiet_NaN()), 0.5);
  for (int mode : {kZoomFitWidth, kZoomFitHeight, kZoomFitImage}) EXPECT_TRUE(IsFitMode(mode));
  for (int mode : {int(kZoomActualSize), int(kZoomLock), int(kZoomPercentage), -1})
    EXPECT_FALSE(IsFitMode(mode));
}

TEST(ZoomStepsTest, ARelativePointCarriesToAnotherAreaTruncatedTowardZero) {
  struct Case {
    POINT point;
    SIZE from;
    int width, height;
    POINT expected;
  } cases[] = {
      {{50, 30}, {200, 100}, 400, 200, {100, 60}},
      {{1, 2}, {3, 3}, 10, 10, {3, 6}},  // 3.33 and 6.67 both go down
      {{199, 99}, {200, 100}, 100, 50, {99, 49}},
      {{10, 10}, {0, 0}, 80, 60, {40, 30}},  // no area: the middle
  };
  for (const Case& c : cases) {
    const POINT to = RelativePoint(c.point, c.from).ToPoint(c.width, c.height);
    EXPECT_EQ(to.x, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(to.y, c.expected.y) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
}  // namespace viewer
