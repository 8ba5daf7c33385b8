/*
 * Scales both sides of a page by the square root of the area ratio and rounds down; an empty page
 * passes unchanged.
 */
#include "plugins/image/decode_params.h"

#include <cmath>

namespace plugins {

FittedSize AreaLimitSize(int32_t area, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return {w, h};
  const double x = std::sqrt(double(area) / (double(w) * double(h)));
  return {int32_t(std::floor(x * w)), int32_t(std::floor(x * h))};
}

}  // namespace plugins
