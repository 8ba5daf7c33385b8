#include "plugins/image/decode_params.h"

#include <cmath>
#include <cstdlib>

namespace plugins {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = int64_t(a) * b;
  // Halves round away from zero.
  const int64_t half = std::llabs(int64_t(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const int64_t q = (std::llabs(product) + half) / std::llabs(int64_t(c));
  return int32_t(negative ? -q : q);
}

FittedSize FitSize(int32_t boxW, int32_t boxH, int32_t w, int32_t h) {
  if (boxW == 0) boxW = w;
  if (boxH == 0) boxH = h;
  if (w == 0 || h == 0) return {w, h};
  if (int64_t(h) * boxW < int64_t(w) * boxH) {
    if (boxW < w) {
      h = MulDiv(h, boxW, w);
      w = boxW;
    }
  } else if (boxH < h) {
    w = MulDiv(w, boxH, h);
    h = boxH;
  }
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  return {w, h};
}

FittedSize AreaLimitSize(int32_t area, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return {w, h};
  const double x = std::sqrt(double(area) / (double(w) * double(h)));
  return {int32_t(std::floor(x * w)), int32_t(std::floor(x * h))};
}

}  // namespace plugins
