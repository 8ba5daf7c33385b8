#pragma once
// The index of a photo disc: a header with the disc's identity, one PictItem per picture and,
// for an other CD, the disc's folder table; loaded from the index file, its ".DFT" folder
// file and its ".DTF" thumbnail file. The index and folder files are only read: every
// length and count in them is checked against the bytes left and the field it fills, and a
// record that does not fit fails the load. The thumbnail file is a RecordCacheFile opened
// for update (reading a record stamps its access time).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/containers/table.h"
#include "foundation/util/record_cache_file.h"
#include "platform/wintypes.h"

namespace plugins {
class Image;
}

namespace model {

inline constexpr BYTE kPhotoDiscIndexMagic[8] = {0x5E, 0x71, 0x9B, 0x2C, 0x44, 0xE8, 0x0F, 0xB0};
inline constexpr BYTE kPhotoDiscThumbnailMagic[8] = {0x5E, 0x71, 0x9B, 0x2C,
                                                     0x44, 0xE8, 0x0F, 0xB1};
inline constexpr BYTE kPhotoDiscFolderMagic[8] = {0x5E, 0x71, 0x9B, 0x2C, 0x44, 0xE8, 0x0F, 0xB2};

enum DiscKind : int { kNoDisc = 0, kPhotoCD = 1, kPictureCD = 2, kOtherCD = 3 };

// Little-endian fields of a stored block.
DWORD GetLE32(const BYTE* p);
WORD GetLE16(const BYTE* p);
void PutLE32(BYTE* p, DWORD v);
void PutLE16(BYTE* p, WORD v);

// The 5648-byte header, kept exactly as read.
struct PhotoDiscHeader {
  static constexpr int kSize = 5648;
  static constexpr int kLabelSize = 12;
  static constexpr int kDiscIdSize = 32;
  static constexpr int kDiscNameSize = 112;
  static constexpr int kRootPathSize = 260;
  enum Offset {
    kMagicAt = 0,
    kSizeAt = 8,
    kFlagsAt = 12,
    kKindAt = 16,
    kSerialAt = 20,
    kLabelAt = 24,
    kDiscIdAt = 36,
    kItemCountAt = 68,
    kNewestTimeAt = 72,
    kDiscNameAt = 160,
    kRootPathAt = 272
  };
  std::array<BYTE, kSize> bytes{};

  PhotoDiscHeader();
  DWORD Flags() const { return GetLE32(&bytes[kFlagsAt]); }
  void SetFlags(DWORD v) { PutLE32(&bytes[kFlagsAt], v); }
  int Kind() const { return int(GetLE32(&bytes[kKindAt])); }
  void SetKind(int kind) { PutLE32(&bytes[kKindAt], DWORD(kind)); }
  DWORD Serial() const { return GetLE32(&bytes[kSerialAt]); }
  void SetSerial(DWORD v) { PutLE32(&bytes[kSerialAt], v); }
  DWORD ItemCount() const { return GetLE32(&bytes[kItemCountAt]); }
  void SetItemCount(DWORD n) { PutLE32(&bytes[kItemCountAt], n); }
  FILETIME NewestTime() const;
  void SetNewestTime(const FILETIME& t);
  // NUL-terminated texts of fixed fields (a field without a NUL ends at its size).
  std::string Label() const { return Text(kLabelAt, kLabelSize); }
  void SetLabel(const std::string& text) { SetText(kLabelAt, kLabelSize, text); }
  std::string DiscId() const { return Text(kDiscIdAt, kDiscIdSize); }
  void SetDiscId(const std::string& text) { SetText(kDiscIdAt, kDiscIdSize, text); }
  std::string DiscName() const { return Text(kDiscNameAt, kDiscNameSize); }
  std::string RootPath() const { return Text(kRootPathAt, kRootPathSize); }
  void SetRootPath(const std::string& text) { SetText(kRootPathAt, kRootPathSize, text); }

 private:
  std::string Text(int at, int size) const;
  // Cut to size - 1 bytes, never inside a UTF-8 sequence, and NUL-padded.
  void SetText(int at, int size, const std::string& text);
};

// One picture of the disc: four texts (absent ones are null, not empty) and the 228-byte
// fixed part.
struct PictItem {
  static constexpr int kFixedSize = 228;
  enum Offset {
    kSizeAt = 0,
    kFlagsAt = 4,
    kNumberAt = 8,
    kSmallThumbAt = 12,
    kLargeThumbAt = 16,
    kFileTimeAt = 20,
    kWidthAt = 196,
    kHeightAt = 198,
    kBitsAt = 200,
    kPagesAt = 202,
    kFileSizeAt = 204,
    kImageFlagsAt = 212,
    kFormatIdAt = 216
  };
  enum Flags : DWORD { kHasFileTime = 1, kHasFourthText = 2 };

  std::optional<std::string> path, second, third, fourth;
  std::array<BYTE, kFixedSize> fixed{};

  PictItem();  // the fixed part of a new item: its size, no thumbnails, the three 256s
  DWORD Flags() const { return GetLE32(&fixed[kFlagsAt]); }
  void SetFlags(DWORD v) { PutLE32(&fixed[kFlagsAt], v); }
  int PictureNumber() const { return int(GetLE32(&fixed[kNumberAt])); }
  void SetPictureNumber(int n) { PutLE32(&fixed[kNumberAt], DWORD(n)); }
  int ThumbnailRecord(bool large) const {
    return int(GetLE32(&fixed[large ? kLargeThumbAt : kSmallThumbAt]));
  }
  void SetThumbnailRecord(bool large, int record) {
    PutLE32(&fixed[large ? kLargeThumbAt : kSmallThumbAt], DWORD(record));
  }
  FILETIME FileTime() const;
  void SetFileTime(const FILETIME& t);
  int Width() const { return GetLE16(&fixed[kWidthAt]); }
  int Height() const { return GetLE16(&fixed[kHeightAt]); }
  int BitsPerPixel() const { return fixed[kBitsAt]; }
  int PageCount() const { return GetLE16(&fixed[kPagesAt]); }
  UINT64 FileSize() const;
  DWORD ImageFlags() const { return GetLE32(&fixed[kImageFlagsAt]); }
  DWORD FormatId() const { return GetLE32(&fixed[kFormatIdAt]); }
  // Picture facts as the scans store them (sizes beyond 65535 are kept at 65535).
  void SetPictureFacts(int width, int height, DWORD imageFlags, int bitsPerPixel, DWORD formatId,
                       int pages);
  void SetFileSize(UINT64 size);
};

// One folder of an other CD's folder table.
struct ImageFolder {
  static constexpr int kHeadSize = 24;
  static constexpr int kMaxText = 259;  // name and parent path fields hold 260 bytes with NUL
  std::string name;
  int selected = 0;
  int parent = 0;
  std::string parentPath;
  int depth = 0;
  void* treeItem = nullptr;  // the dialog's item (not stored)
  int onSelectedPath = 0;    // not stored
  int picturesBelow = 0;

  // The folder's own path: the parent path joined with the name.
  std::string FullPath() const;
};

// Replaces the index path's extension ("x.idx" -> "x.DFT").
std::string SiblingPath(const std::string& indexPath, const char* extension);

class PhotoDiscIndex : public foundation::Table<PictItem> {
 public:
  enum Parts { kHeaderPart = 1, kItemsPart = 2 };
  enum ThumbnailType { kThumbDib = 1, kThumbJpeg = 2 };

  PhotoDiscIndex();
  ~PhotoDiscIndex() override;

  void SetPath(const std::string& path) { path_ = path; }
  const std::string& GetPath() const { return path_; }
  // 0, or -1 when a file cannot be opened, the header is bad or the folder file is bad (a
  // record that does not fit in the bytes present or in its field counts as bad). A short
  // item read leaves the items read so far and ItemsLoaded() false.
  int Load(int parts);
  // 0, or the negative result of creating a new empty thumbnail file when even that failed.
  int OpenThumbnails();
  // A new image of the item's small or large thumbnail fitted to width x height, or null.
  std::unique_ptr<plugins::Image> GetThumbnail(PictItem* item, bool large, double zoom, int width,
                                               int height);

  PhotoDiscHeader& Header() { return header_; }
  const PhotoDiscHeader& Header() const { return header_; }
  foundation::Table<ImageFolder>& Folders() { return folders_; }
  bool HeaderValid() const { return headerValid_; }
  bool ItemsLoaded() const { return itemsLoaded_; }
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  bool HasThumbnailFile() const { return thumbnails_ != nullptr; }

 private:
  int LoadFolders();
  std::unique_ptr<plugins::Image> DibThumbnail(const BYTE* data, int length, int width, int height);

  PhotoDiscHeader header_;
  foundation::Table<ImageFolder> folders_;
  std::string path_;
  bool headerValid_ = false;
  bool itemsLoaded_ = false;
  bool changed_ = false;
  std::unique_ptr<foundation::RecordCacheFile> thumbnails_;
};

}  // namespace model
