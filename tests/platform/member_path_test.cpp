// Names from inside containers turned into files below a folder: every name that would lead
// out of the folder is refused, and nothing is written through a link.
#include "platform/member_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

// The expected side is an optional, so a refused name (nullopt) stays distinct from any path that
// is returned.
TEST(MemberPath, RelativeNamesPassAndEscapesAreRefused) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
  };
  // A backslash separates like a slash, and empty or "." parts drop out, so "x//y\" gives "x/y".
  // Only a part that is exactly ".." climbs, which is why "..." passes. "sub\.." is refused
  // although it would end at the folder itself, and "c:evil" although no separator follows the
  // colon.
  const Case cases[] = {
      {"a.jpg", "a.jpg"},
      {"sub\\b.jpg", "sub/b.jpg"},
      {"sub/deeper\\c.jpg", "sub/deeper/c.jpg"},
      {"./x/./y", "x/y"},
      {"x//y\\", "x/y"},
      {"name..with..dots", "name..with..dots"},
      {"...", "..."},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"../evil", std::nullopt},
      {"..\\evil", std::nullopt},
      {"sub/../../evil", std::nullopt},
      {"sub\\..", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\evil", std::nullopt},
      {"\\\\server\\share\\evil", std::nullopt},
      {"C:\\evil", std::nullopt},
      {"c:evil", std::nullopt},
      {"bad\nname", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SafeMemberPath(c.name), c.path) << c.name;
}

TEST(MemberPath, CreatesNewFilesOnlyInsideWithoutFollowingLinks) {
  const fs::path root = MakeTempDir("members");
  const fs::path outside = MakeTempDir("outside");
  // linkdir leads to a real folder and linkfile to a target that does not exist, so following
  // either one would create a file in outside.
  fs::create_directory_symlink(outside, root / "linkdir");
  fs::create_symlink(outside / "target", root / "linkfile");
  WriteFile(root / "exists.txt", "old");

  struct Case {
    const char* name;
    int error;  // 0: created
  };
  // A link on the way gives ELOOP, but a last part that is already taken, by a file or a link,
  // gives EEXIST.
  const Case cases[] = {
      {"new.txt", 0},           {"made\\on\\the\\way.txt", 0}, {"exists.txt", EEXIST},
      {"linkdir\\evil", ELOOP}, {"linkfile", EEXIST},          {"..\\evil", EINVAL},
  };
  for (const Case& c : cases) {
    std::string path;
    // Cleared so that an error left by the previous case cannot pass for this one's.
    errno = 0;
    const int fd = platform::CreateMemberFile(root.string(), c.name, &path);
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << c.name;
      EXPECT_TRUE(fs::is_regular_file(path));
      // rfind with position 0 tests only the start, so npos means the path does not climb out of
      // root.
      EXPECT_EQ(fs::path(path).lexically_relative(root).string().rfind("..", 0), std::string::npos);
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      EXPECT_EQ(errno, c.error) << c.name;
    }
  }
  EXPECT_EQ(ReadFile(root / "exists.txt"), "old");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(outside / "target"));

  EXPECT_TRUE(platform::CreateMemberFolder(root.string(), "f1\\f2"));
  EXPECT_TRUE(fs::is_directory(root / "f1" / "f2"));
  EXPECT_FALSE(platform::CreateMemberFolder(root.string(), "linkdir\\inner"));
  EXPECT_FALSE(platform::CreateMemberFolder(root.string(), "/tmp/x"));
  EXPECT_TRUE(fs::is_empty(outside));
}

}  // namespace
}  // namespace picora::test
