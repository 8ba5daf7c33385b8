#pragma once
// Operations on image files that other windows call by name: whether a file is a still
// image, and the two rewrites in place (automatic exposure, rotation). A rewrite decodes
// every page, changes it and writes all pages through an EncodeSession into a new file
// beside the old one, which then takes the old file's place in one rename: at every moment
// the file is either the whole old one or the whole new one. A JPEG turned by quarter turns
// goes through an encoder's lossless transform when one offers it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class Image;

// The decoder file whose images are moving pictures, never still ones. The bundled one is
// "DO_Vuzir.apl"; a file of the same name with another extension (an older plug-in folder's)
// is the same plug-in.
inline constexpr const char* kVideoDecoderFile = "DO_Vuzir.azu";
inline constexpr const char* kVideoDecoderStem = "DO_Vuzir";

// True when a plug-in file name is the media decoder's, whatever its extension and case.
bool IsVideoDecoderFile(const std::string& fileName);

// True when the file opens as an image whose current page has pixels and whose decoder is
// not the video decoder.
bool IsStillImageFile(const std::string& path);

// Asks the user first (Yes and No); then every page of the file at `path`, read through
// `image` (opened on that file), gets automatic levels (no clipping at the dark end, 0.5 % at
// the bright end), keeping its metadata, embedded data, audio and colour profile. True only
// when the file was replaced.
bool AutoExposeFileInPlace(const std::string& path, const std::shared_ptr<Image>& image,
                           PI_ProgressFn progress, void* context);

struct RotateRequest {
  std::string path;              // the file rewritten
  std::shared_ptr<Image> image;  // opened on that file
  unsigned angle = 0;            // degrees clockwise
  COLORREF fill = 0;             // the corners a turn by a free angle uncovers
  bool allowLossless = true;
  PI_ProgressFn progress = nullptr;
  void* progressContext = nullptr;
  bool highPrecision = false;  // decode deep pages at their own depth instead of 24 bits
};

// Turns every page of the file and writes it back with Orientation 1 and the pixel
// dimensions of the turned page. A JPEG turned by a multiple of 90 degrees with
// `allowLossless` goes through an encoder's lossless transform (any encoder that offers
// one, loaded for it), and then also gets the program as Software and the time as DateTime
// and SubSecTime; a failing transform fails the rotation. True only when the file was
// replaced; a read-only file stays read-only.
bool RotateImageFile(const RotateRequest& request);

enum class Lossless { kNotOffered, kDone, kFailed };

// The orientation (1 to 8) the image's current page is stored with; 1 when it says none.
int StoredOrientation(Image& image);
// The lossless transform that stands the stored page upright by its orientation and then
// does `transform` (0 to 7) to the picture as shown.
int32_t TransformAsShown(Image& image, int32_t transform);

// The lossless JPEG transform `transform` (1 to 7 as in the IJG set, PI_JPEGTRANS_TRIM added
// to let partial edge blocks go) of `path` into `target`, by the first enabled encoder that
// offers one (loaded for it). On failure the encoder's message goes into `errorText`.
Lossless TransformJpegLosslessly(const std::string& path, const std::string& target,
                                 int32_t transform, PI_ProgressFn progress, void* context,
                                 std::string* errorText);

// Writes into `transformed`, the lossless transform of `original`'s file that still carries
// its metadata, what the transform changed: Orientation 1, the new PixelXDimension and
// PixelYDimension where they were recorded, the program as Software and the time as DateTime
// and SubSecTime. `original` hands its metadata over. True when the file took it.
bool RewriteTransformedMetadata(Image& original, const std::string& transformed);

}  // namespace plugins
