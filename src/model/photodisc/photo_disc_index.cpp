#include "model/photodisc/photo_disc_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/dib.h"
#include "imaging/resize.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"
#include "plugins/image/image.h"

namespace model {

DWORD GetLE32(const BYTE* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
WORD GetLE16(const BYTE* p) {
  return WORD(p[0] | p[1] << 8);
}
void PutLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
void PutLE16(BYTE* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

namespace {

FILETIME GetFileTimeAt(const BYTE* p) {
  return FILETIME{GetLE32(p), GetLE32(p + 4)};
}
void PutFileTimeAt(BYTE* p, const FILETIME& t) {
  PutLE32(p, t.dwLowDateTime);
  PutLE32(p + 4, t.dwHighDateTime);
}

// Reads a file front to back and knows how many bytes are left, so that no length taken from
// the file is trusted beyond what the file holds.
class BoundedReader {
 public:
  // Only a regular file is read: opening a FIFO would wait for a writer.
  explicit BoundedReader(const std::string& path)
      : file_(platform::IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr) {
    if (!file_) return;
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    if (std::fseek(file_, 0, SEEK_END) == 0) size_ = std::max<long>(std::ftell(file_), 0);
    std::fseek(file_, 0, SEEK_SET);
  }
  ~BoundedReader() {
    if (file_) std::fclose(file_);
  }
  BoundedReader(const BoundedReader&) = delete;
  BoundedReader& operator=(const BoundedReader&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  UINT64 Left() const { return size_ > pos_ ? size_ - pos_ : 0; }
  bool Seek(UINT64 at) {
    if (std::fseek(file_, long(at), SEEK_SET) != 0) return false;
    pos_ = at;
    return true;
  }
  // All n bytes or false (what was there is consumed).
  bool Read(void* out, size_t n) {
    const size_t got = std::fread(out, 1, n, file_);
    pos_ += got;
    return got == n;
  }
  // A text of n bytes, refused (false) when n exceeds the bytes left or `limit`.
  bool ReadText(size_t n, size_t limit, std::string& out) {
    if (n > limit || n > Left()) return false;
    out.resize(n);
    return n == 0 || Read(out.data(), n);
  }

 private:
  std::FILE* file_ = nullptr;
  UINT64 size_ = 0;
  UINT64 pos_ = 0;
};

// One item after its fixed part was read: the three texts and, with flag bit 1, the fourth.
bool ReadItemTexts(BoundedReader& in, PictItem& item) {
  std::optional<std::string>* texts[4] = {&item.path, &item.second, &item.third, &item.fourth};
  const int count = (item.Flags() & PictItem::kHasFourthText) ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    BYTE length[2];
    if (!in.Read(length, 2)) return false;
    const WORD n = GetLE16(length);
    if (n == 0) continue;  // absent: null, not empty
    std::string text;
    if (!in.ReadText(n, n, text)) return false;
    *texts[i] = std::move(text);
  }
  return true;
}

}  // namespace

// ---- header and item ---------------------------------------------------------------------

PhotoDiscHeader::PhotoDiscHeader() {
  std::memcpy(bytes.data(), kPhotoDiscIndexMagic, 8);
  PutLE32(&bytes[kSizeAt], kSize);
}

FILETIME PhotoDiscHeader::NewestTime() const {
  return GetFileTimeAt(&bytes[kNewestTimeAt]);
}
void PhotoDiscHeader::SetNewestTime(const FILETIME& t) {
  PutFileTimeAt(&bytes[kNewestTimeAt], t);
}

std::string PhotoDiscHeader::Text(int at, int size) const {
  const char* p = reinterpret_cast<const char*>(&bytes[size_t(at)]);
  return std::string(p, strnlen(p, size_t(size)));
}

void PhotoDiscHeader::SetText(int at, int size, const std::string& text) {
  const std::string_view cut = platform::utf8::Cut(text, size_t(size - 1));
  std::memset(&bytes[size_t(at)], 0, size_t(size));
  std::memcpy(&bytes[size_t(at)], cut.data(), cut.size());
}

PictItem::PictItem() {
  PutLE32(&fixed[kSizeAt], kFixedSize);
  SetThumbnailRecord(false, -1);
  SetThumbnailRecord(true, -1);
  PutLE16(&fixed[188], 256);
  PutLE16(&fixed[190], 256);
  PutLE16(&fixed[192], 256);
}

FILETIME PictItem::FileTime() const {
  return GetFileTimeAt(&fixed[kFileTimeAt]);
}
void PictItem::SetFileTime(const FILETIME& t) {
  PutFileTimeAt(&fixed[kFileTimeAt], t);
}

UINT64 PictItem::FileSize() const {
  return UINT64(GetLE32(&fixed[kFileSizeAt])) | UINT64(GetLE32(&fixed[kFileSizeAt + 4])) << 32;
}
void PictItem::SetFileSize(UINT64 size) {
  PutLE32(&fixed[kFileSizeAt], DWORD(size));
  PutLE32(&fixed[kFileSizeAt + 4], DWORD(size >> 32));
}

void PictItem::SetPictureFacts(int width, int height, DWORD imageFlags, int bitsPerPixel,
                               DWORD formatId, int pages) {
  const auto word = [](int v) { return WORD(std::clamp(v, 0, 0xFFFF)); };
  PutLE16(&fixed[kWidthAt], word(width));
  PutLE16(&fixed[kHeightAt], word(height));
  fixed[kBitsAt] = BYTE(std::clamp(bitsPerPixel, 0, 255));
  PutLE16(&fixed[kPagesAt], word(pages));
  PutLE32(&fixed[kImageFlagsAt], imageFlags);
  PutLE32(&fixed[kFormatIdAt], formatId);
}

std::string ImageFolder::FullPath() const {
  if (parentPath.empty()) return name;
  if (parentPath.back() == '/') return parentPath + name;
  return parentPath + "/" + name;
}

std::string SiblingPath(const std::string& indexPath, const char* extension) {
  const size_t slash = indexPath.find_last_of('/');
  const size_t dot = indexPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? indexPath.substr(0, dot) : indexPath) + "." + extension;
}

// ---- the index ---------------------------------------------------------------------------

PhotoDiscIndex::PhotoDiscIndex() {
  ownsItems = 1;
  folders_.ownsItems = 1;
}

PhotoDiscIndex::~PhotoDiscIndex() {
  if (thumbnails_) thumbnails_->Close();
}

int PhotoDiscIndex::Load(int parts) {
  if (parts == kItemsPart && !headerValid_) parts = kHeaderPart | kItemsPart;
  int result = 0;
  {
    BoundedReader in(path_);
    if (!in.IsOpen()) return -1;
    if (parts & kHeaderPart) {
      PhotoDiscHeader header;
      headerValid_ = in.Read(header.bytes.data(), PhotoDiscHeader::kSize) &&
                     std::memcmp(header.bytes.data(), kPhotoDiscIndexMagic, 8) == 0;
      if (!headerValid_) return -1;  // the header in memory stays as it was
      header_ = header;
    }
    if (parts & kItemsPart) {
      RemoveAll();
      itemsLoaded_ = false;
      const DWORD count = header_.ItemCount();
      bool complete = in.Seek(PhotoDiscHeader::kSize);
      for (DWORD i = 0; complete && i < count; ++i) {
        auto item = std::make_unique<PictItem>();
        complete = in.Read(item->fixed.data(), PictItem::kFixedSize) && ReadItemTexts(in, *item);
        if (complete) Add(item.release());
      }
      itemsLoaded_ = complete;
    }
  }
  if (header_.Kind() == kOtherCD) result = LoadFolders();
  return result;
}

int PhotoDiscIndex::LoadFolders() {
  BoundedReader in(SiblingPath(path_, "DFT"));
  if (!in.IsOpen()) return -1;
  folders_.RemoveAll();
  BYTE start[12];
  if (!in.Read(start, sizeof start) || std::memcmp(start, kPhotoDiscFolderMagic, 8) != 0) return -1;
  const DWORD count = GetLE32(start + 8);
  for (DWORD i = 0; i < count; ++i) {
    BYTE head[ImageFolder::kHeadSize];
    if (!in.Read(head, sizeof head)) return -1;
    auto folder = std::make_unique<ImageFolder>();
    folder->selected = int(GetLE32(head));
    folder->picturesBelow = int(GetLE32(head + 4));
    folder->depth = int(GetLE32(head + 8));
    folder->parent = int(GetLE32(head + 12));
    // Both lengths come from the file: a text longer than its 260-byte field, or than what
    // the file still holds, is a damaged record and fails the load.
    if (!in.ReadText(GetLE32(head + 16), ImageFolder::kMaxText, folder->name) ||
        !in.ReadText(GetLE32(head + 20), ImageFolder::kMaxText, folder->parentPath))
      return -1;
    folders_.Add(folder.release());
  }
  return 0;
}

namespace {

// Where the thumbnail file of the index may stand: "NAME.DTF", then, while a file there is
// not one of ours, "NAME~1.DTF" and on.
constexpr int kThumbnailFilePlaces = 10;

std::string ThumbnailFilePlace(const std::string& indexPath, int place) {
  const std::string first = SiblingPath(indexPath, "DTF");
  if (place == 0) return first;
  return first.substr(0, first.size() - 4) + "~" + std::to_string(place) + ".DTF";
}

enum class Holder { kNothing, kOurs, kForeign };

// What stands at `path`: nothing, a file that starts with the thumbnail file's magic, or
// anything else (a folder, another program's file), which is never written over.
Holder WhatStandsAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Holder::kNothing : Holder::kForeign;
  if (!S_ISREG(st.st_mode)) return Holder::kForeign;
  const int fd = platform::OpenRegularFile(path);
  if (fd < 0) return Holder::kForeign;
  BYTE start[8];
  const bool ours = ::pread(fd, start, sizeof start, 0) == ssize_t(sizeof start) &&
                    std::memcmp(start, kPhotoDiscThumbnailMagic, sizeof start) == 0;
  ::close(fd);
  return ours ? Holder::kOurs : Holder::kForeign;
}

}  // namespace

int PhotoDiscIndex::OpenThumbnails() {
  if (thumbnails_) thumbnails_->Close();
  thumbnails_ = std::make_unique<foundation::RecordCacheFile>();
  thumbnails_->SetMagic(kPhotoDiscThumbnailMagic);
  // A file of ours is opened where it stands; a file the program did not make keeps its
  // bytes, and a new one is made at the next free place beside it.
  int result = foundation::RecordCacheFile::kCreateFailed;
  for (int place = 0; place < kThumbnailFilePlaces; ++place) {
    const std::string path = ThumbnailFilePlace(path_, place);
    const Holder holder = WhatStandsAt(path);
    if (holder == Holder::kForeign) continue;
    result = holder == Holder::kOurs
                 ? thumbnails_->Open(path, foundation::RecordCacheFile::kCheckMagic)
                 : thumbnails_->Create(path, 0, true);
    break;
  }
  if (result < 0) {
    thumbnails_.reset();
    return result;
  }
  return 0;
}

std::unique_ptr<plugins::Image> PhotoDiscIndex::GetThumbnail(PictItem* item, bool large,
                                                             double zoom, int width, int height) {
  (void)zoom;  // the decoders fit to the box; the zoom factor adds nothing to that here
  if (!thumbnails_ || !item) return nullptr;
  const int record = item->ThumbnailRecord(large);
  if (record == -1) return nullptr;
  const BYTE* data = nullptr;
  int kind = 0, length = 0;
  if (thumbnails_->GetRecord(record, &data, &kind, &length) != 0 ||
      (kind != kThumbDib && kind != kThumbJpeg)) {
    item->SetThumbnailRecord(large, -1);  // not asked of the file again
    changed_ = true;
    return nullptr;
  }
  if (kind == kThumbDib) return DibThumbnail(data, length, width, height);
  // The record's bytes stay valid only while the file is open: the image gets a copy.
  struct OwnedBytes : plugins::MemoryImageSource {
    explicit OwnedBytes(std::vector<BYTE> bytes)
        : plugins::MemoryImageSource(nullptr, 0, "img.jpg"), block(std::move(bytes)) {
      data_ = block.data();
      size_ = available_ = block.size();
    }
    std::vector<BYTE> block;
  };
  auto image = std::make_unique<plugins::Image>(
      std::make_unique<OwnedBytes>(std::vector<BYTE>(data, data + length)));
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = 24;
  params.ditherMode = 0;
  if (!image->DecodePage(params)) return nullptr;
  return image;
}

std::unique_ptr<plugins::Image> PhotoDiscIndex::DibThumbnail(const BYTE* data, int length,
                                                             int width, int height) {
  if (length < int(sizeof(imaging::BITMAPINFOHEADER))) return nullptr;
  imaging::BITMAPINFOHEADER bih;
  std::memcpy(&bih, data, sizeof bih);
  int colours = 0;
  if (bih.biBitCount == 8) {
    if (bih.biClrUsed > 256) return nullptr;  // no 8-bit picture has more colours
    colours = bih.biClrUsed == 0 ? 256 : int(bih.biClrUsed);
  } else if (bih.biBitCount != 24) {
    return nullptr;
  }
  const std::int64_t w = bih.biWidth;
  const std::int64_t h = bih.biHeight < 0 ? -std::int64_t(bih.biHeight) : bih.biHeight;
  if (w <= 0 || h <= 0 || bih.biCompression != 0) return nullptr;
  const std::int64_t stride = ((w * bih.biBitCount + 31) / 32) * 4;
  // Every size is bounded by the record's bytes, the rows compared by division: a hostile
  // width and height make a product past any integer.
  const std::int64_t rowBytes = std::int64_t(length) - std::int64_t(sizeof bih) - 4 * colours;
  if (rowBytes < 0 || rowBytes / stride < h) return nullptr;
  const BYTE* palette = data + sizeof bih;
  const BYTE* pixels = palette + 4 * colours;
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(int(w), int(h), bih.biBitCount, colours,
              reinterpret_cast<const imaging::RGBQUAD*>(palette),
              bih.biHeight > 0 ? pixels : nullptr);
  if (dib->IsEmpty()) return nullptr;
  if (bih.biHeight < 0) {  // top-down rows
    for (std::int64_t y = 0; y < h; ++y)
      std::memcpy(dib->RowFromTop(int(y)), pixels + y * stride, size_t(stride));
  }
  if ((width > 0 && w > width) || (height > 0 && h > height)) {
    const double scale = std::min(width > 0 ? double(width) / double(w) : 1.0,
                                  height > 0 ? double(height) / double(h) : 1.0);
    const int fw = std::max(1, int(double(w) * scale + 0.5));
    const int fh = std::max(1, int(double(h) * scale + 0.5));
    std::unique_ptr<imaging::Dib> fitted(imaging::ResizeDib(dib.get(), fw, fh, 0));
    if (!fitted) return nullptr;
    dib = std::move(fitted);
  }
  auto image = std::make_unique<plugins::Image>();
  if (!image->SetPageFromDib(dib.get())) return nullptr;
  return image;
}

}  // namespace model
