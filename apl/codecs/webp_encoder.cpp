// WebP through libwebp, lossy or lossless, from 24-bit B G R rows.
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// The page's rows, as they come, into the picture's own planes: a band of rows at a time is
// converted by the library (its conversion works on pairs of rows, so an even band height
// gives the planes a whole-page import gives) and copied in. Only the band is held beside the
// picture, never the page's 24-bit rows.
int ImportRows(const PageView& page, WebPPicture& picture) {
  constexpr int kBand = 64;  // even
  if (!WebPPictureAlloc(&picture)) return IEP_ERR_TOO_LARGE;
  const size_t rowBytes = size_t(page.width) * 3;
  std::vector<uint8_t> rows(rowBytes * kBand);
  WebPPicture band;
  if (!WebPPictureInit(&band)) return IEP_ERR_TOO_LARGE;
  band.use_argb = picture.use_argb;
  band.width = page.width;
  int rc = IEP_OK;
  for (int top = 0; top < page.height && rc == IEP_OK; top += kBand) {
    const int count = std::min(kBand, page.height - top);
    for (int i = 0; i < count && rc == IEP_OK; ++i) {
      const uint8_t* row = page.Row(top + i);
      if (row)
        std::memcpy(rows.data() + rowBytes * size_t(i), row, rowBytes);
      else
        rc = IEP_ERR_SOURCE;
    }
    if (rc != IEP_OK) break;
    band.height = count;
    if (!WebPPictureImportBGR(&band, rows.data(), int(rowBytes))) {
      rc = IEP_ERR_TOO_LARGE;
      break;
    }
    if (picture.use_argb) {
      for (int i = 0; i < count; ++i)
        std::memcpy(picture.argb + ptrdiff_t(top + i) * picture.argb_stride,
                    band.argb + ptrdiff_t(i) * band.argb_stride, size_t(page.width) * 4);
      continue;
    }
    for (int i = 0; i < count; ++i)
      std::memcpy(picture.y + ptrdiff_t(top + i) * picture.y_stride,
                  band.y + ptrdiff_t(i) * band.y_stride, size_t(page.width));
    const size_t chroma = size_t(page.width + 1) / 2;
    for (int i = 0; i < (count + 1) / 2; ++i) {
      const ptrdiff_t at = ptrdiff_t(top / 2 + i) * picture.uv_stride;
      std::memcpy(picture.u + at, band.u + ptrdiff_t(i) * band.uv_stride, chroma);
      std::memcpy(picture.v + at, band.v + ptrdiff_t(i) * band.uv_stride, chroma);
    }
  }
  WebPPictureFree(&band);
  return rc;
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
  int ok = 0;
  if (page.Streamed()) {
    const int rc = ImportRows(page, picture);
    if (rc != IEP_OK) {
      WebPPictureFree(&picture);
      return rc;
    }
    ok = 1;
  } else {
    // The page's own rows, top row first: a bottom-up page is read with a negative stride
    // rather than gathered into a second copy of the picture.
    const ptrdiff_t step = page.height > 1 ? page.Row(1) - page.Row(0) : ptrdiff_t(page.stride);
    ok = WebPPictureImportBGR(&picture, page.Row(0), int(step));
  }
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
