/*
 * Checks the program-wide switches and catalog path in the store, together with the two autostart
 * entries that follow from them. Saving writes the store and also creates or removes the entry
 * files, while loading takes runAtLogon from the program's entry instead of the stored number. The
 * tests therefore look at both places, and read an entry back through DesktopEntry and ExpandExec
 * to see the command it would start. As destruction saves, a block has to end before its effects
 * are checked.
 */
#include "app/settings/global_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"
#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;

// The autostart entries are files outside the store, so they are removed separately, before and
// after each test. Detection is on by default, so merely destroying a CGlobalOptions can leave a
// detector entry behind; remove does nothing if the file is absent.
class GlobalOptionsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    std::filesystem::remove(CGlobalOptions::AutostartEntryPath());
    std::filesystem::remove(CGlobalOptions::DetectorAutostartEntryPath());
  }
  void TearDown() override {
    std::filesystem::remove(CGlobalOptions::AutostartEntryPath());
    std::filesystem::remove(CGlobalOptions::DetectorAutostartEntryPath());
    SettingsTest::TearDown();
  }
};

TEST_F(GlobalOptionsTest, FirstStartDefaultsAndSavedLayout) {
  {
    CGlobalOptions options;
    EXPECT_EQ(options.runInTray, 0);
    EXPECT_EQ(options.showTrayIcon, 0);
    EXPECT_EQ(options.showNewDeviceDlg, 1);
    EXPECT_EQ(options.autoDetectInserts, 1);
    EXPECT_EQ(options.showScreenCapTips, 1);
    EXPECT_EQ(options.verifyFileAssocs, 1);
    EXPECT_EQ(options.runAtLogon, 0);
    std::string path;
    options.GetDBPath(path);
    EXPECT_EQ(path, platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora/catalog");
    // Has to be checked inside the block, as the object saves its defaults when it goes.
    EXPECT_TRUE(ReadAll().empty()) << "a load writes nothing";
  }
  const auto values = ReadAll();
  const std::vector<std::string> order = {
      "RunInTray",         "ShowTrayIcon",     "ShowNewDeviceDlg", "AutoDetectInserts",
      "ShowScreenCapTips", "VerifyFileAssocs", "RunOnStartup",     "DBPath"};
  EXPECT_EQ(Names(values), order);
  for (const StoredValue& v : values) {
    EXPECT_EQ(v.type, v.name == "DBPath" ? platform::REG_SZ : platform::REG_DWORD) << v.name;
    if (v.type == platform::REG_DWORD) {
      EXPECT_EQ(v.data.size(), 4u) << v.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(CGlobalOptions::AutostartEntryPath()));
}

TEST_F(GlobalOptionsTest, StoredValuesAndEmptyCatalogPath) {
  PutDWORD("RunInTray", 1);
  PutDWORD("VerifyFileAssocs", 0);
  PutString("DBPath", "/srv/photos/catalog");
  {
    CGlobalOptions options;
    EXPECT_EQ(options.runInTray, 1);
    EXPECT_EQ(options.verifyFileAssocs, 0);
    std::string path;
    options.GetDBPath(path);
    EXPECT_EQ(path, "/srv/photos/catalog");
  }
  // An empty stored path counts as none: the default catalog is used, not an empty path.
  PutString("DBPath", "");
  CGlobalOptions options;
  std::string path;
  options.GetDBPath(path);
  EXPECT_EQ(path, CGlobalOptions::DefaultCatalogPath());
}

TEST_F(GlobalOptionsTest, RunAtLogonFollowsTheAutostartEntry) {
  const std::string entryPath = CGlobalOptions::AutostartEntryPath();
  {
    CGlobalOptions options;
    options.runAtLogon = 1;
    options.Save();
  }
  EXPECT_EQ(GetDWORD("RunOnStartup"), 1u);
  ASSERT_TRUE(std::filesystem::exists(entryPath));
  foundation::DesktopEntry entry;
  ASSERT_TRUE(entry.Load(entryPath));
  EXPECT_EQ(entry.GetString("Type"), "Application");
  const auto args = foundation::ExpandExec(entry, {});
  ASSERT_TRUE(args);
  // The entry must start this program with the one argument /tray. The ASSERT before it keeps an
  // Exec line that could not be parsed from being dereferenced.
  EXPECT_EQ(*args, (std::vector<std::string>{platform::GetProgramPath(), "/tray"}));
  EXPECT_EQ(CGlobalOptions().runAtLogon, 1);

  // Hidden entries do not start.
  entry.SetString("Hidden", "true");
  ASSERT_TRUE(entry.Save(entryPath));
  EXPECT_EQ(CGlobalOptions().runAtLogon, 0);

  // The entry, not the stored switch, decides.
  std::filesystem::remove(entryPath);
  // The temporary two statements up loaded 0 and was destroyed, yet the stored 1 is still there: a
  // value not changed since loading is not written back.
  EXPECT_EQ(GetDWORD("RunOnStartup"), 1u);
  EXPECT_EQ(CGlobalOptions().runAtLogon, 0);

  {
    CGlobalOptions options;
    // Changed without a call to Save; the destructor alone must create the entry again, and in the
    // next block remove it.
    options.runAtLogon = 1;
  }
  ASSERT_TRUE(std::filesystem::exists(entryPath));
  {
    CGlobalOptions options;
    options.runAtLogon = 0;
  }
  EXPECT_FALSE(std::filesystem::exists(entryPath));
  EXPECT_EQ(GetDWORD("RunOnStartup"), 0u);
}

// Watching for cards and cameras is the device detector's: while the switch is on, its
// autostart entry starts the detector beside the program at logon; saved off, it goes.
TEST_F(GlobalOptionsTest, TheDeviceDetectorStartsAtLogonWhileDetectionIsOn) {
  const std::string entryPath = CGlobalOptions::DetectorAutostartEntryPath();
  // A precondition of the test: without the detector program in place the checks below would say
  // nothing about the switch.
  ASSERT_TRUE(std::filesystem::exists(CGlobalOptions::DeviceDetectorPath()))
      << "the detector is built beside the tests";
  { CGlobalOptions options; }  // first start: the switch is on by default
  ASSERT_TRUE(std::filesystem::exists(entryPath));
  EXPECT_EQ(GetDWORD("AutoDetectInserts"), 1u);
  foundation::DesktopEntry entry;
  ASSERT_TRUE(entry.Load(entryPath));
  const auto args = foundation::ExpandExec(entry, {});
  ASSERT_TRUE(args);
  // Unlike the program's own entry, this one has no argument after the path.
  EXPECT_EQ(*args, std::vector<std::string>{CGlobalOptions::DeviceDetectorPath()});
  // The path is in single quotes so the shell passes it as one word. The validator must be
  // installed, since the shell also returns nonzero for a command it cannot find.
  const std::string command = "desktop-file-validate '" + entryPath + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);

  {
    CGlobalOptions options;
    EXPECT_EQ(options.autoDetectInserts, 1);
    options.autoDetectInserts = 0;
  }
  EXPECT_FALSE(std::filesystem::exists(entryPath));
  EXPECT_EQ(GetDWORD("AutoDetectInserts"), 0u);
  { CGlobalOptions options; }  // off stays off
  EXPECT_FALSE(std::filesystem::exists(entryPath));
  EXPECT_EQ(CGlobalOptions().autoDetectInserts, 0);
  {
    CGlobalOptions options;
    options.autoDetectInserts = 1;
  }
  EXPECT_TRUE(std::filesystem::exists(entryPath));
}

// A program folder with blanks must not let a program named by its first word start at
// logon; every reserved character comes back as it was.
TEST_F(GlobalOptionsTest, ExecQuotesAwkwardProgramPaths) {
  // Each path tries characters with a meaning in an Exec line: blanks, double quotes, dollar and
  // backquote, percent, backslash, and text outside ASCII. In the fourth and fifth, $HOME must not
  // be expanded and %f must not be taken for a file placeholder.
  const std::string paths[] = {
      "/usr/bin/picora",        "/home/me/My Programs/picora", "/opt/say \"cheese\"/picora",
      "/opt/$HOME/`id`/picora", "/opt/100%/picora %f",         "/opt/back\\slash/picora",
      "/opt/照片 工具/picora",
  };
  const auto dir = picora::test::MakeTempDir("autostart");
  for (const std::string& program : paths) {
    SCOPED_TRACE(program);
    foundation::DesktopEntry entry;
    entry.SetString("Type", "Application");
    entry.SetString("Name", "Picora");
    entry.SetString("Exec", CGlobalOptions::AutostartExec(program));
    const std::string file = (dir / "picora.desktop").string();
    ASSERT_TRUE(entry.Save(file));
    const std::string command = "desktop-file-validate '" + file + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Loaded into a second object, so the escaping has to survive the file itself and not just the
    // memory of the first.
    foundation::DesktopEntry back;
    ASSERT_TRUE(back.Load(file));
    const auto args = foundation::ExpandExec(back, {});
    ASSERT_TRUE(args);
    // "/home/me/My Programs/picora" must come back as one argument followed by /tray, not split at
    // the blank.
    EXPECT_EQ(*args, (std::vector<std::string>{program, "/tray"}));
  }
}

}  // namespace
}  // namespace app
