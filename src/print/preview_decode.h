#pragma once
// A picture decoded at the size it takes in the preview, by an image of the caller's own so
// that no other thread's image changes under it.
#include <QImage>
#include <string>

namespace print {

class PictureColors;

// Page `page` of the file fitted into width x height, with `gamma`, matched by `colors` when
// given; null when it cannot be decoded.
QImage DecodePreviewPicture(const std::string& path, int page, int width, int height, double gamma,
                            const PictureColors* colors = nullptr);

}  // namespace print
