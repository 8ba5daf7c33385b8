// The Folders pane's photo-disc import and the status bar's activity indicator in the real
// window over a real catalog: photo-disc catalogue files are imported in the order the
// dialog lists them, a bad one is reported and the next still comes in, and the last one is
// browsed; a browse of 2,000 files shows its progress rising and a click cancels it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../model/photo_disc_files.h"
#include "app/settings/color_manager.h"
#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "model/database_session.h"
#include "model/photo_disc_folder.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Calls its function at each paint of the widget it watches.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) onPaint_();
    return false;
  }

 private:
  std::function<void()> onPaint_;
};

class FolderPaneDiscs : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("discs");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
  }
  void TearDown() override {
    ui::SetFileDialogHook(previousDialog_);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void Open(const fs::path& shown) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(shown.string());
  }
  // A photo-disc catalogue file of two pictures with their thumbnails beside it.
  fs::path DiscFile(const std::string& name, const std::string& label, const std::string& id) {
    using namespace picora::test;
    IndexLayout layout;
    layout.kind = 2;
    layout.label = label;
    layout.discId = id;
    layout.items.resize(2);
    for (int i = 0; i < 2; ++i) {
      layout.items[std::size_t(i)].width = 640;
      layout.items[std::size_t(i)].height = 480;
      layout.items[std::size_t(i)].smallThumb = i;
      layout.items[std::size_t(i)].texts[0] = "PICTURES\\p" + std::to_string(i) + ".jpg";
    }
    const fs::path index = folder / (name + ".ddf");
    WriteFile(index, IndexBytes(layout));
    WriteFile(folder / (name + ".DTF"), ThumbnailFileBytes({{1, PackedDib24(8, 6, 0x0000FF)},
                                                            {1, PackedDib24(8, 6, 0x00FF00)}}));
    return index;
  }
  // The photo discs of the catalog in the order they were recorded.
  std::vector<std::string> CataloguedDiscs() {
    std::vector<std::string> names, ids;
    std::vector<std::int64_t> rootIds;
    hub->GetDatabase()->ListFolderRoots(kPhotoDiscRootType, names, &ids, &rootIds);
    std::vector<std::pair<std::int64_t, std::string>> byId;
    for (std::size_t i = 0; i < names.size(); ++i) byId.emplace_back(rootIds[i], names[i]);
    std::sort(byId.begin(), byId.end());
    std::vector<std::string> ordered;
    for (const auto& [rootId, name] : byId) ordered.push_back(name);
    return ordered;
  }

  app::COptions options{"Software\\PicoraTest\\FolderPaneDiscs"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  ui::FileDialogHook previousDialog_;
};

TEST_F(FolderPaneDiscs, DiscFilesComeInInTheDialogsOrderPastABadOneAndTheLastIsBrowsed) {
  const fs::path second = DiscFile("second", "SECOND", "2B-3C4D");
  const fs::path bad = folder / "bad.ddf";
  picora::test::WriteFile(bad, "not a photo-disc catalogue");
  const fs::path first = DiscFile("first", "FIRST", "1A-2B3C");
  std::vector<ui::FileDialogRequest> asked;
  previousDialog_ = ui::SetFileDialogHook([&](const ui::FileDialogRequest& request) {
    asked.push_back(request);
    ui::FileDialogAnswer answer;
    answer.result = ui::IDOK;
    // The user's order, not the names' order.
    answer.paths = {second.string(), bad.string(), first.string()};
    return answer;
  });
  Open(folder);
  boxes.clear();
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_IMPORTPHOTODISC));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].initialFolder, CFolderTreeMain::PhotoDiscImportFolder());
  EXPECT_NE(asked[0].initialFolder.find("/Zav Systems/相片光碟"), std::string::npos);
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(asked[0].filters[0].patterns, std::vector<std::string>{"*.ddf"});
  EXPECT_TRUE(asked[0].flags & ui::OFN_ALLOWMULTISELECT);
  // The bad file was reported once, by the disc model; the two others came in, in order.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(CataloguedDiscs(), (std::vector<std::string>{"SECOND", "FIRST"}));
  // The last disc is what the window browses now.
  EXPECT_TRUE(PumpUntil(
      [&] {
        DirEntryRefCountPtr shown;
        return browser->GetSingleFolder(shown) && shown && shown->GetName() == "FIRST";
      },
      10000));
}

TEST_F(FolderPaneDiscs, CancelledDialogImportsNothing) {
  previousDialog_ = ui::SetFileDialogHook([](const ui::FileDialogRequest&) {
    return ui::FileDialogAnswer{};  // cancelled
  });
  Open(folder);
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_IMPORTPHOTODISC));
  EXPECT_TRUE(CataloguedDiscs().empty());
  EXPECT_TRUE(boxes.empty());
}

// ---------------------------------------------------------------- the activity indicator

// The percentages are those the indicator painted: on a fast machine the whole scan may
// reach the window in one run of messages, between two looks of the test's loop, but each
// new percentage is painted as it comes.
TEST_F(FolderPaneDiscs, BrowseOfManyFilesShowsRisingProgressAndAClickCancelsIt) {
  const fs::path many = folder / "many";
  fs::create_directories(many);
  for (int i = 0; i < 2000; ++i)
    picora::test::WriteFile(many / ("f" + std::to_string(i) + ".txt"), "x");
  Open(many);
  CAnimateControl* indicator = browser->GetActivityIndicator();
  ASSERT_NE(indicator, nullptr);
  std::vector<int> painted;
  PaintSpy spy([&] {
    if (indicator->IsRunning()) painted.push_back(indicator->GetPercent());
  });
  indicator->installEventFilter(&spy);
  ASSERT_TRUE(PumpUntil(
      [&] { return std::any_of(painted.begin(), painted.end(), [](int p) { return p > 0; }); },
      20000));
  EXPECT_TRUE(std::is_sorted(painted.begin(), painted.end()));
  EXPECT_LE(painted.back(), 100);
  // A click while the jobs run cancels them; after their end it finds nothing to cancel.
  QTest::mouseClick(indicator, Qt::LeftButton);
  CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager();
  EXPECT_TRUE(PumpUntil([&] { return !jobs->HasActiveJobs(); }, 10000));
  EXPECT_FALSE(indicator->IsRunning());
  EXPECT_TRUE(indicator->isHidden());
  indicator->removeEventFilter(&spy);
}

}  // namespace
