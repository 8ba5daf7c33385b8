// The file list's idle step, run by the browser window's idle pass as the application runs it:
// letters typed into the list are searched there (a pause starts a new search), and a click
// on another file reaches the status bar through the delayed selection notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/frame/status_bar.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// In name order; each picture's width tells it in the status bar.
const char* const kNames[] = {"DSC_0001.jpg", "IMG_0010.jpg", "IMG_0020.jpg", "PIC_1.jpg"};

class FileListIdleTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("idle") / "Pictures";
    fs::create_directories(folder);
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(std::system(("convert -size " + std::to_string(40 + i) + "x30 xc:red '" +
                             (folder / kNames[i]).string() + "'")
                                .c_str()),
                0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (List()->GetItemCount(false) != 4) return false;
          for (int i = 0; i < 4; ++i)
            if (List()->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
    Idle();
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }

  CFileListController* List() { return browser->GetFileListController(); }
  ui::ListCtrl* Ctrl() { return List()->GetListCtrl(); }
  CFileListCtrl* FileCtrl() { return dynamic_cast<CFileListCtrl*>(Ctrl()); }
  // The application's idle passes, until the window asks for no more.
  void Idle() {
    QApplication::processEvents();
    IdlePasses();
  }
  // The idle passes alone. Typed letters are searched by them before the event loop runs
  // again, so the pause timer the keys restarted cannot have ended the search however slowly
  // the machine got here.
  void IdlePasses() {
    for (LONG n = 0; n < 100 && browser->OnIdle(n); ++n) {
    }
  }
  // The user pauses: the event loop runs until the pause timer has ended the search.
  bool Pause() {
    if (!FileCtrl()) return false;
    EXPECT_TRUE(FileCtrl()->HasTimer(CFileListCtrl::kTypeAheadTimer));
    return PumpUntil([&] { return FileCtrl()->GetTypeAhead().empty(); }, 60000);
  }
  std::string Selected() {
    const int row = Ctrl()->GetNextItem(-1, ui::LVNI_SELECTED);
    return row < 0 ? std::string() : List()->GetItem(row)->GetName();
  }
  std::vector<std::string> Panes() {
    std::vector<std::string> texts;
    ui::StatusBar* bar = browser->GetStatusBar();
    for (int i = 0; i < bar->GetCount(); ++i) texts.push_back(bar->GetPaneText(i));
    return texts;
  }
  bool Shows(const std::string& text) {
    for (const std::string& pane : Panes())
      if (pane == text) return true;
    return false;
  }
  void Click(int row) {
    Ctrl()->EnsureVisible(row, false);
    const RECT cell = Ctrl()->GetItemRect(row, ui::LVIR_ICON);
    QTest::mouseClick(Ctrl()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }

  app::COptions options{"Software\\PicoraTest\\FileListIdle"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(FileListIdleTest, TypedLettersAreSearchedAtIdleAndAPauseStartsAfresh) {
  Click(0);
  Idle();
  ASSERT_EQ(Selected(), "DSC_0001.jpg");
  Ctrl()->setFocus();
  QTest::keyClicks(Ctrl(), "img_00");
  EXPECT_EQ(Selected(), "DSC_0001.jpg") << "the search waits for the idle pass";
  IdlePasses();
  EXPECT_EQ(Selected(), "IMG_0010.jpg") << "the first name the letters begin, in any case";

  // Without a pause the letters add up: nothing begins with "img_00P".
  QTest::keyClicks(Ctrl(), "P");
  IdlePasses();
  EXPECT_EQ(Selected(), "IMG_0010.jpg");
  ASSERT_NE(FileCtrl(), nullptr);
  EXPECT_EQ(FileCtrl()->GetTypeAhead(), "img_00P");
  // After a pause the next letter is a search of its own, from the item after the focus.
  ASSERT_TRUE(Pause());
  QTest::keyClicks(Ctrl(), "P");
  IdlePasses();
  EXPECT_EQ(Selected(), "PIC_1.jpg");
  ASSERT_TRUE(Pause());
  QTest::keyClicks(Ctrl(), "i");
  IdlePasses();
  EXPECT_EQ(Selected(), "IMG_0010.jpg") << "the search goes round to the top";
}

TEST_F(FileListIdleTest, AClickOnAnotherFileReachesTheStatusBarAtIdle) {
  Click(1);
  Idle();
  ASSERT_TRUE(Shows("IMG_0010.jpg")) << Selected() << ::testing::PrintToString(Panes());
  EXPECT_TRUE(Shows("41x30x24b")) << "the item's dimensions text: "
                                  << ::testing::PrintToString(Panes());
  Click(3);
  Idle();
  EXPECT_TRUE(Shows("PIC_1.jpg"));
  EXPECT_TRUE(Shows("43x30x24b"));
  EXPECT_FALSE(Shows("IMG_0010.jpg"));
}

}  // namespace
