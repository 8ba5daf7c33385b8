// The file-list filters dialog, alone over a window's options and in the real browser window:
// the kind boxes follow the rule radio, only changed values are written, OK without a change
// answers Cancel, and a rule that hides images leaves the list with folders and media files.
#include "trees/dialogs/filters_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "frames/browser_dialogs.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/cmd_ui.h"

namespace {

namespace fs = std::filesystem;
using D = CFiltersDlg;
using L = app::CFileListOptions;
using picora::test::PumpUntil;

// The boxes the rule radio enables and greys together. The hidden-files box is not among them,
// because it stays usable while everything is shown.
constexpr UINT kKinds[] = {D::kImagesId, D::kMediaId, D::kFoldersId, D::kArchivesId};

// The cast covers radios, check boxes and push buttons alike. A failed assertion ends this helper
// and not the test that called it, so the id is printed to tell which click went missing.
void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// The six values as the group holds them.
std::vector<int> Values(app::COptions& options) {
  // The order matches the expected rows further down: index 0 is the rule, index 3 the folders,
  // index 5 the hidden files.
  auto list = options.GetFileListOptions().Access();
  return {list->showAllFiles, list->showImageFiles,   list->showMediaFiles,
          list->showFolders,  list->showArchiveFiles, list->showHiddenFiles};
}

class FiltersDialogTest : public ::testing::Test {
 protected:
  // Removes what an earlier run stored under the key. gtest builds the fixture before it calls
  // SetUp, so the options member already exists here.
  void SetUp() override {
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, "Software\\PicoraTest\\Filters");
  }
  // Create shows the dialog without a modal loop, so a test can click, change the options from
  // outside and then read GetResult. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  std::unique_ptr<D> Open() {
    auto dialog = std::make_unique<D>(&options, nullptr);
    EXPECT_TRUE(dialog->Create());
    return dialog;
  }
  app::COptions options{"Software\\PicoraTest\\Filters"};
};

TEST_F(FiltersDialogTest, OkWithoutAChangeAnswersCancelAndWritesNothing) {
  // Only the media value is set, so the checks below rely on showAllFiles being on by default. The
  // unticked media box shows that a greyed box still displays its stored value.
  options.GetFileListOptions().Access()->showMediaFiles = 0;
  const std::vector<int> before = Values(options);
  auto dialog = Open();
  EXPECT_TRUE(dialog->IsDlgButtonChecked(D::kShowAllId));
  EXPECT_FALSE(dialog->IsDlgButtonChecked(D::kApplyFiltersId));
  EXPECT_FALSE(dialog->IsDlgButtonChecked(D::kMediaId));
  for (UINT id : kKinds) EXPECT_FALSE(dialog->GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(dialog->GetDlgItem(D::kHiddenId)->isEnabled());
  // Switching back and forth changes nothing either.
  Click(*dialog, D::kApplyFiltersId);
  Click(*dialog, D::kShowAllId);
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
  EXPECT_EQ(Values(options), before);
}

TEST_F(FiltersDialogTest, OnlyChangedValuesAreWritten) {
  struct Case {
    const char* name;
    // Clicked in this order. A kind box is disabled until the rule is chosen, and click() does
    // nothing on a disabled button, so kApplyFiltersId has to come before it.
    std::vector<UINT> clicks;
    std::vector<int> expected;  // all, images, media, folders, archives, hidden
  };
  // Each row starts from six ones. In the second, media goes from 1 to 0 while the rule is on,
  // then show-all returns: the rule ends at 1 again, and the 0 is still written although its box
  // is greyed.
  const Case cases[] = {
      {"the rule without images", {D::kApplyFiltersId, D::kImagesId}, {0, 0, 1, 1, 1, 1}},
      {"greyed boxes keep their values",
       {D::kApplyFiltersId, D::kMediaId, D::kShowAllId},
       {1, 1, 0, 1, 1, 1}},
      {"hidden files alone", {D::kHiddenId}, {1, 1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Needed for each case, as the options outlive the dialog and the case before left 7 in
      // showFolders. The inner scope gives the access back before the dialog opens.
      auto list = options.GetFileListOptions().Access();
      list->showAllFiles = list->showImageFiles = list->showMediaFiles = 1;
      list->showFolders = list->showArchiveFiles = list->showHiddenFiles = 1;
    }
    auto dialog = Open();
    for (UINT id : c.clicks) Click(*dialog, id);
    const bool rule = dialog->IsDlgButtonChecked(D::kApplyFiltersId);
    for (UINT id : kKinds) EXPECT_EQ(dialog->GetDlgItem(id)->isEnabled(), rule) << id;
    // A value another window changes meanwhile stays as that window left it unless this
    // dialog changed it too.
    options.GetFileListOptions().Access()->showFolders = 7;
    Click(*dialog, ui::IDOK);
    EXPECT_EQ(dialog->GetResult(), ui::IDOK);
    std::vector<int> expected = c.expected;
    // No case clicks the folders box, so the 7 has to survive in each: {0, 0, 1, 1, 1, 1} becomes
    // {0, 0, 1, 7, 1, 1}. A tick written back would show as 0 or 1.
    expected[3] = 7;
    EXPECT_EQ(Values(options), expected);
  }
}

// ---------------------------------------------------------------- in the browser window

// Counts the window's rebrowse events (38).
struct RebrowseCounter : foundation::Observer {
  // Both ways of reloading go into one number, so a change that caused one of each would count 2
  // and fail the test that expects 1.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    // The list reloads through the view filter (event 30) or a browse of its own.
    if (event->code == kBrowserEventRebrowse || event->code == kBrowserEventThumbnailsRebuilt)
      ++count;
    return 0;
  }
  int count = 0;
};

class FiltersWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(plugins::kDecoder,
                                                                   PICORA_TREES_VIDEO_DECODER);
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    folder = picora::test::MakeTempDir("filters-window") / "Mixed";
    fs::create_directories(folder / "album");
    for (const char* name : {"photo.jpg", "second.gif"})
      ASSERT_EQ(
          std::system(("convert -size 16x12 xc:teal '" + (folder / name).string() + "'").c_str()),
          0);
    picora::test::WriteFile(folder / "clip.vid", std::string("VID1\x08\x06", 6));
  }
  // The browser is null when a test stops before making it. The observer goes first, so that
  // closing the window no longer reaches the counter.
  void TearDown() override {
    if (browser) browser->RemoveObserver(&rebrowses);
    CloseWindow(browser);
    BrowserDialogsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; i < list->GetItemCount(true); ++i) names.push_back(list->GetItem(i)->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Joined() {
    std::string out;
    for (const std::string& name : Listed()) out += name + " ";
    return out;
  }
  // Runs `act` on the filters dialog once it shows.
  template <class Act>
  static void WhenFiltersOpen(Act act) {
    // The command that opens the dialog returns when the dialog closes, so the clicks are queued
    // beforehand and run in the dialog's own event loop. `act` is captured by value because this
    // helper has returned by then.
    QTimer::singleShot(0, [act] {
      auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
    });
  }

  // Options and colours are declared before the browser, which is given pointers to both, so they
  // are destroyed after it.
  app::COptions options{"Software\\PicoraTest\\FiltersWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  RebrowseCounter rebrowses;
  fs::path folder;
};

TEST_F(FiltersWindowTest, TheRuleWithoutImagesListsFoldersAndMediaFiles) {
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->ShowFirstTime();
  browser->BrowsePath(folder.string());
  const std::vector<std::string> all = {"album", "clip.vid", "photo.jpg", "second.gif"};
  ASSERT_TRUE(PumpUntil([&] { return Listed() == all; }, 30000)) << Joined();
  // Added after the first listing is complete, so that loading the folder is not counted.
  browser->AddObserver(&rebrowses);

  // OK without a change: the browser does not browse again.
  WhenFiltersOpen([](D& dialog) { Click(dialog, ui::IDOK); });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_FILTERS));
  // Lets a reload that was merely posted arrive before the count is compared with 0.
  QApplication::processEvents();
  EXPECT_EQ(rebrowses.count, 0);
  EXPECT_EQ(Listed(), all);

  WhenFiltersOpen([](D& dialog) {
    Click(dialog, D::kApplyFiltersId);
    Click(dialog, D::kImagesId);
    Click(dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_FILTERS));
  const std::vector<std::string> shown = {"album", "clip.vid"};
  EXPECT_TRUE(PumpUntil([&] { return Listed() == shown; }, 30000)) << Joined();
  // Two values changed, the rule and the images, yet the list reloads once.
  EXPECT_EQ(rebrowses.count, 1);
  EXPECT_EQ(options.GetFileListOptions().Access()->showAllFiles, 0);
}

}  // namespace
