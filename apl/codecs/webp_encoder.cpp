// WebP through libwebp, lossy or lossless, from 24-bit B G R rows.
#include <webp/encode.h>

#include <algorithm>

#include "encoder.h"

namespace codecs {
namespace {

// The library's output appended to the caller's bytes as it comes: no buffer of its own to
// copy from at the end.
int AppendTo(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* out = static_cast<std::vector<uint8_t>*>(picture->custom_ptr);
  out->insert(out->end(), data, data + size);
  return 1;
}

}  // namespace

int EncodeWebp(const PageView& page, const WebpOptions& options, const EncodeProgress& progress,
               std::vector<uint8_t>& out) {
  out.clear();
  if (page.bpp != 24) return IEP_ERR_PIXEL_FORMAT;
  if (page.width > WEBP_MAX_DIMENSION || page.height > WEBP_MAX_DIMENSION) return IEP_ERR_TOO_LARGE;
  if (!progress.Report(0, 1)) return IEP_ERR_CANCELLED;
  const float quality = float(options.quality < 0     ? 0
                              : options.quality > 100 ? 100
                                                      : options.quality);
  // The settings of the library's one-call encoders (WebPEncodeBGR, WebPEncodeLosslessBGR,
  // whose lossless form asks for quality 70), so that a file comes out as it always did.
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, options.lossless ? 70.f : quality) ||
      !WebPPictureInit(&picture))
    return IEP_ERR_TOO_LARGE;
  config.lossless = options.lossless ? 1 : 0;
  picture.use_argb = options.lossless ? 1 : 0;
  picture.width = page.width;
  picture.height = page.height;
  picture.writer = AppendTo;
  picture.custom_ptr = &out;
  // The page's own rows, top row first: a bottom-up page is read with a negative stride
  // rather than gathered into a second copy of the picture.
  const ptrdiff_t step = page.height > 1 ? page.Row(1) - page.Row(0) : ptrdiff_t(page.stride);
  int ok = WebPPictureImportBGR(&picture, page.Row(0), int(step));
  if (!ok) {
    // A library that takes only positive strides gets the rows gathered top-down.
    std::vector<uint8_t> rows(page.stride * size_t(page.height));
    for (int y = 0; y < page.height; ++y)
      std::copy(page.Row(y), page.Row(y) + page.stride, rows.begin() + ptrdiff_t(page.stride) * y);
    ok = WebPPictureImportBGR(&picture, rows.data(), int(page.stride));
  }
  ok = ok && WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  if (!ok || out.empty()) {
    out.clear();
    return IEP_ERR_TOO_LARGE;
  }
  return progress.Report(1, 1) ? IEP_OK : IEP_ERR_CANCELLED;
}

}  // namespace codecs
