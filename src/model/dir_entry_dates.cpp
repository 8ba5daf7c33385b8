// The item's time stamps, file size and picture dimensions, with the short texts the file
// list, the status bar and the properties pane show for them.
#include <algorithm>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/image_metadata_io.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_value.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

using namespace model_detail;
using catalog::CDBAssetFields;
using catalog::DBDateTime;
namespace mask = catalog;

namespace {

constexpr UINT kLandscapeString = 1401;
constexpr UINT kPortraitString = 1403;
// Where the EXIF date is read from and written to in the metadata model.
constexpr int kExifDateReadGroup = 8;
constexpr int kExifDateWriteGroup = 4;
// The same code as kExifDate in dir_entry_fields.cpp. Both routes to the EXIF date rely on the two
// staying equal.
constexpr int kExifDateCode = 61;

// Kilobytes rounded up, grouped as the locale groups digits.
std::string KilobytesText(std::int64_t bytes) {
  // Adding 1023 before the shift rounds up: 1 byte gives 1 KB, 1024 give 1 KB and 1025 give 2 KB.
  // A negative size counts as 0. Callers cap the byte count at 9.2e18, which leaves room below the
  // 64-bit limit for the 1023.
  return foundation::FormatNumber64((std::max<std::int64_t>(bytes, 0) + 1023) >> 10) + " KB";
}

std::string Printf(const char* format, std::int32_t a, std::int32_t b) {
  // Two 32-bit numbers take at most 11 characters each, so the formats used here need at most 25
  // bytes with their separators and the terminator. A longer format would be cut off by snprintf,
  // not written past the end.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// The four values the dimensions and the uncompressed size are made from.
struct PictureSize {
  // The member order matters: the text makers unpack this struct by position as pages, width,
  // height, bits.
  std::int32_t pages = 0, width = 0, height = 0, bits = 0;
  // False when one of them could not be fetched in the mode.
  bool Fetch(CDirEntry& item, int mode) {
    // The fetch stops at the first value that fails, and the ones after it keep their 0. Pages
    // come first, so a pure audio file fails here although GetBitDepth would accept it.
    return item.GetPageCount(pages, mode) && item.GetWidth(width, mode) &&
           item.GetHeight(height, mode) && item.GetBitDepth(bits, mode);
  }
  // A value of 0 is not known yet: such a picture has no text.
  bool Known() const { return pages > 0 && width > 0 && height > 0 && bits > 0; }
};

}  // namespace

// ---------------------------------------------------------------- times

bool CDirEntry::GetTimeColumn(std::uint32_t column, DBDateTime CDBAssetFields::*member,
                              DBDateTime& out, int mode) {
  // Getters that run inside CachedText take this lock a second time on the same thread, so
  // recordLock_ has to be recursive.
  std::lock_guard lock(recordLock_);
  const bool fetched = EnsureFileColumns(column, mode);
  // The held value is handed out even when the fetch failed. Callers must go by the return value,
  // not by whether out was filled.
  out = asset_.get()->*member;
  return fetched;
}

// Changes the record in memory, marks the column, then lets WriteStoredColumns decide whether the
// catalog is written. The value and its mark must both be in place before that write. A mode out
// of range changes nothing.
bool CDirEntry::StoreTimeColumn(std::uint32_t column, DBDateTime CDBAssetFields::*member,
                                const DBDateTime& value, int mode) {
  if (mode < 0 || mode > kModeReload) return false;
  std::lock_guard lock(recordLock_);
  asset_.get()->*member = value;
  MarkColumns(column);
  WriteStoredColumns(mode);
  return true;
}

// The shared last step of the time, size and image setters. kModeReload therefore means "change
// the record in memory only", which ReadImageAttributes uses to set several columns without a
// write for each.
void CDirEntry::WriteStoredColumns(int mode) {
  if (mode == kModeReload || IsExcluded()) return;
  WriteAssetRecord(false);
}

bool CDirEntry::GetModifiedTime(DBDateTime& out, int mode) {
  return GetTimeColumn(mask::kAssetMaskFtModified, &CDBAssetFields::ftModified, out, mode);
}

bool CDirEntry::GetCreatedTime(DBDateTime& out, int mode) {
  return GetTimeColumn(mask::kAssetMaskFtCreated, &CDBAssetFields::ftCreated, out, mode);
}

bool CDirEntry::GetAccessedTime(DBDateTime& out, int mode) {
  return GetTimeColumn(mask::kAssetMaskFtAccessed, &CDBAssetFields::ftAccessed, out, mode);
}

bool CDirEntry::SetModifiedTime(const DBDateTime& value, int mode) {
  // In this mode the file is stamped before the record is touched, so an empty time or a file that
  // refuses the change leaves the record as it was. In the other modes only the record is
  // involved.
  if (mode == kModeCatalogOrFile) {
    const FILETIME time = value.ToFileTime();
    if (value.IsEmpty() || !platform::SetFileTimes(GetPath(), nullptr, nullptr, &time))
      return false;
  }
  return StoreTimeColumn(mask::kAssetMaskFtModified, &CDBAssetFields::ftModified, value, mode);
}

bool CDirEntry::SetAccessedTime(const DBDateTime& value, int mode) {
  if (mode == kModeCatalogOrFile) {
    const FILETIME time = value.ToFileTime();
    // The accessed time goes in the second of the three time slots and the modified time, in
    // SetModifiedTime, in the third. Swapping them would stamp the wrong date without an error.
    if (value.IsEmpty() || !platform::SetFileTimes(GetPath(), nullptr, &time, nullptr))
      return false;
  }
  return StoreTimeColumn(mask::kAssetMaskFtAccessed, &CDBAssetFields::ftAccessed, value, mode);
}

// The file's own creation time is not touched in any mode. The record takes the value even in
// kModeCatalogOrFile, but the answer is then false, because the file did not follow.
bool CDirEntry::SetCreatedTime(const DBDateTime& value, int mode) {
  const bool stored =
      StoreTimeColumn(mask::kAssetMaskFtCreated, &CDBAssetFields::ftCreated, value, mode);
  return stored && mode != kModeCatalogOrFile;
}

bool CDirEntry::GetDatabaseTime(DBDateTime& out, int mode) {
  out = DBDateTime();
  // A filled result means the shortcut's target has answered; an empty one lets this item answer
  // for itself. The target is asked before recordLock_ is taken, so this method does not hold its
  // own lock while waiting for the target's.
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetDatabaseTime(out, mode); }))
    return *r;
  std::lock_guard lock(recordLock_);
  const bool loaded = asset_->columnMask & mask::kAssetMaskZavDate;
  // Reload asks the catalog each time, modes 0 and 1 only while the column is not loaded, and the
  // remaining modes use what is held.
  const bool fetch = mode == kModeReload || ((mode == 0 || mode == 1) && !loaded);
  if (fetch && !IsExcluded()) LoadColumns(mask::kAssetMaskZavDate);
  out = asset_->zavDate;
  // Success means that there is a date, not that a load took place: a catalog row without one
  // answers false.
  return !out.IsEmpty();
}

bool CDirEntry::SetDatabaseTime(const DBDateTime& value, int mode) {
  if (auto r =
          OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetDatabaseTime(value, mode); }))
    return *r;
  // An excluded item is refused before the record changes, unlike in StoreTimeColumn, which would
  // still keep the value in memory.
  if (IsExcluded()) return false;
  return StoreTimeColumn(mask::kAssetMaskZavDate, &CDBAssetFields::zavDate, value, mode);
}

// Works from the cheapest source to the dearest: the held date, then the catalog, then the file.
// The mode decides how far down that path the call may go, and formats not known to carry EXIF
// data leave before any of it.
bool CDirEntry::GetExifTime(DBDateTime& out, int mode) {
  out = DBDateTime();
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetExifTime(out, mode); }))
    return *r;
  std::lock_guard lock(recordLock_);
  // Held mode must not cause any loading, so an unknown format state stays unknown there and the
  // answer is false.
  if (mode != kModeHeld && exifFormatState_ == TriState::kUnknown) EnsureImageType(mode);
  bool answer = false;
  if (exifFormatState_ == TriState::kYes && mode >= 0 && mode <= kModeFileOnly) {
    auto fetch = [&](std::uint32_t column) {
      if (IsExcluded()) return;
      std::uint32_t m = column;
      LoadDatabaseFields(nullptr, 0, m);
    };
    bool readFile = mode == kModeFileAndWrite || mode == kModeFileOnly;
    if (mode == kModeReload) {
      fetch(mask::kAssetMaskExifDate);
      answer = !asset_->exifDate.IsEmpty();
    } else if (mode == kModeHeld) {
      // Held mode answers true even when the date is empty, so a caller has to test the date
      // itself.
      answer = true;
    } else if (!readFile) {
      if (!(asset_->columnMask & mask::kAssetMaskExifDate)) fetch(mask::kAssetMaskExifDate);
      answer = !asset_->exifDate.IsEmpty();
      if (!answer && mode == kModeCatalogOrFile) {
        // A file whose EXIF data was scanned once is not opened again for a date it lacks.
        if (!(asset_->columnMask & mask::kAssetMaskHasExifScan)) fetch(mask::kAssetMaskHasExifScan);
        // The file is opened only when the catalog holds no date and no scan has been recorded.
        // With hasExifScan set to 1, an empty date is the final answer.
        readFile = asset_->hasExifScan == 0;
      }
    }
    if (readFile) {
      platform::OutputDebugString("going to source\r\n");
      // The result of the read is not used. The reader is expected to leave the date in the
      // record, and the next line judges success by what stands there.
      ReadFieldFromFile(kExifDateReadGroup, kExifDateCode);
      answer = !asset_->exifDate.IsEmpty();
      // Only kModeFileAndWrite carries the date just read on to the catalog; the other modes that
      // reach the file keep it in memory.
      if (mode == kModeFileAndWrite && !IsExcluded()) UpdateAssetRecord(false);
    }
  }
  out = asset_->exifDate;
  return answer;
}

bool CDirEntry::SetExifTime(const DBDateTime& value, int mode) {
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetExifTime(value, mode); }))
    return *r;
  if (mode < 0 || mode > kModeReload) return false;
  std::lock_guard lock(recordLock_);
  if (mode == kModeCatalogOrFile) {
    // The file takes the date first: a file that cannot be written keeps the record as it is.
    ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
    // The field is needed to give the date its type when it is wrapped as a MetadataValue. Without
    // a hub or a metadata manager there is no field, and the call fails before the file or the
    // record changes.
    const MetadataField* field =
        manager ? manager->GetField(kExifDateWriteGroup, kExifDateCode) : nullptr;
    const ImageMetadataWriter& writer = ImageMetadataWriterSlot();
    if (!field || !writer ||
        !writer(asset_->fullPath, kExifDateCode, MetadataValue(value.ToFileTime(), field), manager))
      return false;
    // The file changed under the image the item keeps: its metadata is read afresh.
    cachedImage_.reset();
  }
  // Reached in kModeCatalogOrFile only after the file has accepted the date; in the other modes
  // this is the first change made.
  asset_->exifDate = value;
  MarkColumns(mask::kAssetMaskExifDate);
  WriteStoredColumns(mode);
  return true;
}

// ---------------------------------------------------------------- size

bool CDirEntry::GetFileSize(double& out, int mode) {
  std::lock_guard lock(recordLock_);
  // The size is kept as a double, so it can be larger than the integer conversion in
  // GetFileSizeText accepts; that method caps it first.
  bool fetched = EnsureFileColumns(mask::kAssetMaskSize, mode);
  out = asset_->size;
  // A folder has no size of its own.
  if (fetched && out == 0 && IsFolder()) fetched = false;
  return fetched;
}

bool CDirEntry::SetFileSize(double value, int mode) {
  if (mode < 0 || mode > kModeReload) return false;
  std::lock_guard lock(recordLock_);
  // The comparison needs the old size, so it comes before the assignment. An unchanged size keeps
  // its cached text.
  if (asset_->size != value) ClearFileSizeText();
  asset_->size = value;
  MarkColumns(mask::kAssetMaskSize);
  WriteStoredColumns(mode);
  return true;
}

bool CDirEntry::GetFileSizeText(std::string& out, int mode) {
  std::lock_guard lock(recordLock_);
  return CachedText(Held().fileSize, out, [&](std::string& text) {
    double size = 0;
    if (!GetFileSize(size, mode)) return false;
    // The cap keeps the conversion to a 64-bit integer defined for huge values. A size of 1536
    // bytes becomes (1536 + 1023) >> 10 = 2, shown as "2 KB".
    text = KilobytesText(std::int64_t(std::min(size, 9.2e18)));
    return true;
  });
}

// ---------------------------------------------------------------- dimensions

bool CDirEntry::GetImageColumn(std::uint32_t column, std::int32_t CDBAssetFields::*member,
                               std::int32_t& out, int mode, bool audioCounts) {
  std::lock_guard lock(recordLock_);
  bool fetched = false;
  // An audio file has no picture, unless it is a video as well.
  if (IsImage() && (audioCounts || !IsAudio() || IsVideo()))
    fetched = EnsureImageColumns(column, mode);
  // As with the times, the held number is given out whether or not it could be fetched. An item
  // that is not an image still returns its stored value together with false.
  out = asset_.get()->*member;
  return fetched;
}

bool CDirEntry::SetImageColumn(std::uint32_t column, std::int32_t CDBAssetFields::*member,
                               std::int32_t value, int mode) {
  if (mode < 0 || mode > kModeReload) return false;
  std::lock_guard lock(recordLock_);
  // Cached texts are dropped only when a number they are made from really changes. Attributes
  // appear in none of them. The test must run before the assignment below, which overwrites the
  // old value.
  if (asset_.get()->*member != value && column != mask::kAssetMaskAttrs && held_) {
    held_->dimensions.clear();
    held_->uncompressedSize.clear();
    // Orientation and pixel size depend on width and height alone, so a new bit depth or page
    // count leaves those two texts standing.
    if (column & (mask::kAssetMaskWidth | mask::kAssetMaskHeight)) {
      held_->orientation.clear();
      held_->pixelSize.clear();
    }
  }
  asset_.get()->*member = value;
  MarkColumns(column);
  WriteStoredColumns(mode);
  return true;
}

// Defines a public getter that clears out, passes a shortcut on to its target and otherwise reads
// this item's own column. audioCounts tells whether a pure audio file may answer.
#define PICORA_IMAGE_GETTER(Name, column, member, audioCounts)                             \
  bool CDirEntry::Name(std::int32_t& out, int mode) {                                      \
    out = 0;                                                                               \
    if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.Name(out, mode); })) \
      return *r;                                                                           \
    return GetImageColumn(column, &CDBAssetFields::member, out, mode, audioCounts);        \
  }
// The setter counterpart: a shortcut changes its target's record, not its own.
#define PICORA_IMAGE_SETTER(Name, column, member)                                            \
  bool CDirEntry::Name(std::int32_t value, int mode) {                                       \
    if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.Name(value, mode); })) \
      return *r;                                                                             \
    return SetImageColumn(column, &CDBAssetFields::member, value, mode);                     \
  }

// Bit depth is the one getter that passes true for audioCounts, so an audio file can report it
// while its width, height, page count and attributes fail.
PICORA_IMAGE_GETTER(GetWidth, mask::kAssetMaskWidth, width, false)
PICORA_IMAGE_GETTER(GetHeight, mask::kAssetMaskHeight, height, false)
PICORA_IMAGE_GETTER(GetBitDepth, mask::kAssetMaskBpp, bpp, true)
PICORA_IMAGE_GETTER(GetPageCount, mask::kAssetMaskNumPages, numPages, false)
PICORA_IMAGE_GETTER(GetImageAttributes, mask::kAssetMaskAttrs, attrs, false)
PICORA_IMAGE_SETTER(SetWidth, mask::kAssetMaskWidth, width)
PICORA_IMAGE_SETTER(SetHeight, mask::kAssetMaskHeight, height)
PICORA_IMAGE_SETTER(SetBitDepth, mask::kAssetMaskBpp, bpp)
PICORA_IMAGE_SETTER(SetPageCount, mask::kAssetMaskNumPages, numPages)
PICORA_IMAGE_SETTER(SetAttributes, mask::kAssetMaskAttrs, attrs)

#undef PICORA_IMAGE_GETTER
#undef PICORA_IMAGE_SETTER

bool CDirEntry::ReadImageAttributes() {
  // Held for as long as the image is used, since setters that change the file drop cachedImage_
  // under this same lock.
  std::lock_guard lock(recordLock_);
  if (!IsImage()) return false;
  plugins::Image* image = OpenCachedImage();
  if (!image) return false;
  SetImageType(image->GetFormatId(), kModeReload);
  // kModeReload keeps these values in memory and spares a catalog write per column. Going through
  // SetImageColumn also drops the cached texts where a number changed.
  SetImageColumn(mask::kAssetMaskWidth, &CDBAssetFields::width, image->GetWidth(-1), kModeReload);
  SetImageColumn(mask::kAssetMaskHeight, &CDBAssetFields::height, image->GetHeight(-1),
                 kModeReload);
  SetImageColumn(mask::kAssetMaskBpp, &CDBAssetFields::bpp, image->GetBitsPerPixel(-1),
                 kModeReload);
  SetImageColumn(mask::kAssetMaskNumPages, &CDBAssetFields::numPages, image->GetPageCount(),
                 kModeReload);
  SetImageColumn(mask::kAssetMaskAttrs, &CDBAssetFields::attrs,
                 std::int32_t(image->GetImageFlags()), kModeReload);
  return true;
}

// ---------------------------------------------------------------- texts

template <class Make>
bool CDirEntry::CachedText(std::string& cache, std::string& out, Make make) {
  // An empty cache means "not made yet". A text already kept is returned without running make,
  // whatever the mode, so setters have to clear it when its source changes.
  if (cache.empty()) {
    std::string text;
    // make may succeed with an empty text, for example while the dimensions are still 0. The
    // caller then gets true and an empty string, and because the cache stays empty the next call
    // tries again.
    if (!make(text)) {
      out.clear();
      return false;
    }
    cache = std::move(text);
  }
  out = cache;
  return true;
}

// One page of 1920 by 1080 at 24 bits reads "1920x1080x24b"; three pages of 640 by 480 at 8 bits
// read "3@640x480x256".
bool CDirEntry::GetDimensionsText(std::string& out, int mode) {
  if (auto r =
          OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetDimensionsText(out, mode); }))
    return *r;
  std::lock_guard lock(recordLock_);
  return CachedText(Held().dimensions, out, [&](std::string& text) {
    PictureSize size;
    if (!size.Fetch(*this, mode)) return false;
    if (!size.Known()) return true;
    const auto [pages, width, height, bits] = size;
    if (pages != 1) text = std::to_string(pages) + "@";
    text += Printf("%dx%dx", width, height);
    // Deep pixels show their bits, palette pixels the number of their colours.
    text += bits > 8 ? std::to_string(bits) + "b" : std::to_string(1 << bits);
    return true;
  });
}

bool CDirEntry::GetOrientationText(std::string& out, int mode) {
  if (auto r =
          OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetOrientationText(out, mode); }))
    return *r;
  std::lock_guard lock(recordLock_);
  return CachedText(Held().orientation, out, [&](std::string& text) {
    std::int32_t width = 0, height = 0;
    if (!GetWidth(width, mode) || !GetHeight(height, mode)) return false;
    if (width <= 0 || height <= 0) return true;
    // A square picture counts as portrait, since only a height below the width picks the landscape
    // string.
    text = resources::LoadString(height < width ? kLandscapeString : kPortraitString);
    return true;
  });
}

bool CDirEntry::GetPixelSizeText(std::string& out, int mode) {
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetPixelSizeText(out, mode); }))
    return *r;
  std::lock_guard lock(recordLock_);
  return CachedText(Held().pixelSize, out, [&](std::string& text) {
    std::int32_t width = 0, height = 0;
    if (!GetWidth(width, mode) || !GetHeight(height, mode)) return false;
    if (width > 0 && height > 0) text = Printf("%dx%d", width, height);
    return true;
  });
}

bool CDirEntry::GetUncompressedSizeText(std::string& out, int mode) {
  std::lock_guard lock(recordLock_);
  return CachedText(Held().uncompressedSize, out, [&](std::string& text) {
    PictureSize size;
    if (!size.Fetch(*this, mode)) return false;
    if (!size.Known()) return true;
    const auto [pages, width, height, bits] = size;
    // Four factors below 2^31 each: computed in long double, the product cannot wrap.
    const long double bytes = (long double)pages * width * height * bits / 8;
    if (bytes <= 0) return false;
    text = KilobytesText(std::int64_t(std::min<long double>(bytes, 9.2e18L)));
    return true;
  });
}
