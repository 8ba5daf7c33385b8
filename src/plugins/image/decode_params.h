#pragma once
// The decode request that the image object and the display control pass to page decoding,
// and the two size rules every decode applies.
#include <cstdint>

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

struct FittedSize {
  int32_t width;
  int32_t height;
};

// The size at which a page of w x h is decoded into a box: never enlarged, aspect kept, a
// zero box side takes the page's; a fitted side of 0 becomes 1.
FittedSize FitSize(int32_t boxWidth, int32_t boxHeight, int32_t width, int32_t height);

// The size of the page's aspect ratio whose area is `area` (enlarging as well as shrinking).
FittedSize AreaLimitSize(int32_t area, int32_t width, int32_t height);

// a x b / c rounded to the nearest integer in 64-bit arithmetic; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace plugins
