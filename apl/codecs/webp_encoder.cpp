// WebP through libwebp, lossy or lossless, from 24-bit B G R rows.
#include <webp/encode.h>

#include <algorithm>

#include "encoder.h"

namespace codecs {

int EncodeWebp(const PageView& page, const WebpOptions& options, const EncodeProgress& progress,
               std::vector<uint8_t>& out) {
  out.clear();
  if (page.bpp != 24) return IEP_ERR_PIXEL_FORMAT;
  if (page.width > WEBP_MAX_DIMENSION || page.height > WEBP_MAX_DIMENSION) return IEP_ERR_TOO_LARGE;
  // libwebp takes top-down rows with a stride; a bottom-up page is gathered first.
  std::vector<uint8_t> rows(page.stride * size_t(page.height));
  for (int y = 0; y < page.height; ++y)
    std::copy(page.Row(y), page.Row(y) + page.stride, rows.begin() + ptrdiff_t(page.stride) * y);
  if (!progress.Report(0, 1)) return IEP_ERR_CANCELLED;
  uint8_t* encoded = nullptr;
  const float quality = float(options.quality < 0     ? 0
                              : options.quality > 100 ? 100
                                                      : options.quality);
  const size_t size = options.lossless ? WebPEncodeLosslessBGR(rows.data(), page.width, page.height,
                                                               int(page.stride), &encoded)
                                       : WebPEncodeBGR(rows.data(), page.width, page.height,
                                                       int(page.stride), quality, &encoded);
  if (size == 0 || !encoded) {
    WebPFree(encoded);
    return IEP_ERR_TOO_LARGE;
  }
  out.assign(encoded, encoded + size);
  WebPFree(encoded);
  return progress.Report(1, 1) ? IEP_OK : IEP_ERR_CANCELLED;
}

}  // namespace codecs
