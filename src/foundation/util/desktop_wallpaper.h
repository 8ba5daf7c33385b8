#pragma once
// The desktop's side of setting a wallpaper: handing a picture file to the desktop, keeping
// the program's record of it in "Control Panel\desktop" below HKEY_CURRENT_USER, and the
// "Prev" copies that let the user's own wallpaper be put back.
//
// Two ways to the desktop, tried in this order: the desktop portal's Wallpaper interface on
// the session bus when a portal runs (or can be started), then the GSettings schema
// "org.gnome.desktop.background" when it is installed. A desktop that offers neither
// refuses, and so does a portal that answers with anything but success.
#include <optional>
#include <string>

namespace foundation {

inline constexpr const char* kDesktopKey = "Control Panel\\desktop";

// Where the wallpaper file is kept: $XDG_DATA_HOME/picora (created when missing).
std::string WallpaperFolder();

// The WallpaperStyle text as a GSettings picture option: tiling gives "wallpaper", else
// "2" stretched, "6" scaled, "10" zoom, "22" spanned, anything else centered; an empty
// picture gives "none".
std::string PictureOptionFor(const std::string& picture, bool tile, const std::string& style);

// Hands the picture to the desktop (an empty path takes the picture away, which only
// GSettings can). False with `error` set when no way took it.
bool SetDesktopPicture(const std::string& path, bool tile, const std::string& style,
                       std::string* error);
// The desktop's current picture as a path, where GSettings can tell.
std::optional<std::string> ReadDesktopPicture();

// Registers `picture` (null: puts back the "Prev" values) as the desktop's wallpaper: the
// current values become the "Prev" copies when the current picture is not `picture`
// itself, the desktop is given the picture, and only once it took it are "Wallpaper",
// "TileWallpaper" and "WallpaperStyle" written. False with `error` when the desktop refused.
bool RegisterDesktopWallpaper(const std::string* picture, bool tile, std::string* error);

}  // namespace foundation
