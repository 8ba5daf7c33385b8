// An other CD: the pictures of the folders the user selected in the index's folder table.
#include <cstdio>

#include "model/photodisc/photo_disc.h"
#include "model/photodisc/photo_disc_scan.h"
#include "platform/datetime.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace model {
namespace {

// The folder's path relative to the disc root in the stored form ("a\b\c.jpg"); a path
// outside the root stays absolute.
std::string StoredPath(const std::string& root, const std::string& fullPath) {
  // The slash is added before the comparison so that a root "/media/cd" does not match a file in
  // "/media/cd2". With that root, "/media/cd/a/b.jpg" loses its first 10 characters and becomes
  // "a\b.jpg".
  std::string base = root;
  if (!base.empty() && base.back() != '/') base += '/';
  if (!fullPath.starts_with(base)) return fullPath;
  std::string relative = fullPath.substr(base.size());
  for (char& c : relative)
    if (c == '/') c = '\\';
  return relative;
}

// Formats twice: the first call only measures, the second writes into a string of that length. The
// extra byte in the second call is the string's own terminator. A negative length from a failed
// format gives an empty text.
std::string FolderSubText(const std::string& path, int number, int total) {
  const std::string format = resources::LoadString(863);
  const int n = std::snprintf(nullptr, 0, format.c_str(), path.c_str(), number, total);
  std::string text(size_t(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), path.c_str(), number, total);
  return text;
}

}  // namespace

GenericCDDisc::GenericCDDisc(std::string root) : PhotoDisc(std::move(root)) {
  // Without a drive at the root both label_ and discId_ stay empty.
  if (const auto drive = platform::DiscDriveAt(RootPath())) {
    label_ = drive->label;
    discId_ = platform::FormatVolumeSerial(platform::DriveSerial(*drive));
  }
}

std::unique_ptr<PhotoDisc> CreateGenericCDDisc(const std::string& root) {
  if (!platform::DiscDriveAt(root)) return nullptr;
  auto disc = std::make_unique<GenericCDDisc>(root);
  if (!disc->Open()) return nullptr;
  return disc;
}

// The kind is compared too, because a Photo CD index also stores a volume serial as its disc ID.
int GenericCDDisc::IsSameDisc(const PhotoDiscIndex& index) {
  return index.Header().Kind() == kOtherCD &&
         platform::EqualsNoCase(discId_, index.Header().DiscId());
}

int GenericCDDisc::Open() {
  const DWORD attributes = platform::GetFileAttributes(RootPath());
  // The failure value is tested by itself: in the Windows API it has all bits set, so the
  // directory bit alone would accept it.
  if (attributes == platform::INVALID_FILE_ATTRIBUTES ||
      !(attributes & platform::FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  // A directory on a volume of zero bytes does not count as a disc.
  return platform::VolumeTotalBytes(RootPath()) != 0;
}

int GenericCDDisc::GetDiscID(std::string* id) {
  *id = discId_;
  return 1;
}

int GenericCDDisc::GetNewestTime(FILETIME* time) {
  platform::FileFinder finder;
  if (!finder.FindFirst(Path("*"))) {
    // An empty root gives no time but is no failure; a root that cannot be read is.
    return platform::GetFileAttributes(RootPath()) != platform::INVALID_FILE_ATTRIBUTES ? 1 : 0;
  }
  // Starts from time zero, so the first file with a real time replaces it. Subfolders are skipped,
  // not entered: only files directly in the root count.
  FILETIME newest{};
  do {
    const platform::FindData& data = finder.Data();
    if (data.IsDirectory()) continue;
    if (platform::CompareFileTime(&data.lastWriteTime, &newest) > 0) newest = data.lastWriteTime;
  } while (finder.FindNext());
  *time = newest;
  return 1;
}

int GenericCDDisc::FillIndexHeader(PhotoDiscIndex& index, std::string* label) {
  if (!IsAvailable()) return 0;
  FillCommonHeader(index, label);
  index.Header().SetDiscId(discId_);
  return 1;
}

int GenericCDDisc::LoadThumbnail(PhotoItem* item, int width, int height) {
  auto image = DecodeItemToFit(item, width, height, true);
  return image ? CopyPageToItem(*image, item) : 0;
}

int GenericCDDisc::LoadImage(PhotoItem* item, int width, int height,
                             std::unique_ptr<plugins::Image>* image) {
  *image = DecodeItemToFit(item, width, height, true);
  return *image ? 1 : 0;
}

int GenericCDDisc::ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) {
  foundation::Table<ImageFolder>& folders = index.Folders();
  int total = 0;  // folders with flag 2 are scanned but not counted in what is shown
  for (int i = 0; i < folders.GetCount(); ++i) total += folders.GetAt(i)->selected == 1;
  // Starts with the paths already in the index, so a repeated scan adds only pictures that are new
  // to it.
  KnownPaths known(index);
  int added = 0, folderNumber = 0;
  for (int i = 0; i < folders.GetCount(); ++i) {
    const ImageFolder* folder = folders.GetAt(i);
    // Both 1 and 2 pass here; only 0 leaves the folder out.
    if (folder->selected == 0) continue;
    const std::string folderPath = folder->FullPath();
    std::string subText = FolderSubText(folderPath, ++folderNumber, total);
    bool subTextShown = false;
    platform::FileFinder finder;
    if (!finder.FindFirst(JoinDiscPath(folderPath, "*"))) continue;
    do {
      const platform::FindData& data = finder.Data();
      // In a do-while loop, continue still evaluates FindNext, so skipping an entry moves on to
      // the next one.
      if (data.IsDirectory()) continue;
      const std::string fullPath = JoinDiscPath(folderPath, data.name);
      const std::string stored = StoredPath(RootPath(), fullPath);
      if (known.Contains(stored)) continue;
      auto item = std::make_unique<PictItem>();
      // A file that is no picture is dropped here together with its half-filled item, before the
      // index or the known paths see it.
      if (!ReadPictureFile(fullPath, *item)) continue;
      item->path = stored;
      item->SetPictureNumber(LeadingNumber(stored));
      item->SetFlags(item->Flags() | PictItem::kHasFourthText);
      known.Add(stored);
      // The index owns its items and deletes them, hence the release.
      index.Add(item.release());
      index.SetChanged(true);
      ++added;
      // The item is already in the index when progress is asked, so a cancelled scan keeps it, and
      // the header count is brought up to date before leaving.
      if (progress && !progress(context, added, total, subTextShown ? nullptr : &subText)) {
        index.Header().SetItemCount(DWORD(index.GetCount()));
        return -1;
      }
      subTextShown = true;
    } while (finder.FindNext());
  }
  index.Header().SetItemCount(DWORD(index.GetCount()));
  return added;
}

}  // namespace model
