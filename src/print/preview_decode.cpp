/*
 * Decodes one page of a file at a wanted size with an image object local to the call and returns
 * it as a QImage of its own, turned upright and colour matched.
 */
#include "print/preview_decode.h"

#include "imaging/clipboard.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "print/picture_colors.h"

namespace print {

QImage DecodePreviewPicture(const std::string& path, int page, int width, int height, double gamma,
                            const PictureColors* colors) {
  plugins::Image image(path.c_str());
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = 24;
  params.gamma = gamma;
  // The page is chosen before decoding; either step failing gives the null picture.
  if (image.SetCurrentPage(page) != plugins::kImageOk || !image.DecodePage(params)) return {};
  imaging::HBITMAP bitmap = image.GetPageBitmap();
  if (!bitmap) return {};
  // A copy of its own: the decoded rows go with the image.
  QImage picture = imaging::StorageImage(bitmap).mirrored(false, true);
  // Matched while image still exists, since it is the source of the profile.
  if (colors) colors->Match(picture, &image);
  return picture;
}

}  // namespace print
