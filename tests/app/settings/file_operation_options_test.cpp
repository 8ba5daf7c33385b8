/*
 * Covers the settings groups for file operations, move and copy, acquiring, colour management and
 * scanner folders, which share one store root. Most tests plant values, construct a group to load
 * them and let its destruction save them. Because every group leaves values behind, the store is
 * cleared between groups wherever a check depends on an empty store or on the exact list of names.
 * The colour group differs in that SetDefaults writes to the store at once.
 */
#include "app/settings/file_operation_options.h"

#include <gtest/gtest.h>

#include <memory>

#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;

class FileOperationOptionsTest : public SettingsTest {};

TEST_F(FileOperationOptionsTest, Numbers) {
  using FO = CFileOperationOptions;
  // Stored codes in the checks below are 1001.. which are no separators: checked apart.
  {
    FO options;
    EXPECT_EQ(options.renameSeparator, '_');
    EXPECT_EQ(options.openFolder, "");
  }
  using MC = CMoveCopyOptions;
  // The columns of these rows are the ones spelled out in the fileOps struct below: name, member,
  // value from an empty store and value after SetDefaults, with -1 for unchanged.
  CheckNumbers<MC>({
      {"MoveCopyCollideAction", &MC::collideAction, 0, -1},
      {"MoveCopyTab", &MC::tab, 0, -1},
      {"MoveCopyShowImages", &MC::showImages, 1, -1},
      {"MoveCopyScrollUnison", &MC::scrollUnison, 1, -1},
  });
  using A = CAcquireOptions;
  CheckNumbers<A>({
      {"AcquireShowWelcome", &A::showWelcome, 1, -1},
      {"AcquireDeviceType", &A::deviceType, 0, -1},
      {"AcquireRenameFiles", &A::renameFiles, 0, -1},
      {"AcquireAutoRotate", &A::autoRotate, 1, -1},
      {"AcquireDeleteFiles", &A::deleteFiles, 0, -1},
      {"AcquireImageEncodeFormatID", &A::imageEncodeFormatID, 0, -1},
      {"AcquireBrowseImages", &A::browseImages, 1, -1},
      {"AcquireThumbSizeWidth", &A::thumbSizeWidth, 80, -1},
      {"AcquireThumbSizeHeight", &A::thumbSizeHeight, 60, -1},
  });
  // The groups destroyed above have saved their values. Without this the load defaults below would
  // be read from a store that is not empty.
  foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
  using FOV = CFileOperationOptions;
  const struct {
    const char* name;
    int FOV::*field;
    int loadDefault;
    int reset;
  } fileOps[] = {
      {"ShowOpenPreview", &FOV::showOpenPreview, 1, -1},
      {"OpenDefFilter", &FOV::openDefFilter, 1, -1},
      {"ConfirmDelete", &FOV::confirmDelete, 1, 1},
      {"UseRecycleBin", &FOV::useRecycleBin, 1, 1},
      {"ConfirmDirectoryDelete", &FOV::confirmDirectoryDelete, 1, 1},
      {"ConfirmReadOnly", &FOV::confirmReadOnly, 1, 1},
      {"SaveClipFormatID", &FOV::saveClipFormatID, 1, -1},
      {"SASEmbedColorProfile", &FOV::embedColorProfile, 1, -1},
  };
  {
    FOV options;
    for (const auto& c : fileOps) EXPECT_EQ(options.*c.field, c.loadDefault) << c.name;
  }
  // 7 differs from every load default and reset value in the table, so both a value that was not
  // loaded and one that was not reset are noticed.
  for (const auto& c : fileOps) PutDWORD(c.name, 7);
  // Planted apart from the others because 7 is no valid separator and would load as '_'.
  PutDWORD("RenameSeparator", '-');
  FOV options;
  for (const auto& c : fileOps) EXPECT_EQ(options.*c.field, 7) << c.name;
  EXPECT_EQ(options.renameSeparator, '-');
  options.SetDefaults();
  // The four confirm and recycle bin switches return to 1; the rows marked -1 must still hold 7.
  for (const auto& c : fileOps) EXPECT_EQ(options.*c.field, c.reset == -1 ? 7 : c.reset);
  EXPECT_EQ(options.renameSeparator, '_');
}

// A separator that would make "photo/2.jpg", a name with a NUL or a different base name.
TEST_F(FileOperationOptionsTest, RenameSeparator) {
  struct Case {
    DWORD stored;
    int loaded;
  };
  // Five characters load as stored: underscore, hyphen, space, tilde and dot. Everything else
  // becomes '_', including letters, digits, control characters and numbers beyond one byte.
  // 0xFFFFFFFF is -1 once it is an int, so the check has to hold at both ends of the range.
  const Case cases[] = {
      {'_', '_'}, {'-', '-'},  {' ', ' '},  {'~', '~'}, {'.', '.'}, {'/', '_'},   {'\\', '_'},
      {':', '_'}, {'*', '_'},  {'?', '_'},  {'"', '_'}, {'<', '_'}, {'>', '_'},   {'|', '_'},
      {0, '_'},   {'\n', '_'}, {0x7F, '_'}, {'a', '_'}, {'7', '_'}, {0x15F, '_'}, {0xFFFFFFFF, '_'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PutDWORD("RenameSeparator", c.stored);
    // The temporary loads, is compared and then saves as the statement ends; the next round's
    // PutDWORD replaces whatever it wrote.
    EXPECT_EQ(CFileOperationOptions().renameSeparator, c.loaded);
  }
}

TEST_F(FileOperationOptionsTest, SavedOrders) {
  { CMoveCopyOptions g; }
  EXPECT_EQ(Names(ReadAll()),
            (std::vector<std::string>{"MoveCopyCollideAction", "MoveCopyTab", "MoveCopyShowImages",
                                      "MoveCopyScrollUnison"}));
  // Starts again from an empty store, so that ReadAll lists the names of the next group alone.
  SettingsTest::SetUp();
  { CColorMgtOptions g; }
  EXPECT_EQ(Names(ReadAll()),
            (std::vector<std::string>{
                "ColorMgt-Enabled", "ColorMgt-EnabledViewer", "ColorMgt-EnabledPreview",
                "ColorMgt-EnabledEditor", "ColorMgt-Proof", "ColorMgt-UseEmbedded",
                "ColorMgt-InputProfile", "ColorMgt-MonitorProfile", "ColorMgt-PrinterProfile",
                "ColorMgt-ProofProfile", "ColorMgt-BasicIntent", "ColorMgt-ProofIntent"}));
  SettingsTest::SetUp();
  { CFileOperationOptions g; }
  const auto names = Names(ReadAll());
  // Eight numbers from the table in the Numbers test, the separator and the folder make ten.
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[6], "RenameSeparator");
  EXPECT_EQ(names[9], "OpenFolder");
  SettingsTest::SetUp();
  { CAcquireOptions g; }
  const auto acquire = ReadAll();
  ASSERT_EQ(acquire.size(), 14u);
  EXPECT_EQ(acquire[2].name, "AcquireMSDDrive");
  // Written as text although no drive was chosen: an empty string is still saved.
  EXPECT_EQ(acquire[2].type, platform::REG_SZ);
  EXPECT_EQ(acquire[3].name, "AcquireWIADeviceID");
  EXPECT_EQ(acquire[3].type, platform::REG_SZ);
  EXPECT_EQ(acquire[6].name, "AcquireThumbSizeWidth");
  EXPECT_EQ(acquire[9].name, "AcquireNameTemplate");
}

// A drive is its mount point: the drive chosen last is kept as its path, and a drive number
// an older store kept (a DWORD) names no drive.
TEST_F(FileOperationOptionsTest, TheAcquireDriveIsAMountPath) {
  EXPECT_EQ(CAcquireOptions().msdDrive, "");
  PutString("AcquireMSDDrive", "/media/u/CARD");
  EXPECT_EQ(CAcquireOptions().msdDrive, "/media/u/CARD");
  PutDWORD("AcquireMSDDrive", 4);
  // Asks only that the result holds no slash, so that the number 4 cannot pass for a mount path.
  EXPECT_EQ(CAcquireOptions().msdDrive.find('/'), std::string::npos);
}

TEST_F(FileOperationOptionsTest, ColourDefaultsWriteAtOnce) {
  PutDWORD("ColorMgt-Enabled", 1);
  PutString("ColorMgt-MonitorProfile", "/usr/share/color/icc/sRGB.icc");
  CColorMgtOptions options;
  EXPECT_EQ(options.enabled, 1);
  EXPECT_EQ(options.enabledEditor, 1);
  EXPECT_EQ(options.enabledViewer, 1);
  EXPECT_EQ(options.proofIntent, 1);
  EXPECT_EQ(options.monitorProfile, "/usr/share/color/icc/sRGB.icc");
  // These switches go to 0 here although the two without a stored value loaded as 1, so loading
  // and resetting have different defaults. The object is still alive during the checks below, so
  // its destructor cannot have done the writing.
  options.SetDefaults();
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 0u) << "written without a Save";
  EXPECT_EQ(GetDWORD("ColorMgt-EnabledViewer"), 0u);
  EXPECT_EQ(GetDWORD("ColorMgt-EnabledEditor"), 0u);
  EXPECT_EQ(GetDWORD("ColorMgt-ProofIntent"), 1u);
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot);
  DWORD size = 0;
  auto text = key.GetString("ColorMgt-MonitorProfile", &size);
  ASSERT_TRUE(text);
  // The size counts the terminating NUL, so 1 means an empty string: the profile path was cleared.
  EXPECT_EQ(size, 1u);
}

using Pidl = std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter>;

TEST_F(FileOperationOptionsTest, ScannerFolders) {
  std::vector<std::string> dirs;
  for (int i = 0; i < 5; ++i)
    dirs.push_back(picora::test::MakeTempDir("scan" + std::to_string(i)).string());
  {
    CScannerOptions options;
    EXPECT_EQ(options.GetFolderCount(), 0);
    EXPECT_EQ(options.scanMyPictures, 1);
    // The folder list is freed at the end of each AddFolder statement, so the group must not keep
    // the pointer. The two numbers are includeSubfolders and rescan: folder 3 gets 3 % 2 = 1 and
    // 1.
    for (int i = 0; i < 5; ++i)
      options.AddFolder(Pidl(foundation::PathToPidl(dirs[i])).get(), i % 2, 1);
  }
  EXPECT_TRUE(Has("scanner-pidl-4"));
  {
    CScannerOptions options;
    ASSERT_EQ(options.GetFolderCount(), 5);
    EXPECT_EQ(foundation::PidlToPath(options.GetFolder(3)->list), dirs[3]);
    EXPECT_EQ(options.GetFolder(3)->includeSubfolders, 1);
    EXPECT_EQ(options.GetFolder(3)->rescan, 1);
    EXPECT_EQ(options.GetFolder(5), nullptr);
    // Five folders become three, taken from dirs[2] on. Unlike the column values of the file list,
    // the numbered values left over, 3 and 4, must be deleted by the save.
    options.RemoveAllFolders();
    for (int i = 0; i < 3; ++i)
      options.AddFolder(Pidl(foundation::PathToPidl(dirs[i + 2])).get(), 1, 0);
  }
  EXPECT_FALSE(Has("scanner-pidl-3"));
  EXPECT_FALSE(Has("scanner-rescan-4"));
  CScannerOptions options;
  ASSERT_EQ(options.GetFolderCount(), 3);
  EXPECT_EQ(foundation::PidlToPath(options.GetFolder(0)->list), dirs[2]);
  EXPECT_EQ(options.GetFolder(0)->rescan, 0);
}

TEST_F(FileOperationOptionsTest, DamagedScannerFolders) {
  Pidl good(foundation::PathToPidl(picora::test::TempRoot().string()));
  const auto* bytes = reinterpret_cast<const BYTE*>(good.get());
  // The size includes the end mark, so storing size - 2 bytes below cuts that mark off.
  const UINT size = foundation::GetPidlSize(good.get());
  // An empty first value ends the list whatever follows.
  PutBinary("scanner-pidl-0", bytes, 0);
  PutBinary("scanner-pidl-1", bytes, size);
  EXPECT_EQ(CScannerOptions().GetFolderCount(), 0);
  SettingsTest::SetUp();
  // Lists cut short or without their end mark name no folder.
  PutBinary("scanner-pidl-0", bytes, size - 2);
  PutBinary("scanner-pidl-1", bytes, size);
  PutBinary("scanner-pidl-2", bytes, 3);
  // A damaged value that is not empty is skipped and reading goes on, so the good list stored as
  // number 1 becomes folder 0. Only an empty value stops the search.
  CScannerOptions options;
  ASSERT_EQ(options.GetFolderCount(), 1);
  EXPECT_EQ(foundation::PidlToPath(options.GetFolder(0)->list), picora::test::TempRoot().string());
}

}  // namespace
}  // namespace app
