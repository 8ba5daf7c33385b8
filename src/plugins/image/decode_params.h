#pragma once
// The decode request that the image object and the display control pass to page decoding,
// and the size rule of vector pages (the fit rule is shared with the codecs in fit_size.h).
#include <cstdint>

#include "platform/mul_div.h"
#include "plugins/fit_size.h"
#include "plugins/plugin_abi.h"

namespace plugins {

struct DecodeParams {
  int32_t width = 0;  // box to fit the page into; 0 = the page's own
  int32_t height = 0;
  int32_t bitsPerPixel = 24;  // 24, 16 or 8 (64 and 16 with raw for deep pages)
  int32_t ditherMode = 1;     // 0 nearest, 1 ordered, 2 error diffusion, 3 optimised palette
  double gamma = 1.0;
  int32_t topDown = 0;
  int32_t quick = 0;
  int32_t paletteVariant = 0;
  int32_t allPages = 0;
  int32_t renderVector = 1;
  int32_t areaLimit = 0;  // pixel area for vector pages, 0 = none
  int32_t oversampleVector = 1;
  int32_t decoderHint = 1;  // passed to the decoder unchanged (1 or 3)
  PI_ProgressFn progress = nullptr;
  void* progressContext = nullptr;
  int32_t raw = 0;  // the decoder's bitmap unchanged
};

// The size of the page's aspect ratio whose area is `area` (enlarging as well as shrinking).
FittedSize AreaLimitSize(int32_t area, int32_t width, int32_t height);

using platform::MulDiv;

}  // namespace plugins
