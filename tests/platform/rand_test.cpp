#include "platform/rand.h"

#include <gtest/gtest.h>

namespace {

// The first values of the classic sequence for seeds 1 and 42, as the C runtime gives them.
TEST(ClassicRand, MatchesKnownSequences) {
  struct Case {
    UINT seed;
    std::vector<int> first;
  };
  const Case cases[] = {
      {1, {41, 18467, 6334, 26500, 19169}},
      {42, {175, 400, 17869, 30056, 16083}},
  };
  for (const auto& c : cases) {
    platform::ClassicRand r(c.seed);
    for (int expected : c.first) EXPECT_EQ(r.Next(), expected) << "seed " << c.seed;
  }
}

TEST(ClassicRand, ThreadSequenceRestartsWithSeed) {
  platform::SeedRand(7);
  const int a = platform::Rand(), b = platform::Rand();
  platform::SeedRand(7);
  EXPECT_EQ(platform::Rand(), a);
  EXPECT_EQ(platform::Rand(), b);
}

}  // namespace
