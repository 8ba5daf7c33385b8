#pragma once
// The standard codec plug-in's inside: one open image per handle, decoded by the format's
// library into a Raster, handed to the host as a packed DIB or row by row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/fit_size.h"
#include "plugins/plugin_abi.h"

namespace codecs {

// A decoded page in DIB pixel layout with top-down rows: 8 bits with a palette (grey or
// colour), 24 bits B G R, 16-bit greyscale, or 64 bits B G R A with 16 bits per channel.
// Given the host's allocator, the pixels are decoded straight into the block that becomes the
// packed DIB, so a whole-page decode makes no copy. Given the host's row target, they are
// decoded straight into the host's own bitmap, which the raster neither owns nor clears.
class Raster {
 public:
  using AllocFn = void* (*)(size_t);
  using FreeFn = void (*)(void*);

  Raster() = default;
  Raster(AllocFn alloc, FreeFn free) : alloc_(alloc), free_(free) {}
  explicit Raster(IDP_RowTargetS* target) : target_(target) {}
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  // Allocates the pixels (zeroed, except in the host's rows, which the decoder must fill with
  // every row); false (and nothing allocated) when the page is too large or the host refuses.
  bool Allocate(int w, int h, int bpp, uint32_t compressionCode = PI_BI_RGB);
  uint8_t* Row(int y) { return bits_ + ptrdiff_t(y) * rowStep_; }
  const uint8_t* Row(int y) const { return bits_ + ptrdiff_t(y) * rowStep_; }
  // Zeroes the pixel bytes of rows [y, height): what a decode that stopped early left unwritten.
  void ClearRowsFrom(int y);
  // The pixels as one block: not in the host's rows, which need not be one block.
  uint8_t* Bits() { return bits_; }
  size_t BitsSize() const { return stride * size_t(height); }
  void SetGreyPalette();

  // Completes the header and colour table in the host block and hands the block over: a
  // packed DIB with top-down rows. Null when the raster has no host block.
  void* ReleasePackedDib();

  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  uint32_t compression = PI_BI_RGB;  // PI_BI_GRAY16 or PI_BI_RGB64 for the deep forms
  std::vector<PI_RGBQUAD> palette;
  size_t stride = 0;

 private:
  AllocFn alloc_ = nullptr;
  FreeFn free_ = nullptr;
  IDP_RowTargetS* target_ = nullptr;
  uint8_t* block_ = nullptr;  // host block: header, room for 256 colours, pixels
  std::vector<uint8_t> storage_;
  uint8_t* bits_ = nullptr;
  ptrdiff_t rowStep_ = 0;
};

// Bytes of one DIB row: whole 32-bit words.
size_t DibStride(int width, int bitsPerPixel);

// Largest page we decode: beyond it a page is reported too large, not attempted.
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
bool PageTooLarge(uint64_t width, uint64_t height);

// Compositing over white, for pages with transparency shown on an opaque surface.
inline uint8_t OverWhite(uint8_t value, uint8_t alpha) {
  return uint8_t((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The same for 16-bit samples shown at 8 bits: composited at 16 bits and rounded once (a
// sample scaled to 8 bits first would be rounded twice). `weighted` is the colour already
// multiplied by alpha (value * alpha, or an associated sample * 65535).
inline uint8_t OverWhite16Weighted(uint64_t weighted, uint16_t alpha) {
  constexpr uint64_t kFull = 65535, kDivisor = kFull * 257;  // 16 bits of 16 bits to 8 bits
  // An associated sample above its alpha (a damaged file) stays within the 8 bits.
  return uint8_t(
      std::min<uint64_t>(255, (weighted + kFull * (kFull - alpha) + kDivisor / 2) / kDivisor));
}
inline uint8_t OverWhite16(uint16_t value, uint16_t alpha) {
  return OverWhite16Weighted(uint64_t(value) * alpha, alpha);
}

// The colour left where CMYK inks print on white paper, from the paper each ink leaves
// uncovered (255 - ink amount) for the colour and for black, rounded to the nearest step.
inline uint8_t InkedColour(unsigned colourLeft, unsigned blackLeft) {
  return uint8_t((colourLeft * blackLeft + 127) / 255);
}

// The caller's progress function with the decoder's cancel rule.
class Progress {
 public:
  Progress(PI_ProgressFn fn, void* context) : fn_(fn), context_(context) {}
  // False when the caller asked to stop.
  bool Report(int64_t done, int64_t total) {
    if (!fn_ || total <= 0) return true;
    return fn_(context_, int32_t(done * 10000 / total), 10000) != 0;
  }

 private:
  PI_ProgressFn fn_;
  void* context_;
};

// What a decode asks for.
struct DecodeRequest {
  int page = 0;
  int wantWidth = 0;  // 0 = the page's own
  int wantHeight = 0;
  bool raw = false;  // keep the page's own depth (16-bit samples included)
  PI_ProgressFn progress = nullptr;
  void* progressContext = nullptr;
};

struct ImageFacts {
  uint32_t flags = 0;
  int width = 0;
  int height = 0;
  int bitsPerSample = 8;
  int samplesPerPixel = 3;
  int pageCount = 1;
  uint32_t pageFlags = 0;  // of the one page of a single-page format (IDP_PAGE_GRAY, ...)
};

struct PageFacts {
  uint32_t flags = 0;
  int width = 0;
  int height = 0;
  int bitsPerSample = 8;
  int samplesPerPixel = 3;
  int frameDelay = 0;
};

// One open image. The bytes belong to the host and stay valid until the image is closed.
class CodecImage {
 public:
  CodecImage(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  virtual ~CodecImage() = default;
  CodecImage(const CodecImage&) = delete;
  CodecImage& operator=(const CodecImage&) = delete;

  virtual uint32_t FormatId() const = 0;
  virtual const ImageFacts& Facts() const = 0;
  // The default serves a single-page format: page 0 has the image's own facts.
  virtual int GetPageFacts(int page, PageFacts& out);
  virtual int Decode(const DecodeRequest& request, Raster& out) = 0;
  // True when Decode reaches the pixels only through Raster::Row and writes every row, so that
  // it may decode into the host's rows.
  virtual bool DecodesIntoRows() const { return false; }

  // Band decoding. The default decodes the whole page once and serves it row by row; a
  // codec whose library reads row by row overrides the three.
  virtual int StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout);
  virtual int NextBand(IDP_BandS& band);
  virtual void StopBands();

  // A colour profile the format's own library finds where exiv2 does not look; empty when
  // there is none.
  virtual std::vector<uint8_t> OwnColorProfile(int page);
  // The metadata of a page after the first, from that page's own directory (a chain freed
  // with FreeMetadataChain); null for a format that keeps none per page.
  virtual PI_MetadataItemS* PageMetadata(int /*page*/) { return nullptr; }
  // The page's orientation (1 to 8) where the format keeps one per page; 0 where only the
  // file's EXIF says it (for its first page).
  virtual int OwnOrientation(int /*page*/) { return 0; }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 protected:
  void FillLayout(const Raster& raster, IDP_BandLayoutS& layout) const;

  const uint8_t* data_;
  size_t size_;

 private:
  std::unique_ptr<Raster> bands_;  // whole page served row by row
  int nextRow_ = 0;
};

// Each format's opener: the image, or null with the decoder code that says why.
using Opener = std::unique_ptr<CodecImage> (*)(const uint8_t* data, size_t size, int& error);

std::unique_ptr<CodecImage> OpenJpeg(const uint8_t* data, size_t size, int& error);
std::unique_ptr<CodecImage> OpenPng(const uint8_t* data, size_t size, int& error);
std::unique_ptr<CodecImage> OpenTiff(const uint8_t* data, size_t size, int& error);
std::unique_ptr<CodecImage> OpenGif(const uint8_t* data, size_t size, int& error);
std::unique_ptr<CodecImage> OpenBmp(const uint8_t* data, size_t size, int& error);
std::unique_ptr<CodecImage> OpenWebp(const uint8_t* data, size_t size, int& error);

// The opener whose signature the bytes carry, or null.
Opener SniffFormat(const uint8_t* data, size_t size);

// A new metadata item with a copy of `size` bytes of its values (freed with the chain).
PI_MetadataItemS* NewMetadataItem(uint16_t tag, uint16_t type, uint32_t count, const uint8_t* bytes,
                                  size_t size);

// What each page of a multi-page file keeps in its own directory, read and written page by
// page: its texts, as ASCII items, and its XMP packet (tag 700, bytes).
inline constexpr uint16_t kPageTextTags[] = {270, 271, 272, 305, 306, 315, 316, 33432};
inline constexpr uint16_t kXmpPacketTag = 700;
// EXIF orientations: 1 as stored; 2 to 8 a page stored mirrored and/or turned. 5 to 8 swap
// the stored width and height.
bool OrientationTransposes(int orientation);
// The orientation item (tag 274) of a metadata chain; 1 when there is none or it is not 1-8.
int OrientationOf(const PI_MetadataItemS* chain);
// The image with each page presented upright by its orientation (one entry per page; a
// missing or unknown one counts as 1): the image itself when no page is turned.
std::unique_ptr<CodecImage> PresentUpright(std::unique_ptr<CodecImage> image,
                                           std::vector<int> orientations);

// Metadata of an encoded file, read through exiv2; empty lists when it has none.
struct FileMetadata {
  PI_MetadataItemS* items = nullptr;    // chain, freed with FreeMetadataChain
  PI_MetadataBlockS* blocks = nullptr;  // chain, freed with FreeBlockChain
  std::vector<uint8_t> iccProfile;      // as embedded
};
FileMetadata ReadFileMetadata(const uint8_t* data, size_t size);
void FreeMetadataChain(PI_MetadataItemS* chain);
void FreeBlockChain(PI_MetadataBlockS* chain);

// Writes bytes to a new file; false on any failure.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);

}  // namespace codecs
