// The browser's command routing and layout commands through the real window over a real
// catalog and folders of JPEGs made by ImageMagick: the properties pane's first look, the
// main menu, the keys held back while a name is typed, the focus cycle, full screen, the
// maximised list, the pane and bar toggles and the properties pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser/viewfilter/path_box.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/search_record.h"
#include "model/data_manager.h"
#include "panes/pane_bars.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "property_pages_double.h"
#include "qt_environment.h"
#include "resources/menus.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/messages.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Three small JPEGs in `folder`, made in one ImageMagick run.
void MakePictures(const fs::path& folder) {
  // ImageMagick replaces %d with the number of the image in the run, so the folder receives
  // p_0.jpg, p_1.jpg and p_2.jpg. A failed assertion here returns from this function only; the
  // caller carries on with the failure recorded.
  fs::create_directories(folder);
  const std::string command = "convert -size 64x48 xc:red xc:green xc:blue -quality 90 '" +
                              (folder / "p_%d.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// A properties pane that records what reaches it and handles one command.
class RecordingPropertyPane : public CPropertyBar2 {
 public:
  using CPropertyBar2::CPropertyBar2;
  // Only real executions are recorded; state updates and mere queries are not. The id is noted
  // before it is decided who handles it, so declined commands appear in the list too. For the
  // handled id the update must enable the command, because Run asks for the state first and would
  // not execute a disabled one.
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* ui, bool queryOnly) override {
    if (code == ui::CN_COMMAND && !queryOnly) seen.push_back(id);
    if (id != handled) return CPropertyBar2::OnCmdMsg(id, code, ui, queryOnly);
    if (code == ui::CN_UPDATE_COMMAND_UI && ui) ui->Enable(true);
    return true;
  }
  // 0 means that no command is claimed, so by default everything goes to the base class.
  UINT handled = 0;
  std::vector<UINT> seen;
};

// The window with the recording pane in place of its own, before anything docks it.
class RecordingBrowser : public CBrowser {
 public:
  explicit RecordingBrowser(const WindowParts& parts) : CBrowser(parts) {
    // The base constructor has already created its own pane, so that one is deleted and the base's
    // pointer is redirected to the replacement. This has to happen before LoadFrame, while nothing
    // else in the window has taken hold of the old pane.
    delete propertyBar_;
    propertyBar_ = pane = new RecordingPropertyPane(dataManager_, this, this);
  }
  RecordingPropertyPane* pane;
};

class BrowserCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("commands") / "Photos";
    MakePictures(root);
    MakePictures(root / "Trip");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    // The window holds raw pointers to the hub, the options and the colours, so it is closed
    // before the base fixture takes down what it set up.
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // The window shown and active on `folder`, its list filled.
  void Open(const fs::path& folder) {
    browser =
        std::make_unique<RecordingBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    // The tests depend on keyboard focus, which a widget only has while its window is active.
    // Waiting here keeps the later focus checks from racing with the window system.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == ExpectedCount(folder); }, 20000));
  }
  // Counts every directory entry, sub-folders included, because the list shows them as items too.
  // The root with three pictures and Trip gives 4, and Trip itself gives 3.
  static int ExpectedCount(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) (void)entry, ++count;
    return count;
  }
  int ListCount() const { return browser->GetFileListController()->GetItemCount(true); }
  std::string ScopeFolder() const {
    CDirRefTable folders;
    browser->GetViewFilter()->GetFolders(folders, false);
    // Gives an empty string unless the scope is exactly one folder, so comparing it with a path
    // also fails for an empty scope or one of several folders.
    return folders.size() == 1 && folders.front() ? folders.front()->GetPath() : std::string();
  }
  QWidget* List() const { return browser->GetFileListController()->GetList(); }
  QLineEdit* PathBox() const {
    return browser->GetViewFilter()->GetStrip()->GetPathBox()->GetCombo()->lineEdit();
  }
  void FocusList() {
    List()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->hasFocus(); }));
  }
  // Runs `id` as a menu or key would: asked its state first, not run when disabled.
  bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  // Asks for the command's state along the same route that a key or menu would use, starting at
  // the focused widget. When nothing has the focus the window itself is asked, so the answer can
  // depend on where the focus is.
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : browser.get());
    return state;
  }
  // The key goes to whichever widget has the focus at that moment, so successive calls follow the
  // focus as it moves. Something must have the focus, which is why the tests call FocusList before
  // the first key.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  // Only the panes of `ids` show.
  void ShowOnly(std::initializer_list<UINT> ids) {
    for (ui::DockPane* pane : browser->Panes()) {
      const bool wanted = std::find(ids.begin(), ids.end(), pane->GetId()) != ids.end();
      browser->ShowPane(pane, wanted, false, false);
    }
    QApplication::processEvents();
  }

  app::COptions options{"Software\\PicoraTest\\Commands"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::unique_ptr<RecordingBrowser> browser;
};

TEST_F(BrowserCommandsTest, ThePropertiesPaneSeesCommandsFirstAndWhatItDeclinesReachesTheFrame) {
  Open(root);
  FocusList();
  browser->pane->handled = VIEW_FULLSCREEN;
  EXPECT_TRUE(Run(VIEW_FULLSCREEN));
  // The focus is in the file list and not in the pane, yet the pane is asked before the frame.
  // That is the order this test pins down.
  EXPECT_FALSE(browser->IsFullScreen());  // the pane took it: the frame never saw it
  EXPECT_EQ(browser->pane->seen, std::vector<UINT>{VIEW_FULLSCREEN});

  ASSERT_FALSE(browser->GetPicoraStatusBar()->isHidden());
  EXPECT_TRUE(Run(VIEW_STATUSBAR1));
  EXPECT_TRUE(browser->GetPicoraStatusBar()->isHidden());  // declined, so the frame's
  EXPECT_EQ(browser->pane->seen.back(), VIEW_STATUSBAR1);
}

TEST_F(BrowserCommandsTest, MainMenuHasItsNineMenusWithCreateFourthAndTheLayoutItems) {
  Open(root);
  std::vector<std::string> titles;
  for (QAction* action : browser->menuBar()->actions())
    titles.push_back(action->text().toStdString());
  const std::vector<std::string> expected{"檔案(&F)",   "編輯(&E)", "檢視(&V)",
                                          "建立(&C)",   "組織(&O)", "工具(&T)",
                                          "資料庫(&D)", "同步(&S)", "說明(&H)"};
  EXPECT_EQ(titles, expected);
  // The View menu's items are checked as the window stands when it opens.
  QMenu* view = browser->menuBar()->actions().at(2)->menu();
  ASSERT_TRUE(view);
  // The menu is never opened on screen, so the signal that Qt sends just before showing one is
  // emitted by hand to bring the check marks up to date.
  emit view->aboutToShow();
  for (QAction* action : view->actions())
    if (action->text().startsWith("狀態列")) {
      EXPECT_TRUE(action->isChecked());
    }
}

TEST_F(BrowserCommandsTest, PaneAndBarTogglesFollowTheirKeysAndShowTheirState) {
  Open(root);
  FocusList();
  ASSERT_TRUE(browser->GetSearchBar()->isHidden());
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(browser->GetSearchBar()->isHidden());
  EXPECT_EQ(State(VIEW_SEARCHBAR).GetCheck(), 1);
  // The key and the command must work on the same state: the key showed the bar, so running the
  // command hides it again, and the check mark follows both times.
  Run(VIEW_SEARCHBAR);
  EXPECT_TRUE(browser->GetSearchBar()->isHidden());
  EXPECT_EQ(State(VIEW_SEARCHBAR).GetCheck(), 0);

  Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(browser->GetMainToolBar()->isHidden());
  EXPECT_EQ(State(VIEW_TOOLBAR1).GetCheck(), 0);
  Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(browser->GetMainToolBar()->isHidden());

  // A pane slid to the frame's edge still counts as shown.
  CPicoraDockingControlBar* folders = browser->GetFolderBar();
  folders->SetCanAutoHide(true);
  ASSERT_TRUE(browser->SetAutoHide(folders, true));
  EXPECT_EQ(State(VIEW_FOLDERTREE).GetCheck(), 1);
}

TEST_F(BrowserCommandsTest, TabAndShiftTabWalkTheVisibleParts) {
  Open(root);
  struct Case {
    const char* name;
    std::vector<UINT> shown;
    bool backwards;
    std::vector<int> expected;  // the parts the focus visits from the file list
  };
  // Going forward the cycle is file list, path box, Properties, Categories and back to the list;
  // Shift+Tab walks it in reverse. Hidden parts such as Folders are stepped over. Each row ends at
  // the list, so the number of presses also proves that the cycle closes.
  const std::vector<Case> cases{
      {"only the list and Properties",
       {VIEW_PROPERTIES},
       false,
       {kFocusPathBox, kPaneProperties, kPaneFileList}},
      {"Folders hidden, Categories shown",
       {VIEW_CATEGORYTREE, VIEW_PROPERTIES},
       true,
       {kPaneCategories, kPaneProperties, kFocusPathBox, kPaneFileList}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOnly({});
    for (UINT id : c.shown) browser->ShowPane(browser->GetPane(id), true, false, false);
    QApplication::processEvents();
    FocusList();
    for (int part : c.expected) {
      Key(c.backwards ? Qt::Key_Backtab : Qt::Key_Tab,
          c.backwards ? Qt::ShiftModifier : Qt::NoModifier);
      // The path box is asked about first because it counts as a stop of its own with its own
      // number, while the other stops are reported as the focused pane.
      const int now = PathBox()->hasFocus() ? int(kFocusPathBox) : browser->GetFocusedPane();
      EXPECT_EQ(now, part);
    }
  }
}

TEST_F(BrowserCommandsTest, EscapeLeavesFullScreenOnlyAndTheWindowReturnsToItsState) {
  Open(root);
  FocusList();
  struct Case {
    const char* name;
    bool maximised;
  };
  for (const Case& c : {Case{"normal", false}, Case{"maximised", true}}) {
    SCOPED_TRACE(c.name);
    if (c.maximised)
      browser->showMaximized();
    else
      browser->showNormal();
    QApplication::processEvents();
    const QRect before = browser->geometry();
    Key(Qt::Key_Escape);  // outside full screen: nothing changes
    EXPECT_FALSE(browser->IsFullScreen());
    EXPECT_EQ(browser->geometry(), before);

    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(browser->IsFullScreen());
    // The whole of the screen under the window.
    QScreen* screen = QGuiApplication::screenAt(before.center());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(PumpUntil([&] { return browser->geometry() == screen->geometry(); }));
    EXPECT_EQ(State(VIEW_FULLSCREEN).GetCheck(), 1);
    // The maximised list is a layout of the normal window, so its command is disabled in full
    // screen. Run therefore returns false and the layout flag stays off.
    EXPECT_FALSE(State(VIEW_MAXIMIZEFILELIST).IsEnabled());
    EXPECT_FALSE(Run(VIEW_MAXIMIZEFILELIST));
    EXPECT_FALSE(browser->IsFileListMaximized());
    EXPECT_TRUE(browser->GetPicoraStatusBar()->isHidden());

    Key(Qt::Key_Escape);
    EXPECT_FALSE(browser->IsFullScreen());
    EXPECT_EQ(browser->isMaximized(), c.maximised);
    EXPECT_FALSE(browser->GetPicoraStatusBar()->isHidden());
    // The exact rectangle is compared for the normal window only; for the maximised one the state
    // itself is the check. The wait is needed because the window system may apply the old size
    // some time after the call returns.
    if (!c.maximised) {
      ASSERT_TRUE(PumpUntil([&] { return browser->geometry() == before; }));
    }
  }
}

TEST_F(BrowserCommandsTest, TheMaximisedListHidesThePanesKeepsTheBarsAndComesBack) {
  Open(root);
  FocusList();
  ASSERT_FALSE(browser->GetFolderBar()->isHidden());
  Key(Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(browser->IsFileListMaximized());
  EXPECT_EQ(State(VIEW_MAXIMIZEFILELIST).GetCheck(), 1);
  EXPECT_TRUE(browser->GetFolderBar()->isHidden());
  EXPECT_TRUE(browser->GetPropertyBar()->isHidden());
  // Only the panes make room for the list. The tool bar and the menu stay, which is what sets this
  // layout apart from full screen. The same key then brings the panes back.
  EXPECT_FALSE(browser->GetMainToolBar()->isHidden());
  EXPECT_FALSE(browser->menuBar()->isHidden());
  Key(Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_FALSE(browser->IsFileListMaximized());
  EXPECT_FALSE(browser->GetFolderBar()->isHidden());
  EXPECT_FALSE(browser->GetPropertyBar()->isHidden());
}

TEST_F(BrowserCommandsTest, PropertyPagesWrapBothWays) {
  browser_test::TestPageFramework pages;
  // The page types are registered before the window is opened, so they are known by the time the
  // pane builds its tabs.
  pages.Register();
  Open(root);
  FocusList();
  browser->ShowPane(browser->GetPropertyBar(), true, false, false);
  CPropertyBar2* bar = browser->GetPropertyBar();
  // The pane's content is created some time after it is shown, so the tab strip may not exist yet
  // when ShowPane returns.
  ASSERT_TRUE(PumpUntil([&] { return bar->IsContentCreated() && bar->GetTabStrip(); }));
  browser->SelectItems(browser->GetFileListController()->GetItems());
  browser->FocusChanged({});
  FocusList();
  ASSERT_TRUE(PumpUntil([&] { return bar->GetTabStrip()->GetCount() == 3; }));
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabDatabase);
  Key(Qt::Key_Comma, Qt::AltModifier);
  // The pages stand in the order Database, File, Exif. Going left from the first wraps to the
  // last, and going right from there wraps back to the first. One more step right reaches File,
  // which is also remembered as the preferred page.
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabExif);
  Key(Qt::Key_Period, Qt::AltModifier);
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabDatabase);
  Run(BROWSER_PROPERTYTAB_RIGHT);
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabFile);
  EXPECT_EQ(bar->GetPreferredTab(), kPropertyTabFile);
}

TEST_F(BrowserCommandsTest, BackspaceGoesUpFromTheListButIsATextKeyWhileANameIsEdited) {
  Open(root / "Trip");
  FocusList();
  // Typing a name: Backspace deletes a character and the scope stays.
  ui::ListCtrl* list = browser->GetFileListController()->GetListCtrl();
  QLineEdit* edit = list->EditLabel(0);
  ASSERT_TRUE(edit);
  edit->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return edit->hasFocus(); }));
  const QString name = edit->text();
  // Moves the caret to the end and drops any selection. With the name still selected, Backspace
  // would delete the selected text instead of the one last character that is expected below.
  edit->end(false);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), name.left(name.size() - 1));
  EXPECT_EQ(ScopeFolder(), (root / "Trip").string());
  // Outside the editor this key switches to full screen. Here the frame must not act on it, so the
  // rule covers accelerators in general and not just Backspace.
  Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);  // no accelerator either
  EXPECT_FALSE(browser->IsFullScreen());
  Key(Qt::Key_Escape);
  QApplication::processEvents();

  // The same key in the path box is a text key too, and the command is off there.
  PathBox()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return PathBox()->hasFocus(); }));
  // The command's state depends on the focus: the same query says disabled from the path box and
  // enabled from the list a few lines further down.
  EXPECT_FALSE(State(BACKSPACE).IsEnabled());
  EXPECT_FALSE(browser->AcceleratorsAllowed());

  // From the list it browses the parent folder.
  FocusList();
  EXPECT_TRUE(State(BACKSPACE).IsEnabled());
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ScopeFolder(), root.string());
  ASSERT_TRUE(PumpUntil([&] { return ListCount() == ExpectedCount(root); }, 20000));
}

TEST_F(BrowserCommandsTest, TheFrameKeepsItsSmallestSizeGripAndActivityIndicatorPlaced) {
  Open(root);
  browser->resize(50, 50);
  QApplication::processEvents();
  // The frame refuses to shrink to 50 by 50 and stops at no less than 160 by 300.
  EXPECT_GE(browser->width(), 160);
  EXPECT_GE(browser->height(), 300);

  browser->showNormal();
  browser->resize(900, 600);
  QApplication::processEvents();
  CPicoraStatusBar* status = browser->GetPicoraStatusBar();
  EXPECT_TRUE(status->isSizeGripEnabled());
  const QRect indicator = browser->GetActivityIndicator()->geometry();
  EXPECT_EQ(indicator.height(), 16);
  // The indicator ends 10 pixels before the right edge of the status bar. QRect::right() is the
  // last pixel inside the rectangle, hence the + 1. Vertically it is centred: in a bar 24 pixels
  // high its top would be (24 - 16) / 2 = 4.
  EXPECT_EQ(indicator.right() + 1, status->width() - 10);
  EXPECT_EQ(indicator.top(), (status->height() - 16) / 2);

  browser->showMaximized();
  QApplication::processEvents();
  EXPECT_FALSE(status->isSizeGripEnabled());
}

TEST_F(BrowserCommandsTest, BackActiveTheFocusReturnsToADockedPaneElseToTheList) {
  Open(root);
  ShowOnly({VIEW_PROPERTIES});
  QWidget other;
  other.resize(200, 100);
  // Another window of the program takes the activation and gives it back, and both changes are
  // waited for. The events pumped at the end let the browser settle its focus before the test
  // looks at it.
  const auto leaveAndComeBack = [&] {
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    QApplication::processEvents();
  };
  struct Case {
    const char* what;
    int focused;  // before leaving
    int after;
  };
  const std::vector<Case> cases = {
      {"a docked pane", kPaneProperties, kPaneProperties},
      {"the path box", kFocusPathBox, kPaneFileList},
  };
  for (const Case& c : cases) {
    FocusList();
    Key(Qt::Key_Tab);  // the path box
    // With only Properties shown, one Tab from the list reaches the path box and a second one
    // reaches the pane, so both starting points come from the same walk.
    if (c.focused == kPaneProperties) Key(Qt::Key_Tab);
    ASSERT_EQ(c.focused == kFocusPathBox ? PathBox()->hasFocus()
                                         : browser->GetFocusedPane() == kPaneProperties,
              true)
        << c.what;
    leaveAndComeBack();
    EXPECT_EQ(browser->GetFocusedPane(), c.after) << c.what;
    // Being the focused pane is not enough here: the list widget itself must have the keyboard
    // focus, so that keys work at once after the return.
    if (c.after == kPaneFileList) {
      EXPECT_TRUE(List()->hasFocus()) << c.what;
    }
  }
}

TEST_F(BrowserCommandsTest, TheThumbnailColoursFollowTheSystemColours) {
  Open(root);
  const QPalette before = QApplication::palette();
  QPalette changed = before;
  changed.setColor(QPalette::Base, QColor(12, 34, 56));
  const auto schemeWindow = [&] {
    return options.GetThumbnailOptions().Access()->colorSchemes[0][0];
  };
  QApplication::setPalette(changed);
  // COLORREF keeps red in the lowest byte, then green, then blue, so (12, 34, 56) becomes 12 + 34
  // * 256 + 56 * 65536 = 3678732. The change reaches the options through events, hence the wait.
  EXPECT_TRUE(PumpUntil([&] { return schemeWindow() == COLORREF(12 | 34 << 8 | 56 << 16); }));
  // The palette belongs to the whole application and would stay in force for later tests, so the
  // old one is put back. That also shows that the scheme follows a second change.
  QApplication::setPalette(before);
  EXPECT_TRUE(PumpUntil([&] { return schemeWindow() != COLORREF(12 | 34 << 8 | 56 << 16); }));
}

// ---------------------------------------------------------------- history

class BrowserHistoryTest : public BrowserCommandsTest {
 protected:
  void SetUp() override {
    BrowserCommandsTest::SetUp();
    for (const char* name : {"A", "B", "C"}) MakePictures(root / name);
    // Each folder holds a picture of its own name, so its list tells it apart.
    for (const char* name : {"A", "B", "C"})
      fs::copy_file(root / name / "p_0.jpg", root / name / (std::string(name) + ".jpg"));
  }
  // The scope is set from a catalog item here and not from a path as in Open. WaitForList follows
  // so that the next step does not start while the list is still filling.
  void Browse(const fs::path& folder) {
    DirEntryRefCountPtr item = hub->GetItem(folder.string());
    ASSERT_TRUE(item);
    browser->BrowseFolders(CDirRefTable{item}, 0);
    WaitForList(folder);
  }
  void WaitForList(const fs::path& folder) {
    // The scope must change at once, whereas the list is filled later. Each folder holds four
    // files, so the count alone could be met by the previous folder's list; the picture named
    // after the folder proves that the new one has arrived.
    ASSERT_EQ(ScopeFolder(), folder.string());
    const std::string own = folder.filename().string() + ".jpg";
    ASSERT_TRUE(PumpUntil(
        [&] {
          CDirRefTable items;
          browser->GetViewFilter()->GetItems(items);
          return items.size() == 4 && std::any_of(items.begin(), items.end(), [&](auto& item) {
                   return item && item->GetDisplayName() == own;
                 });
        },
        20000));
  }
  // An entry can hold several folders, and an item in it may be null, so each one is tested before
  // its path is read.
  static bool Holds(const std::vector<CHistoryItem>& stack, const fs::path& folder) {
    for (const CHistoryItem& entry : stack)
      for (const DirEntryRefCountPtr& item : entry.folders)
        if (item && item->GetPath() == folder.string()) return true;
    return false;
  }
  CViewFilter* Filter() const { return browser->GetViewFilter(); }
};

TEST_F(BrowserHistoryTest, BackAndForwardBringTheScopesBackInOrder) {
  Open(root / "A");
  FocusList();
  EXPECT_FALSE(State(MENU_BACK).IsEnabled());  // the first scope is never recorded
  Browse(root / "B");
  Browse(root / "C");
  EXPECT_TRUE(State(MENU_BACK).IsEnabled());
  EXPECT_FALSE(State(FORWARD).IsEnabled());

  // At this point A and B lie behind and nothing lies ahead. Two steps back leave B and C ahead,
  // and one step forward makes it A behind, B current and C ahead.
  EXPECT_TRUE(Run(MENU_BACK));
  WaitForList(root / "B");
  EXPECT_TRUE(Run(MENU_BACK));
  WaitForList(root / "A");
  EXPECT_FALSE(State(MENU_BACK).IsEnabled());
  EXPECT_FALSE(Run(MENU_BACK));  // disabled: not run
  EXPECT_TRUE(Run(FORWARD));
  WaitForList(root / "B");
  EXPECT_TRUE(State(FORWARD).IsEnabled());

  // A new scope after going back forgets the forward ones.
  Browse(root / "C");
  EXPECT_FALSE(State(FORWARD).IsEnabled());
  // Leaving B for C records B on top of A, which makes two entries, and C is dropped from the
  // forward stack.
  EXPECT_EQ(Filter()->GetBackStack().size(), 2u);
}

TEST_F(BrowserHistoryTest, BackAfterASearchAndAFolderReturnsToTheSearch) {
  Open(root / "A");
  FocusList();
  CSearchRecord search;
  search.namePatterns = "p_*";
  BrowserSearchEvent event;
  event.code = kBrowserEventSearch;
  event.search = &search;
  // The event and the record it points to live on this stack frame, and the mode is checked right
  // after the call, so the search has to take effect before the broadcast returns.
  browser->BroadcastEvent(&event);
  ASSERT_EQ(Filter()->GetMode(), CViewFilter::kModeSearch);
  Browse(root / "B");  // the search's state is recorded as the scope it leaves

  // The history holds A and then the search. The first step back must restore the search as a
  // scope of its own and not skip to the folder before it; the second step returns to A.
  ASSERT_TRUE(Run(MENU_BACK));
  EXPECT_EQ(Filter()->GetMode(), CViewFilter::kModeSearch);
  ASSERT_TRUE(Run(MENU_BACK));
  EXPECT_EQ(Filter()->GetMode(), CViewFilter::kModeFolders);
  WaitForList(root / "A");
}

TEST_F(BrowserHistoryTest, AFolderRemovedOnDiskLeavesBothStacks) {
  Open(root / "A");
  FocusList();
  Browse(root / "B");
  Browse(root / "C");
  ASSERT_TRUE(Run(MENU_BACK));  // A behind, C ahead
  WaitForList(root / "B");
  // Both folders are shown to be in the stacks first; otherwise the checks after the removal would
  // also pass with stacks that never held them.
  ASSERT_TRUE(Holds(Filter()->GetBackStack(), root / "A"));
  ASSERT_TRUE(Holds(Filter()->GetForwardStack(), root / "C"));

  fs::remove_all(root / "A");
  fs::remove_all(root / "C");
  // The window is told which paths are gone. One lies behind and one ahead, so a single call has
  // to clean both stacks, while the current scope B is not among the removed folders.
  browser->RemoveFoldersFromScope({(root / "A").string(), (root / "C").string()});
  EXPECT_FALSE(Holds(Filter()->GetBackStack(), root / "A"));
  EXPECT_FALSE(Holds(Filter()->GetForwardStack(), root / "C"));
}

}  // namespace
