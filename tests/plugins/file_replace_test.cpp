// The safe rewrite of a file: the finished temporary file takes the target's place in one
// rename, with the target's mode (or, for a new target, the mode new files get).
#include "plugins/image/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The mode a file created now gets, from the umask the process runs under.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned mask = 0;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return 0666 & ~mode_t(mask);
  }
  return 0644;
}

TEST(FileReplace, TheNewContentTakesTheTargetsPlaceAndItsMode) {
  struct Case {
    const char* what;
    std::optional<mode_t> target;  // none: the target does not exist yet
    mode_t temp;
  } cases[] = {
      {"a private target stays private", 0640, 0600},
      {"a temporary file with the mode already", 0644, 0644},
      {"a read-only target stays read-only", 0444, 0600},
      {"a temporary file with more rights than the target", 0600, 0666},
      {"a new target gets the mode of new files", std::nullopt, 0600},
  };
  const fs::path folder = MakeTempDir("file-replace");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = folder / "photo.jpg", temp = folder / ".photo-new";
    fs::remove(target);
    if (c.target) {
      WriteFile(target, "old bytes");
      fs::permissions(target, fs::perms(*c.target));
    }
    WriteFile(temp, "new bytes");
    fs::permissions(temp, fs::perms(c.temp));

    ASSERT_TRUE(plugins::ReplaceFileWith(temp.string(), target.string()));
    EXPECT_EQ(ReadFile(target), "new bytes");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(ModeOf(target), c.target ? *c.target : NewFileMode());
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace picora::test
