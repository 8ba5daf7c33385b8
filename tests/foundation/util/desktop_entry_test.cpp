/*
 * Tests the desktop entry format from raw text up to the shortcuts built on it. Parsing yields
 * groups of keys with locale variants, escapes and lists; Exec lines are joined, split and
 * expanded with file arguments; shortcuts are written to disk, checked by an external validator
 * and resolved back to their targets.
 */
#include "foundation/util/desktop_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/util/shell_helpers.h"
#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

// Runs desktop-file-validate; answers its output, empty when the file is valid.
std::string Validate(const fs::path& file) {
  // Single quotes keep a path with blanks in one argument, so the path itself must not contain a
  // single quote. The redirection lets complaints on standard error reach the pipe as well.
  const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    // A failing exit without any message still yields text, so a caller comparing with an empty
    // string does not take it for a valid file.
    if (::pclose(p) != 0 && out.empty()) out = "failed";
  }
  return out;
}

TEST(DesktopEntryTest, ReadsLocalizedKeysEscapesAndLists) {
  DesktopEntry e;
  ASSERT_TRUE(
      e.Parse("# comment\n[Desktop Entry]\nType=Application\nName=Viewer\n"
              "Name[zh_TW]=檢視器\nName[zh]=看\nName[sr@latin]=Pregled\n"
              "Comment=line\\none\\ttab\\\\slash\\sblank\nMimeType=image/png;image/x\\;y;\n"
              "Terminal=true\n[Desktop Action New]\nName=New\n"));
  // The encoding suffix plays no part in the match, and a missing regional variant falls back to
  // the language: zh_CN takes the zh name, sr_RS@latin drops the country but keeps the modifier,
  // and de_DE ends at the plain Name.
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"zh_TW.UTF-8", "檢視器"}, {"zh_CN", "看"}, {"sr_RS@latin", "Pregled"},
               {"de_DE", "Viewer"},       {"C", "Viewer"}, {"", "Viewer"}};
  for (const Case& c : cases) EXPECT_EQ(e.GetLocaleString("Name", c.locale), c.name) << c.locale;
  EXPECT_EQ(e.GetString("Comment"), "line\none\ttab\\slash blank");
  // The escaped semicolon belongs to its item and the closing one adds no empty item, so the
  // result is two entries, not four.
  EXPECT_EQ(e.GetList("MimeType"), (std::vector<std::string>{"image/png", "image/x;y"}));
  EXPECT_TRUE(e.GetBool("Terminal"));
  EXPECT_EQ(e.GetString("Name", "Desktop Action New"), "New");
  EXPECT_FALSE(e.GetString("Missing"));
}

TEST(DesktopEntryTest, RefusesMalformedFiles) {
  const char* bad[] = {
      "Name=x\n",                            // a key before any group
      "[Desktop Entry]\nNo equals sign\n",   // not a key line
      "[Desktop Entry]\nBad Key=x\n",        // a blank in a key
      "[Desktop Entry]\nName[=x\n",          // a broken locale
      "[Desktop Entry\nName=x\n",            // an unclosed group
      "[Desktop Entry]\n[Desktop Entry]\n",  // a group twice
  };
  for (const char* text : bad) {
    DesktopEntry e;
    std::string error;
    EXPECT_FALSE(e.Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  DesktopEntry e;
  const fs::path big = MakeTempDir("big") / "big.desktop";
  WriteFile(big, "[Desktop Entry]\nName=" + std::string(2 << 20, 'x') + "\n");
  EXPECT_FALSE(e.Load(big.string())) << "larger than any real entry";
}

TEST(DesktopEntryTest, ExecArgumentsSurviveQuotingAndFieldCodes) {
  const std::vector<std::string> tricky = {
      "/usr/bin/prog",   "plain",       "two words", "it's \"quoted\"",
      "$HOME and `cmd`", "back\\slash", "",          "semi;colon"};
  const std::string exec = JoinExec(tricky);
  EXPECT_EQ(SplitExec(exec), tricky);
  EXPECT_FALSE(SplitExec("prog \"unclosed"));

  DesktopEntry e;
  e.SetString("Type", "Application");
  e.SetString("Name", "Recorder");
  e.SetString("Icon", "viewer");
  e.SetString("Exec", JoinExec({"/bin/rec", "--name=%c"}) + " %i %F %% %u");
  const fs::path path = MakeTempDir("exec") / "rec.desktop";
  ASSERT_TRUE(e.Save(path.string()));
  DesktopEntry back;
  ASSERT_TRUE(back.Load(path.string()));
  // %c becomes the name inside its argument, %i the pair --icon and viewer, %F one argument for
  // each path, %% a percent sign, and %u only the first path, as a URL with blanks and quotes
  // percent-encoded.
  const auto args = ExpandExec(back, {"/a b/c \"d\".jpg", "/e.jpg"});
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, (std::vector<std::string>{"/bin/rec", "--name=Recorder", "--icon", "viewer",
                                             "/a b/c \"d\".jpg", "/e.jpg", "%",
                                             "file:///a%20b/c%20%22d%22.jpg"}));
  // Without files, %F and %u vanish altogether and leave no empty arguments behind.
  const auto none = ExpandExec(back, {});
  EXPECT_EQ(*none,
            (std::vector<std::string>{"/bin/rec", "--name=Recorder", "--icon", "viewer", "%"}));
}

TEST(DesktopEntryTest, WrittenShortcutsPassTheValidatorAndResolve) {
  const fs::path dir = MakeTempDir("links");
  fs::create_directories(dir / "海灘 照片");
  struct Case {
    fs::path target;
    const char* description;
  } cases[] = {{dir / "海灘 照片", "假期"}, {dir, nullptr}};
  for (const Case& c : cases) {
    // Both passes write the same link, so the second also shows that an existing file is replaced.
    const fs::path link = dir / "link.desktop";
    ASSERT_EQ(CreateShellLinkFromPath(c.target.string(), link.string(), c.description), S_OK);
    EXPECT_EQ(Validate(link), "") << ReadFile(link);
    std::string target;
    LPITEMIDLIST list = nullptr;
    EXPECT_EQ(ResolveShortcut(nullptr, link.string(), &target, SLR_NO_UI, true, false, &list),
              S_OK);
    EXPECT_EQ(target, c.target.string());
    EXPECT_EQ(PidlToPath(list), c.target.string());
    // The item list from ResolveShortcut is the caller's to free.
    ShellFree(list);
  }
  EXPECT_EQ(CreateShellLinkFromPath((dir / "missing").string(), (dir / "x.desktop").string(), ""),
            E_FAIL);
}

TEST(DesktopEntryTest, ResolvesSymbolicLinksAndInternetShortcuts) {
  const fs::path dir = MakeTempDir("resolve");
  WriteFile(dir / "photo.jpg", "x");
  // The link text is relative, so it has to be resolved from the link's own folder and not from
  // the working directory.
  fs::create_symlink("photo.jpg", dir / "relative-link");
  WriteFile(dir / "site.url", "[InternetShortcut]\r\nURL=https://example.org/a b\r\n");
  WriteFile(dir / "web.desktop",
            "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org/\n");
  std::string target;
  EXPECT_EQ(ResolveShortcut(nullptr, (dir / "relative-link").string(), &target, 0, true, false),
            S_OK);
  EXPECT_EQ(target, (dir / "photo.jpg").string());
  // The last argument decides whether an internet address counts as a target: the same file fails
  // with false and succeeds with true. Failure also clears the target, which still held the
  // photo's path from the call before.
  EXPECT_EQ(ResolveShortcut(nullptr, (dir / "site.url").string(), &target, 0, false, false),
            E_FAIL);
  EXPECT_EQ(target, "");
  EXPECT_EQ(ResolveShortcut(nullptr, (dir / "site.url").string(), &target, 0, false, true), S_OK);
  EXPECT_EQ(target, "https://example.org/a b");
  EXPECT_EQ(ResolveShortcut(nullptr, (dir / "web.desktop").string(), &target, 0, false, true),
            S_OK);
  EXPECT_EQ(target, "https://example.org/");
  // With its target gone the link itself still exists, but resolving it must fail.
  fs::remove(dir / "photo.jpg");
  EXPECT_EQ(ResolveShortcut(nullptr, (dir / "relative-link").string(), &target, 0, true, false),
            E_FAIL);
}

}  // namespace
}  // namespace foundation
