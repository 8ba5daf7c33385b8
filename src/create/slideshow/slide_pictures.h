#pragma once
// What both slide-show builds do with a page of a picture: decode it (a TIFF band by band,
// every other format in one call), and expand a slide's texts for its item.
#include <cstdint>
#include <memory>
#include <string>

#include "model/item_fwd.h"

class DataManager;

namespace imaging {
class Dib;
}
namespace plugins {
class Image;
}

namespace create {

inline constexpr std::uint32_t kTiffFormatId = 0x46464954;  // "TIFF"

// Page `page` at 24 bits per pixel, fitted into width x height (0 x 0: its own size); null
// when it cannot be decoded.
std::unique_ptr<imaging::Dib> DecodeSlidePage(plugins::Image& image, int page, int width,
                                              int height);

// The template with the item's field values in place of its tags, dates in the window's
// formats; the template as it stands without a metadata manager.
std::string ExpandSlideText(DataManager* hub, const std::string& text,
                            const DirEntryRefCountPtr& item);

}  // namespace create
