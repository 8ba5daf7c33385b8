#pragma once
// 64-bit colour crosses the plug-in boundary as blue, green, red, alpha words (the packed-DIB
// order plug-ins read and write), while the imaging library keeps red, green, blue and an
// unused word. Both orders differ only in where red and blue sit, so one swap turns either
// into the other; every place where such rows enter or leave the host goes through it.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plugins {

// Swaps the first and third 16-bit word of each 8-byte pixel of `height` rows of `width`
// pixels, `stride` bytes apart; `target` may be `source`.
inline void SwapRgb64Order(const uint8_t* source, uint8_t* target, size_t stride, int width,
                           int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = source + size_t(y) * stride;
    uint8_t* t = target + size_t(y) * stride;
    for (int x = 0; x < width; ++x, s += 8, t += 8) {
      uint8_t pixel[8];
      std::memcpy(pixel, s, 8);
      t[0] = pixel[4];
      t[1] = pixel[5];
      t[2] = pixel[2];
      t[3] = pixel[3];
      t[4] = pixel[0];
      t[5] = pixel[1];
      t[6] = pixel[6];
      t[7] = pixel[7];
    }
  }
}

}  // namespace plugins
