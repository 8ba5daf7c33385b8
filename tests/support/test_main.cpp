// Shared main of every test executable: sets up the per-process folders before any test
// (or any static initialiser that reads them) runs, and removes them afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "test_env.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const auto root = picora::test::TempRoot();
  testing::InitGoogleMock(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (!std::getenv("PICORA_KEEP_TEST_DIRS")) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  return rc;
}
