#pragma once
// a x b / c rounded to the nearest integer, halves away from zero, in 64-bit arithmetic; -1
// when c is 0. The one rounding of every scaled size and position, from the resizers to the
// decode sizes, and header-only so that plug-ins built apart from the host round alike.
#include <cstdint>

namespace platform {

constexpr int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t product = a * b;
  const int64_t magnitude = (product < 0 ? -product : product) + (c < 0 ? -c : c) / 2;
  const int64_t q = magnitude / (c < 0 ? -c : c);
  return int32_t((product < 0) != (c < 0) ? -q : q);
}

}  // namespace platform
