// PNG through libpng. Palette and grey pages keep 8 bits with a palette; transparency is
// composited over white; a raw request keeps 16-bit samples (64-bit colour, 16-bit grey).
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "codec.h"

namespace codecs {
namespace {

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool truncated = false;

  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (r->size - r->pos < n) {
    r->truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void Silent(png_structp, png_const_charp) {}

// Errors jump back to the reader's jump point without the library's printed message.
[[noreturn]] void Fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

int CodeFor(const PngReader& r) {
  return r.truncated ? IDP_ERR_TRUNCATED : IDP_ERR_CORRUPT;
}

int Begin(PngReader& r, const uint8_t* data, size_t size) {
  r.data = data;
  r.size = size;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
  if (!r.png) return IDP_ERR_TOO_LARGE;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return IDP_ERR_TOO_LARGE;
  if (setjmp(png_jmpbuf(r.png))) return CodeFor(r);
  png_set_read_fn(r.png, &r, ReadBytes);
  png_set_crc_action(r.png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  png_read_info(r.png, r.info);
  if (PageTooLarge(png_get_image_width(r.png, r.info), png_get_image_height(r.png, r.info)))
    return IDP_ERR_TOO_LARGE;
  return IDP_OK;
}

// What the page becomes, decided from its header and the request.
struct Plan {
  int bpp = 24;
  uint32_t compression = PI_BI_RGB;
  bool palette = false;    // 8-bit indices with the file's palette
  bool grey = false;       // 8-bit grey
  bool alpha = false;      // rows arrive with an alpha sample to composite
  int samples = 3;         // samples per pixel in the rows libpng hands over
  bool deep = false;       // 16-bit samples kept
  bool deepAlpha = false;  // 16-bit rows with alpha, composited at 16 bits into 8
  int WorkBytes() const { return samples * (deep || deepAlpha ? 2 : 1); }
};

Plan MakePlan(PngReader& r, bool raw) {
  png_structp png = r.png;
  png_infop info = r.info;
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  Plan p;
  if (type == PNG_COLOR_TYPE_PALETTE && !trns) {
    p.palette = true;
    p.bpp = 8;
    p.samples = 1;
    if (depth < 8) png_set_packing(png);
    return p;
  }
  if (type == PNG_COLOR_TYPE_GRAY && !trns) {
    if (depth == 16 && raw) {
      p.deep = true;
      p.bpp = 16;
      p.compression = PI_BI_GRAY16;
      p.samples = 1;
      png_set_swap(png);  // little-endian samples, as a DIB holds them
      return p;
    }
    p.grey = true;
    p.bpp = 8;
    p.samples = 1;
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_scale_16(png);  // rounds; stripping would cut
    return p;
  }
  // Everything else becomes B G R (A).
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth < 8) png_set_expand(png);
  p.alpha = trns || (type & PNG_COLOR_MASK_ALPHA) != 0;
  png_set_bgr(png);
  if (depth == 16 && raw) {
    p.deep = true;
    p.bpp = 64;
    p.compression = PI_BI_RGB64;
    p.samples = 4;
    if (!p.alpha) png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    png_set_swap(png);
    p.alpha = false;  // a 64-bit page keeps its alpha channel
    return p;
  }
  p.samples = p.alpha ? 4 : 3;
  if (depth == 16 && p.alpha) {
    // Composited at 16 bits and rounded once (see OverWhite16).
    p.deepAlpha = true;
    png_set_swap(png);
    return p;
  }
  if (depth == 16) png_set_scale_16(png);  // rounds; stripping would cut
  return p;
}

class PngImage final : public CodecImage {
 public:
  PngImage(const uint8_t* data, size_t size, PngReader& r) : CodecImage(data, size) {
    facts_.width = int(png_get_image_width(r.png, r.info));
    facts_.height = int(png_get_image_height(r.png, r.info));
    facts_.bitsPerSample = png_get_bit_depth(r.png, r.info);
    facts_.samplesPerPixel = png_get_channels(r.png, r.info);
    if ((png_get_color_type(r.png, r.info) & PNG_COLOR_MASK_COLOR) == 0)
      facts_.pageFlags = IDP_PAGE_GRAY;
  }

  uint32_t FormatId() const override { return PI_FORMAT_ID('P', 'N', 'G', 0); }
  const ImageFacts& Facts() const override { return facts_; }

  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page != 0) return IDP_ERR_NO_PAGE;
    PngReader r;
    int rc = Begin(r, data_, size_);
    if (rc != IDP_OK) return rc;
    return Read(r, request, out);
  }

  // Rows of a non-interlaced page come straight from the library, one per band; an
  // interlaced page is only complete after its last pass and goes the whole-page way.
  int StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout) override {
    StopBands();
    if (request.page != 0) return IDP_ERR_NO_PAGE;
    auto stream = std::make_unique<PngReader>();
    int rc = Begin(*stream, data_, size_);
    if (rc != IDP_OK) return rc;
    if (png_get_interlace_type(stream->png, stream->info) != PNG_INTERLACE_NONE)
      return CodecImage::StartBands(request, layout);
    rc = Prepare(*stream, request.raw);
    if (rc != IDP_OK) return rc;
    Raster shape;  // the layout only: no pixels
    shape.width = facts_.width;
    shape.height = facts_.height;
    shape.bitsPerPixel = streamPlan_.bpp;
    if (streamPlan_.grey) shape.SetGreyPalette();
    if (streamPlan_.palette) CopyPalette(*stream, shape);
    FillLayout(shape, layout);
    stream_ = std::move(stream);
    nextRow_ = 0;
    return IDP_OK;
  }

  int NextBand(IDP_BandS& band) override {
    if (!stream_) return CodecImage::NextBand(band);
    if (nextRow_ >= facts_.height) return IDP_ERR_BUSY;
    const int rc = ReadStreamRow();
    if (rc != IDP_OK) return rc;
    const int y = nextRow_++;
    band.left = 0;
    band.top = y;
    band.right = facts_.width;
    band.bottom = y + 1;
    band.pixels = row_.data();
    band.rowsDone = band.workDone = y + 1;
    band.rowsTotal = band.workTotal = facts_.height;
    return IDP_OK;
  }

  void StopBands() override {
    stream_.reset();
    CodecImage::StopBands();
  }

 private:
  int Prepare(PngReader& r, bool raw) {
    if (setjmp(png_jmpbuf(r.png))) return CodeFor(r);
    streamPlan_ = MakePlan(r, raw);
    png_read_update_info(r.png, r.info);
    row_.assign(DibStride(facts_.width, streamPlan_.bpp), 0);
    work_.assign(size_t(facts_.width) * size_t(streamPlan_.WorkBytes()), 0);
    return IDP_OK;
  }

  int ReadStreamRow() {
    if (setjmp(png_jmpbuf(stream_->png))) return CodeFor(*stream_);
    if (streamPlan_.alpha) {
      png_read_row(stream_->png, work_.data(), nullptr);
      Composite(streamPlan_, work_.data(), row_.data());
    } else {
      png_read_row(stream_->png, row_.data(), nullptr);
    }
    return IDP_OK;
  }

  int Read(PngReader& r, const DecodeRequest& request, Raster& out) {
    // Declared before the jump point: a library error must not skip a destructor.
    std::vector<uint8_t> work;
    Plan plan;
    if (setjmp(png_jmpbuf(r.png))) return CodeFor(r);
    plan = MakePlan(r, request.raw);
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (!out.Allocate(facts_.width, facts_.height, plan.bpp, plan.compression))
      return IDP_ERR_TOO_LARGE;
    if (plan.grey) out.SetGreyPalette();
    if (plan.palette) CopyPalette(r, out);
    // Interlaced pages need the whole image in the working layout; others go row by row.
    const size_t workStride = size_t(facts_.width) * size_t(plan.WorkBytes());
    const bool direct = !plan.alpha;
    if (!direct) work.resize(passes > 1 ? workStride * facts_.height : workStride);
    Progress progress(request.progress, request.progressContext);
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < facts_.height; ++y) {
        uint8_t* target = direct ? out.Row(y) : work.data() + (passes > 1 ? workStride * y : 0);
        png_read_row(r.png, target, nullptr);
        if (!direct && pass == passes - 1) Composite(plan, target, out.Row(y));
        if ((y & 63) == 63 && !progress.Report(int64_t(pass) * facts_.height + y + 1,
                                               int64_t(passes) * facts_.height))
          return IDP_ERR_CANCELLED;
      }
    }
    return IDP_OK;
  }

  static void CopyPalette(PngReader& r, Raster& out) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(r.png, r.info, &colours, &count);
    out.palette.resize(size_t(count));
    for (int i = 0; i < count; ++i)
      out.palette[i] = PI_RGBQUAD{colours[i].blue, colours[i].green, colours[i].red, 0};
  }

  void Composite(const Plan& plan, const uint8_t* bgra, uint8_t* bgr) const {
    if (plan.deepAlpha) {
      const auto* in = reinterpret_cast<const uint16_t*>(bgra);
      for (int x = 0; x < facts_.width; ++x, in += 4, bgr += 3) {
        bgr[0] = OverWhite16(in[0], in[3]);
        bgr[1] = OverWhite16(in[1], in[3]);
        bgr[2] = OverWhite16(in[2], in[3]);
      }
      return;
    }
    for (int x = 0; x < facts_.width; ++x, bgra += 4, bgr += 3) {
      bgr[0] = OverWhite(bgra[0], bgra[3]);
      bgr[1] = OverWhite(bgra[1], bgra[3]);
      bgr[2] = OverWhite(bgra[2], bgra[3]);
    }
  }

  ImageFacts facts_;
  std::unique_ptr<PngReader> stream_;
  Plan streamPlan_;
  std::vector<uint8_t> row_;   // the band handed out
  std::vector<uint8_t> work_;  // a row with alpha before compositing
  int nextRow_ = 0;
};

}  // namespace

std::unique_ptr<CodecImage> OpenPng(const uint8_t* data, size_t size, int& error) {
  PngReader r;
  error = Begin(r, data, size);
  if (error != IDP_OK) return nullptr;
  return std::make_unique<PngImage>(data, size, r);
}

}  // namespace codecs
