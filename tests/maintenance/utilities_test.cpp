// The maintenance file and shell helpers: numbered names, backup dates in a locale, a copy
// into folders that do not exist yet (and one that fails leaving nothing), the special
// folders xdg-user-dirs names, and the archive plug-in found by its "ZIP" format and only
// while it is enabled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bundled_plugins.h"
#include "maintenance/maintenance_utilities.h"
#include "platform/datetime.h"
#include "platform/file_copy.h"
#include "plugins/archive_session.h"
#include "plugins/plugin.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;

TEST(MaintenanceUtilities, NumberedNamesCountFromTwo) {
  const struct {
    int number;
    const char* expected;
  } cases[] = {{0, "Trip"}, {1, "Trip"}, {2, "Trip(2)"}, {12, "Trip(12)"}};
  for (const auto& c : cases) EXPECT_EQ(FormatNumberedName("Trip", c.number), c.expected);
}

TEST(MaintenanceUtilities, FileTimeTextInTheGivenLocale) {
  SYSTEMTIME st;
  st.wYear = 2004;
  st.wMonth = 3;
  st.wDay = 1;
  st.wHour = 13;
  st.wMinute = 5;
  st.wSecond = 9;
  FILETIME ft;
  ASSERT_TRUE(platform::SystemTimeToFileTime(&st, &ft));
  std::string text;
  EXPECT_TRUE(FormatFileTimeText(ft, text, QLocale(QLocale::English)));
  EXPECT_EQ(text, "March 01 2004 13:05:09");
  EXPECT_TRUE(FormatFileTimeText(ft, text, QLocale(QLocale::Chinese, QLocale::Taiwan)));
  EXPECT_NE(text.find("2004"), std::string::npos);
  // No calendar time: the top bit set.
  EXPECT_FALSE(FormatFileTimeText(FILETIME::From(~0ull), text));
  EXPECT_TRUE(text.empty());
}

TEST(MaintenanceUtilities, CopyMakesTheMissingFoldersAndFailsWhole) {
  const fs::path dir = picora::test::MakeTempDir("copy");
  picora::test::WriteFile(dir / "a.jpg", std::string(200000, 'x'));
  const fs::path target = dir / "one" / "two" / "a.jpg";
  ASSERT_TRUE(CopyFileCreatingFolder((dir / "a.jpg").string(), target.string(), false));
  EXPECT_EQ(picora::test::ReadFile(target), std::string(200000, 'x'));
  // An existing target: kept with the flag, replaced without it.
  picora::test::WriteFile(dir / "b.jpg", "new");
  EXPECT_FALSE(CopyFileCreatingFolder((dir / "b.jpg").string(), target.string(), true));
  EXPECT_EQ(fs::file_size(target), 200000u);
  EXPECT_TRUE(CopyFileCreatingFolder((dir / "b.jpg").string(), target.string(), false));
  EXPECT_EQ(picora::test::ReadFile(target), "new");
  // A copy stopped half way leaves nothing at its target.
  const fs::path stopped = dir / "three" / "a.jpg";
  EXPECT_FALSE(CopyFileCreatingFolder((dir / "a.jpg").string(), stopped.string(), false,
                                      [](std::uint64_t, std::uint64_t) { return false; }));
  EXPECT_FALSE(fs::exists(stopped));
  EXPECT_TRUE(fs::is_empty(dir / "three"));
}

TEST(MaintenanceUtilities, SpecialFoldersComeFromTheUserDirsAndMustExist) {
  const fs::path home = picora::test::MakeTempDir("special-home");
  const fs::path dirs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs";
  {
    std::ofstream out(dirs);
    out << "XDG_PICTURES_DIR=\"" << (home / "Bilder").string() << "\"\n"
        << "XDG_DOCUMENTS_DIR=\"" << (home / "Docs").string() << "\"\n"
        << "XDG_DESKTOP_DIR=\"" << (home / "Schreibtisch").string() << "\"\n"
        << "XDG_VIDEOS_DIR=\"" << (home / "Filme").string() << "\"\n"
        << "XDG_MUSIC_DIR=\"" << (home / "Musik").string() << "\"\n";
  }
  for (const char* name : {"Bilder", "Docs", "Schreibtisch", "Filme"})
    fs::create_directories(home / name);
  std::string path;
  EXPECT_TRUE(GetSpecialFolderPath(path, CSIDL_MYPICTURES));
  EXPECT_EQ(path, (home / "Bilder").string());
  EXPECT_TRUE(GetMyDocumentsDisplayName(path));
  EXPECT_EQ(path, (home / "Docs").string());
  EXPECT_TRUE(GetDesktopDisplayName(path));
  EXPECT_EQ(path, (home / "Schreibtisch").string());
  EXPECT_TRUE(GetSpecialFolderPath(path, CSIDL_MYVIDEO));
  EXPECT_EQ(path, (home / "Filme").string());
  // Named but not there: cannot be read.
  EXPECT_FALSE(GetSpecialFolderPath(path, CSIDL_MYMUSIC));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(GetSpecialFolderPath(path, 0x7777));
  fs::remove(dirs);
}

class ArchivePlugIn : public picora::test::BundledPlugInsSuite {};

TEST_F(ArchivePlugIn, FoundByItsZipFormatWhileEnabled) {
  plugins::AM_PlugIn* plugIn = nullptr;
  std::uint32_t format = 0;
  ASSERT_TRUE(FindZipArchivePlugIn(&plugIn, &format));
  ASSERT_TRUE(plugIn);
  // A disabled plug-in is passed over, whatever formats it declares.
  plugIn->flags &= std::uint16_t(~plugins::PlugIn::kEnabled);
  plugins::AM_PlugIn* none = nullptr;
  EXPECT_FALSE(FindZipArchivePlugIn(&none, &format));
  EXPECT_EQ(none, nullptr);
  plugIn->flags |= plugins::PlugIn::kEnabled;
  EXPECT_TRUE(FindZipArchivePlugIn(&none, &format));
}

}  // namespace
