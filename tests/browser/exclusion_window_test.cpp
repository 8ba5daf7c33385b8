// Excluding a catalogued folder from the catalog through the window's host interface, as the
// folder pane and the exclusion list do: the catalog drops its records, the folder and its
// items show as excluded, the user is asked once per command (and not again once told so),
// and including it again lets the next browse catalogue it anew.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/excluded_folders.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/dialog.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

constexpr int kPictures = 20;
constexpr UINT kNoShowCheckId = 31002;
constexpr int kExcludedOverlay = 6;

class ExclusionWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // Each test starts from the settings' defaults, whatever an earlier one stored.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, "Software\\PicoraTest\\ExclusionWindow");
    OpenCatalog();
    folder = picora::test::MakeTempDir("exclusion-window") / "photos";
    fs::create_directories(folder);
    std::string command = "convert";
    for (int i = 0; i < kPictures; ++i)
      command += " -size 96x72 xc:'rgb(" + std::to_string(i * 12) + ",120,60)'";
    command += " -quality 90 '" + (folder / "e_%02d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    options.GetFileListOptions().Access()->listStyle = 0;
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  int CataloguedCount() {
    int n = 0;
    for (int i = 0; i < kPictures; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "e_%02d.jpg", i);
      const DirEntryRefCountPtr item = hub->LookupItem((folder / name).string());
      if (item && item->GetAssetId(1) > 0) ++n;
    }
    return n;
  }
  // Every row of the list shows the excluded overlay.
  bool ListShowsExcluded() {
    CFileListController* list = browser->GetFileListController();
    if (!list || list->GetItemCount(true) != kPictures) return false;
    for (int i = 0; i < kPictures; ++i)
      if (list->DrawnOverlayKind(i, 0) != kExcludedOverlay) return false;
    return true;
  }
  // Answers the confirmation: ticks "do not show again" when asked, then presses OK.
  static void Confirm(QWidget* modal, bool tickNoShow, int& shown) {
    ++shown;
    auto* box = dynamic_cast<ui::Dialog*>(modal);
    ASSERT_TRUE(box);
    if (tickNoShow) dynamic_cast<QAbstractButton*>(box->GetDlgItem(kNoShowCheckId))->click();
    dynamic_cast<QAbstractButton*>(box->GetDlgItem(ui::IDOK))->click();
  }
  int Inform() { return options.GetBrowserOptions().Access()->informAboutFolderExclusion; }

  fs::path folder;
  app::COptions options{"Software\\PicoraTest\\ExclusionWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(ExclusionWindowTest, AnExcludedFolderLosesItsRecordsAndComesBackWhenIncluded) {
  ASSERT_TRUE(PumpUntil([&] { return CataloguedCount() == kPictures; }, 30000));
  const DirEntryRefCountPtr item = hub->LookupItem(folder.string());
  ASSERT_TRUE(item);
  ASSERT_EQ(Inform(), 1);

  picora::test::DialogScript script;
  int shown = 0;
  script.Then([&](QWidget* modal) { Confirm(modal, false, shown); });
  IBrowser& host = *browser;
  ASSERT_TRUE(host.SetFoldersExcluded(browser.get(), true, {item}, 1));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Inform(), 1) << "asked without the box ticked: asked again next time";
  EXPECT_TRUE(item->IsExcluded()) << "the folder tree draws it excluded";
  EXPECT_EQ(CataloguedCount(), 0) << "the catalog dropped the folder's records";
  EXPECT_TRUE(PumpUntil([&] { return ListShowsExcluded(); }, 10000))
      << "the re-browsed list shows every item excluded";
  EXPECT_EQ(CataloguedCount(), 0) << "the browse that followed catalogued nothing";

  // Excluding it again is refused with its own message and no question.
  boxes.clear();
  EXPECT_FALSE(host.SetFolderExcluded(browser.get(), true, item, 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(kFolderAlreadyExcludedId));
  EXPECT_EQ(shown, 1);

  // Included again: no question, and the next browse catalogues the folder.
  ASSERT_TRUE(host.SetFoldersExcluded(browser.get(), false, {item}, 1));
  EXPECT_FALSE(item->IsExcluded());
  EXPECT_TRUE(PumpUntil([&] { return CataloguedCount() == kPictures; }, 30000));
  boxes.clear();
  EXPECT_FALSE(host.SetFolderExcluded(browser.get(), false, item, 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(kFolderAlreadyIncludedId));

  // Told not to ask again: the option goes off and the next exclusion asks nothing.
  script.Then([&](QWidget* modal) { Confirm(modal, true, shown); });
  ASSERT_TRUE(host.SetFoldersExcluded(browser.get(), true, {item}, 1));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Inform(), 0);
  ASSERT_TRUE(host.SetFoldersExcluded(browser.get(), false, {item}, 1));
  ASSERT_TRUE(host.SetFoldersExcluded(browser.get(), true, {item}, 1));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(script.Left(), 0u);
}

}  // namespace
