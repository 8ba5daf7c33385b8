/*
 * Checks where the program puts and looks for its files: a private temporary folder, temporary
 * files, its own folder, the user's folders and its configuration and runtime folders. The
 * expected places follow from environment variables, which the tests point at fresh folders before
 * asking. The temporary folder is shared by several tests in the process, so the one that blocks
 * it with a link removes that link at its end.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/last_error.h"
#include "test_env.h"

namespace {

using picora::test::ScopedEnv;

using namespace platform;
namespace fs = std::filesystem;

// Uses lstat, so a link to a private folder does not count as one. The path must come without a
// trailing slash, since with one the system would follow the link.
bool IsPrivate(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 0777) == 0700;
}

TEST(TempFolder, IsPrivateAndBelowTmpdir) {
  const std::string temp = GetTempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  // TMPDIR has to be set, because getenv would otherwise return null.
  EXPECT_EQ(temp.rfind(std::getenv("TMPDIR"), 0), 0u) << temp;
  EXPECT_TRUE(IsPrivate(temp.substr(0, temp.size() - 1)));
}

TEST(TempFolder, AForeignOccupantIsNotUsed) {
  const std::string temp = GetTempPath();
  const std::string folder = temp.substr(0, temp.size() - 1);
  // The real folder has to go first, or the link could not be created under its name.
  fs::remove_all(folder);
  // Someone put a link where our folder belongs.
  const auto elsewhere = picora::test::MakeTempDir("elsewhere");
  fs::create_directory_symlink(elsewhere, folder);
  const std::string fresh = GetTempPath();
  // The link leads to a folder of the same user, yet it must not be used: the call has to choose
  // another name and make a private folder there.
  EXPECT_NE(fresh, temp);
  EXPECT_TRUE(IsPrivate(fresh.substr(0, fresh.size() - 1)));
  // Removes the link itself and not the folder it points to, so the usual name is free again for
  // later calls.
  fs::remove(folder);
}

TEST(TempFile, IsMadeWithItsFinalNameInThePrivateFolder) {
  const std::string first = MakeTempFile("Zav", ".wav");
  const std::string second = MakeTempFile("Zav", ".wav");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    const fs::path path(name);
    EXPECT_EQ(path.parent_path().string() + "/", GetTempPath());
    EXPECT_EQ(path.filename().string().rfind("Zav", 0), 0u);
    EXPECT_EQ(path.extension(), ".wav");
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0) << "the file is created";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // Cuts the 4 characters of ".wav" off the name. A file found there would mean that a unique file
  // had been made first and the extension added in a second step.
  EXPECT_FALSE(fs::exists(first.substr(0, first.size() - 4)))
      << "no file is left under a first name";
}

TEST(TempFileName, CreatesUniqueFilesFromAPrefix) {
  const std::string temp = GetTempPath();
  std::string first, second;
  // With the number 0 the call picks a free number, creates the file and returns the number, so 0
  // as a result can stand for failure.
  const UINT a = GetTempFileName(temp, "zavx", 0, &first);
  const UINT b = GetTempFileName(temp, "zavx", 0, &second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    const std::string leaf = name.substr(name.rfind('/') + 1);
    EXPECT_EQ(leaf.substr(0, 3), "zav") << "three bytes of the prefix";
    EXPECT_EQ(leaf.substr(leaf.size() - 4), ".tmp");
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0) << "the file is created";
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  std::string named;
  // A given number is returned unchanged and written in upper-case hexadecimal: 0x1A2B gives
  // "abc1A2B.tmp". The folder is passed without its trailing slash here, and the call has to add
  // it.
  EXPECT_EQ(GetTempFileName(temp.substr(0, temp.size() - 1), "abc", 0x1A2B, &named), 0x1A2Bu);
  EXPECT_EQ(named, temp + "abc1A2B.tmp");
  EXPECT_FALSE(fs::exists(named)) << "a given number only forms the name";

  SetLastError(0);
  EXPECT_EQ(GetTempFileName(temp + "missing", "zav", 0, &named), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ProgramFolder, IsTheExecutablesFolder) {
  EXPECT_EQ(GetProgramFolder(), picora::test::ExecutableDir().string());
  EXPECT_EQ(GetProgramPath(), (picora::test::ExecutableDir() / "platform_tests").string());
}

TEST(UserFolders, FollowTheXdgRules) {
  const auto home = picora::test::MakeTempDir("home");
  const auto config = picora::test::MakeTempDir("xdgconfig");
  ScopedEnv h("HOME", home.string()), c("XDG_CONFIG_HOME", config.string());
  ScopedEnv d("XDG_DATA_HOME", (home / "data").string());
  // These variables outrank the settings file, so values left over from the user's session would
  // hide what is written to it below.
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_DESKTOP_DIR");

  EXPECT_EQ(GetUserFolder(UserFolder::kPictures), home.string()) << "unconfigured: the home folder";
  EXPECT_EQ(GetUserFolder(UserFolder::kDesktop), (home / "Desktop").string());
  EXPECT_EQ(GetUserFolder(UserFolder::kAppData), (home / "data").string());

  picora::test::WriteFile(config / "user-dirs.dirs",
                          "# written by xdg-user-dirs-update\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/\xE5\x9C\x96\xE7\x89\x87\"\n"
                          "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  // The same questions were answered before the file was written, so an answer kept from the first
  // call would fail here. "$HOME" is replaced by the home folder, while the absolute "/srv/docs"
  // is taken as it stands.
  EXPECT_EQ(GetUserFolder(UserFolder::kPictures), (home / "\xE5\x9C\x96\xE7\x89\x87").string());
  EXPECT_EQ(GetUserFolder(UserFolder::kDesktop), (home / "Schreibtisch").string());
  EXPECT_EQ(GetUserFolder(UserFolder::kDocuments), "/srv/docs");
  ScopedEnv p("XDG_PICTURES_DIR", "/photos");
  EXPECT_EQ(GetUserFolder(UserFolder::kPictures), "/photos") << "the environment wins";
}

TEST(ConfigFolder, FollowsTheEnvironment) {
  const auto dir = picora::test::MakeTempDir("cfg");
  {
    ScopedEnv e("PICORA_CONFIG_DIR", (dir / "explicit").string());
    // The explicit folder is used as given, with no program name added, whereas the XDG folders
    // below get a "picora" subfolder.
    EXPECT_EQ(ConfigFolder(), (dir / "explicit").string());
    EXPECT_TRUE(IsPrivate((dir / "explicit").string())) << "created private";
  }
  {
    ScopedEnv e("PICORA_CONFIG_DIR", "");
    ScopedEnv x("XDG_CONFIG_HOME", (dir / "xdg").string());
    EXPECT_EQ(ConfigFolder(), (dir / "xdg/picora").string());
  }
  ScopedEnv r("XDG_RUNTIME_DIR", (dir / "run").string());
  fs::create_directories(dir / "run");
  EXPECT_EQ(RuntimeFolder(), (dir / "run/picora").string());
}

}  // namespace
