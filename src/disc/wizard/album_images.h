#pragma once
// The album's own pictures: the size a picture is reduced to so that it fits the album's box,
// and the name of the reduced copy or thumbnail in the album folder, which never takes the
// name of a file that is there.
#include <string>

namespace disc {

struct AlbumSize {
  int width = 0;
  int height = 0;
};

// The box of a thumbnail.
inline constexpr AlbumSize kAlbumThumbnailBox{100, 100};

// `width` x `height` (absolute values) fitted into `box`, keeping the proportions; the size as
// it is when it fits already. `scaled` says whether it had to shrink. Sides are at least 1.
AlbumSize FitAlbumImage(int width, int height, AlbumSize box, bool& scaled);

// The name of a new file in `albumFolder` for the picture `sourceFileName`: "Thumb_" in front
// for a thumbnail, the extension `extension` (lower case) in place of the source's; when that
// is taken, "_01", "_02", ... before the extension. The full path.
std::string AlbumImagePath(const std::string& albumFolder, const std::string& sourceFileName,
                           const std::string& extension, bool thumbnail);

}  // namespace disc
