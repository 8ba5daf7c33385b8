#pragma once
// The standard codec plug-in's writing side: a page handed in by the host read as top-down
// rows, each format's options block, the encoders themselves and the metadata writer.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace codecs {

// DibPixelFormat codes the encoders list (bit 64 grey palette, bit 128 colour palette).
enum PixelCode : uint32_t {
  kBW = 65,
  kGrey4 = 68,
  kGrey8 = 72,
  kPal1 = 129,
  kPal4 = 132,
  kPal8 = 136,
  kRgb555 = 37,
  kRgb24 = 40,
  kRgb64 = 48,  // B G R A, 16 bits each (biCompression 1001)
  kGrey16 = 80,
};

// A page record's pixels, checked and read row by row from the top.
class PageView {
 public:
  // IEP_OK, or the code that says why the record cannot be read. With `rows` the pixels come
  // from there (the record's bits are not used) and are asked for once each, from the top.
  int Read(const IEP_PageS* page, const IEP_RowSourceS* rows = nullptr);

  // Row y (from the top); null when a row source has none.
  const uint8_t* Row(int y) const {
    if (rows_) return static_cast<const uint8_t*>(rows_->next(rows_->context, y));
    return bits_ + ptrdiff_t(bottomUp_ ? height - 1 - y : y) * ptrdiff_t(stride);
  }
  // The rows come one at a time: each is read once, in order, and the page cannot be scanned
  // ahead (HasAlpha).
  bool Streamed() const { return rows_ != nullptr; }
  bool HasPalette() const { return bpp <= 8; }
  bool IsGreyPalette() const { return (format & 64) != 0; }
  // The sample value of pixel x of a palette row (1, 4 or 8 bits).
  uint8_t Index(const uint8_t* row, int x) const;
  // True when the palette is the grey ramp of its size, so indices are grey levels.
  bool IsGreyRamp() const;
  // True when a pixel of a 64-bit page is not fully opaque.
  bool HasAlpha() const;

  int width = 0;
  int height = 0;
  int bpp = 0;
  uint32_t format = 0;
  size_t stride = 0;
  std::vector<PI_RGBQUAD> palette;  // 1 << bpp entries for palette pages
  const PI_MetadataItemS* metadata = nullptr;
  const PI_MetadataBlockS* embedded = nullptr;
  std::vector<uint8_t> profile;  // ICC bytes read from the page's profile file

 private:
  const uint8_t* bits_ = nullptr;
  const IEP_RowSourceS* rows_ = nullptr;
  bool bottomUp_ = true;
};

// The caller's progress pair with the encoder's cancel rule.
class EncodeProgress {
 public:
  explicit EncodeProgress(const IEP_ProgressS* progress) : progress_(progress) {}
  // False when the caller asked to stop.
  bool Report(int64_t done, int64_t total) const {
    if (!progress_ || !progress_->function || total <= 0) return true;
    return progress_->function(progress_->context, int32_t(done * 10000 / total), 10000) != 0;
  }

 private:
  const IEP_ProgressS* progress_;
};

// ---- options blocks: {size, flags, ...}; a block of another size is refused (-11) ----

struct JpegOptions {
  uint32_t size = sizeof(JpegOptions);
  uint32_t flags = 0;
  int32_t quality = 90;     // 1..100
  int32_t progressive = 0;  // 1: progressive scans
  int32_t subsampling = 0;  // chroma: 0 4:2:0, 1 4:2:2, 2 4:4:4
};

struct PngOptions {
  uint32_t size = sizeof(PngOptions);
  uint32_t flags = 0;
  int32_t compression = 6;  // zlib level 0..9
  int32_t interlace = 0;    // 1: Adam7
  int32_t palette = 1;      // palette pages may stay palette pages
  int32_t deep = 1;         // 16-bit samples may stay 16-bit
};

enum TiffCompression : int32_t {
  kTiffNone = 0,
  kTiffLzw = 1,
  kTiffDeflate = 2,
  kTiffJpeg = 3,
};

struct TiffOptions {
  uint32_t size = sizeof(TiffOptions);
  uint32_t flags = 0;
  int32_t compression = kTiffLzw;
  int32_t jpegQuality = 90;  // with kTiffJpeg
  int32_t deep = 1;          // 16-bit samples may stay 16-bit
};

struct WebpOptions {
  uint32_t size = sizeof(WebpOptions);
  uint32_t flags = 0;
  int32_t lossless = 0;
  int32_t quality = 80;  // 0..100
};

struct GifOptions {
  uint32_t size = sizeof(GifOptions);
  uint32_t flags = 0;
  int32_t interlace = 0;
  int32_t frameDelay = 100;  // milliseconds between frames of a multi-frame file
};

// The options of `formatId` from a caller's block: the defaults for a null block, false for a
// block whose size field is not the format's.
template <typename Options>
bool OptionsFrom(const void* block, Options& out) {
  out = Options{};
  if (!block) return true;
  uint32_t size = 0;
  __builtin_memcpy(&size, block, sizeof size);
  if (size != sizeof(Options)) return false;
  __builtin_memcpy(&out, block, sizeof(Options));
  return true;
}

// ---- the encoders: bytes of a whole file, or a code ----

int EncodeBmp(const PageView& page, const EncodeProgress& progress, std::vector<uint8_t>& out);
int EncodePng(const PageView& page, const PngOptions& options, const EncodeProgress& progress,
              std::vector<uint8_t>& out);
// A PNG file with the page's metadata written at `path` as it is encoded, a row at a time
// into a temporary file beside it: only the page and the library's working rows are held,
// never the file. The same bytes as EncodePng with WriteMetadataInto; IEP_OK or a code.
int WritePngFile(const char* path, const PageView& page, const PngOptions& options,
                 const EncodeProgress& progress);
// Whether WritePngFile takes the page's rows one at a time (Streamed): not when it reads a
// row twice (interlacing) or scans the page first (64-bit colour, for its alpha).
bool PngTakesRows(const PageView& page, const PngOptions& options);
int EncodeJpeg(const PageView& page, const JpegOptions& options, const EncodeProgress& progress,
               std::vector<uint8_t>& out);
int EncodeWebp(const PageView& page, const WebpOptions& options, const EncodeProgress& progress,
               std::vector<uint8_t>& out);

// A copy of a metadata chain that outlives the host's call.
class OwnedMetadata {
 public:
  void CopyFrom(const PI_MetadataItemS* chain);
  const PI_MetadataItemS* Chain() const { return items_.empty() ? nullptr : items_.data(); }

 private:
  std::vector<PI_MetadataItemS> items_;
  std::vector<std::vector<uint8_t>> values_;
};

// A TIFF file written page by page into a temporary file beside the target, which replaces
// the target at Close; dropped without Close, it leaves the target as it was.
class TiffWriter {
 public:
  ~TiffWriter();
  int Open(const char* path);
  int AddPage(const PageView& page, const TiffOptions& options, const EncodeProgress& progress);
  // Whether AddPage takes the page's rows one at a time (not a 64-bit page: its alpha is
  // found by scanning it first).
  static bool TakesRows(const PageView& page) { return page.bpp != 64; }
  // Page `page` of the TIFF file `source` as the next page, its strips or tiles copied as
  // they are stored, with `metadata` as its metadata; IEP_ERR_NOT_IMPLEMENTED for a page
  // whose stored form cannot be carried over unchanged (JPEG compressed).
  int CopyPage(const char* source, int page, const PI_MetadataItemS* metadata);
  int Close();

 private:
  void Discard();

  void* tif_ = nullptr;
  int pages_ = 0;
  std::string path_;
  std::string temp_;
  OwnedMetadata firstPageMetadata_;  // written through exiv2 once the file is complete
  // Whether the first page's pixels were written here, upright; a page copied as stored
  // keeps the orientation its metadata gives, the tag that goes with its stored data.
  bool firstPageUpright_ = true;
};

// A GIF file: frames collected, written whole at Close.
class GifWriter {
 public:
  int AddFrame(const PageView& page, const GifOptions& options, const EncodeProgress& progress);
  int Write(std::vector<uint8_t>& out) const;

 private:
  struct Frame {
    int width = 0;
    int height = 0;
    int delay = 0;
    bool interlace = false;
    std::vector<PI_RGBQUAD> palette;
    std::vector<uint8_t> indices;
  };
  std::vector<Frame> frames_;
};

// ---- metadata ----

// exiv2's process-wide set-up (done once, shared with the metadata reader).
void PrepareMetadataLibrary();

// Puts the page's metadata items, and its ICC profile where the format carries one, into an
// encoded file held in memory (JPEG, PNG, WebP). With `upright` the orientation item says 1:
// the pixels were just encoded, and every page the host hands over stands upright (the
// decoders present pages turned by their tag). IEP_OK, or a code.
int WriteMetadataInto(std::vector<uint8_t>& file, const PI_MetadataItemS* items,
                      const std::vector<uint8_t>& profile, bool replaceAll, bool upright);

// Puts the metadata items into the first page of a finished file on disk (TIFF). With
// `upright` the orientation item says 1: the pixels were written upright, as the file's own
// orientation tag (the same tag in a TIFF) already says.
int WriteMetadataToPath(const std::string& path, const PI_MetadataItemS* items, bool replaceAll,
                        bool upright);

// A new empty temporary file beside `path` (its descriptor, the name in `temp`), -1 on
// failure; CommitTemp gives it the target's mode, syncs it and renames it over `path`
// (IEP_OK, or IEP_ERR_WRITE with the temporary file removed).
int CreateTempBeside(const char* path, std::string& temp);
int CommitTemp(const std::string& temp, const char* path);

// Writes bytes to `path` through a temporary file in the same folder renamed over it, so a
// failure never leaves a truncated file behind. IEP_OK or IEP_ERR_WRITE.
int ReplaceFile(const char* path, const std::vector<uint8_t>& bytes);

// A file written piece by piece as an encoder makes it, through a temporary file beside the
// target that Commit renames over it (synced first); dropped without Commit, or after a
// failed write, the temporary file is removed and the target stays as it was.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // IEP_OK; IEP_ERR_PARAM without a path, IEP_ERR_WRITE when the file cannot be made.
  int Open(const char* path);
  // False once a write failed.
  bool Write(const uint8_t* data, size_t size);
  // IEP_OK or IEP_ERR_WRITE.
  int Commit();

 private:
  static constexpr size_t kSlice = size_t(1) << 20;
  bool Flush();
  bool Put(const uint8_t* data, size_t size);

  int fd_ = -1;
  bool failed_ = false;
  std::string temp_, path_;
  std::vector<uint8_t> buffer_;
  size_t written_ = 0, started_ = 0;  // bytes written; bytes the disk was told to start on
};

// The whole file at `path`; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t limit);

}  // namespace codecs
