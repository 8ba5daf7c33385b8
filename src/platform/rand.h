#pragma once
// The C runtime's classic pseudo-random sequence. Seeded image effects must give the same
// pixels from the same seed on every machine, so the C library's rand() cannot be used.
#include "platform/wintypes.h"

namespace platform {

class ClassicRand {
 public:
  explicit ClassicRand(UINT seed = 1) : state_(seed) {}
  void Seed(UINT seed) { state_ = seed; }
  // A value in 0..0x7FFF.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return int((state_ >> 16) & 0x7FFF);
  }

 private:
  UINT state_;
};

inline constexpr int kRandMax = 0x7FFF;

// Per-thread sequence with srand/rand semantics for callers written against them.
void SeedRand(UINT seed);
int Rand();

}  // namespace platform
