/*
 * Reruns the current test in a child process, which an environment mark tells apart from its
 * parent.
 */
#include "fresh_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_env.h"

namespace picora::test {

bool InFreshProcess() {
  constexpr const char* kMark = "PICORA_FRESH_PROCESS";
  // Without this check the child would spawn another child, without end.
  if (std::getenv(kMark)) return true;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const int child = SpawnSelf(std::string(test->test_suite_name()) + "." + test->name(),
                              {std::string(kMark) + "=1"});
  // EXPECT, since gtest's ASSERT macros need a function returning void.
  EXPECT_NE(child, 0) << "the fresh process did not start";
  EXPECT_EQ(WaitChild(child), 0) << "the test failed in its fresh process";
  return false;
}

}  // namespace picora::test
