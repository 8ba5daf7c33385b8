// Disc output is offered when the disc-recording library loads: installed here by
// scripts/install-deps, so the real library answers yes and made-up names no.
#include "platform/disc_burner.h"

#include <gtest/gtest.h>

TEST(DiscBurner, ALibraryThatLoadsMakesDiscsWritable) {
  struct Case {
    const char* soname;
    bool loads;
  };
  const Case cases[] = {
      {"libburn.so.4", true},
      {"libpicora-no-such-burner.so.1", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname ? c.soname : "(null)");
    EXPECT_EQ(platform::CanLoadDiscBurner(c.soname), c.loads);
  }
  EXPECT_TRUE(platform::IsDiscBurningAvailable());
  EXPECT_TRUE(platform::IsDiscBurningAvailable());  // the cached answer
}
