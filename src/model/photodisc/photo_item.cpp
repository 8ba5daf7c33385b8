/*
 * Turns a stored picture path into a file on a mounted disc and opens that file as an image.
 * GetFullPath finds the drive through the disc ID in the index header, joins its root to the
 * item's path and keeps the result. PhotoImageSource asks for that path only when it is opened or
 * named, so an image can be made before its disc is found. Items and sources hold plain pointers:
 * the index and its PictItem must outlive the item, and the item must outlive its images.
 */
#include "model/photodisc/photo_item.h"

#include <algorithm>

#include "model/photodisc/photo_disc_index.h"
#include "platform/disc_drives.h"
#include "plugins/image/image.h"

namespace model {

std::string JoinDiscPath(const std::string& root, const std::string& itemPath) {
  std::string relative = itemPath;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  // Exactly one slash joins the parts: "/media/cd" and "\DCIM\x.jpg" give "/media/cd/DCIM/x.jpg".
  // An empty root leaves the path relative.
  if (root.empty() || root.back() == '/') return root + relative;
  return root + "/" + relative;
}

// The first matching drive wins; without a match *root is left untouched.
int FindDiscDrive(const std::string& discId, std::string* root) {
  for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
    if (platform::FormatVolumeSerial(platform::DriveSerial(drive)) == discId) {
      *root = drive.root;
      return 1;
    }
  }
  return 0;
}

const std::string& PhotoItem::GetFullPath() {
  if (pathMade_ || !item_->path) return fullPath_;
  const std::string& path = *item_->path;
  // An absolute path (a Linux path or a share) is taken as it stands.
  if (path.starts_with('/') || path.starts_with("\\\\")) {
    fullPath_ = path;
    pathMade_ = true;
    return fullPath_;
  }
  std::string root;
  // Only a found path is kept. A failed search leaves pathMade_ false, so the next call looks
  // through the drives again.
  if (FindDiscDrive(index_->Header().DiscId(), &root)) {
    fullPath_ = JoinDiscPath(root, path);
    pathMade_ = true;
  }
  return fullPath_;
}

std::unique_ptr<plugins::Image> PhotoItem::OpenImage() {
  return std::make_unique<plugins::Image>(std::make_unique<PhotoImageSource>(this, 0));
}

std::unique_ptr<PhotoItem> CreatePhotoItem(PhotoDiscIndex* index, PictItem* item) {
  switch (index->Header().Kind()) {
    case kPhotoCD:
      return std::make_unique<PhotoCDItem>(index, item);
    case kPictureCD:
      return std::make_unique<PictureCDItem>(index, item);
    case kOtherCD:
      return std::make_unique<GenericCDItem>(index, item);
    default:
      return nullptr;
  }
}

// ---- the mapped source -------------------------------------------------------------------

PhotoImageSource::PhotoImageSource(PhotoItem* item, std::intptr_t callerValue, std::uint64_t offset,
                                   std::uint64_t size)
    : plugins::MappedFileImageSource("", offset, size), item_(item), callerValue_(callerValue) {}

int PhotoImageSource::Open() {
  const std::string& path = item_->GetFullPath();
  if (path.empty()) return 0;  // the item's disc is in no drive
  SetName(path.c_str());
  return plugins::MappedFileImageSource::Open();
}

const char* PhotoImageSource::GetName(int* isLabel) {
  SetName(item_->GetFullPath().c_str());
  return plugins::MappedFileImageSource::GetName(isLabel);
}

}  // namespace model
