// A Photo CD: image packs in PHOTO_CD/IMAGES, the disc information in INFO.PCD and the
// thumbnail pack OVERVIEW.PCD.
#include <cstdio>

#include "model/photodisc/photo_disc.h"
#include "model/photodisc/photo_disc_scan.h"
#include "platform/datetime.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "platform/regular_file.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"

namespace model {
namespace {

// Both sides must be within this limit for the small picture: 96 x 96 takes base/16, 96 x 97 the
// base.
constexpr int kSmallSide = 96;  // larger requests take the base resolution

bool Exists(const std::string& path) {
  return platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES;
}

// Seconds since 1970 counted from the epoch in local file time, as the disc's times are told.
FILETIME LocalTimeFromSeconds(std::int64_t seconds) {
  // Converting the epoch itself yields the zone offset once; the seconds are then added as
  // 100-nanosecond units, 10,000,000 to each second.
  const FILETIME epoch = FILETIME::From(platform::kUnixEpochAsFileTime);
  FILETIME local = epoch;
  platform::FileTimeToLocalFileTime(&epoch, &local);
  return FILETIME::From(local.Value() + UINT64(seconds) * 10000000ull);
}

}  // namespace

PhotoCDDisc::PhotoCDDisc(std::string root)
    : PhotoDisc(std::move(root)),
      infoPath_(Path("PHOTO_CD\\INFO.PCD")),
      overviewPath_(Path("PHOTO_CD\\OVERVIEW.PCD")),
      imagesPath_(Path("PHOTO_CD\\IMAGES")) {
  // The base class already holds the root at this point, which Path() needs for the three paths
  // above. Without a drive the ID is the formatted serial 0, not an empty string.
  const auto drive = platform::DiscDriveAt(RootPath());
  discId_ = platform::FormatVolumeSerial(drive ? platform::DriveSerial(*drive) : 0);
}

// Must succeed before the object is used: info_ supplies the image count, serial and creation time
// that the other methods rely on.
bool PhotoCDDisc::ReadInfo() {
  return ReadPhotoCDInfo(infoPath_, &info_);
}

// Picture numbers count from 0 and file names from 1, so number 0 gives IMG0001.PCD.
std::string PhotoCDDisc::PackPath(int imageNumber) const {
  char name[32];
  std::snprintf(name, sizeof name, "IMG%04d.PCD", imageNumber + 1);
  return JoinDiscPath(imagesPath_, name);
}

int PhotoCDDisc::IsSameDisc(const PhotoDiscIndex& index) {
  return index.Header().Kind() == kPhotoCD &&
         platform::EqualsNoCase(discId_, index.Header().DiscId());
}

int PhotoCDDisc::Open() {
  // The overview pack must be there to be read; the disc's image count stands for the
  // count the overview tells.
  if (!platform::IsRegularFile(overviewPath_)) return 0;
  overviewOpen_ = true;
  overviewCount_ = info_.imageCount;
  return 1;
}

int PhotoCDDisc::IsAvailable() {
  if (!Exists(infoPath_) || !Exists(overviewPath_) || !Exists(imagesPath_)) return 0;
  // The information is read again into a local and its serial compared with the one read at the
  // start, so another Photo CD put in the same drive is noticed. info_ keeps describing the first
  // disc.
  PhotoCDInfo now;
  return ReadPhotoCDInfo(infoPath_, &now) && now.serial == info_.serial;
}

int PhotoCDDisc::GetDiscID(std::string* id) {
  *id = discId_;
  return 1;
}

int PhotoCDDisc::GetNewestTime(FILETIME* time) {
  *time = LocalTimeFromSeconds(info_.created);
  // The time comes from INFO.PCD, not from the files' own times, so this cannot fail.
  return 1;
}

int PhotoCDDisc::FillIndexHeader(PhotoDiscIndex& index, std::string* label) {
  if (!IsAvailable()) return 0;
  FillCommonHeader(index, label);
  index.Header().SetRootPath(RootPath());
  index.Header().SetDiscId(discId_);
  return 1;
}

// Leaves the decoded picture in the item's LastPicture(), where LoadThumbnail and LoadImage pick
// it up. The item must be a PhotoCDItem, as the cast is not checked.
bool PhotoCDDisc::DecodeItem(PhotoItem* item, int width, int height) {
  const int number = item->Item()->PictureNumber();
  // The number comes from the index item, so it is checked against the image count of this disc
  // before a file name is made of it.
  if (number < 0 || number >= info_.imageCount) return false;
  const bool small = width <= kSmallSide && height <= kSmallSide;
  auto* photoItem = static_cast<PhotoCDItem*>(item);
  return DecodePhotoCDPack(PackPath(number), small, &photoItem->LastPicture());
}

int PhotoCDDisc::LoadThumbnail(PhotoItem* item, int width, int height) {
  if (!DecodeItem(item, width, height)) return 0;
  item->Bitmap().Free();
  // A copy is made, so LastPicture() still holds the picture afterwards.
  item->Bitmap().Copy(static_cast<PhotoCDItem*>(item)->LastPicture());
  return item->Bitmap().IsEmpty() ? 0 : 1;
}

int PhotoCDDisc::LoadImage(PhotoItem* item, int width, int height,
                           std::unique_ptr<plugins::Image>* image) {
  if (!DecodeItem(item, width, height)) return 0;
  imaging::Dib& picture = static_cast<PhotoCDItem*>(item)->LastPicture();
  auto made = std::make_unique<plugins::Image>();
  if (!made->SetPageFromDib(&picture)) return 0;
  // Freed only once the new image has its page; if that step fails, the picture stays in the item
  // and *image is not touched.
  picture.Free();
  *image = std::move(made);
  return 1;
}

int PhotoCDDisc::ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) {
  int added = 0;
  // Resumes after the items already present: with 5 in the index the next number is 5, file
  // IMG0006.PCD. This relies on the items standing in pack order without gaps.
  for (int number = index.GetCount(); number < info_.imageCount; ++number) {
    const std::string pack = PackPath(number);
    const int orientation = PhotoCDOrientation(pack);
    if (orientation < 0) return -1;  // the image cannot be selected
    char stored[40];
    // The stored form is relative to the disc root with backslashes, unlike `pack`, which is used
    // to open the file.
    std::snprintf(stored, sizeof stored, "PHOTO_CD\\IMAGES\\IMG%04d.PCD", number + 1);
    auto item = std::make_unique<PictItem>();
    item->path = std::string(stored);
    item->SetPictureNumber(number);
    // Codes 1 and 3 are quarter turns, so width and height change places: 2048 x 3072 instead of
    // 3072 x 2048.
    const bool upright = orientation == 1 || orientation == 3;
    item->SetPictureFacts(upright ? 2048 : 3072, upright ? 3072 : 2048, 0, 24,
                          PI_FORMAT_ID('P', 'C', 'D', 0), 1);
    UINT64 size = 0;
    platform::GetFileSize64(pack, &size);
    item->SetFileSize(size);
    item->SetFlags(item->Flags() | PictItem::kHasFourthText);
    index.Add(item.release());
    index.SetChanged(true);
    ++added;
    if (progress && !progress(context, added, info_.imageCount, nullptr)) {
      index.Header().SetItemCount(DWORD(info_.imageCount));
      return -1;
    }
  }
  index.Header().SetItemCount(DWORD(info_.imageCount));
  return added;
}

}  // namespace model
