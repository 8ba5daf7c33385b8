#pragma once
// Making an image file the desktop wallpaper: decoded at about screen size, turned and
// cropped as asked, fitted to the screen, written as "Zav Wallpaper.bmp" in the program's
// data folder and handed to the desktop (foundation/util/desktop_wallpaper.h). A progress
// window shows the steps and lets the user cancel the decoding.
#include "platform/wintypes.h"

class QWidget;

namespace plugins {

inline constexpr int kWallpaperTile = 0x01;
inline constexpr int kWallpaperRotateLeft = 0x02;   // -90 degrees
inline constexpr int kWallpaperRotateRight = 0x04;  // 90 degrees
inline constexpr int kWallpaperRotate180 = 0x08;    // before the other two
inline constexpr int kWallpaperFit = 0x10;

// `path` null puts back the wallpaper the program replaced. `gamma` is the display gamma of
// the decode (1.0 without gamma correction); `crop` (in the turned image's own pixels; null
// or empty for none) picks the part that becomes the wallpaper. True when the desktop took
// the picture; false after a failure (with a message) or a cancel (without one).
bool SetDesktopWallpaper(QWidget* owner, const char* path, int flags, double gamma,
                         const RECT* crop);

}  // namespace plugins
