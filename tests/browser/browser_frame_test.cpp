// The browser window's life: the panes of a first start and the default layout written
// once, the layout and placement kept across windows, plug-in panes kept out of every saved
// layout, and the catalog conversion of a first run that ends in a restart.
#include "browser/browser_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/instance_channel.h"
#include "app/picora_app.h"
#include "app/settings/options.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "foundation/controls/tip_dialog.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/message_box.h"
#include "frames/db_maintenance.h"
#include "model/data_manager.h"
#include "panes/pane_bars.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/frame/status_bar.h"
#include "ui/frame/window_placement.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace {

using TestBrowser = CBrowser;

// The saved docking layout under `key` (read without creating the key).
std::string LayoutValue(const std::string& key) {
  HKEY k = nullptr;
  // A key that does not exist yet gives an empty string, which is how the tests recognise a layout
  // never written.
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, (key + "\\Browser").c_str(),
                             platform::KEY_READ, &k) != ERROR_SUCCESS)
    return {};
  // size goes in as the capacity, 65536 bytes, and comes back as the number of bytes stored.
  std::string value(1 << 16, '\0');
  DWORD size = DWORD(value.size());
  const DWORD rc =
      platform::RegQueryValueEx(k, "State", nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
  platform::RegCloseKey(k);
  // Cuts the buffer to the bytes read; any failed read, a value larger than the buffer included,
  // ends as an empty string like a missing key.
  value.resize(rc == ERROR_SUCCESS ? size : 0);
  return value;
}

// Whether a saved layout names the pane (Qt keeps object names as UTF-16).
bool NamesPane(const std::string& layout, UINT id) {
  // Id 2601 gives "pane-2601". The search below is for a substring, so an id whose digits begin
  // another's, such as 260, would match that one's name too.
  const QString name = QString("pane-%1").arg(id);
  const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
  QByteArray bigEndian;
  for (QChar c : name) {
    // High byte first, the order QDataStream writes by default: 'p' becomes 00 70. The utf16 copy
    // above has the machine's own order instead.
    bigEndian.append(char(c.unicode() >> 8));
    bigEndian.append(char(c.unicode() & 0xFF));
  }
  const QByteArray bytes = QByteArray::fromStdString(layout);
  return bytes.contains(bigEndian) || bytes.contains(utf16) || bytes.contains(name.toUtf8());
}

// Windows made by Open are remembered through QPointers, and their options are kept until the
// fixture itself is destroyed, so a test may close a window itself or leave it to TearDown.
class BrowserFrameTest : public browser_test::BrowserWindowFixture {
 protected:
  void TearDown() override {
    // A window the test has closed left its QPointer null, and deleting null does nothing; only
    // those still open are destroyed here.
    for (QPointer<TestBrowser>& browser : browsers_) delete browser.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The conversion test puts its own maker into this global slot; left there, it would serve the
    // windows of later tests as well.
    DBMaintenanceMakerSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }

  // A window as the application makes one: built, shown the first time, started.
  TestBrowser* Open(bool tipOfTheDay = false, app::CPicoraApp* application = nullptr) {
    // One options object per window, all on the same registry root, so a later window reads what
    // an earlier one saved. The unique_ptr keeps the object's address when the vector grows, and
    // the window keeps that raw address.
    options_.push_back(std::make_unique<app::COptions>(app::kRegistryRoot));
    {
      // The inner block ends the handle's life before the window is built on these options.
      auto display = options_.back()->GetDisplayOptions();
      display.Access()->showTipOfDay = tipOfTheDay ? 1 : 0;
    }
    auto* browser =
        new TestBrowser(WindowParts{&hub_, nullptr, options_.back().get(), nullptr, application});
    browser->LoadFrame();
    browser->ShowFirstTime();
    Pump();
    browsers_.push_back(browser);
    return browser;
  }
  // Closing must also destroy the window. The deletion is only posted, and a test has no event
  // loop to return to, so it is delivered by hand. A failed assertion leaves this helper only; the
  // test calling it goes on.
  static void Close(TestBrowser* browser) {
    QPointer<TestBrowser> watched(browser);
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watched.isNull());
  }
  static void Pump() {
    // Handling one event may post another, so a single pass is not enough; a chain longer than
    // three passes stays pending.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // Outlives the windows that point to it: TearDown deletes them before the fixture's members are
  // destroyed.
  DataManager hub_{""};

 private:
  std::vector<std::unique_ptr<app::COptions>> options_;
  std::vector<QPointer<TestBrowser>> browsers_;
};

TEST_F(BrowserFrameTest, FirstStartArrangesThePanesAndShowsFour) {
  TestBrowser* browser = Open();
  ASSERT_TRUE(browser->GetSearchBar()->isHidden());
  // Hidden on a first start, the search pane is brought out here so that its place among the tabs
  // can be checked too; for that reason it has no row in the table below.
  browser->ShowPane(browser->GetSearchBar(), true);
  const auto tabs = browser->tabifiedDockWidgets(browser->GetFolderBar());
  for (QDockWidget* pane : std::initializer_list<QDockWidget*>{
           browser->GetCategoryBar(), browser->GetCalendarBar(), browser->GetSearchBar()})
    EXPECT_TRUE(tabs.contains(pane)) << pane->objectName().toStdString();
  EXPECT_EQ(browser->dockWidgetArea(browser->GetFolderBar()), Qt::LeftDockWidgetArea);
  EXPECT_EQ(browser->dockWidgetArea(browser->GetPreviewBar()), Qt::LeftDockWidgetArea);
  // Both panes are in the left area, so the area alone does not tell their order: Preview has to
  // lie wholly below Folders.
  EXPECT_GT(browser->GetPreviewBar()->geometry().top(),
            browser->GetFolderBar()->geometry().bottom());
  EXPECT_EQ(browser->dockWidgetArea(browser->GetPropertyBar()), Qt::RightDockWidgetArea);

  struct Shown {
    QDockWidget* pane;
    bool shown;
  };
  // Folders, Categories and Calendar share one tab group, yet all three must count as shown: a
  // pane behind another tab is not a hidden one. Of these six only the image basket is.
  const Shown expected[] = {
      {browser->GetFolderBar(), true},   {browser->GetPreviewBar(), true},
      {browser->GetCategoryBar(), true}, {browser->GetCalendarBar(), true},
      {browser->GetPropertyBar(), true}, {browser->GetImageBasketBar(), false},
  };
  for (const Shown& row : expected)
    EXPECT_EQ(!row.pane->isHidden(), row.shown) << row.pane->objectName().toStdString();
}

TEST_F(BrowserFrameTest, TheDefaultLayoutIsWrittenOnceAndNeverAgain) {
  EXPECT_TRUE(LayoutValue(CBrowser::DefaultLayoutKey()).empty());
  TestBrowser* first = Open();
  // Read while the first window is still open: the default layout is written at the start, not at
  // the close.
  const std::string written = LayoutValue(CBrowser::DefaultLayoutKey());
  ASSERT_FALSE(written.empty());
  first->ShowPane(first->GetPreviewBar(), false);
  first->GetCalendarBar()->setFloating(true);
  Close(first);
  // Proves that the two changes above were saved as the last layout; otherwise the default staying
  // equal below would show nothing.
  EXPECT_NE(LayoutValue(CBrowser::LayoutKey()), written);

  // This start restores the changed layout, so writing the default again now would be noticed.
  Open();
  EXPECT_EQ(LayoutValue(CBrowser::DefaultLayoutKey()), written);
}

TEST_F(BrowserFrameTest, APlugInPaneNeverEntersASavedLayout) {
  struct Case {
    const char* name;
    bool floating;
  };
  // The second round opens on the layout the first one saved, so a plug-in pane that slipped in
  // there would be carried along.
  for (const Case& c : {Case{"docked", false}, Case{"floating", true}}) {
    SCOPED_TRACE(c.name);
    TestBrowser* browser = Open();
    auto* bar = new CPicoraPaneExtBar(2601, "Map", browser);
    browser->AddPaneExtBar(bar);
    browser->ShowPane(bar, true);
    if (c.floating) bar->setFloating(true);
    Pump();
    Close(browser);
    const std::string saved = LayoutValue(CBrowser::LayoutKey());
    ASSERT_FALSE(saved.empty());
    // The counter-check: a built-in pane is found in the same bytes, so not finding 2601 means it
    // is absent rather than stored in a form the search misses.
    EXPECT_TRUE(NamesPane(saved, VIEW_FOLDERTREE));
    EXPECT_FALSE(NamesPane(saved, 2601));
    EXPECT_FALSE(NamesPane(LayoutValue(CBrowser::DefaultLayoutKey()), 2601));
  }
}

TEST_F(BrowserFrameTest, TheLayoutOfTheLastWindowComesBack) {
  TestBrowser* first = Open();
  first->ShowPane(first->GetPreviewBar(), false);
  first->GetCalendarBar()->setFloating(true);
  Pump();
  Close(first);

  TestBrowser* second = Open();
  EXPECT_TRUE(second->GetPreviewBar()->isHidden());
  EXPECT_TRUE(second->GetCalendarBar()->isFloating());
  // The pane left alone has to return as shown, so the state is kept for each pane and not for the
  // window as a whole.
  EXPECT_FALSE(second->GetFolderBar()->isHidden());
}

TEST_F(BrowserFrameTest, PlacementIsSavedAndAMinimisedOneComesBackNormal) {
  TestBrowser* first = Open();
  first->setGeometry(40, 50, 700, 500);
  Pump();
  Close(first);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  DWORD size = 0;
  auto stored = key.GetData(kBrowserPlacementValue, &size);
  ASSERT_TRUE(stored);
  ui::WINDOWPLACEMENT placement;
  ASSERT_TRUE(ui::PlacementFromBytes(stored.get(), size, placement));
  // Only the width is compared, so an offset of the whole window from the asked position 40, 50
  // does not matter.
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 700);

  // Nothing but the show command changes: the normal rectangle stays 700 wide, and the second
  // window must open at that width instead of minimised.
  placement.showCmd = ui::SW_SHOWMINIMIZED;
  const auto bytes = ui::PlacementToBytes(placement);
  // Written while no window is open, after the first one's close has stored its own placement,
  // which would otherwise replace this one.
  key.SetBinary(kBrowserPlacementValue, bytes.data(), DWORD(bytes.size()));
  TestBrowser* second = Open();
  EXPECT_FALSE(second->isMinimized());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->width(), 700);
}

// ---------------------------------------------------------------- first run

class ConversionNeedingRestart : public DBMaintenanceCommands {
 public:
  using DBMaintenanceCommands::DBMaintenanceCommands;
  // Claiming an old catalog is what leads the window on to the convert wizard below.
  bool CheckForOldCatalog(QWidget*) override { return true; }
  bool RunConvertWizard(QWidget*, DataManager*, bool& needsRestart) override {
    needsRestart = restart;
    return true;
  }
  // Static because the window makes the object itself through the maker slot and the test never
  // holds it; the test sets this before opening the window.
  static inline bool restart = true;
};

// The application's main window: records the close it is asked for.
class MainWindow : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<MainWindow>(ui::Wnd::BaseMap())
                                .Message(ui::WM_CLOSE, &MainWindow::OnClose);
    return map;
  }
  // Counts and does nothing more: the object lives on the test's stack, so a close must not
  // destroy it.
  LRESULT OnClose(WPARAM, LPARAM) {
    ++closes;
    return 0;
  }
  int closes = 0;
};

TEST_F(BrowserFrameTest, AFirstRunConversionThatNeedsARestartClosesTheProgram) {
  struct Case {
    bool restart;
    bool messageShown, restartFlag, mainClosed, started;
  };
  // With a restart the message is shown, the flag set, the main window closed and the browser not
  // started; without one, all four are the other way round.
  for (const Case& c :
       {Case{true, true, true, true, false}, Case{false, false, false, false, true}}) {
    SCOPED_TRACE(c.restart ? "restart" : "no restart");
    // Every case is a first run.
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.DeleteValue("UserRun");
    app::CInstanceChannel channel;
    app::CPicoraApp application(channel, {}, picora::test::MakeTempDir("cwd").string());
    MainWindow main;
    application.SetMainWnd(&main);
    ConversionNeedingRestart::restart = c.restart;
    DBMaintenanceMakerSlot() = [](const std::string& catalog, const std::string& root) {
      return std::make_unique<ConversionNeedingRestart>(catalog, root);
    };
    // Forgets the first case's boxes, or its restart message would still be found in the second.
    boxes.clear();
    TestBrowser* browser = Open(false, &application);
    Pump();
    const std::string restartText = resources::LoadString(4);
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), restartText) != boxes.end(), c.messageShown);
    EXPECT_EQ(application.GetRestartOnExit(), c.restartFlag);
    EXPECT_EQ(main.closes > 0, c.mainClosed);
    // The title timer stands for a completed start: it runs only when no restart cut the start
    // short.
    EXPECT_EQ(browser->HasTimer(kBrowserTitleTimer), c.started);
    // Seen; the application going away must not start this test program once more.
    application.SetRestartOnExit(false);
    Close(browser);
    // main is declared after application and so destroyed before it; without this the application
    // would be left with a pointer to a dead window.
    application.SetMainWnd(nullptr);
  }
}

}  // namespace

namespace {

TEST_F(BrowserFrameTest, TheTemporarySoundFileLivesAsLongAsTheWindow) {
  TestBrowser* browser = Open();
  // The name is copied out, because it is needed again once the window is gone.
  const std::string sound = browser->GetAudioFileName();
  const std::filesystem::path path(sound);
  // parent_path() drops the closing slash that GetTempPath() keeps, so it is added back: "/tmp"
  // becomes "/tmp/".
  EXPECT_EQ(path.parent_path().string() + "/", platform::GetTempPath());
  EXPECT_EQ(path.filename().string().rfind("Zav", 0), 0u);
  EXPECT_EQ(path.extension(), ".wav");
  EXPECT_TRUE(std::filesystem::exists(path));
  // The unique name mkstemp gave is kept: no second file without the extension is left.
  EXPECT_FALSE(std::filesystem::exists(sound.substr(0, sound.size() - 4)));
  Close(browser);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BrowserFrameTest, OnlyAnotherVisibleWindowBlocksTheCatalogCommands) {
  app::CInstanceChannel channel;
  app::CPicoraApp application(channel, {}, picora::test::MakeTempDir("cwd").string());
  TestBrowser* browser = Open(false, &application);
  TestBrowser* other = Open(false, &application);
  // The check finds other windows through the application, so both have to be registered with it.
  application.RegisterBrowser(browser);
  application.RegisterBrowser(other);

  // A window of ours that is hidden (as the browser's own viewer is behind it) counts not.
  other->hide();
  boxes.clear();
  // False means nothing stands in the way and no box appears; true means another window blocks the
  // command and the user has been told.
  EXPECT_FALSE(browser->CheckOtherWindowsClosed());
  EXPECT_TRUE(boxes.empty());

  other->show();
  EXPECT_TRUE(browser->CheckOtherWindowsClosed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1508));
  // Both windows are closed here and not left to TearDown, which runs only after the application
  // on this test's stack is gone.
  Close(other);
  Close(browser);
}

TEST_F(BrowserFrameTest, TheStatusBarShowsItsNonEmptyPanesUnderOneCommand) {
  TestBrowser* browser = Open();
  browser->UpdateStatusBar({});
  ui::StatusBar* bar = browser->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetCount(), 1);
  EXPECT_EQ(bar->GetPaneText(0), "總計 0 個物件 ");
  EXPECT_EQ(bar->CommandToIndex(STATUSBAR_UPDATE), 0);
  EXPECT_EQ(ui::ControlId(bar), kBrowserStatusBarId);
}

TEST_F(BrowserFrameTest, WidePanesAreCutAndNeverWidenTheWindow) {
  TestBrowser* browser = Open();
  browser->resize(500, 400);
  Pump();
  ui::StatusBar* bar = browser->GetStatusBar();
  // Three panes of 400 ask for 1200 in a window of 500, so the text has to be cut.
  bar->SetIndicators({STATUSBAR_UPDATE, STATUSBAR_UPDATE, STATUSBAR_UPDATE});
  for (int i = 0; i < 3; ++i) {
    bar->SetPaneText(i, std::string(80, 'x'));
    bar->SetPaneWidth(i, 400);
  }
  Pump();
  EXPECT_EQ(browser->width(), 500);
  // The width alone could hold by chance of timing; the minimum hint shows that the bar does not
  // press the window to grow at a later layout either.
  EXPECT_LT(browser->minimumSizeHint().width(), 500);
}

TEST_F(BrowserFrameTest, TheStatusBarKeepsItsHeightWhateverItsPanesShow) {
  TestBrowser* browser = Open();
  ui::StatusBar* bar = browser->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  bar->SetPaneText(0, "");
  Pump();
  // The empty pane sets the measure. Chinese text may come from a taller fallback font, and the
  // last, empty text checks that the height does not change on the way back.
  const int height = bar->sizeHint().height();
  // The docks above the bar would move by a pixel whenever the text changed.
  for (const char* text : {"Total", "總計 12 個物件 ", ""}) {
    bar->SetPaneText(0, text);
    Pump();
    EXPECT_EQ(bar->sizeHint().height(), height) << text;
  }
  browser->UpdateStatusBar({});
  Pump();
  EXPECT_EQ(bar->sizeHint().height(), height);
}

// The tip of the day at start comes from the tips file the build puts beside the program,
// under the one name the window asks for: a tip, never the box's "file missing" text.
TEST_F(BrowserFrameTest, TheStartUpTipOfTheDayShowsATipFromTheInstalledFile) {
  std::string tip;
  bool hadFile = false;
  QTimer watch;
  // The tip box is modal and may hold Open until it ends, so a timer running inside the box's own
  // event loop reads it and closes it.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<foundation::CTipDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    tip = dialog->GetTipText();
    hadFile = dialog->HasTipsFile();
    dialog->EndDialog(ui::IDCANCEL);
  });
  watch.start(20);
  Open(true);
  // Covers a box that appears only after Open has returned: at most 100 rounds, ended as soon as a
  // tip has been read.
  for (int i = 0; i < 100 && tip.empty(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  EXPECT_TRUE(hadFile);
  // An empty string is found in any text, so without this check the search in the tips file would
  // pass with no tip at all.
  ASSERT_FALSE(tip.empty());
  const std::string tips = picora::test::ReadFile(picora::test::ExecutableDir() / kTipsFile);
  EXPECT_NE(tips.find(tip), std::string::npos) << tip;
}

// The commands of the window's menu that the frame answers itself stand enabled and work:
// Tools > Options opens the Options dialog on the window's settings, Help > About shows the
// program's box, File > Exit closes the window.
TEST_F(BrowserFrameTest, ExitOptionsAndAboutAreTheWindowsOwnCommands) {
  // The program, with its Options dialog answered at once.
  struct Program : app::CPicoraApp {
    using app::CPicoraApp::CPicoraApp;
    OptionsDialogResult RunOptionsDialog(const OptionsDialogRequest&) override {
      ++optionsShown;
      // Answers as a cancelled dialog would, so no modal box waits for a user and only the request
      // is counted.
      return {int(ui::IDCANCEL)};
    }
    int optionsShown = 0;
  };
  app::CInstanceChannel channel;
  Program application(channel, {}, picora::test::MakeTempDir("cwd").string());
  TestBrowser* browser = Open(false, &application);
  auto* bar = browser->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  // Looks through each top-level menu for the id and returns null when none has it. Every call
  // announces the menu's opening again, so the item's enabled state is fresh each time.
  const auto action = [&](UINT id) -> QAction* {
    for (QAction* top : bar->actions()) {
      QMenu* menu = top->menu();
      if (!menu) continue;
      if (QAction* found = ui::FindMenuItem(menu, id)) {
        Q_EMIT menu->aboutToShow();  // as the menu opens: its items are brought up to date
        return found;
      }
    }
    return nullptr;
  };
  for (UINT id : {FILE_EXIT, TOOLS_OPTIONS, HELP_ABOUT}) {
    QAction* item = action(id);
    ASSERT_TRUE(item) << id;
    EXPECT_TRUE(item->isEnabled()) << id;
  }

  action(TOOLS_OPTIONS)->trigger();
  EXPECT_EQ(application.optionsShown, 1);

  bool aboutShown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* about = dynamic_cast<app::CAboutDlg*>(QApplication::activeModalWidget())) {
      aboutShown = true;
      about->EndDialog(ui::IDCANCEL);
    }
  });
  // The timer has to run before the command is triggered: a modal About box returns only when the
  // callback ends it.
  watch.start(20);
  action(HELP_ABOUT)->trigger();
  watch.stop();
  EXPECT_TRUE(aboutShown);

  QPointer<TestBrowser> watched(browser);
  action(FILE_EXIT)->trigger();
  // Exit may take several passes: the close is handled in one, the posted deletion after it. The
  // loop stops once the window is gone, or after 20 rounds, and then the check below fails.
  for (int i = 0; i < 20 && watched; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(watched.isNull());
}

}  // namespace
