#pragma once
// The arithmetic of the viewer's auto-size: the outer rectangle a window takes around an image
// at a zoom, within the work area of its screen. The window applies it (Viewer::AutoSizeToImage).
#include <QPoint>
#include <QRect>

namespace viewer {

// The largest side a window may ask for, before and after its frame is added.
inline constexpr int kAutoSizeLimit = 32000;
// The size when there is no image.
inline constexpr int kAutoSizeDefaultWidth = 460;
// The height the media plug-in's player controls take under a video or sound.
inline constexpr int kMediaControlsHeight = 57;
inline constexpr int kAutoSizeDefaultHeight = 200;
// The smallest window: with the tool bar or the status bar, with the menu bar alone.
inline constexpr int kAutoSizeBarsMinWidth = 460, kAutoSizeBarsMinHeight = 200;
inline constexpr int kAutoSizeMenuMinWidth = 335, kAutoSizeMenuMinHeight = 64;

struct AutoSizeInput {
  // The image's own size (0 x 0: no image) and the zoom it is shown at.
  int imageWidth = 0, imageHeight = 0;
  double zoom = 1.0;
  // Height the item's own controls add below the image.
  int extraHeight = 0;
  // Heights of the bars as Viewer::GetBarHeight gives them (0 for a bar not shown).
  int menuHeight = 0, toolBarHeight = 0, statusBarHeight = 0;
  // The options that decide the minimum size and the place.
  bool showMenu = false, showToolbar = false, showStatusbar = false, autoCenter = false;
  // The frame the window system draws: its side and bottom border and the caption above.
  int frameX = 0, frameY = 0, caption = 0;
  // The screen's work area and the window's normal outer top-left corner now.
  QRect work;
  QPoint position;
};

// The window's outer rectangle (frame included). Sizes are computed in floating point and
// 64 bits, so no zoom or image size overflows: the image side is held to kAutoSizeLimit before
// the frame is added and the window side again after, then to the work area and the minimum.
QRect AutoSizeRect(const AutoSizeInput& in);

// A normal rectangle pulled into the work area edge by edge: the left and top edges raised to
// the area's when before them, the right and bottom lowered to the area's when past them.
QRect PullIntoWorkArea(const QRect& normal, const QRect& work);

}  // namespace viewer
