#pragma once
// A picture of a photo disc made for one PictItem of an index, and the image source over
// its file. Relative item paths are joined to the root of the drive that holds the index's
// own disc (found by its disc ID), so that with several drives an item never opens another
// disc's file; without that disc there is no path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "plugins/image/image_source.h"

namespace plugins {
class Image;
}

namespace model {

class PhotoDiscIndex;
struct PictItem;

class PhotoItem {
 public:
  PhotoItem(PhotoDiscIndex* index, PictItem* item) : index_(index), item_(item) {}
  virtual ~PhotoItem() = default;
  PhotoItem(const PhotoItem&) = delete;
  PhotoItem& operator=(const PhotoItem&) = delete;

  virtual int Reserved() { return 0; }

  // The item's file; empty when its disc is not in any drive.
  const std::string& GetFullPath();
  // A new image over a PhotoImageSource of the item, owned by the image.
  std::unique_ptr<plugins::Image> OpenImage();

  PhotoDiscIndex* Index() const { return index_; }
  PictItem* Item() const { return item_; }
  imaging::Dib& Bitmap() { return bitmap_; }

 private:
  PhotoDiscIndex* index_;
  PictItem* item_;
  imaging::Dib bitmap_;
  std::int32_t value_ = -1;
  std::string fullPath_;
  bool pathMade_ = false;
};

class GenericCDItem : public PhotoItem {
  using PhotoItem::PhotoItem;
};
class PictureCDItem : public PhotoItem {
  using PhotoItem::PhotoItem;
};
class PhotoCDItem : public PhotoItem {
 public:
  using PhotoItem::PhotoItem;
  // The last picture decoded for the item, kept until the item goes.
  imaging::Dib& LastPicture() { return lastPicture_; }

 private:
  imaging::Dib lastPicture_;
};

// By the index header's disc kind; null for any other kind.
std::unique_ptr<PhotoItem> CreatePhotoItem(PhotoDiscIndex* index, PictItem* item);

// The disc's root of `discId` ("XXXX-XXXX", compared with case): 1 with the root in *root.
int FindDiscDrive(const std::string& discId, std::string* root);

// Joins a stored item path ("DCIM\x.jpg", backslashes) to a root folder.
std::string JoinDiscPath(const std::string& root, const std::string& itemPath);

// An item's file, mapped read-only from an offset through the mapped-file source once the
// item's disc has been found; unmapped on Close and in the destructor.
class PhotoImageSource : public plugins::MappedFileImageSource {
 public:
  PhotoImageSource(PhotoItem* item, std::intptr_t callerValue, std::uint64_t offset = 0,
                   std::uint64_t size = 0);

  int Open() override;
  const char* GetName(int* isLabel) override;

 private:
  PhotoItem* item_;
  std::intptr_t callerValue_;
};

}  // namespace model
