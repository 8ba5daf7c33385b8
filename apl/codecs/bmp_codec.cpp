// Our own BMP reader: core (OS/2 1.x), info and the V4/V5 headers; 1, 4 and 8 bits with a
// palette (uncompressed or run-length coded), 16 and 32 bits with or without bit-field masks,
// and 24 bits. Every size in the file is checked against the bytes actually there.
#include <algorithm>
#include <cstring>

#include "codec.h"

namespace codecs {
namespace {

// Turns a BMP held in memory into a Raster in two stages. OpenBmp runs ParseHeader, which checks
// the headers and fills a Header, and only a header that passes becomes a BmpImage. Decode then
// relies on those fields without checking them again: run-length data goes through DecodeRle, and
// the rest is unpacked row by row, with 16- and 32-bit samples scaled by Channel. The image points
// into the caller's bytes, so they must outlive it.
uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

struct Header {
  int width = 0;
  int height = 0;  // always positive here
  bool topDown = false;
  int bpp = 0;
  uint32_t compression = kRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (0: opaque)
  std::vector<PI_RGBQUAD> palette;
  size_t pixelOffset = 0;
};

// Position and width of a mask's bits, so a sample can be scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Counts the zeros below the mask, then the ones: 0x03E0 gives shift 5 and bits 5. A zero mask
  // must return early, or the first loop would never end.
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
  }
  uint8_t Get(uint32_t pixel) const {
    // Without this an absent channel would divide by zero below, since (1 << 0) - 1 is 0.
    if (!bits) return 0;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    // Scales to 0-255, rounded to nearest: with 5 bits, 16 becomes (4080 + 15) / 31 = 132 and 31
    // becomes 255.
    return uint8_t((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
  }
};

int ParseHeader(const uint8_t* d, size_t n, Header& h) {
  // 18 bytes cover the file header and the size field read next. A shorter file counts as
  // truncated whatever its signature.
  if (n < 18 || d[0] != 'B' || d[1] != 'M') return n < 18 ? IDP_ERR_TRUNCATED : IDP_ERR_FORMAT;
  const uint32_t infoSize = U32(d + 14);
  if (infoSize != 12 && infoSize < 40) return IDP_ERR_CORRUPT;
  // Added in 64 bits, so a huge infoSize cannot wrap round and pass. The fixed header fields read
  // below depend on this check.
  if (n < 14 + uint64_t(infoSize)) return IDP_ERR_TRUNCATED;
  const uint8_t* info = d + 14;
  int32_t height = 0;
  size_t paletteEntry = 4;
  // The core header has unsigned 16-bit sizes and three-byte palette entries. It has no
  // compression field, so the kRgb default stands, and its rows are never top-down.
  if (infoSize == 12) {
    h.width = U16(info + 4);
    height = U16(info + 6);
    h.bpp = U16(info + 10);
    paletteEntry = 3;
  } else {
    h.width = int32_t(U32(info + 4));
    height = int32_t(U32(info + 8));
    h.bpp = U16(info + 14);
    h.compression = U32(info + 16);
  }
  // INT32_MIN is refused because negating it below would overflow.
  if (h.width <= 0 || height == 0 || height == INT32_MIN) return IDP_ERR_CORRUPT;
  h.topDown = height < 0;
  h.height = height < 0 ? -height : height;
  if (PageTooLarge(uint64_t(h.width), uint64_t(h.height))) return IDP_ERR_TOO_LARGE;
  const bool validDepth =
      h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32;
  if (!validDepth) return IDP_ERR_CORRUPT;
  if ((h.compression == kRle8 && h.bpp != 8) || (h.compression == kRle4 && h.bpp != 4))
    return IDP_ERR_CORRUPT;
  if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4 &&
      h.compression != kBitFields && h.compression != kAlphaBitFields)
    return IDP_ERR_FORMAT;

  size_t cursor = 14 + infoSize;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    if (h.bpp != 16 && h.bpp != 32) return IDP_ERR_CORRUPT;
    // Larger headers hold the masks at this same offset, so three masks need 52 bytes and the
    // alpha mask 56.
    const uint8_t* masks = info + 40;
    if (infoSize == 40) {  // the masks follow the header
      const size_t extra = h.compression == kAlphaBitFields ? 16 : 12;
      if (n < cursor + extra) return IDP_ERR_TRUNCATED;
      masks = d + cursor;
      cursor += extra;
    } else if (infoSize < 52) {
      return IDP_ERR_CORRUPT;
    }
    for (int i = 0; i < 3; ++i) h.masks[i] = U32(masks + 4 * i);
    // The alpha mask: the fourth mask after an info header, or the V4/V5 header's own.
    if (infoSize == 40 ? h.compression == kAlphaBitFields : infoSize >= 56)
      h.masks[3] = U32(masks + 12);
  } else if (h.bpp == 16) {
    // The default 5-5-5 layout; the top bit belongs to no mask and is ignored. The alpha mask
    // stays 0, so the pixels are opaque.
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bpp == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  }

  if (h.bpp <= 8) {
    uint32_t count = infoSize >= 40 ? U32(info + 32) : 0;
    // Zero or too many colours means a full palette: a 4-bit file claiming 0 or 300 gets 16. A
    // smaller count is kept, and Decode clamps the indices to it.
    if (count == 0 || count > (1u << h.bpp)) count = 1u << h.bpp;
    if (n < cursor + count * paletteEntry) return IDP_ERR_TRUNCATED;
    h.palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = d + cursor + i * paletteEntry;
      h.palette[i] = PI_RGBQUAD{e[0], e[1], e[2], 0};
    }
  }
  h.pixelOffset = U32(d + 10);
  if (h.pixelOffset == 0 || h.pixelOffset < 14 + infoSize) return IDP_ERR_CORRUPT;
  // Leaves at least one byte of pixel data, so the end - pixels difference in Decode is positive.
  if (h.pixelOffset >= n) return IDP_ERR_TRUNCATED;
  return IDP_OK;
}

// Run-length coded pixels into an 8-bit index raster (file rows bottom-up unless topDown).
int DecodeRle(const Header& h, const uint8_t* p, const uint8_t* end, Raster& out) {
  int x = 0, y = 0;
  // Moves x on even outside the page, so a run past the right edge is dropped rather than carried
  // into the next row.
  auto put = [&](int index) {
    if (x < h.width && y < h.height) out.Row(h.topDown ? y : h.height - 1 - y)[x] = uint8_t(index);
    ++x;
  };
  const bool four = h.compression == kRle4;
  while (true) {
    if (end - p < 2) return IDP_ERR_TRUNCATED;
    const int count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      // Four-bit runs alternate the two nibbles, high one first: count 5 with value 0x12 gives 1,
      // 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return IDP_OK;
    } else if (value == 2) {
      if (end - p < 2) return IDP_ERR_TRUNCATED;
      // The skipped pixels are never written. They show index 0 because Allocate zeroes the
      // raster's own memory.
      x += p[0], y += p[1];
      p += 2;
    } else {
      const size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
      // Literal pixels are padded to a 16-bit boundary: five 4-bit pixels take 3 bytes, and p
      // moves on by 4.
      const size_t padded = (bytes + 1) & ~size_t(1);
      if (size_t(end - p) < padded) return IDP_ERR_TRUNCATED;
      for (int i = 0; i < value; ++i)
        put(four ? ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
      p += padded;
    }
    if (y >= h.height) return IDP_OK;
  }
}

class BmpImage final : public CodecImage {
 public:
  BmpImage(const uint8_t* data, size_t size, Header header)
      : CodecImage(data, size), h_(std::move(header)) {
    facts_.width = h_.width;
    facts_.height = h_.height;
    // Describes the decoded form: 16- and 32-bit files come out as 24 bits, so they report three
    // samples of 8 bits.
    facts_.bitsPerSample = h_.bpp <= 8 ? h_.bpp : 8;
    facts_.samplesPerPixel = h_.bpp <= 8 ? 1 : 3;
  }

  uint32_t FormatId() const override { return PI_FORMAT_ID('B', 'M', 'P', 0); }
  const ImageFacts& Facts() const override { return facts_; }

  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page != 0) return IDP_ERR_NO_PAGE;
    const bool indexed = h_.bpp <= 8;
    const uint8_t* pixels = data_ + h_.pixelOffset;
    const uint8_t* end = data_ + size_;
    const bool rle = h_.compression == kRle8 || h_.compression == kRle4;
    // A header may claim more rows than the file holds: check before allocating for them.
    const size_t stride = DibStride(h_.width, h_.bpp);
    // Run-length data is exempt because its length cannot be told from the page size; DecodeRle
    // checks as it reads.
    if (!rle && uint64_t(end - pixels) < uint64_t(stride) * uint64_t(h_.height))
      return IDP_ERR_TRUNCATED;
    if (!out.Allocate(h_.width, h_.height, indexed ? 8 : 24)) return IDP_ERR_TOO_LARGE;
    if (indexed) out.palette = h_.palette;
    if (rle) return DecodeRle(h_, pixels, end, out);

    const Channel red(h_.masks[0]), green(h_.masks[1]), blue(h_.masks[2]), alpha(h_.masks[3]);
    // An index past a short palette is clamped to its last colour. ParseHeader gives indexed pages
    // at least one entry, so this is not negative where it is used.
    const int palMax = int(h_.palette.size()) - 1;
    Progress progress(request.progress, request.progressContext);
    for (int fy = 0; fy < h_.height; ++fy) {
      const uint8_t* src = pixels + size_t(fy) * stride;
      uint8_t* dst = out.Row(h_.topDown ? fy : h_.height - 1 - fy);
      switch (h_.bpp) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / h_.bpp, mask = (1 << h_.bpp) - 1;
          for (int x = 0; x < h_.width; ++x) {
            // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 reads src[1] shifted
            // by 8 - 1 - 2 = 5.
            const int shift = (perByte - 1 - x % perByte) * h_.bpp;
            dst[x] = uint8_t(std::min((src[x / perByte] >> shift) & mask, palMax));
          }
          break;
        }
        case 24:
          std::memcpy(dst, src, size_t(h_.width) * 3);
          break;
        default:
          for (int x = 0; x < h_.width; ++x) {
            const uint32_t v = h_.bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
            // Transparency shows over white, as in every other format.
            const uint8_t a = alpha.bits ? alpha.Get(v) : 255;
            dst[3 * x + 0] = OverWhite(blue.Get(v), a);
            dst[3 * x + 1] = OverWhite(green.Get(v), a);
            dst[3 * x + 2] = OverWhite(red.Get(v), a);
          }
      }
      if ((fy & 255) == 255 && !progress.Report(fy + 1, h_.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

 private:
  Header h_;
  ImageFacts facts_;
};

}  // namespace

std::unique_ptr<CodecImage> OpenBmp(const uint8_t* data, size_t size, int& error) {
  Header h;
  error = ParseHeader(data, size, h);
  if (error != IDP_OK) return nullptr;
  return std::make_unique<BmpImage>(data, size, std::move(h));
}

}  // namespace codecs
