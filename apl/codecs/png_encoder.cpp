// PNG through libpng: palette pages stay palette pages (or grey when their table is a plain
// ramp), 24-bit pages are RGB, 16-bit grey and 64-bit colour keep 16 bits per sample; a
// 64-bit page whose alpha is not all opaque keeps its alpha channel.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <functional>

#include "encoder.h"

namespace codecs {
namespace {

// Where the encoder's bytes go as they are made; false: they could not be kept.
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

void Append(png_structp png, png_bytep data, png_size_t length) {
  const auto* sink = static_cast<const ByteSink*>(png_get_io_ptr(png));
  if (!(*sink)(data, length)) png_error(png, "write");
}
void Flush(png_structp) {}
void Warning(png_structp, png_const_charp) {}
void Error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

struct Layout {
  int colourType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool alpha = false;
};

Layout LayoutOf(const PageView& page) {
  Layout l;
  switch (page.bpp) {
    case 1:
    case 4:
    case 8:
      l.depth = page.bpp;
      l.colourType = page.IsGreyRamp() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
      break;
    case 16:
      l.depth = 16;
      l.colourType = PNG_COLOR_TYPE_GRAY;
      break;
    case 64:
      l.depth = 16;
      l.alpha = page.HasAlpha();
      l.colourType = l.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
      break;
    default:
      break;
  }
  return l;
}

// One row in PNG order (big-endian samples, R G B) from the page's row.
void ConvertRow(const PageView& page, const Layout& l, const uint8_t* s, uint8_t* t) {
  const int w = page.width;
  switch (page.bpp) {
    case 24:
      for (int x = 0; x < w; ++x, s += 3, t += 3) {
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
      }
      break;
    case 16:
      for (int x = 0; x < w; ++x, s += 2, t += 2) {
        t[0] = s[1];
        t[1] = s[0];
      }
      break;
    case 64: {
      static const int kOrder[4] = {2, 1, 0, 3};  // R G B A from B G R A
      const int channels = l.alpha ? 4 : 3;
      for (int x = 0; x < w; ++x, s += 8)
        for (int c = 0; c < channels; ++c, t += 2) {
          t[0] = s[kOrder[c] * 2 + 1];
          t[1] = s[kOrder[c] * 2];
        }
      break;
    }
    default:
      std::memcpy(t, s, (size_t(w) * size_t(page.bpp) + 7) / 8);
      break;
  }
}

// The file's bytes, in order, into `sink`. IEP_ERR_WRITE when the sink refused some.
int EncodePngInto(const PageView& page, const PngOptions& options, const EncodeProgress& progress,
                  const ByteSink& sink) {
  if (page.bpp == 16 && page.format != kGrey16) return IEP_ERR_PIXEL_FORMAT;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (!png) return IEP_ERR_TOO_LARGE;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return IEP_ERR_TOO_LARGE;
  }
  // Declared before the jump point: a library error must not skip a destructor.
  const Layout layout = LayoutOf(page);
  std::vector<uint8_t> row(size_t(page.width) * 8 + 8);
  std::vector<png_color> colours;
  volatile int rc = IEP_OK;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return rc != IEP_OK ? rc : IEP_ERR_WRITE;
  }
  png_set_write_fn(png, const_cast<ByteSink*>(&sink), Append, Flush);
  const int interlace = options.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
  png_set_IHDR(png, info, png_uint_32(page.width), png_uint_32(page.height), layout.depth,
               layout.colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, options.compression < 0   ? 0
                                 : options.compression > 9 ? 9
                                                           : options.compression);
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (const PI_RGBQUAD& c : page.palette) colours.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue});
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
  }
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  const int64_t total = int64_t(passes) * page.height;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < page.height; ++y) {
      const uint8_t* source = page.Row(y);
      if (!source) {
        rc = IEP_ERR_SOURCE;
        png_longjmp(png, 1);
      }
      ConvertRow(page, layout, source, row.data());
      png_write_row(png, row.data());
      if ((y & 63) == 63 && !progress.Report(int64_t(pass) * page.height + y + 1, total)) {
        rc = IEP_ERR_CANCELLED;
        png_longjmp(png, 1);
      }
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return IEP_OK;
}

// The signature and the IHDR chunk (length, type, 13 bytes of data, CRC) open every file the
// library writes; the metadata chunks go right after them.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;
const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// The chunks the metadata writer puts after IHDR, found by having it write into a file of the
// header alone: it inserts its chunks after IHDR and copies every other chunk as it stands,
// so what it adds to the header is what it would add to the whole file. IEP_OK with no
// chunks when there is nothing to write.
int MetadataChunks(const PageView& page, const uint8_t* header, std::vector<uint8_t>& chunks) {
  chunks.clear();
  if (!page.metadata && page.profile.empty()) return IEP_OK;
  std::vector<uint8_t> bare(kHeaderBytes + sizeof kEnd);
  std::memcpy(bare.data(), header, kHeaderBytes);
  std::memcpy(bare.data() + kHeaderBytes, kEnd, sizeof kEnd);
  if (const int rc = WriteMetadataInto(bare, page.metadata, page.profile, false, true);
      rc != IEP_OK)
    return rc;
  if (bare.size() < kHeaderBytes + sizeof kEnd ||
      std::memcmp(bare.data(), header, kHeaderBytes) != 0 ||
      std::memcmp(bare.data() + bare.size() - sizeof kEnd, kEnd, sizeof kEnd) != 0)
    return IEP_ERR_FORMAT;
  chunks.assign(bare.begin() + ptrdiff_t(kHeaderBytes), bare.end() - ptrdiff_t(sizeof kEnd));
  return IEP_OK;
}

}  // namespace

bool PngTakesRows(const PageView& page, const PngOptions& options) {
  return !options.interlace && page.bpp != 64;
}

int EncodePng(const PageView& page, const PngOptions& options, const EncodeProgress& progress,
              std::vector<uint8_t>& out) {
  out.clear();
  const ByteSink sink = [&out](const uint8_t* data, size_t size) {
    out.insert(out.end(), data, data + size);
    return true;
  };
  const int rc = EncodePngInto(page, options, progress, sink);
  if (rc != IEP_OK) out.clear();
  return rc;
}

int WritePngFile(const char* path, const PageView& page, const PngOptions& options,
                 const EncodeProgress& progress) {
  ReplacingFile file;
  if (const int rc = file.Open(path); rc != IEP_OK) return rc;
  // The header is held back until the metadata chunks that follow it are known.
  std::vector<uint8_t> header;
  int metadataRc = IEP_OK;
  const ByteSink sink = [&](const uint8_t* data, size_t size) {
    if (header.size() >= kHeaderBytes) return file.Write(data, size);
    const size_t take = std::min(size, kHeaderBytes - header.size());
    header.insert(header.end(), data, data + take);
    if (header.size() < kHeaderBytes) return true;
    std::vector<uint8_t> chunks;
    metadataRc = MetadataChunks(page, header.data(), chunks);
    return metadataRc == IEP_OK && file.Write(header.data(), header.size()) &&
           file.Write(chunks.data(), chunks.size()) && file.Write(data + take, size - take);
  };
  const int rc = EncodePngInto(page, options, progress, sink);
  if (metadataRc != IEP_OK) return metadataRc;
  if (rc != IEP_OK) return rc;
  if (header.size() < kHeaderBytes) return IEP_ERR_WRITE;
  return file.Commit();
}

}  // namespace codecs
