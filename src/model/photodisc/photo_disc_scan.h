#pragma once
// What the disc kinds share to read a disc's pictures (internal to the photo-disc folder).
#include <memory>
#include <string>
#include <unordered_set>

#include "model/photodisc/photo_disc_index.h"
#include "model/photodisc/photo_item.h"

namespace plugins {
class Image;
}

namespace model {

// The item paths of an index, compared without regard to case, so that a scan asks once per
// file whether its path is new.
class KnownPaths {
 public:
  explicit KnownPaths(const PhotoDiscIndex& index);
  bool Contains(const std::string& path) const;
  void Add(const std::string& path);

 private:
  std::unordered_set<std::string> folded_;
};

// Picture facts, file time and size of a picture file into the item; false when the file
// is no picture.
bool ReadPictureFile(const std::string& path, PictItem& item);
// The decimal number at the start of a text (0 when none).
int LeadingNumber(const std::string& text);
// The item's image decoded to fit width x height; TIFF in bands of 100 rows when asked.
std::unique_ptr<plugins::Image> DecodeItemToFit(PhotoItem* item, int width, int height,
                                                bool tiffInBands);
// The decoded page's bitmap copied into the item's bitmap; 0 without a page bitmap.
int CopyPageToItem(plugins::Image& image, PhotoItem* item);

}  // namespace model
