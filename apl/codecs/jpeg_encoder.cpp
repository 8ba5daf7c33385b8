// JPEG through libjpeg: 24-bit pages are handed over in their own B G R order (no copy of
// the rows), 8-bit grey pages through their grey table; quality, progressive scans and the
// chroma subsampling come from the options.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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

// The compressor and its memory destination, released on every path.
struct Compressor {
  jpeg_compress_struct cinfo{};
  ErrorJump err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;

  Compressor() {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.emit_message = Silent;
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

int Compress(Compressor& c, const PageView& page, const JpegOptions& options,
             const EncodeProgress& progress, std::vector<uint8_t>& grey) {
  jpeg_compress_struct& cinfo = c.cinfo;
  if (setjmp(c.err.jump)) return IEP_ERR_WRITE;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &c.buffer, &c.size);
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
  Compressor c;
  const int rc = Compress(c, page, options, progress, grey);
  out.clear();
  if (rc != IEP_OK) return rc;
  out.assign(c.buffer, c.buffer + c.size);
  return IEP_OK;
}

}  // namespace codecs
