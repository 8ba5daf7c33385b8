// JPEG through libjpeg: 24-bit pages are handed over in their own B G R order (no copy of
// the rows), 8-bit grey pages through their grey table; quality, progressive scans and the
// chroma subsampling come from the options.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "encoder.h"

namespace codecs {
namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
void Silent(j_common_ptr, int) {}

// The compressed bytes go straight into a vector the compressor's owner holds. libjpeg's
// own memory destination frees its buffer when it grows but hands the new one back only at
// the end, so a compress stopped half way left the caller a freed pointer to free again.
struct VectorDestination {
  jpeg_destination_mgr mgr{};
  std::vector<uint8_t>* out = nullptr;
  static constexpr size_t kChunk = 64 * 1024;

  static void Init(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    self->out->resize(kChunk);
    self->mgr.next_output_byte = self->out->data();
    self->mgr.free_in_buffer = kChunk;
  }
  static boolean Empty(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    // libjpeg calls this only when the whole buffer is used.
    const size_t used = self->out->size();
    self->out->resize(used * 2);
    self->mgr.next_output_byte = self->out->data() + used;
    self->mgr.free_in_buffer = used;
    return TRUE;
  }
  static void Term(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    self->out->resize(self->out->size() - self->mgr.free_in_buffer);
  }
};

// The compressor and its destination, released on every path.
struct Compressor {
  jpeg_compress_struct cinfo{};
  ErrorJump err{};
  VectorDestination dest;

  explicit Compressor(std::vector<uint8_t>& out) {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.emit_message = Silent;
    dest.out = &out;
    dest.mgr.init_destination = VectorDestination::Init;
    dest.mgr.empty_output_buffer = VectorDestination::Empty;
    dest.mgr.term_destination = VectorDestination::Term;
  }
  ~Compressor() { jpeg_destroy_compress(&cinfo); }
};

int Compress(Compressor& c, const PageView& page, const JpegOptions& options,
             const EncodeProgress& progress, std::vector<uint8_t>& grey) {
  jpeg_compress_struct& cinfo = c.cinfo;
  if (setjmp(c.err.jump)) return IEP_ERR_WRITE;
  jpeg_create_compress(&cinfo);
  cinfo.dest = &c.dest.mgr;
  cinfo.image_width = JDIMENSION(page.width);
  cinfo.image_height = JDIMENSION(page.height);
  const bool isGrey = page.bpp == 8;
  cinfo.input_components = isGrey ? 1 : 3;
  cinfo.in_color_space = isGrey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  const int quality = options.quality < 1 ? 1 : options.quality > 100 ? 100 : options.quality;
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (!isGrey) {
    const int h = options.subsampling == 2 ? 1 : 2;
    const int v = options.subsampling == 0 ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
  }
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    JSAMPROW row;
    if (isGrey) {
      const uint8_t* s = page.Row(y);
      for (int x = 0; x < page.width; ++x) grey[size_t(x)] = page.palette[s[x]].rgbGreen;
      row = grey.data();
    } else {
      row = const_cast<JSAMPROW>(page.Row(y));
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
    if ((y & 63) == 63 && !progress.Report(y + 1, page.height)) return IEP_ERR_CANCELLED;
  }
  jpeg_finish_compress(&cinfo);
  return IEP_OK;
}

}  // namespace

int EncodeJpeg(const PageView& page, const JpegOptions& options, const EncodeProgress& progress,
               std::vector<uint8_t>& out) {
  if (page.bpp != 24 && page.format != kGrey8) return IEP_ERR_PIXEL_FORMAT;
  if (page.width > JPEG_MAX_DIMENSION || page.height > JPEG_MAX_DIMENSION) return IEP_ERR_TOO_LARGE;
  std::vector<uint8_t> grey(size_t(page.width));
  out.clear();
  Compressor c(out);
  const int rc = Compress(c, page, options, progress, grey);
  if (rc != IEP_OK) out.clear();
  return rc;
}

}  // namespace codecs
