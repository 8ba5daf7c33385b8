// A file's copy takes the target's name only once it is whole: a cancelled or refused copy
// leaves the target as it stood and nothing of its own in the folder, and a copy that may not
// replace never does, also when another program takes the name while the bytes are written.
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(FileCopy, TheTargetTakesTheCopyOnlyWhenItIsWholeAndAllowed) {
  enum class During { Nothing, NameTaken, Cancel };
  const struct {
    const char* what;
    bool existing;  // the target stands before the copy
    bool replace;
    During during;
    int error;
    const char* left;  // the target's content after the copy, "" when there is none
  } cases[] = {
      {"a fresh target", false, false, During::Nothing, 0, "new"},
      {"a fresh target that may be replaced", false, true, During::Nothing, 0, "new"},
      {"an existing target replaced", true, true, During::Nothing, 0, "new"},
      {"an existing target kept", true, false, During::Nothing, EEXIST, "old"},
      {"a name taken during the copy", false, false, During::NameTaken, EEXIST, "other"},
      {"a cancel before a fresh target", false, false, During::Cancel, ECANCELED, ""},
      {"a cancel before a replace", true, true, During::Cancel, ECANCELED, "old"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = picora::test::MakeTempDir("file-copy-" + std::to_string(round++));
    const fs::path source = dir / "source.jpg", into = dir / "into", target = into / "a.jpg";
    // Several chunks' worth, so the copy is still under way when the progress is told.
    std::string bytes(std::size_t(9) << 20, 'n');
    bytes.replace(0, 3, "new");
    picora::test::WriteFile(source, bytes);
    fs::create_directories(into);
    if (c.existing) picora::test::WriteFile(target, "old");
    int reports = 0;
    const int error = platform::CopyFileContents(source.string(), target.string(), c.replace,
                                                 [&](std::uint64_t, std::uint64_t) {
                                                   if (reports++ > 0) return true;
                                                   if (c.during == During::NameTaken)
                                                     picora::test::WriteFile(target, "other");
                                                   return c.during != During::Cancel;
                                                 });
    EXPECT_EQ(error, c.error);
    EXPECT_GT(reports, 0);
    if (*c.left == '\0') {
      EXPECT_TRUE(Entries(into).empty()) << "nothing of the copy is left";
      continue;
    }
    EXPECT_EQ(Entries(into), std::set<std::string>{"a.jpg"}) << "no temporary file is left";
    const std::string content = picora::test::ReadFile(target);
    EXPECT_EQ(content.substr(0, std::strlen(c.left)), c.left);
    if (std::string(c.left) == "new") {
      EXPECT_EQ(content, bytes);
    }
  }
}

TEST(FileCopy, TheCopyKeepsTheModeAndTimesOfTheSource) {
  const fs::path dir = picora::test::MakeTempDir("file-copy-mode");
  const struct {
    fs::perms mode;
    bool replace;
  } cases[] = {{fs::perms(0640), false}, {fs::perms(0604), false}, {fs::perms(0751), true}};
  // A mask that would take the group's and others' bits from a new file.
  const mode_t mask = ::umask(077);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    const fs::path source = dir / "source.jpg", target = dir / "copy.jpg";
    picora::test::WriteFile(source, "bytes");
    fs::permissions(source, c.mode);
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(source, when);
    fs::remove(target);
    ASSERT_EQ(platform::CopyFileContents(source.string(), target.string(), c.replace, nullptr), 0);
    // The mode is the source's whatever the process's mask would take away.
    EXPECT_EQ(fs::status(target).permissions(), c.mode);
    EXPECT_EQ(fs::last_write_time(target), when);
  }
  ::umask(mask);
}

TEST(FileCopy, AMissingTargetFolderFailsWithItsErrorAndMakesNothing) {
  const fs::path dir = picora::test::MakeTempDir("file-copy-missing");
  picora::test::WriteFile(dir / "source.jpg", "bytes");
  for (const bool replace : {false, true}) {
    EXPECT_EQ(platform::CopyFileContents((dir / "source.jpg").string(),
                                         (dir / "gone" / "a.jpg").string(), replace, nullptr),
              ENOENT);
    EXPECT_EQ(Entries(dir), std::set<std::string>{"source.jpg"});
  }
}

}  // namespace
