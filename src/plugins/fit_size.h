#pragma once
// The size at which a page is decoded into a box, shared by the host and the codec plug-ins
// (header-only, beside the plug-in contract): a codec choosing a reduced decode and the host
// fitting the result must agree to the pixel, or the host enlarges a too-small decode.
#include <cstdint>

#include "platform/mul_div.h"

namespace plugins {

struct FittedSize {
  int32_t width;
  int32_t height;
  friend bool operator==(const FittedSize&, const FittedSize&) = default;
};

// A page of w x h fitted into a box: never enlarged, aspect kept, a zero box side takes the
// page's; a fitted side of 0 becomes 1.
constexpr FittedSize FitSize(int32_t boxW, int32_t boxH, int32_t w, int32_t h) {
  if (boxW == 0) boxW = w;
  if (boxH == 0) boxH = h;
  if (w == 0 || h == 0) return {w, h};
  if (int64_t(h) * boxW < int64_t(w) * boxH) {
    if (boxW < w) {
      h = platform::MulDiv(h, boxW, w);
      w = boxW;
    }
  } else if (boxH < h) {
    w = platform::MulDiv(w, boxH, h);
    h = boxH;
  }
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  return {w, h};
}

}  // namespace plugins
