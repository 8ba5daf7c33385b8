// A Picture CD: JPEG files in "Pictures", described by "Info.cd".
#include <cstdio>

#include "model/photodisc/info_key.h"
#include "model/photodisc/photo_disc.h"
#include "model/photodisc/photo_disc_scan.h"
#include "platform/datetime.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"

namespace model {
namespace {

constexpr std::size_t kDateChars = 19;  // a 20-character field with its NUL

// The failed query is ruled out before the directory bit is tested, so a missing path is neither a
// folder here nor a file in IsFile.
bool IsFolder(const std::string& path) {
  const DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
  const DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         !(attributes & platform::FILE_ATTRIBUTE_DIRECTORY);
}

// Reads exactly count digits, so "07" gives 7; any other character gives -1. The caller must make
// sure that at + count lies within the text.
int Digits(const std::string& text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The serial in lower-case hexadecimal without leading zeros, a hyphen after its first four
// digits, all upper-cased ("2B-" for a serial of fewer than five digits keeps the hyphen).
std::string PictureCDDiscId(DWORD serial) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", unsigned(serial));
  const std::string digits = hex;
  // For example, 0x1a2b3c4d becomes "1A2B-3C4D". The length test matters because substr(4) throws
  // on a text of fewer than four characters.
  std::string id = digits.substr(0, 4) + "-" + (digits.size() > 4 ? digits.substr(4) : "");
  for (char& c : id) c = char(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

}  // namespace

PictureCDDisc::PictureCDDisc(std::string root)
    : PhotoDisc(std::move(root)), infoPath_(Path("Info.cd")), picturesPath_(Path("Pictures")) {
  if (const auto drive = platform::DiscDriveAt(RootPath())) label_ = drive->label;
  // This date is the reference that Open later compares with a fresh reading to notice a changed
  // disc.
  ReadInfoKey("Date", &date_, kDateChars, infoPath_);
}

std::unique_ptr<PhotoDisc> CreatePictureCDDisc(const std::string& root) {
  // The object is built before the checks because it supplies the paths they need; a failed check
  // destroys it again.
  auto disc = std::make_unique<PictureCDDisc>(root);
  std::string name;
  if (!ReadInfoKey("Disc", &name, 259, disc->InfoPath()) ||
      !platform::EqualsNoCase(name, "KODAK PICTURE CD") || !IsFolder(disc->PicturesPath()))
    return nullptr;
  return disc;
}

int PictureCDDisc::IsSameDisc(const PhotoDiscIndex& index) {
  const std::string id = index.Header().DiscId();
  return index.Header().Kind() == kPictureCD && (id == label_ || id == date_);
}

// Reads the date from the disc again instead of relying on date_, and succeeds only if it is
// unchanged and both the info file and the picture folder are still there.
int PictureCDDisc::Open() {
  std::string date;
  if (!ReadInfoKey("Date", &date, kDateChars, infoPath_)) return 0;
  return date == date_ && IsFile(infoPath_) && IsFolder(picturesPath_);
}

// Hands back discId_ as it stands, without reading the disc; FillIndexHeader sets it.
int PictureCDDisc::GetDiscID(std::string* id) {
  *id = discId_;
  return 1;
}

int PictureCDDisc::GetNewestTime(FILETIME* time) {
  // The last pair of digits ends at index 18, so a shorter text would be read past its end by
  // Digits.
  if (date_.size() < kDateChars) return 0;
  SYSTEMTIME st;
  // Only the digit positions are checked, not the separators: "2003:07:15 10:20:30" gives 2003, 7,
  // 15, 10, 20 and 30.
  const int fields[6] = {Digits(date_, 0, 4),  Digits(date_, 5, 2),  Digits(date_, 8, 2),
                         Digits(date_, 11, 2), Digits(date_, 14, 2), Digits(date_, 17, 2)};
  for (int f : fields)
    if (f < 0) return 0;
  st.wYear = WORD(fields[0]);
  st.wMonth = WORD(fields[1]);
  st.wDay = WORD(fields[2]);
  st.wHour = WORD(fields[3]);
  st.wMinute = WORD(fields[4]);
  st.wSecond = WORD(fields[5]);
  // Digits alone do not make a date; a failed conversion, as for month 13, also returns 0.
  return platform::SystemTimeToFileTime(&st, time) ? 1 : 0;
}

int PictureCDDisc::FillIndexHeader(PhotoDiscIndex& index, std::string* label) {
  if (!IsAvailable()) return 0;
  // This must come before the disc ID is made, since the serial is read back from the header.
  FillCommonHeader(index, label);
  index.Header().SetRootPath(RootPath());
  discId_ = PictureCDDiscId(index.Header().Serial());
  index.Header().SetDiscId(discId_);
  return 1;
}

int PictureCDDisc::LoadThumbnail(PhotoItem* item, int width, int height) {
  // Only the bitmap is kept, in the item; the decoded image is freed on return. LoadImage instead
  // hands the whole image to its caller.
  auto image = DecodeItemToFit(item, width, height, false);
  return image ? CopyPageToItem(*image, item) : 0;
}

int PictureCDDisc::LoadImage(PhotoItem* item, int width, int height,
                             std::unique_ptr<plugins::Image>* image) {
  *image = DecodeItemToFit(item, width, height, false);
  return *image ? 1 : 0;
}

// Returns the number of pictures added, or -1 when the progress callback stops the scan. Pictures
// added before the stop remain in the index.
int PictureCDDisc::ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) {
  platform::FileFinder finder;
  KnownPaths known(index);
  int added = 0;
  if (finder.FindFirst(JoinDiscPath(picturesPath_, "*.jpg"))) {
    do {
      const platform::FindData& data = finder.Data();
      // In this do-while loop, continue still runs FindNext, so a skipped entry cannot stall the
      // scan.
      if (data.IsDirectory()) continue;
      const std::string stored = "Pictures\\" + data.name;
      if (known.Contains(stored)) continue;  // a rescan adds only new paths
      auto item = std::make_unique<PictItem>();
      if (!ReadPictureFile(JoinDiscPath(picturesPath_, data.name), *item)) continue;
      item->path = stored;
      // A name such as "012.jpg" gives picture number 12; a name without leading digits gives 0.
      item->SetPictureNumber(LeadingNumber(data.name));
      // Recorded at once, so a later name differing only in case is skipped within the same scan.
      known.Add(stored);
      index.Add(item.release());
      index.SetChanged(true);
      ++added;
      if (progress && !progress(context, added, 0, nullptr)) {
        // The header's count has to match the items on this early exit too, as the partial result
        // is kept.
        index.Header().SetItemCount(DWORD(index.GetCount()));
        return -1;
      }
    } while (finder.FindNext());
  }
  index.Header().SetItemCount(DWORD(index.GetCount()));
  return added;
}

}  // namespace model
