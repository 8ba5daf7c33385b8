// TIFF through libtiff, page by page: palette pages keep their table (grey ramps become
// grey pages), 24-bit pages are RGB, 16-bit grey and 64-bit colour keep 16 bits per sample
// (with their alpha when it is not all opaque). Each page may carry its ICC profile; the
// first page's metadata items go in through exiv2 once the file is complete.
#include <tiffio.h>
#include <unistd.h>

#include <cstring>

#include "encoder.h"

namespace codecs {
namespace {

TIFF* AsTiff(void* p) {
  return static_cast<TIFF*>(p);
}

bool IsRamp(const PageView& page) {
  const size_t n = page.palette.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned v = unsigned(i * 255 / (n - 1));
    const PI_RGBQUAD& c = page.palette[i];
    if (c.rgbRed != v || c.rgbGreen != v || c.rgbBlue != v) return false;
  }
  return true;
}

bool HasAlpha(const PageView& page) {
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.Row(y);
    for (int x = 0; x < page.width; ++x)
      if (row[x * 8 + 6] != 0xFF || row[x * 8 + 7] != 0xFF) return true;
  }
  return false;
}

// One row in TIFF order (R G B, samples in host order) from the page's row.
void ConvertRow(const PageView& page, bool alpha, const uint8_t* s, uint8_t* t) {
  switch (page.bpp) {
    case 24:
      for (int x = 0; x < page.width; ++x, s += 3, t += 3) {
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
      }
      break;
    case 64: {
      const auto* in = reinterpret_cast<const uint16_t*>(s);
      auto* out = reinterpret_cast<uint16_t*>(t);
      for (int x = 0; x < page.width; ++x, in += 4) {
        *out++ = in[2];
        *out++ = in[1];
        *out++ = in[0];
        if (alpha) *out++ = in[3];
      }
      break;
    }
    default:
      std::memcpy(t, s, (size_t(page.width) * size_t(page.bpp) + 7) / 8);
      break;
  }
}

uint16_t CompressionOf(const TiffOptions& options) {
  switch (options.compression) {
    case kTiffNone:
      return COMPRESSION_NONE;
    case kTiffDeflate:
      return COMPRESSION_ADOBE_DEFLATE;
    case kTiffJpeg:
      return COMPRESSION_JPEG;
    default:
      return COMPRESSION_LZW;
  }
}

}  // namespace

TiffWriter::~TiffWriter() {
  Discard();
}

void TiffWriter::Discard() {
  if (tif_) TIFFClose(AsTiff(tif_));
  tif_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int TiffWriter::Open(const char* path) {
  if (!path || !*path) return IEP_ERR_PARAM;
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  path_ = path;
  const int fd = CreateTempBeside(path, temp_);
  if (fd < 0) return IEP_ERR_WRITE;
  tif_ = TIFFFdOpen(fd, temp_.c_str(), "w");
  if (!tif_) {
    ::close(fd);
    Discard();
    return IEP_ERR_WRITE;
  }
  return IEP_OK;
}

int TiffWriter::AddPage(const PageView& page, const TiffOptions& options,
                        const EncodeProgress& progress) {
  TIFF* tif = AsTiff(tif_);
  if (!tif) return IEP_ERR_BUSY;
  if (page.bpp == 16 && page.format != kGrey16) return IEP_ERR_PIXEL_FORMAT;
  uint16_t compression = CompressionOf(options);
  if (compression == COMPRESSION_JPEG && page.bpp != 24 && page.format != kGrey8)
    return IEP_ERR_PIXEL_FORMAT;
  const bool alpha = page.bpp == 64 && HasAlpha(page);
  const bool palette = page.bpp <= 8 && !IsRamp(page);
  uint16_t samples = 1, bits = uint16_t(page.bpp), photometric = PHOTOMETRIC_MINISBLACK;
  if (page.bpp == 24) {
    samples = 3;
    bits = 8;
    photometric = PHOTOMETRIC_RGB;
  } else if (page.bpp == 64) {
    samples = alpha ? 4 : 3;
    bits = 16;
    photometric = PHOTOMETRIC_RGB;
  } else if (palette) {
    photometric = PHOTOMETRIC_PALETTE;
  }
  // A JPEG-compressed grey page is grey samples, not indices: map through the table.
  const bool greyJpeg = compression == COMPRESSION_JPEG && page.bpp == 8;
  if (greyJpeg) photometric = PHOTOMETRIC_MINISBLACK;

  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, pages_ > 0 ? FILETYPE_PAGE : 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(pages_), uint16_t(0));
  if (alpha) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY,
                 options.jpegQuality < 1     ? 1
                 : options.jpegQuality > 100 ? 100
                                             : options.jpegQuality);
  } else if (compression != COMPRESSION_NONE && bits >= 8 && !palette) {
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  std::vector<uint16_t> map;
  if (palette) {
    const size_t n = size_t(1) << page.bpp;
    map.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
      map[i] = uint16_t(page.palette[i].rgbRed * 257);
      map[n + i] = uint16_t(page.palette[i].rgbGreen * 257);
      map[2 * n + i] = uint16_t(page.palette[i].rgbBlue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  if (!page.profile.empty())
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(page.profile.size()), page.profile.data());
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

  std::vector<uint8_t> row(size_t(page.width) * 8 + 8);
  for (int y = 0; y < page.height; ++y) {
    if (greyJpeg) {
      const uint8_t* s = page.Row(y);
      for (int x = 0; x < page.width; ++x) row[size_t(x)] = page.palette[s[x]].rgbGreen;
    } else {
      ConvertRow(page, alpha, page.Row(y), row.data());
    }
    if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return IEP_ERR_WRITE;
    if ((y & 63) == 63 && !progress.Report(y + 1, page.height)) return IEP_ERR_CANCELLED;
  }
  if (!TIFFWriteDirectory(tif)) return IEP_ERR_WRITE;
  if (pages_ == 0) firstPageMetadata_.CopyFrom(page.metadata);
  ++pages_;
  return IEP_OK;
}

int TiffWriter::Close() {
  if (!tif_) return IEP_ERR_BUSY;
  TIFFClose(AsTiff(tif_));
  tif_ = nullptr;
  if (pages_ == 0) {
    Discard();
    return IEP_ERR_PARAM;
  }
  int rc = WriteMetadataToPath(temp_, firstPageMetadata_.Chain(), false, true);
  if (rc == IEP_OK) rc = CommitTemp(temp_, path_.c_str());
  if (rc != IEP_OK) Discard();
  temp_.clear();
  return rc;
}

}  // namespace codecs
