/*
 * Chooses the disc object for a root and supplies the steps that the disc classes share. Detection
 * tries one kind after another and returns the first that accepts the root. While scanning, a disc
 * class checks each path against KnownPaths and has the picture's facts read into a new index
 * item. For display, DecodeItemToFit decodes an item's picture and CopyPageToItem moves the
 * resulting page into the item's bitmap.
 */
#include "model/photodisc/photo_disc.h"

#include "model/photodisc/photo_disc_scan.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"

namespace model {

std::string PhotoDisc::Path(const char* relative) const {
  return JoinDiscPath(root_, relative);
}

void PhotoDisc::FillCommonHeader(PhotoDiscIndex& index, std::string* label) {
  PhotoDiscHeader& header = index.Header();
  header.SetKind(GetKind());
  FILETIME newest;
  // Kind and time come from the derived class through virtual calls. When no time can be told,
  // neither the time nor the flag is set.
  if (GetNewestTime(&newest)) {
    header.SetNewestTime(newest);
    header.SetFlags(header.Flags() | 1);
  }
  const auto drive = platform::DiscDriveAt(root_);
  header.SetSerial(drive ? platform::DriveSerial(*drive) : 0);
  *label = drive ? drive->label : std::string();
  header.SetLabel(*label);  // cut to 11 bytes, never inside a character
}

// Items without a path are passed over. Paths are stored case-folded, so "A.JPG" and "a.jpg" count
// as the same file.
KnownPaths::KnownPaths(const PhotoDiscIndex& index) {
  for (int i = 0; i < index.GetCount(); ++i)
    if (index.GetAt(i)->path) Add(*index.GetAt(i)->path);
}

bool KnownPaths::Contains(const std::string& path) const {
  return folded_.contains(platform::FoldCase(path));
}

void KnownPaths::Add(const std::string& path) {
  folded_.insert(platform::FoldCase(path));
}

bool IsPictureFile(const std::string& path) {
  if (!plugins::Image::CanDecodeExtension(path)) return false;
  plugins::Image image(path.c_str());
  const uint32_t format = image.GetFormatId();
  return format != 0 && format != PI_FORMAT_UNKNOWN;
}

bool ReadPictureFile(const std::string& path, PictItem& item) {
  // The extension is tested first, so files that no decoder lists are turned away before an Image
  // is made for them.
  if (!plugins::Image::CanDecodeExtension(path)) return false;
  plugins::Image image(path.c_str());
  const uint32_t format = image.GetFormatId();
  if (format == 0 || format == PI_FORMAT_UNKNOWN) return false;
  item.SetPictureFacts(image.GetWidth(), image.GetHeight(), image.GetImageFlags(),
                       image.GetBitsPerPixel(), format, image.GetPageCount());
  platform::FindData data;
  // Failing to get the file data does not reject the picture; time and size are then simply not
  // set.
  if (platform::GetFileData(path, &data)) {
    item.SetFileTime(data.lastWriteTime);
    item.SetFileSize(data.size);
  }
  return true;
}

int LeadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Limiting at each digit keeps the product small however long the number is: "99999999999"
    // gives 2147483647. "12\a.jpg" gives 12, and a text that starts with no digit gives 0.
    value = std::min<long long>(value * 10 + (c - '0'), 0x7FFFFFFF);
  }
  return int(value);
}

std::unique_ptr<plugins::Image> DecodeItemToFit(PhotoItem* item, int width, int height,
                                                bool tiffInBands) {
  std::unique_ptr<plugins::Image> image = item->OpenImage();
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  if (tiffInBands && image->GetFormatId() == PI_FORMAT_ID('T', 'I', 'F', 'F')) {
    if (!image->BeginProgressiveDecode(params)) return nullptr;
    // One step for each 100 rows begun: height 1050 gives 11, and height 0 is raised to 1 and
    // gives 1. The count also ends the loop if decoding never reports that it is done.
    const int steps = (std::max(image->GetHeight(), 1) + 99) / 100;
    for (int i = 0; i < steps && image->IsDecoding(); ++i) image->DecodeNextBands(1);
    image->EndProgressiveDecode(false);
    if (!image->GetPageBitmap()) return nullptr;
    return image;
  }
  if (!image->DecodePage(params)) return nullptr;
  return image;
}

int CopyPageToItem(plugins::Image& image, PhotoItem* item) {
  imaging::HBITMAP page = image.GetPageBitmap();
  // Checked before the item's bitmap is freed, so an image without a page leaves the old thumbnail
  // in place.
  if (!page) return 0;
  item->Bitmap().Free();
  item->Bitmap().FromBitmap(page);
  return item->Bitmap().IsEmpty() ? 0 : 1;
}

// ---- detection ---------------------------------------------------------------------------

std::unique_ptr<PhotoDisc> CreatePhotoCDDisc(const std::string& root) {
  auto disc = std::make_unique<PhotoCDDisc>(root);
  // Serves as the test for this kind of disc and also fills the information the object needs
  // later. Open() is left to the caller.
  if (!disc->ReadInfo()) return nullptr;
  return disc;
}

std::unique_ptr<PhotoDisc> DetectPhotoDisc(const std::string& root) {
  if (auto disc = CreatePhotoCDDisc(root)) return disc;
  if (auto disc = CreatePictureCDDisc(root)) return disc;
  // Comes last because it accepts any readable disc and would otherwise claim the two special
  // kinds.
  return CreateGenericCDDisc(root);
}

}  // namespace model
