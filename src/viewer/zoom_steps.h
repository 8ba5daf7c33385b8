#pragma once
// The zoom rules of the viewer and the comparator, apart from any window: the fixed zoom
// steps and the lookups of the step below and above a factor, the factor a fit mode gives for
// an image in a box, the factor that fits a selection, the resampling levels in the order the
// cycle command visits them, and the pan point kept inside the picture.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/wintypes.h"

namespace viewer {

// Zoom modes of the viewer ("ViewerZoomMode"); 5 is the Zoom To dialog's own "a percentage".
enum ZoomMode : int {
  kZoomActualSize = 0,
  kZoomFitWidth = 1,
  kZoomFitHeight = 2,
  kZoomFitImage = 3,
  kZoomLock = 4,
  kZoomPercentage = 5,
};
// Modes 1..3 fit the image into a box; the others keep a factor.
constexpr bool IsFitMode(int mode) {
  return mode >= 0 && (mode & 3) != 0 && mode < kZoomLock;
}

// The 23 zoom steps in percent.
inline constexpr int ZoomStepCount = 23;
inline constexpr int MaxZoomPercent = 10000;
inline constexpr int kZoomStepTable[ZoomStepCount] = {1,   2,    3,    5,    7,    10,   15,   20,
                                                      30,  50,   70,   100,  150,  200,  300,  500,
                                                      700, 1000, 2000, 3000, 5000, 7000, 10000};
constexpr int ZoomStepAt(int n) {
  return kZoomStepTable[std::clamp(n, 0, ZoomStepCount - 1)];
}

// The factor in whole percent, rounded. A factor that is no positive number (an image of no
// size reached the fit) counts as 0 %, one beyond the table as one above its last step, so
// that the lookups below always answer an index of the table.
constexpr int ZoomPercentOf(double factor) {
  if (!(factor > 0)) return 0;
  const double percent = factor * 100 + 0.5;
  if (!(percent < MaxZoomPercent + 1)) return MaxZoomPercent + 1;
  return int(percent);
}

// The index of the largest step below the factor; 0 when none is below.
constexpr int ZoomStepDown(double factor) {
  const int p = ZoomPercentOf(factor);
  int i = ZoomStepCount - 1;
  while (i > 0 && kZoomStepTable[i] >= p) --i;
  return i;
}

// The index of the smallest step above the factor; the last when none is above.
constexpr int ZoomStepUp(double factor) {
  const int p = ZoomPercentOf(factor);
  int i = 0;
  while (i < ZoomStepCount && kZoomStepTable[i] <= p) ++i;
  return std::min(i, ZoomStepCount - 1);
}

constexpr int ZoomStepPercent(double factor, bool up) {
  return kZoomStepTable[up ? ZoomStepUp(factor) : ZoomStepDown(factor)];
}

// What a fit computes with.
struct FitRequest {
  int mode = kZoomFitImage;
  int imageWidth = 0, imageHeight = 0;
  int boxWidth = 0, boxHeight = 0;
  double currentZoom = 1.0;
  bool autoShrink = true;  // "ViewerAutoShrink": a large image may be made smaller
  bool autoZoom = false;   // "ViewerAutoZoom": a small image may be made larger
};

// The factor the fit gives, within 0.01 .. 100; none when the image or the box has no size.
// Fit width and fit height take their side's ratio, fit image the smaller one; the other
// modes give 1.0. Without auto-shrink the factor stays at or above min(current, 1.0), without
// auto-zoom at or below max(current, 1.0).
constexpr std::optional<double> FitZoomFactor(const FitRequest& r) {
  if (r.imageWidth <= 0 || r.imageHeight <= 0 || r.boxWidth <= 0 || r.boxHeight <= 0)
    return std::nullopt;
  const double byWidth = double(r.boxWidth) / r.imageWidth;
  const double byHeight = double(r.boxHeight) / r.imageHeight;
  double factor = 1.0;
  switch (r.mode) {
    case kZoomFitWidth:
      factor = byWidth;
      break;
    case kZoomFitHeight:
      factor = byHeight;
      break;
    case kZoomFitImage:
      factor = std::min(byWidth, byHeight);
      break;
    default:
      break;
  }
  factor = std::clamp(factor, 0.01, 100.0);
  const double current = r.currentZoom > 0 ? r.currentZoom : 1.0;
  const double lower = std::min(current, 1.0), upper = std::max(current, 1.0);
  if (!r.autoShrink && factor < lower) factor = lower;
  if (!r.autoZoom && factor > upper) factor = upper;
  return factor;
}

// The factor that fits a selection (image coordinates, edges inclusive of left and top) into
// a box: the smaller side ratio, at most 100.0 (10000 %), cut to whole percent and never below
// 1 %, so that a selection far larger than the box still gives a zoom the view can show.
constexpr double SelectionZoomFactor(int boxWidth, int boxHeight, const RECT& selection) {
  const double w = double(selection.right) - selection.left + 1;
  const double h = double(selection.bottom) - selection.top + 1;
  if (!(w > 0) || !(h > 0) || boxWidth <= 0 || boxHeight <= 0) return 0.01;
  double factor = std::min(boxWidth / w, boxHeight / h);
  factor = std::min(factor, double(MaxZoomPercent) / 100);
  const int percent = int(factor * 100);
  return std::max(percent, 1) * 0.01;
}

// "ViewingResampleLevel" after the cycle command: 0 -> 2 -> 1 -> 0.
constexpr int NextResampleLevel(int level) {
  return level == 2 ? 1 : level == 1 ? 0 : 2;
}

// A pan fraction kept within the picture, so that the next image (smaller or larger) is
// never scrolled outside its range; no number counts as the middle.
constexpr double ClampPanFraction(double fraction) {
  if (!(fraction == fraction)) return 0.5;
  return std::clamp(fraction, 0.0, 1.0);
}

// A point kept as fractions of an area (x = a / c, y = b / d for the point (a, b) of a c x d
// area) and turned back into a point of an area of another size, truncated toward zero: the
// picture point under the view's centre, carried from one picture to the next under pan lock.
struct RelativePoint {
  double x = 0.5, y = 0.5;

  RelativePoint() = default;
  RelativePoint(POINT point, SIZE area)
      : x(area.cx ? double(point.x) / area.cx : 0.5),
        y(area.cy ? double(point.y) / area.cy : 0.5) {}
  POINT ToPoint(int width, int height) const { return POINT{LONG(x * width), LONG(y * height)}; }
};

}  // namespace viewer
