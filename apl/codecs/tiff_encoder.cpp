// TIFF through libtiff, page by page: palette pages keep their table (grey ramps become
// grey pages), 24-bit pages are RGB, 16-bit grey and 64-bit colour keep 16 bits per sample
// (with their alpha when it is not all opaque). Each page may carry its ICC profile; the
// first page's metadata items go in through exiv2 once the file is complete, and each later
// page keeps its own texts and XMP packet in its directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "codec.h"
#include "encoder.h"

namespace codecs {
namespace {

TIFF* AsTiff(void* p) {
  return static_cast<TIFF*>(p);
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

// The page's texts and XMP packet into its directory.
void SetPageTags(TIFF* tif, const PI_MetadataItemS* items) {
  for (const PI_MetadataItemS* item = items; item; item = item->next) {
    const size_t size = item->count;
    if (size == 0 || (item->type != PI_TYPE_ASCII && item->type != PI_TYPE_BYTE)) continue;
    const auto* bytes =
        size <= 4 ? item->value.bytes : static_cast<const uint8_t*>(item->value.pointer);
    if (!bytes) continue;
    if (item->tag == kXmpPacketTag) {
      TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(size), bytes);
      continue;
    }
    const bool text = item->type == PI_TYPE_ASCII &&
                      std::find(std::begin(kPageTextTags), std::end(kPageTextTags), item->tag) !=
                          std::end(kPageTextTags);
    if (!text) continue;
    const std::string value(reinterpret_cast<const char*>(bytes),
                            strnlen(reinterpret_cast<const char*>(bytes), size));
    TIFFSetField(tif, item->tag, value.c_str());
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
  const bool alpha = page.bpp == 64 && page.HasAlpha();
  const bool palette = page.bpp <= 8 && !page.IsGreyRamp();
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
  // The first page's metadata goes in whole through exiv2 once the file is complete; each
  // later page keeps what a page's own directory holds.
  if (pages_ > 0) SetPageTags(tif, page.metadata);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

  std::vector<uint8_t> row(size_t(page.width) * 8 + 8);
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* s = page.Row(y);
    if (!s) return IEP_ERR_SOURCE;
    if (greyJpeg) {
      for (int x = 0; x < page.width; ++x) row[size_t(x)] = page.palette[s[x]].rgbGreen;
    } else {
      ConvertRow(page, alpha, s, row.data());
    }
    if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return IEP_ERR_WRITE;
    if ((y & 63) == 63 && !progress.Report(y + 1, page.height)) return IEP_ERR_CANCELLED;
  }
  if (!TIFFWriteDirectory(tif)) return IEP_ERR_WRITE;
  if (pages_ == 0) {
    firstPageMetadata_.CopyFrom(page.metadata);
    firstPageUpright_ = true;
  }
  ++pages_;
  return IEP_OK;
}

namespace {

// Copies one field of a directory to another when the source has it.
template <typename T>
void CopyField(TIFF* in, TIFF* out, uint32_t tag) {
  T value{};
  if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

// Copies the fields that say how the page's stored data is laid out, and what it shows,
// from the current directory of `in` to that of `out`. False for a page whose data cannot be
// carried over unchanged.
bool CopyLayout(TIFF* in, TIFF* out) {
  uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
  TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // JPEG data leans on tables and colour modes the library sets up for itself.
  if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) return false;
  if (!TIFFIsCODECConfigured(compression)) return false;
  for (uint32_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH}) CopyField<uint32_t>(in, out, tag);
  TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
  for (uint32_t tag :
       {TIFFTAG_PHOTOMETRIC, TIFFTAG_PLANARCONFIG, TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT,
        TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_INKSET})
    CopyField<uint16_t>(in, out, tag);
  for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) CopyField<float>(in, out, tag);
  if (TIFFIsTiled(in)) {
    for (uint32_t tag : {TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH}) CopyField<uint32_t>(in, out, tag);
  } else {
    CopyField<uint32_t>(in, out, TIFFTAG_ROWSPERSTRIP);
  }
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue)
    TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
    TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
  uint32_t profileSize = 0;
  void* profile = nullptr;
  if (TIFFGetField(in, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
    TIFFSetField(out, TIFFTAG_ICCPROFILE, profileSize, profile);
  return true;
}

// The stored strips (or tiles) of the current directory of `in`, copied unchanged; each
// one's size is bounded by the bytes the file has.
bool CopyStoredData(TIFF* in, TIFF* out, uint64_t fileSize) {
  const bool tiled = TIFFIsTiled(in) != 0;
  const uint32_t count = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
  uint64_t* counts = nullptr;
  if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      !counts)
    return false;
  std::vector<uint8_t> buffer;
  for (uint32_t i = 0; i < count; ++i) {
    if (counts[i] > fileSize) return false;
    buffer.resize(size_t(counts[i]));
    const tmsize_t n = tiled ? TIFFReadRawTile(in, i, buffer.data(), tmsize_t(buffer.size()))
                             : TIFFReadRawStrip(in, i, buffer.data(), tmsize_t(buffer.size()));
    if (n != tmsize_t(buffer.size())) return false;
    const tmsize_t written = tiled ? TIFFWriteRawTile(out, i, buffer.data(), n)
                                   : TIFFWriteRawStrip(out, i, buffer.data(), n);
    if (written != n) return false;
  }
  return true;
}

}  // namespace

int TiffWriter::CopyPage(const char* source, int page, const PI_MetadataItemS* metadata) {
  TIFF* out = AsTiff(tif_);
  if (!out || !source) return IEP_ERR_BUSY;
  // O_NONBLOCK: a FIFO under the source's name must not hold the open; only a regular file
  // is read (its reads never wait, flag or not).
  const int fd = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return IEP_ERR_NOT_IMPLEMENTED;
  struct stat st {};
  TIFF* in = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? TIFFFdOpen(fd, source, "rm") : nullptr;
  if (!in) {
    ::close(fd);
    return IEP_ERR_NOT_IMPLEMENTED;
  }
  int rc = IEP_ERR_NOT_IMPLEMENTED;
  if (TIFFSetDirectory(in, tdir_t(page)) && CopyLayout(in, out)) {
    TIFFSetField(out, TIFFTAG_SUBFILETYPE, pages_ > 0 ? FILETYPE_PAGE : 0);
    TIFFSetField(out, TIFFTAG_PAGENUMBER, uint16_t(pages_), uint16_t(0));
    if (pages_ > 0) SetPageTags(out, metadata);
    // From here the page is half written: a failure fails the file, it cannot fall back.
    rc = CopyStoredData(in, out, uint64_t(st.st_size)) && TIFFWriteDirectory(out) ? IEP_OK
                                                                                  : IEP_ERR_WRITE;
  }
  TIFFClose(in);  // closes the descriptor too
  if (rc != IEP_OK) return rc;
  if (pages_ == 0) {
    firstPageMetadata_.CopyFrom(metadata);
    firstPageUpright_ = false;
  }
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
  int rc = WriteMetadataToPath(temp_, firstPageMetadata_.Chain(), false, firstPageUpright_);
  if (rc == IEP_OK) rc = CommitTemp(temp_, path_.c_str());
  if (rc != IEP_OK) Discard();
  temp_.clear();
  return rc;
}

}  // namespace codecs
