// The Properties pane in a real browser window over a real catalog: the tabs that fit the
// selection with the real pages, the preferred tab kept while it is not offered
// and carried to the next window, items refreshed only while the pane shows, and Page Down
// in a page turned into the next image after the typed text was taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "panes/property_bar.h"
#include "properties/file_page.h"
#include "property_pages_double.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/messages.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

class CommandBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == ui::WM_COMMAND) commands.push_back(UINT(wParam));
    return CBrowser::WindowProc(msg, wParam, lParam);
  }
  std::vector<UINT> commands;
};

class PropertyBarWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("properties");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      const std::string command =
          "convert -size 64x48 xc:'rgb(90,120,200)' '" + (root / name).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetPropertiesOptions().Access()->defaultTab = 0;  // as a first run
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void Open() {
    browser = std::make_unique<CommandBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(root.string());
    ASSERT_TRUE(PumpUntil([&] { return Items().size() == 3; }, 20000));
    browser->ShowPane(Bar(), true, false, false);
    ASSERT_TRUE(PumpUntil([&] { return Bar()->IsContentCreated() && Bar()->GetTabStrip(); }));
  }
  CPropertyBar2* Bar() const { return browser->GetPropertyBar(); }
  CDirRefTable Items() const { return browser->GetFileListController()->GetItems(); }
  // Selects the first `count` items of the list and waits for the pane to follow.
  void Select(std::size_t count) {
    CDirRefTable items = Items();
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
    items.resize(count);
    browser->SelectItems(items);
    browser->GetFileListController()->GetList()->setFocus();
    browser->FocusChanged(items);
    ASSERT_TRUE(PumpUntil([&] { return Bar()->GetItemCount() == int(count); }));
    QApplication::processEvents();
  }
  std::string Title() const { return Bar()->windowTitle().toStdString(); }

  app::COptions options{"Software\\PicoraTest\\PropertyBar"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::unique_ptr<CommandBrowser> browser;
};

TEST_F(PropertyBarWindowTest, TheTabsAndTheFilePageFollowTheSelection) {
  Open();
  struct Case {
    std::size_t selected;
    int tab;
    int tabs;
    std::string title;
    std::string name;
  };
  // The catalog tab is the first one offered for items, the file tab follows; one picture
  // also has the tab "EXIF". The file page follows the selection behind the catalog tab.
  const Case cases[] = {
      {0, kPropertyTabNoSelection, 1, "內容", ""},
      {1, kPropertyTabDatabase, 3, "內容 - 資料庫", "a.jpg"},
      {2, kPropertyTabDatabase, 2, "內容 - 資料庫", "2 個檔案，0 個資料夾"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    Select(c.selected);
    EXPECT_EQ(Bar()->GetCurrentTab(), c.tab);
    EXPECT_EQ(Bar()->GetTabStrip()->GetCount(), c.tabs);
    EXPECT_EQ(Title(), c.title);
    CPropsFileDlg* file = nullptr;
    for (const auto& page : Bar()->GetPageSet().pages)
      if (!file) file = dynamic_cast<CPropsFileDlg*>(page.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FieldText(file, CPropsFileDlg::kNameId), c.name);
  }
  ASSERT_EQ(Bar()->GetFirstItem()->GetName(), "a.jpg");
}

TEST_F(PropertyBarWindowTest, ThePreferredTabOutlivesASelectionWithoutItAndTheWindow) {
  browser_test::TestPageFramework pages;
  pages.Register();
  Open();
  EXPECT_EQ(Bar()->GetPreferredTab(), kPropertyTabDatabase);
  // The database page has nothing for this selection: the file tab shows, the preference
  // stays.
  pages.database->offered = false;
  Select(1);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_EQ(Bar()->GetPreferredTab(), kPropertyTabDatabase);
  pages.database->offered = true;
  Select(2);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabDatabase);
  // The user walks to EXIF; the next window starts there.
  Bar()->NextTab();
  Bar()->NextTab();
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
  EXPECT_EQ(Title(), "內容 - EXIF");
  Bar()->PreviousTab();
  Bar()->PreviousTab();
  Bar()->PreviousTab();  // wraps
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
  browser->close();
  CloseWindow(browser);
  EXPECT_EQ(options.GetPropertiesOptions().Access()->defaultTab, kPropertyTabExif);
  Open();
  Select(1);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
}

TEST_F(PropertyBarWindowTest, ChangedItemsRefreshOnlyWhileThePaneShowsAndShowingRefreshes) {
  browser_test::TestPageFramework pages;
  pages.Register();
  Open();
  Select(1);
  browser->ShowPane(Bar(), false, false, false);
  ASSERT_TRUE(PumpUntil([&] { return Bar()->isHidden(); }));
  const int before = pages.file->refreshes;
  browser->ItemsChanged(Items());
  picora::test::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(pages.file->refreshes, before);
  browser->ShowPane(Bar(), true, false, false);
  ASSERT_TRUE(PumpUntil([&] { return pages.file->refreshes > before; }));
  EXPECT_EQ(Bar()->GetItemCount(), 1);
}

TEST_F(PropertyBarWindowTest, PageDownInAPageCommitsTheEditAndGoesToTheNextImage) {
  browser_test::TestPageFramework pages;
  pages.Register();
  Open();
  Select(1);
  auto* edit = new QLineEdit(pages.database->GetWindow());
  edit->show();
  int commits = 0;
  QObject::connect(edit, &QLineEdit::editingFinished, [&] { ++commits; });
  edit->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return edit->hasFocus(); }));
  EXPECT_EQ(Bar()->HasFocusWithin(), 1);
  QTest::keyClicks(edit, "sunset");
  browser->commands.clear();
  QTest::keyClick(edit, Qt::Key_PageDown);
  QTest::keyClick(edit, Qt::Key_PageUp);
  EXPECT_EQ(browser->commands,
            (std::vector<UINT>{CPropertyBar2::NEXTIMAGE, CPropertyBar2::PREVIMAGE}));
  EXPECT_GE(commits, 1);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "sunset");

  // Edit > keywords: the database page's keywords box takes the focus, the caret at its end.
  pages.database->keywords = edit;
  browser->GetFileListController()->GetList()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return !edit->hasFocus(); }));
  edit->setCursorPosition(0);
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), EDIT_SETKEYWORDS));
  EXPECT_TRUE(PumpUntil([&] { return edit->hasFocus(); }));
  EXPECT_EQ(edit->cursorPosition(), 6);
}

}  // namespace
