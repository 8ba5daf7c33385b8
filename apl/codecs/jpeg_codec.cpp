// JPEG through libjpeg-turbo. Reduced decodes (thumbnails, a picture fitted to a window) use
// the library's DCT scaling (1/8 to 4/8), which skips most of the inverse transform and colour
// conversion of a full decode; bands come straight from the library one scanline at a time.

// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "codec.h"

namespace codecs {
namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  int code = IDP_ERR_CORRUPT;
  bool truncated = false;
  bool ranOut = false;  // the library asked for bytes past the end
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  // Running out of data makes the library invent an end marker, so the error it then reports
  // is a consequence of the truncation.
  err->code =
      err->ranOut || err->mgr.msg_code == JERR_INPUT_EMPTY || err->mgr.msg_code == JERR_INPUT_EOF
          ? IDP_ERR_TRUNCATED
      : err->mgr.msg_code == JERR_OUT_OF_MEMORY ? IDP_ERR_TOO_LARGE
      : err->mgr.msg_code == JERR_NO_SOI        ? IDP_ERR_FORMAT
                                                : IDP_ERR_CORRUPT;
  std::longjmp(err->jump, 1);
}

// Warnings are silent; running out of data is remembered, because the library then pads the
// image with grey instead of failing. A one-scan image whose entropy data is all there and
// that only lacks its end marker is complete: only a scan that needed the missing bytes
// (the library then hits the end marker it made up) was cut short.
void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level >= 0) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (err->mgr.msg_code == JWRN_JPEG_EOF) {
    err->ranOut = true;
    const bool inOnlyScan =
        !d->progressive_mode && d->comps_in_scan > 0 && d->comps_in_scan == d->num_components;
    if (!inOnlyScan) err->truncated = true;
  }
  if (err->mgr.msg_code == JWRN_HIT_MARKER && err->ranOut) err->truncated = true;
}

// One libjpeg decompressor over the host's bytes. Every function that calls into the library
// sets the jump point itself, so a library error returns from that function with a code.
struct Decompressor {
  jpeg_decompress_struct cinfo{};
  JpegError err;
  bool created = false;
  bool cmyk = false;
  std::vector<uint8_t> scratch;  // one CMYK row before conversion

  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }

  void Create(const uint8_t* data, size_t size) {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.emit_message = EmitMessage;
    jpeg_create_decompress(&cinfo);
    created = true;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
  }
};

int ReadHeader(Decompressor& d, const uint8_t* data, size_t size) {
  if (setjmp(d.err.jump)) return d.err.code;
  d.Create(data, size);
  jpeg_read_header(&d.cinfo, TRUE);
  if (PageTooLarge(d.cinfo.image_width, d.cinfo.image_height)) return IDP_ERR_TOO_LARGE;
  return IDP_OK;
}

// Chooses the output colour space and the DCT scale, then starts the decompressor.
int Start(Decompressor& d, const DecodeRequest& request) {
  if (setjmp(d.err.jump)) return d.err.code;
  jpeg_decompress_struct& c = d.cinfo;
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
      c.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      c.out_color_space = JCS_CMYK;
      d.cmyk = true;
      break;
    default:
      c.out_color_space = JCS_EXT_BGR;
      break;
  }
  if (!request.raw && (request.wantWidth > 0 || request.wantHeight > 0)) {
    // The host fits the decoded page with the same rule: the reduced decode is never
    // smaller than what it will show.
    const plugins::FittedSize fit = plugins::FitSize(
        request.wantWidth, request.wantHeight, int32_t(c.image_width), int32_t(c.image_height));
    // Eighths up to a half: the library's reduced transforms for 5/8 to 7/8 cost more than
    // the full-size one, which then serves those sizes.
    for (unsigned eighths = 1; eighths <= 4; ++eighths) {
      const unsigned sw = unsigned((uint64_t(c.image_width) * eighths + 7) / 8);
      const unsigned sh = unsigned((uint64_t(c.image_height) * eighths + 7) / 8);
      if (sw >= unsigned(fit.width) && sh >= unsigned(fit.height)) {
        c.scale_num = eighths;
        c.scale_denom = 8;
        break;
      }
    }
  }
  jpeg_start_decompress(&c);
  if (d.err.truncated) return IDP_ERR_TRUNCATED;
  if (d.cmyk) d.scratch.resize(size_t(c.output_width) * 4);
  return IDP_OK;
}

// Adobe writes CMYK inverted; plain CMYK files store ink amounts.
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = InkedColour(y, k);
    bgr[1] = InkedColour(m, k);
    bgr[2] = InkedColour(c, k);
  }
}

int Scan(Decompressor& d, JSAMPROW target) {
  if (setjmp(d.err.jump)) return d.err.code;
  if (jpeg_read_scanlines(&d.cinfo, &target, 1) != 1) return IDP_ERR_TRUNCATED;
  return d.err.truncated ? IDP_ERR_TRUNCATED : IDP_OK;
}

// Reads the next scanline into `row` (in the raster's layout).
int ReadRow(Decompressor& d, uint8_t* row) {
  const int rc = Scan(d, d.cmyk ? d.scratch.data() : row);
  if (rc == IDP_OK && d.cmyk)
    CmykRowToBgr(d.scratch.data(), row, d.cinfo.output_width, d.cinfo.saw_Adobe_marker);
  return rc;
}

void PrepareRaster(const Decompressor& d, Raster& out, bool& ok) {
  const bool grey = d.cinfo.out_color_space == JCS_GRAYSCALE;
  ok = out.Allocate(int(d.cinfo.output_width), int(d.cinfo.output_height), grey ? 8 : 24);
  if (ok && grey) out.SetGreyPalette();
}

class JpegImage final : public CodecImage {
 public:
  JpegImage(const uint8_t* data, size_t size, const jpeg_decompress_struct& header)
      : CodecImage(data, size) {
    facts_.width = int(header.image_width);
    facts_.height = int(header.image_height);
    facts_.bitsPerSample = 8;
    facts_.samplesPerPixel = header.num_components;
    if (facts_.samplesPerPixel == 1) facts_.pageFlags = IDP_PAGE_GRAY;
  }

  uint32_t FormatId() const override { return PI_FORMAT_JPG; }
  const ImageFacts& Facts() const override { return facts_; }

  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page != 0) return IDP_ERR_NO_PAGE;
    Decompressor d;
    int rc = ReadHeader(d, data_, size_);
    if (rc == IDP_OK) rc = Start(d, request);
    if (rc != IDP_OK) return rc;
    bool ok = false;
    PrepareRaster(d, out, ok);
    if (!ok) return IDP_ERR_TOO_LARGE;
    Progress progress(request.progress, request.progressContext);
    for (int y = 0; y < out.height; ++y) {
      rc = ReadRow(d, out.Row(y));
      if (rc == IDP_OK && (y & 63) == 63 && !progress.Report(y + 1, out.height))
        rc = IDP_ERR_CANCELLED;
      if (rc != IDP_OK) {
        // The rows are not cleared in advance: what was not decoded must not show old memory.
        out.ClearRowsFrom(rc == IDP_ERR_CANCELLED ? y + 1 : y);
        return rc;
      }
    }
    return IDP_OK;
  }

  bool DecodesIntoRows() const override { return true; }

  int StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout) override {
    StopBands();
    if (request.page != 0) return IDP_ERR_NO_PAGE;
    auto d = std::make_unique<Decompressor>();
    int rc = ReadHeader(*d, data_, size_);
    if (rc == IDP_OK) rc = Start(*d, request);
    if (rc != IDP_OK) return rc;
    Raster shape;  // only for the layout: no pixels
    shape.width = int(d->cinfo.output_width);
    shape.height = int(d->cinfo.output_height);
    shape.bitsPerPixel = d->cinfo.out_color_space == JCS_GRAYSCALE ? 8 : 24;
    if (shape.bitsPerPixel == 8) shape.SetGreyPalette();
    FillLayout(shape, layout);
    row_.assign(DibStride(shape.width, shape.bitsPerPixel), 0);
    bands_ = std::move(d);
    return IDP_OK;
  }

  int NextBand(IDP_BandS& band) override {
    if (!bands_) return IDP_ERR_BUSY;
    const jpeg_decompress_struct& c = bands_->cinfo;
    if (c.output_scanline >= c.output_height) return IDP_ERR_BUSY;
    const int y = int(c.output_scanline);
    const int rc = ReadRow(*bands_, row_.data());
    if (rc != IDP_OK) return rc;
    band.left = 0;
    band.top = y;
    band.right = int(c.output_width);
    band.bottom = y + 1;
    band.pixels = row_.data();
    band.rowsDone = y + 1;
    band.rowsTotal = int(c.output_height);
    band.workDone = y + 1;
    band.workTotal = int(c.output_height);
    return IDP_OK;
  }

  void StopBands() override {
    bands_.reset();
    row_.clear();
  }

 private:
  ImageFacts facts_;
  std::unique_ptr<Decompressor> bands_;
  std::vector<uint8_t> row_;
};

}  // namespace

std::unique_ptr<CodecImage> OpenJpeg(const uint8_t* data, size_t size, int& error) {
  Decompressor d;
  error = ReadHeader(d, data, size);
  if (error != IDP_OK) return nullptr;
  return std::make_unique<JpegImage>(data, size, d.cinfo);
}

}  // namespace codecs
