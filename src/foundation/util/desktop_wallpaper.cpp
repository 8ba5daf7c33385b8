/*
 * Picks the picture to show, hands it to the desktop and keeps the program's own record in the
 * registry. A register call reads the old values first, gives the picture to the desktop second
 * and writes the record last, so a refusal leaves every stored value as it was. Restoring takes
 * the same path with the "Prev" values as its input.
 */
#include "foundation/util/desktop_wallpaper.h"

#include "foundation/registry/reg_key.h"
#include "platform/folders.h"

namespace foundation {
namespace {

std::string ReadText(const RegKey& key, const char* name, bool* present = nullptr) {
  DWORD size = 0;
  auto data = key.GetString(name, &size);
  if (present) *present = data != nullptr;
  if (!data) return {};
  std::string text(reinterpret_cast<const char*>(data.get()), size);
  // The reported size may count a terminating NUL, so the text ends at the first one; otherwise a
  // path would differ from the same path without it.
  const auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace

std::string WallpaperFolder() {
  const std::string folder = platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora";
  platform::EnsurePrivateFolder(folder);
  return folder;
}

std::string PictureOptionFor(const std::string& picture, bool tile, const std::string& style) {
  if (picture.empty()) return "none";
  if (tile) return "wallpaper";
  if (style == "2") return "stretched";
  if (style == "6") return "scaled";
  if (style == "10") return "zoom";
  if (style == "22") return "spanned";
  return "centered";
}

bool RegisterDesktopWallpaper(const std::string* picture, bool tile, std::string* error) {
  RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kDesktopKey);
  std::string path;
  std::string tileText = tile ? "1" : "0";
  std::string styleText = "0";
  bool keepPrevious = false;
  std::string prevPath, prevTile, prevStyle;

  if (picture) {
    path = *picture;
    // The desktop's own picture counts where it can be read: the user may have changed it
    // without this program since it last set one.
    prevPath = ReadDesktopPicture().value_or(ReadText(key, "Wallpaper"));
    prevTile = ReadText(key, "TileWallpaper");
    prevStyle = ReadText(key, "WallpaperStyle");
    // Linux paths differ by case, so they compare with it.
    keepPrevious = prevPath != path;
  } else {
    bool present = false;
    path = ReadText(key, "PrevWallpaper");
    std::string text = ReadText(key, "PrevTileWallpaper", &present);
    // Only a value that exists replaces the default: without a stored style, "0" goes out, which
    // maps to centered.
    if (present) tileText = text;
    text = ReadText(key, "PrevWallpaperStyle", &present);
    if (present) styleText = text;
  }

  if (!SetDesktopPicture(path, tileText == "1", styleText, error)) return false;

  // Setting the same picture again skips this; otherwise the copies would hold that picture and
  // the user's earlier one would be lost.
  if (keepPrevious) {
    key.SetString("PrevWallpaper", prevPath);
    key.SetString("PrevTileWallpaper", prevTile);
    key.SetString("PrevWallpaperStyle", prevStyle);
  }
  key.SetString("Wallpaper", path);
  key.SetString("TileWallpaper", tileText);
  key.SetString("WallpaperStyle", styleText);
  return true;
}

}  // namespace foundation
