/*
 * Checks VersionInfo on a file without version data, on the running program and on an empty
 * record, then the rule by which ChooseTranslation picks an entry. Failures show in two ways: the
 * query returns an empty or zero result, and GetError tells the reason.
 */
#include "foundation/util/version_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "test_env.h"

namespace foundation {
namespace {

TEST(VersionInfo, OtherFilesHaveNoVersionResource) {
  const auto file = picora::test::MakeTempDir("ver") / "tool.exe";
  picora::test::WriteFile(file, "MZ");
  VersionInfo info(file.string());
  EXPECT_EQ(info.GetError(), VersionInfo::kNoVersionResource);
  EXPECT_EQ(info.GetProductName(), "");
  char buffer[16];
  EXPECT_EQ(info.QueryString(buffer, sizeof buffer, "ProductName"), 0);
  DWORD a, b, c, d;
  EXPECT_EQ(info.GetFileVersion(a, b, c, d), 1);
}

TEST(VersionInfo, OwnProgramAnswersFromCompiledRecord) {
  // The link resolves to the path of the running test program, which VersionInfo recognises as its
  // own.
  VersionInfo own(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_EQ(own.GetError(), VersionInfo::kNoError);
  EXPECT_EQ(own.GetProductName(), "Picora");
  DWORD major = 9, minor = 9, build = 9, revision = 9;
  EXPECT_EQ(own.GetFileVersion(major, minor, build, revision), 0);
  EXPECT_EQ(own.GetProductVersionText(), std::to_string(major) + "." + std::to_string(minor) + "." +
                                             std::to_string(build) + ".0");

  VersionInfo module = VersionInfo::ForOwnModule();
  // A null buffer asks for the size needed: six letters and the terminator.
  EXPECT_EQ(module.QueryString(nullptr, 0, "ProductName"), 7);  // with its NUL
  char small[4];
  // The return value counts the bytes written, here the whole buffer, so the text must be read by
  // length.
  EXPECT_EQ(module.QueryString(small, sizeof small, "ProductName"), 4);
  EXPECT_EQ(std::string(small, 4), "Pico");  // cut to fit, no NUL
  EXPECT_EQ(module.QueryString(nullptr, 0, "NoSuchValue"), 0);
  EXPECT_EQ(module.GetError(), VersionInfo::kQueryFailed);
}

TEST(VersionInfo, TranslationChoice) {
  // The low ten bits of a language id hold the primary language: 0x0404 and 0x0804 both give 4,
  // while 0x0409 gives 9.
  const WORD user = 0x0404, ansi = 950;
  struct Case {
    std::vector<VersionTranslation> entries;
    // An index into entries, or -1 when there is nothing to choose from.
    int expected;
  };
  const Case cases[] = {
      {{}, -1},
      {{{0x0409, 1252}}, 0},
      {{{0x0409, 1252}, {0x0404, 950}}, 1},   // the user's language
      {{{0x0409, 950}, {0x0804, 1252}}, 1},   // same primary language beats the code page
      {{{0x0409, 1252}, {0x0000, 1252}}, 1},  // neutral
      {{{0x0409, 950}, {0x0407, 950}}, 0},    // a tie: the earlier entry
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseTranslation(c.entries, user, ansi), c.expected);

  VersionRecord empty;
  VersionInfo none(empty);
  EXPECT_EQ(none.GetCompanyName(), "");
  EXPECT_EQ(none.GetError(), VersionInfo::kNoTranslation);
}

}  // namespace
}  // namespace foundation
