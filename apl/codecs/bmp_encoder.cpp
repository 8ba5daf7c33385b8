// Our own BMP writer: an info header, the page's colour table for 1, 4 and 8 bits, and the
// rows bottom-up as the format stores them; 16-bit pages are 5-5-5, 24-bit pages B G R.
#include <cstring>

#include "codec.h"
#include "encoder.h"

namespace codecs {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

int EncodeBmp(const PageView& page, const EncodeProgress& progress, std::vector<uint8_t>& out) {
  if (page.bpp > 24) return IEP_ERR_PIXEL_FORMAT;
  const size_t colours = page.HasPalette() ? page.palette.size() : 0;
  const size_t offset = 14 + 40 + colours * 4;
  const uint64_t total = uint64_t(offset) + uint64_t(page.stride) * uint64_t(page.height);
  if (total > UINT32_MAX) return IEP_ERR_TOO_LARGE;
  out.assign(size_t(total), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(total));
  Put32(out, 10, uint32_t(offset));
  Put32(out, 14, 40);
  Put32(out, 18, uint32_t(page.width));
  Put32(out, 22, uint32_t(page.height));  // positive: bottom-up rows
  Put16(out, 26, 1);
  Put16(out, 28, uint32_t(page.bpp));
  Put32(out, 30, 0);  // BI_RGB
  Put32(out, 34, uint32_t(page.stride * size_t(page.height)));
  Put32(out, 38, 2835);  // 72 dpi
  Put32(out, 42, 2835);
  Put32(out, 46, uint32_t(colours));
  for (size_t i = 0; i < colours; ++i) {
    const PI_RGBQUAD& c = page.palette[i];
    out[54 + i * 4] = c.rgbBlue;
    out[54 + i * 4 + 1] = c.rgbGreen;
    out[54 + i * 4 + 2] = c.rgbRed;
  }
  for (int y = 0; y < page.height; ++y) {
    const size_t storage = size_t(page.height - 1 - y);
    std::memcpy(out.data() + offset + storage * page.stride, page.Row(y), page.stride);
    if ((y & 255) == 255 && !progress.Report(y + 1, page.height)) return IEP_ERR_CANCELLED;
  }
  return IEP_OK;
}

}  // namespace codecs
