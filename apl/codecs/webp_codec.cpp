// WebP through libwebp: still pictures decode straight into the raster; animations through
// the library's frame compositor, each frame a page. Transparency is composited over white.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "codec.h"

namespace codecs {
namespace {

// Statuses without a case of their own, such as a bitstream error or an invalid parameter, end up
// as corrupt data.
int CodeFor(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return IDP_OK;
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return IDP_ERR_TRUNCATED;
    case VP8_STATUS_OUT_OF_MEMORY:
      return IDP_ERR_TOO_LARGE;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return IDP_ERR_FORMAT;
    default:
      return IDP_ERR_CORRUPT;
  }
}

// Reads four bytes and writes three per pixel, so the two rows need width * 4 and width * 3 bytes.
// Colour must not be premultiplied by alpha, since the alpha is passed to OverWhite along with
// each sample.
void BgraRowOverWhite(const uint8_t* bgra, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    bgr[0] = OverWhite(bgra[0], bgra[3]);
    bgr[1] = OverWhite(bgra[1], bgra[3]);
    bgr[2] = OverWhite(bgra[2], bgra[3]);
  }
}

// Owns the decoder, so each early return releases it along with the canvas it lends out.
struct AnimDecoder {
  WebPAnimDecoder* decoder = nullptr;
  ~AnimDecoder() {
    if (decoder) WebPAnimDecoderDelete(decoder);
  }
};

class WebpImage final : public CodecImage {
 public:
  WebpImage(const uint8_t* data, size_t size, const WebPBitstreamFeatures& features, int frames,
            std::vector<int> delays)
      : CodecImage(data, size), features_(features), delays_(std::move(delays)) {
    facts_.width = features.width;
    facts_.height = features.height;
    facts_.bitsPerSample = 8;
    // Describes the source: a picture with alpha reports 4 samples here although Decode delivers
    // 24-bit rows.
    facts_.samplesPerPixel = features.has_alpha ? 4 : 3;
    facts_.pageCount = frames;
    // An animation with a single frame gets neither flag, yet Decode still sends it through
    // DecodeFrame because that choice rests on has_animation.
    if (frames > 1) facts_.flags |= IDP_IMAGE_ANIMATION | IDP_IMAGE_MULTIPAGE;
  }

  uint32_t FormatId() const override { return PI_FORMAT_ID('W', 'E', 'B', 'P'); }
  const ImageFacts& Facts() const override { return facts_; }

  int GetPageFacts(int page, PageFacts& out) override {
    if (page < 0 || page >= facts_.pageCount) return IDP_ERR_NO_PAGE;
    out.width = facts_.width;
    out.height = facts_.height;
    out.bitsPerSample = 8;
    out.samplesPerPixel = facts_.samplesPerPixel;
    // Still pictures have an empty list, and so does an animation whose first frame the demuxer
    // could not fetch; both report 0.
    out.frameDelay = size_t(page) < delays_.size() ? delays_[size_t(page)] : 0;
    return IDP_OK;
  }

  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page < 0 || request.page >= facts_.pageCount) return IDP_ERR_NO_PAGE;
    if (!out.Allocate(facts_.width, facts_.height, 24)) return IDP_ERR_TOO_LARGE;
    if (features_.has_animation) return DecodeFrame(request.page, out);
    if (!features_.has_alpha) {
      // Without alpha no intermediate buffer is needed: libwebp writes BGR rows at the raster's
      // own stride and returns null on failure.
      return WebPDecodeBGRInto(data_, size_, out.Bits(), out.BitsSize(), int(out.stride))
                 ? IDP_OK
                 : IDP_ERR_CORRUPT;
    }
    std::vector<uint8_t> bgra(size_t(facts_.width) * facts_.height * 4);
    if (!WebPDecodeBGRAInto(data_, size_, bgra.data(), bgra.size(), facts_.width * 4))
      return IDP_ERR_CORRUPT;
    for (int y = 0; y < facts_.height; ++y)
      BgraRowOverWhite(&bgra[size_t(y) * facts_.width * 4], out.Row(y), facts_.width);
    return IDP_OK;
  }

 private:
  // Frames may build on earlier ones, so each call starts a new compositor and replays from the
  // first frame: page 3 takes four GetNext calls, and later pages cost more.
  int DecodeFrame(int page, Raster& out) {
    WebPData webp{data_, size_};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // The default mode is RGBA; BgraRowOverWhite needs blue first and unmultiplied colour.
    options.color_mode = MODE_BGRA;
    AnimDecoder anim;
    anim.decoder = WebPAnimDecoderNew(&webp, &options);
    if (!anim.decoder) return IDP_ERR_CORRUPT;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    for (int i = 0; i <= page; ++i) {
      if (!WebPAnimDecoderGetNext(anim.decoder, &canvas, &timestamp)) return IDP_ERR_CORRUPT;
    }
    // The canvas belongs to the decoder and covers the whole picture, so it must be read before
    // anim goes out of scope.
    for (int y = 0; y < facts_.height; ++y)
      BgraRowOverWhite(canvas + size_t(y) * facts_.width * 4, out.Row(y), facts_.width);
    return IDP_OK;
  }

  WebPBitstreamFeatures features_;
  std::vector<int> delays_;
  ImageFacts facts_;
};

// Frame count and delays of an animation; false when it cannot be read.
bool ReadAnimation(const uint8_t* data, size_t size, int& frames, std::vector<int>& delays) {
  WebPData webp{data, size};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  AnimDecoder anim;
  anim.decoder = WebPAnimDecoderNew(&webp, &options);
  if (!anim.decoder) return false;
  WebPAnimInfo info;
  // Refusing zero frames keeps the page count at 1 or more.
  if (!WebPAnimDecoderGetInfo(anim.decoder, &info) || info.frame_count == 0) return false;
  frames = int(info.frame_count);
  // Delays come from the demuxer, so opening does not decode every frame.
  WebPDemuxer* demux = WebPDemux(&webp);
  if (!demux) return false;
  WebPIterator it;
  // Demuxer frame numbers start at 1, and this call already loads the first frame, hence the
  // do-while below.
  if (WebPDemuxGetFrame(demux, 1, &it)) {
    do delays.push_back(it.duration);
    while (WebPDemuxNextFrame(&it));
    WebPDemuxReleaseIterator(&it);
  }
  WebPDemuxDelete(demux);
  return true;
}

}  // namespace

// The caller must supply at least 8 bytes, as the length field is read first. On a null return,
// error holds the reason.
std::unique_ptr<CodecImage> OpenWebp(const uint8_t* data, size_t size, int& error) {
  // The RIFF header states the whole length: a shorter file was cut off.
  const uint64_t riffSize = uint64_t(data[4]) | (uint64_t(data[5]) << 8) |
                            (uint64_t(data[6]) << 16) | (uint64_t(data[7]) << 24);
  // The field leaves out the 8 bytes before its payload: a stated 100 needs 108 bytes. The 64-bit
  // sum cannot wrap, and extra trailing bytes are accepted.
  if (size < riffSize + 8) {
    error = IDP_ERR_TRUNCATED;
    return nullptr;
  }
  WebPBitstreamFeatures features;
  error = CodeFor(WebPGetFeatures(data, size, &features));
  if (error != IDP_OK) return nullptr;
  // Checked before ReadAnimation, whose decoder allocates buffers for the full canvas.
  if (PageTooLarge(uint64_t(features.width), uint64_t(features.height))) {
    error = IDP_ERR_TOO_LARGE;
    return nullptr;
  }
  int frames = 1;
  std::vector<int> delays;
  if (features.has_animation && !ReadAnimation(data, size, frames, delays)) {
    error = IDP_ERR_CORRUPT;
    return nullptr;
  }
  return std::make_unique<WebpImage>(data, size, features, frames, std::move(delays));
}

}  // namespace codecs
