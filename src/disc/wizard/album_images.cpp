// Sizes and names of the album's reduced pictures and thumbnails.
#include "disc/wizard/album_images.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace disc {

// Works out the size a picture is reduced to and finds a free file name for the result. The
// proportions are compared by cross-multiplying in 64-bit integers, so no rounding enters the
// choice of side.
AlbumSize FitAlbumImage(int width, int height, AlbumSize box, bool& scaled) {
  const long long w = std::llabs(width), h = std::llabs(height);
  const long long bw = std::max(box.width, 1), bh = std::max(box.height, 1);
  scaled = w > bw || h > bh;
  if (!scaled) return {int(w), int(h)};
  long long newWidth, newHeight;
  // width/height below box-width/box-height: the height fills the box.
  if (w * bh < bw * h) {
    newHeight = bh;
    newWidth = w * bh / std::max(h, 1LL);
  } else {
    // 4000 x 3000 in a 100 x 100 box: 400000 is not below 300000, so the width becomes 100 and the
    // height 3000 * 100 / 4000 = 75.
    newWidth = bw;
    newHeight = h * bw / std::max(w, 1LL);
  }
  // A very narrow picture divides down to 0: 1 x 5000 in that box gives 1 * 100 / 5000 = 0, raised
  // to 1.
  return {int(std::max(newWidth, 1LL)), int(std::max(newHeight, 1LL))};
}

std::string AlbumImagePath(const std::string& albumFolder, const std::string& sourceFileName,
                           const std::string& extension, bool thumbnail) {
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  std::string base = albumFolder + "/" + (thumbnail ? "Thumb_" : "") + sourceFileName;
  const std::size_t slash = base.rfind('/'), dot = base.rfind('.');
  // A dot in a folder name must not be taken for the extension, hence the comparison with the last
  // slash.
  if (dot != std::string::npos && dot > slash) base.erase(dot);
  const auto exists = [](const std::string& path) {
    struct stat info {};
    // lstat also finds a link whose target is gone, so that name counts as taken.
    return ::lstat(path.c_str(), &info) == 0;
  };
  std::string path = base + "." + lower;
  for (int n = 1; exists(path); ++n) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%02d.", n);
    path = base + suffix + lower;
  }
  return path;
}

}  // namespace disc
