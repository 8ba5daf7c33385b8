#pragma once
// The 6000x4000 24-bit source the imaging benchmarks share: smooth gradients with some
// texture, so that shortcuts for flat areas do not flatter the code measured.
#include "imaging/dib.h"

namespace bench {

inline const imaging::Dib& PhotoSource() {
  static imaging::Dib dib = [] {
    imaging::Dib d;
    d.Create(6000, 4000, 24);
    unsigned seed = 12345;
    for (int y = 0; y < 4000; ++y) {
      BYTE* row = d.Row(y);
      for (int x = 0; x < 6000; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) & 15);
        row[3 * x] = BYTE((x / 24 + noise) & 255);
        row[3 * x + 1] = BYTE((y / 16 + noise) & 255);
        row[3 * x + 2] = BYTE(((x + y) / 40 + noise) & 255);
      }
    }
    return d;
  }();
  return dib;
}

}  // namespace bench
