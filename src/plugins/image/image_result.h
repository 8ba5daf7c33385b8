#pragma once
// The one set of result codes of the image path (the Image object and page decoding). A
// decoder's answers are mapped into it once, where they leave the plug-in; the host's own
// conditions have values no decoder answer shares, so a code means the same wherever it was
// produced. Codes at or below kImageDecoderOwn are a decoder's own: their text comes from
// that decoder.
#include <cstdint>

#include "plugins/plugin_abi.h"

namespace plugins {

enum ImageResult : int32_t {
  kImageOk = IDP_OK,
  kImageFailed = -1,  // nothing usable came out, or a decoder answer of no known meaning
  kImageWrongState = IDP_ERR_BUSY,  // the image is not in the state the call needs
  kImageBadParameter = IDP_ERR_PARAM,
  kImageNotImplemented = IDP_ERR_NOT_IMPLEMENTED,
  kImageTruncated = IDP_ERR_TRUNCATED,
  kImageNoDecoder = IDP_ERR_FORMAT,  // no decoder knows the format
  kImageCorrupt = IDP_ERR_CORRUPT,
  kImageTooLarge = IDP_ERR_TOO_LARGE,
  kImageNoPage = IDP_ERR_NO_PAGE,
  kImageNoBitmap = IDP_ERR_NO_BITMAP,  // the result bitmap could not be made
  kImageCancelled = IDP_ERR_CANCELLED,
  kImageNoAudio = -13,
  kImageDisabled = IDP_ERR_DISABLED,  // the decoder is disabled, did not load or faulted
  kImageNoProfile = -16,
  kImageBadBand = -17,  // a decoder delivered a band outside its page or out of order
  kImageSourceFailed = -200,
  kImageDecoderOwn = -1000,
};

// A decoder's result as the image path knows it: the standard answers keep their meaning,
// a decoder's own codes (-1000 and below) pass for their texts, anything else is a failure
// of no known meaning.
constexpr ImageResult FromDecoder(int32_t code) {
  switch (code) {
    case IDP_OK:
    case IDP_ERR_BUSY:
    case IDP_ERR_PARAM:
    case IDP_ERR_NOT_IMPLEMENTED:
    case IDP_ERR_TRUNCATED:
    case IDP_ERR_FORMAT:
    case IDP_ERR_CORRUPT:
    case IDP_ERR_TOO_LARGE:
    case IDP_ERR_NO_PAGE:
    case IDP_ERR_NO_BITMAP:
    case IDP_ERR_CANCELLED:
    case IDP_ERR_DISABLED:
      return ImageResult(code);
    default:
      return code <= kImageDecoderOwn ? ImageResult(code) : kImageFailed;
  }
}

}  // namespace plugins
