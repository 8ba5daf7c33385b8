#include "model/photodisc/photo_item.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "model/photodisc/photo_disc_index.h"
#include "platform/disc_drives.h"
#include "plugins/image/image.h"

namespace model {

std::string JoinDiscPath(const std::string& root, const std::string& itemPath) {
  std::string relative = itemPath;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  if (root.empty() || root.back() == '/') return root + relative;
  return root + "/" + relative;
}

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
    : item_(item), callerValue_(callerValue), offset_(offset), requested_(size) {}

PhotoImageSource::~PhotoImageSource() {
  Close();
}

int PhotoImageSource::Open() {
  if (view_) return 1;
  const std::string& path = item_->GetFullPath();
  if (path.empty()) return 0;
  file_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (file_ < 0 || ::fstat(file_, &info) != 0 || std::uint64_t(info.st_size) <= offset_) {
    Close();
    return 0;
  }
  const std::uint64_t left = std::uint64_t(info.st_size) - offset_;
  const std::uint64_t size = requested_ == 0 ? left : std::min(requested_, left);
  // The mapping starts on a page boundary; the view begins where the offset falls in it.
  const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
  const std::uint64_t start = offset_ - offset_ % page;
  viewLength_ = size_t(size + (offset_ - start));
  view_ = ::mmap(nullptr, viewLength_, PROT_READ, MAP_PRIVATE, file_, off_t(start));
  if (view_ == MAP_FAILED) {
    view_ = nullptr;
    Close();
    return 0;
  }
  data_ = static_cast<const uint8_t*>(view_) + (offset_ - start);
  size_ = available_ = size;
  return 1;
}

void PhotoImageSource::Close() {
  if (view_) ::munmap(view_, viewLength_);
  view_ = nullptr;
  viewLength_ = 0;
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  data_ = nullptr;
  size_ = available_ = 0;
}

const char* PhotoImageSource::GetName(int* isLabel) {
  if (isLabel) *isLabel = 0;
  name_ = item_->GetFullPath();
  return name_.c_str();
}

}  // namespace model
