/*
 * Supplies the pixel buffer that decoders fill, a default way to deliver a page row by row,
 * whole-file writing, and the choice of a codec from a file's first bytes. Allocate picks one of
 * three homes for the pixels, and the other Raster methods then work on whichever it chose. The
 * default StartBands decodes the full page into a Raster, NextBand lends out its rows from the top
 * down, and StopBands frees it. SniffFormat returns an opener function, not an opened image.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "codec.h"

namespace codecs {

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
size_t DibStride(int width, int bitsPerPixel) {
  return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4;
}

// The limits on each side come before the product, so width * height stays below 2^62 and cannot
// wrap.
bool PageTooLarge(uint64_t width, uint64_t height) {
  return width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
         width * height > kMaxPixels;
}

namespace {
constexpr size_t kHeaderBytes = sizeof(PI_BITMAPINFOHEADER);
constexpr size_t kTableBytes = 256 * sizeof(PI_RGBQUAD);
}  // namespace

Raster::~Raster() {
  if (block_ && free_) free_(block_);
}

// The size fields are set only on success. A target takes precedence over an allocator, and plain
// storage is the last resort.
bool Raster::Allocate(int w, int h, int bpp, uint32_t compressionCode) {
  if (w <= 0 || h <= 0 || PageTooLarge(uint64_t(w), uint64_t(h))) return false;
  const size_t rowBytes = DibStride(w, bpp);
  const size_t bytes = rowBytes * size_t(h);
  if (target_) {
    IDP_BandLayoutS& layout = target_->layout;
    layout.flags = IDP_BAND_TOP_DOWN;
    layout.width = w;
    layout.height = h;
    layout.bitsPerPixel = bpp;
    int64_t step = 0;
    bits_ = target_->prepare ? target_->prepare(target_->context, &layout, &step) : nullptr;
    const auto used = int64_t((size_t(w) * size_t(bpp) + 7) / 8);
    // A negative step is valid and walks upwards through memory, but its magnitude must cover a
    // row's used bytes. For 10 pixels of 24 bits, 30 and -30 pass, while 29 and the initial 0 are
    // refused.
    if (!bits_ || (step > -used && step < used)) {
      bits_ = nullptr;
      return false;
    }
    rowStep_ = ptrdiff_t(step);
  } else if (alloc_) {
    // The palette is not known yet, so room for 256 colours is kept; ReleasePackedDib closes what
    // is left over.
    const size_t table = bpp <= 8 ? kTableBytes : 0;
    block_ = static_cast<uint8_t*>(alloc_(kHeaderBytes + table + bytes));
    if (!block_) return false;
    bits_ = block_ + kHeaderBytes + table;
    std::memset(bits_, 0, bytes);
  } else {
    try {
      storage_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    bits_ = storage_.data();
  }
  if (!target_) rowStep_ = ptrdiff_t(rowBytes);
  width = w;
  height = h;
  bitsPerPixel = bpp;
  compression = compressionCode;
  stride = rowBytes;
  return true;
}

// Works only for pixels placed in a block from alloc_, otherwise returns null. The caller takes
// over the block, and clearing block_ keeps the destructor from freeing it.
void* Raster::ReleasePackedDib() {
  if (!block_) return nullptr;
  PI_BITMAPINFOHEADER header{};
  header.biSize = kHeaderBytes;
  header.biWidth = width;
  // A negative height marks the rows as stored top-down.
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = uint16_t(bitsPerPixel);
  header.biCompression = compression;
  header.biSizeImage = uint32_t(std::min<size_t>(BitsSize(), 0xFFFFFFFFu));
  header.biXPelsPerMeter = header.biYPelsPerMeter = 2835;  // 72 dots per inch
  const size_t colours = bitsPerPixel <= 8 ? std::min<size_t>(palette.size(), 256) : 0;
  header.biClrUsed = uint32_t(colours);
  std::memcpy(block_, &header, kHeaderBytes);
  if (bitsPerPixel <= 8) {
    std::memcpy(block_ + kHeaderBytes, palette.data(), colours * sizeof(PI_RGBQUAD));
    // The pixels follow the colours actually used: close the gap left for 256.
    if (colours < 256)
      std::memmove(block_ + kHeaderBytes + colours * sizeof(PI_RGBQUAD), bits_, BitsSize());
  }
  void* handed = block_;
  block_ = nullptr;
  bits_ = nullptr;
  return handed;
}

// Clears row by row because rowStep_ may be negative or wider than the row; bytes beyond the used
// ones are left alone.
void Raster::ClearRowsFrom(int y) {
  if (!bits_) return;
  const size_t used = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
  for (y = std::max(y, 0); y < height; ++y) std::memset(Row(y), 0, used);
}

void Raster::SetGreyPalette() {
  palette.resize(256);
  for (int i = 0; i < 256; ++i) palette[i] = PI_RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

int CodecImage::GetPageFacts(int page, PageFacts& out) {
  if (page != 0) return IDP_ERR_NO_PAGE;
  const ImageFacts& facts = Facts();
  out.flags = facts.pageFlags;
  out.width = facts.width;
  out.height = facts.height;
  out.bitsPerSample = facts.bitsPerSample;
  out.samplesPerPixel = facts.samplesPerPixel;
  return IDP_OK;
}

void CodecImage::FillLayout(const Raster& raster, IDP_BandLayoutS& layout) const {
  layout.flags = IDP_BAND_TOP_DOWN;
  layout.width = raster.width;
  layout.height = raster.height;
  layout.bitsPerPixel = raster.bitsPerPixel;
  layout.colorCount = int32_t(raster.palette.size());
  for (size_t i = 0; i < raster.palette.size() && i < 256; ++i)
    layout.palette[i] = raster.palette[i];
}

// bands_ is replaced only after a successful decode.
int CodecImage::StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout) {
  auto raster = std::make_unique<Raster>();
  int rc = Decode(request, *raster);
  if (rc != IDP_OK) return rc;
  FillLayout(*raster, layout);
  bands_ = std::move(raster);
  nextRow_ = 0;
  return IDP_OK;
}

int CodecImage::NextBand(IDP_BandS& band) {
  if (!bands_ || nextRow_ >= bands_->height) return IDP_ERR_BUSY;
  const int y = nextRow_++;
  band.left = 0;
  band.top = y;
  band.right = bands_->width;
  band.bottom = y + 1;
  // Points into the raster held by bands_, so it is valid only until that raster is released or
  // replaced.
  band.pixels = bands_->Row(y);
  band.rowsDone = y + 1;
  band.rowsTotal = bands_->height;
  band.workDone = y + 1;
  band.workTotal = bands_->height;
  return IDP_OK;
}

void CodecImage::StopBands() {
  bands_.reset();
  nextRow_ = 0;
}

std::vector<uint8_t> CodecImage::OwnColorProfile(int) {
  return {};
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  if (!path || !*path) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes and can fail by itself, so its result counts too; it stands
  // first so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path);
  return ok;
}

namespace {

// Bytes that are only the start of a signature: a file cut before its header ended.
std::unique_ptr<CodecImage> OpenCut(const uint8_t*, size_t, int& error) {
  error = IDP_ERR_TRUNCATED;
  return nullptr;
}

bool StartsASignature(const uint8_t* d, size_t n) {
  // '?' stands for any byte (the RIFF chunk size).
  static const char* const kSignatures[] = {
      "\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n", "II*", "MM\0*", "GIF87a",
      "GIF89a",       "RIFF????WEBP",      "BM"};
  // Lengths are listed because the signatures contain zero bytes: the fourth byte of "II*" is the
  // literal's own terminator.
  static const size_t kLengths[] = {3, 8, 4, 4, 6, 6, 12, 2};
  for (size_t s = 0; s < std::size(kSignatures); ++s) {
    // Only inputs shorter than a signature can be a cut one; "GI" matches GIF87a here.
    if (n >= kLengths[s]) continue;
    bool match = true;
    for (size_t i = 0; i < n && match; ++i)
      match = kSignatures[s][i] == '?' || uint8_t(kSignatures[s][i]) == d[i];
    if (match) return true;
  }
  return false;
}

}  // namespace

Opener SniffFormat(const uint8_t* d, size_t n) {
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return &OpenJpeg;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return &OpenPng;
  if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0))
    return &OpenTiff;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
    return &OpenGif;
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0)
    return &OpenWebp;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return &OpenBmp;
  // Comes last, so a complete signature wins over the beginning of a longer one.
  if (n > 0 && StartsASignature(d, n)) return &OpenCut;
  return nullptr;
}

}  // namespace codecs
