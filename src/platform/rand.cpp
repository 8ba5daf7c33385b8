/*
 * Seeding affects only the calling thread; an unseeded thread starts from 1.
 */
#include "platform/rand.h"

namespace platform {
namespace {
thread_local ClassicRand t_rand;
}

void SeedRand(UINT seed) {
  t_rand.Seed(seed);
}
int Rand() {
  return t_rand.Next();
}

}  // namespace platform
