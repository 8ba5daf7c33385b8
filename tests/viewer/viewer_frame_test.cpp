// The viewer frame as a window: its parts, placement and layout across runs, the idle pacing
// it drives, closing, drops and the menus it fills before they open.
#include "viewer/viewer_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <memory>

#include "app/settings/options.h"
#include "foundation/registry/reg_key.h"
#include "model/db_notification_handlers.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "platform/folders.h"
#include "plugins/plugin_info.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/frame/window_placement.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_tool_commands.h"

namespace fs = std::filesystem;

namespace {

// Each test keeps its settings under a key of its own, so several tests in one process never
// read each other's placement or layout.
std::string FreshRoot() {
  // The process id keeps two test programs running at the same time apart, and the counter
  // separates the calls within one process: in process 4711 the first three roots end in 4711_0,
  // 4711_1 and 4711_2.
  static std::atomic<int> next{0};
  return "Software\\PicoraViewerTests\\" + std::to_string(::getpid()) + "_" +
         std::to_string(next++);
}

// Each round delivers the queued events first and the deferred deletes second, because
// processEvents called outside a running event loop leaves deferred deletes in the queue. Several
// rounds are needed since a handler may post more work: a posted close message has to arrive
// before the deletion it asks for can be carried out.
void Pump() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Fixture for viewers that share one settings root and one options object. A test may make several
// viewers in turn, and a viewer may delete itself when it closes, so the fixture tracks them
// through guarded pointers. Message boxes are answered by a hook that records their text, so no
// test waits for a user.
class ViewerFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = FreshRoot();
    options = std::make_unique<app::COptions>(root);
    // The hook captures the fixture itself, so it must be taken out again before the fixture is
    // destroyed; TearDown does that. It reads the answer when a box comes up, which lets a test
    // change the answer between two boxes.
    previousHook_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return answer;
    });
  }
  void TearDown() override {
    // A pointer is null here if the viewer closed itself or the test deleted it, so nothing is
    // deleted twice. The survivors go before the options do, since options is a member and
    // outlives TearDown, while the viewers were given its raw pointer.
    for (QPointer<Viewer>& viewer : made)
      if (viewer) delete viewer.data();
    // Events left over from the deletions run while the hook is still installed, so a box they
    // might raise is still answered.
    Pump();
    ui::SetMessageBoxHook(previousHook_);
  }

  // Builds a viewer from the options alone; the other window parts keep their default values. The
  // frame is loaded but not shown, so a test that looks at visibility has to call ShowAtStart or
  // RestorePlacement first.
  Viewer* Make() {
    WindowParts parts;
    parts.options = options.get();
    auto* viewer = new Viewer(parts);
    viewer->LoadFrame();
    made.emplace_back(viewer);
    return viewer;
  }
  // Takes a pointer to the option's field, so one helper serves the int options. Tests that expect
  // a viewer to start with a value call this before Make.
  void SetViewerOption(int app::CViewerOptions::*field, int value) {
    auto handle = options->GetViewerOptions();
    handle.Access().Get()->*field = value;
  }
  // The size is a parameter so that a test can store a record cut short: 44 bytes are the whole
  // record, 43 drop the last one. It must not exceed the converted record, because that many bytes
  // are read from it.
  void StorePlacement(const ui::WINDOWPLACEMENT& wp, std::size_t size = 44) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, root.c_str());
    const auto bytes = ui::PlacementToBytes(wp);
    key.SetBinary(kViewerPlacementValue, bytes.data(), DWORD(size));
  }
  static std::string Text(UINT id) { return resources::LoadString(id); }

  std::string root;
  std::unique_ptr<app::COptions> options;
  // Grows with each Make and is not shrunk; made.back() is the viewer made last, or null once that
  // one is gone.
  std::vector<QPointer<Viewer>> made;
  // Texts add up over the whole test, so a test with several rounds clears them before each one.
  std::vector<std::string> messages;
  int answer = ui::IDOK;

 private:
  ui::MessageBoxHook previousHook_;
};

// ---------------------------------------------------------------- parts

TEST_F(ViewerFrameTest, BarsAndPanesCarryTheirIdsTitlesAndFirstStates) {
  Viewer* viewer = Make();
  ASSERT_NE(viewer->GetMainToolBar(), nullptr);
  EXPECT_EQ(viewer->GetMainToolBar()->GetId(), 0xE810u);
  EXPECT_EQ(viewer->GetModeToolBar()->GetId(), 0xE811u);
  EXPECT_EQ(viewer->GetModeToolBar()->windowTitle().toStdString(), Text(602));
  EXPECT_EQ(viewer->GetMainToolBar()->windowTitle().toStdString(), Text(1044));

  // Eight panes have the indices 0 to 7. The checks take both ends of the row: the image number
  // comes first with a fixed width, and the description comes last and takes up the space left
  // over.
  CPicoraStatusBar* status = viewer->GetViewerStatusBar();
  ASSERT_EQ(status->GetCount(), 8);
  EXPECT_EQ(status->CommandToIndex(VIEWER_SB_IMAGENO), 0);
  EXPECT_EQ(status->CommandToIndex(VIEWER_SB_DESCRIPTION), 7);
  EXPECT_TRUE(status->GetPaneStyle(7) & ui::SBPS_STRETCH);
  EXPECT_FALSE(status->GetPaneStyle(0) & ui::SBPS_STRETCH);

  struct Pane {
    UINT id, title;
    bool floating;
  };
  // Each row gives the pane's id, the string resource of its title and whether it starts floating.
  // Three panes float and two are docked.
  const Pane panes[] = {{2088, 1000, true},
                        {2314, 1001, true},
                        {2313, 999, true},
                        {2351, 988, false},
                        {2310, 603, false}};
  for (const Pane& p : panes) {
    CPicoraDockingControlBar* bar = viewer->GetPaneBar(p.id);
    ASSERT_NE(bar, nullptr) << p.id;
    EXPECT_EQ(bar->windowTitle().toStdString(), Text(p.title)) << p.id;
    EXPECT_EQ(bar->isFloating(), p.floating) << p.id;
  }
  // The floated three: 200 x 200, each 25 pixels right of and 225 below the one before.
  const QRect magnifier = viewer->GetPaneBar(2313)->geometry();
  // The cascade runs magnifier, navigator, histogram, which is not the order of the ids. The step
  // of 225 is the height of 200 plus a gap of 25: with the magnifier at (100, 100), the navigator
  // lies at (125, 325) and the histogram at (150, 550).
  const QRect navigator = viewer->GetPaneBar(2314)->geometry();
  const QRect histogram = viewer->GetPaneBar(2088)->geometry();
  EXPECT_EQ(magnifier.size(), QSize(200, 200));
  EXPECT_EQ(navigator.topLeft() - magnifier.topLeft(), QPoint(25, 225));
  EXPECT_EQ(histogram.topLeft() - navigator.topLeft(), QPoint(25, 225));
  EXPECT_FALSE(viewer->isVisible());  // hidden until an image is shown or ShowAtStart
}

TEST_F(ViewerFrameTest, MainToolBarFollowsItsOptionAndTheMenuItsOwn) {
  // Both options are stored before the viewer exists, so they are in place whichever step of its
  // start reads them.
  SetViewerOption(&app::CViewerOptions::showToolbar, 0);
  SetViewerOption(&app::CViewerOptions::showMenu, 0);
  Viewer* viewer = Make();
  // Qt reports a child as invisible while its window is hidden, so the window has to be shown
  // first. Otherwise the three checks below would hold whatever the options say.
  viewer->ShowAtStart();
  EXPECT_FALSE(viewer->GetMainToolBar()->isVisible());
  EXPECT_FALSE(viewer->GetModeToolBar()->isVisible());
  EXPECT_FALSE(viewer->GetMenuBar()->isVisible());
  // The View menu's entry brings the menu back and stores the choice.
  EXPECT_TRUE(viewer->SendCommand(VIEWER_SHOW_MENU));
  EXPECT_TRUE(viewer->GetMenuBar()->isVisible());
  // Read through the fixture's options object, which shows that the command changed the shared
  // setting and not just the widget.
  EXPECT_EQ(options->GetViewerOptions().Access()->showMenu, 1);
}

TEST_F(ViewerFrameTest, AlwaysOnTopIsAWindowHintTheCommandToggles) {
  SetViewerOption(&app::CViewerOptions::alwaysOnTop, 1);
  Viewer* viewer = Make();
  EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
  // The option started at 1, so this one toggle has to clear both the window hint and the stored
  // value.
  EXPECT_TRUE(viewer->SendCommand(VIEWER_ALWAYS_ON_TOP));
  EXPECT_FALSE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(options->GetViewerOptions().Access()->alwaysOnTop, 0);
}

TEST_F(ViewerFrameTest, TemporaryAudioFileLivesAsLongAsTheViewer) {
  std::string path;
  {
    Viewer* viewer = Make();
    path = viewer->GetTempAudioPath();
    // The checks below take the path apart, which says nothing about an empty one, so the test
    // stops here in that case.
    ASSERT_FALSE(path.empty());
    // In the private folder, where the application's clean-up at exit looks for leftovers.
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", platform::GetTempPath());
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "Zav");
    EXPECT_EQ(fs::path(path).extension(), ".wav");
    EXPECT_TRUE(fs::exists(path));
    // Deleting the viewer by hand clears its entry in made, so TearDown passes over it. The path
    // was copied to a string outside the block because it is needed after the viewer is gone.
    delete viewer;
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ViewerFrameTest, EditPanelWidthComesFromTheSystemDefaults) {
  Viewer* viewer = Make();
  // With nothing stored under this test's fresh root, the width is the built-in 250.
  EXPECT_EQ(viewer->GetEditPanelWidth(), 250);
  {
    // The inner block ends the key's lifetime before the width is asked for again. The value goes
    // under the local machine root, not the current user's, where the placement is kept.
    foundation::RegKey key;
    key.Open(platform::HKEY_LOCAL_MACHINE, root.c_str());
    key.SetDWORD("EditPanelWidth", 320);
  }
  // The same viewer answers with the new value, so the width is looked up when asked for and not
  // kept from the first call.
  EXPECT_EQ(viewer->GetEditPanelWidth(), 320);
}

TEST_F(ViewerFrameTest, CatalogChangesReachTheObserversAsEvent31) {
  // Records the code of each event it gets. The flags belong to the catalog event alone, so the
  // downcast is made only after the code has been checked.
  struct Listener : foundation::Observer {
    int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
      codes.push_back(event->code);
      if (event->code == kBrowserEventCatalogChanged)
        mask = static_cast<BrowserCatalogChangeEvent*>(event)->flags;
      return 1;
    }
    std::vector<int> codes;
    DWORD mask = 0;
  } listener;
  Viewer* viewer = Make();
  viewer->AddObserver(&listener);
  // The mask has two bits set, 0x20 and 0x04, so the check below would notice if either got lost
  // between the message and the event.
  viewer->SendMessage(WM_DATABASE_CHANGED, 0x24, 0);
  EXPECT_EQ(listener.codes, std::vector<int>{31});
  EXPECT_EQ(listener.mask, DWORD(0x24));
  // The listener is a local of this test, while the viewer lives on until TearDown. It has to be
  // unregistered here, or the viewer would keep a pointer to an object that is gone.
  viewer->RemoveObserver(&listener);
}

TEST_F(ViewerFrameTest, AStatusTextOfTheHostInterfaceShowsInTheFirstPane) {
  Viewer* viewer = Make();
  // The call goes through the host interface, as the test's name says, and not through the
  // viewer's own type. The text mixes scripts to show that characters outside ASCII arrive in the
  // pane unchanged.
  IBrowser& host = *viewer;
  host.SetStatusText("/home/u/相片/Trips");
  EXPECT_EQ(viewer->GetViewerStatusBar()->GetPaneText(0), "/home/u/相片/Trips");
}

// ---------------------------------------------------------------- placement and layout

TEST_F(ViewerFrameTest, GeometryAndPaneStatesComeBackInTheNextViewer) {
  QRect placed;
  {
    Viewer* first = Make();
    first->ShowAtStart();
    Pump();
    first->setGeometry(QRect(140, 110, 720, 520));
    Pump();
    // The geometry is read back after the events have run, because a window system may adjust the
    // rectangle asked for. The second viewer is compared with what the first one really had.
    placed = first->geometry();
    first->ShowPane(first->GetPaneBar(kViewerPropertiesPane), true);
    first->ShowPane(first->GetPaneBar(kViewerHistogramPane), true);
    Pump();
    // The first viewer leaves by the regular exit, not by a plain delete, so that the state the
    // second one reads back was stored on the way a user takes.
    first->QuitViewing();
    Pump();
    EXPECT_TRUE(made.back().isNull());  // closed for good: it deleted itself
  }
  // Both viewers share the fixture's options and settings root, and that is the way the state gets
  // from one to the other.
  Viewer* second = Make();
  second->ShowAtStart();
  Pump();
  EXPECT_EQ(second->geometry(), placed);
  EXPECT_TRUE(second->GetPaneBar(kViewerPropertiesPane)->isVisible());
  EXPECT_TRUE(second->GetPaneBar(kViewerHistogramPane)->isVisible());
  EXPECT_TRUE(second->GetPaneBar(kViewerHistogramPane)->isFloating());
  EXPECT_FALSE(second->GetPaneBar(kViewerMagnifierPane)->isVisible());
  // Saving hides the page view first, so it comes back hidden.
  EXPECT_FALSE(second->GetPaneBar(kViewerPageViewPane)->isVisible());
}

TEST_F(ViewerFrameTest, MovesAreNotStoredWhenAutoSavingIsOff) {
  SetViewerOption(&app::CViewerOptions::autoSaveWindowPosition, 0);
  Viewer* viewer = Make();
  viewer->ShowAtStart();
  viewer->setGeometry(QRect(140, 110, 720, 520));
  Pump();
  foundation::RegKey key;
  // The key itself has to open, so that the null below means the placement value was not written,
  // and not that there was no key to look in.
  ASSERT_EQ(key.OpenRead(platform::HKEY_CURRENT_USER, root.c_str()), 0u);
  DWORD size = 0;
  EXPECT_EQ(key.GetData(kViewerPlacementValue, &size), nullptr);
}

TEST_F(ViewerFrameTest, RestorePlacementAppliesTheStoredRecord) {
  struct Case {
    const char* what;
    UINT stored;
    std::size_t size;
    UINT returned;
    bool maximized;
    bool applied;
  };
  // The returned command is the stored one even where the window ends up in another state: a
  // record stored as minimised returns the minimised command but shows a normal window. The last
  // row is one byte short of 44, so its rectangle is not applied and the caller's default comes
  // back.
  const Case cases[] = {
      {"minimised is shown normal", ui::SW_SHOWMINIMIZED, 44, ui::SW_SHOWMINIMIZED, false, true},
      {"minimise is shown normal", ui::SW_MINIMIZE, 44, ui::SW_MINIMIZE, false, true},
      {"normal", ui::SW_SHOWNORMAL, 44, ui::SW_SHOWNORMAL, false, true},
      {"maximised", ui::SW_SHOWMAXIMIZED, 44, ui::SW_SHOWMAXIMIZED, true, true},
      {"a cut record is the default", ui::SW_SHOWNORMAL, 43, ui::SW_SHOWDEFAULT, false, false},
  };
  for (const Case& c : cases) {
    ui::WINDOWPLACEMENT wp;
    wp.showCmd = c.stored;
    // The rectangle holds edges, not a size: left 60 and right 700, top 70 and bottom 550 give the
    // 640 x 480 checked below.
    wp.rcNormalPosition = RECT{60, 70, 60 + 640, 70 + 480};
    StorePlacement(wp, c.size);
    Viewer* viewer = Make();
    EXPECT_EQ(viewer->RestorePlacement(root, kViewerPlacementValue, ui::SW_SHOWDEFAULT), c.returned)
        << c.what;
    Pump();
    EXPECT_TRUE(viewer->isVisible()) << c.what;
    EXPECT_FALSE(viewer->isMinimized()) << c.what;
    EXPECT_EQ(viewer->isMaximized(), c.maximized) << c.what;
    // The size says something only where the record was applied to a normal window. A maximised
    // window takes its size from the screen, and a cut record supplies none.
    if (c.applied && !c.maximized) {
      EXPECT_EQ(viewer->size(), QSize(640, 480)) << c.what;
    }
    // Each case gets a viewer of its own, so the window state of one row cannot carry over into
    // the next.
    delete viewer;
  }
}

TEST_F(ViewerFrameTest, NothingStoredShowsWithTheDefaultCommand) {
  Viewer* viewer = Make();
  EXPECT_EQ(viewer->RestorePlacement(root, kViewerPlacementValue, ui::SW_SHOWDEFAULT),
            ui::SW_SHOWDEFAULT);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->isMaximized());
  // A first window on a fresh configuration takes three quarters of the work area, as the
  // browser's does, not the few pixels its parts ask for.
  const QRect work = viewer->screen()->availableGeometry();
  // Integer arithmetic multiplies before it divides, so the fraction is not lost: a work area of
  // 1920 x 1040 gives 1440 x 780.
  EXPECT_EQ(viewer->size(), QSize(work.width() * 3 / 4, work.height() * 3 / 4));
  // The key does not exist at all this time, and the default is another command. The window being
  // maximised shows that the default is carried out as well as returned.
  Viewer* other = Make();
  EXPECT_EQ(
      other->RestorePlacement(root + "\\Missing", kViewerPlacementValue, ui::SW_SHOWMAXIMIZED),
      ui::SW_SHOWMAXIMIZED);
  EXPECT_TRUE(other->isMaximized());
}

// ---------------------------------------------------------------- idle pacing

TEST_F(ViewerFrameTest, ArrowKeysScrollOnlyAlongTheAxesTheyDoNotCancel) {
  Viewer* viewer = Make();
  viewer->resize(800, 600);
  // The viewer reads this variable through the tick source, so time passes only where the test
  // adds to it, here 20 ms after each step.
  DWORD clock = 1000;
  viewer->SetTickSourceForTest([&] { return clock; });
  struct Case {
    bool up, down, left, right;
    int signX, signY;
  };
  // Right and down count as positive, left and up as negative. Two opposite keys cancel on their
  // own axis and leave the other axis alone: down with left and right gives x = 0 and y > 0.
  const Case cases[] = {
      {false, false, true, true, 0, 0},  // left and right together: no horizontal step
      {false, true, true, true, 0, 1},
      {true, false, false, true, 1, -1},
      {true, true, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    viewer->SetArrowKeys(c.up, c.down, c.left, c.right);
    viewer->ScrollByArrowKeys();
    clock += 20;
    const QPoint step = viewer->GetLastScrollStep();
    if (c.signX == 0 && c.signY == 0) continue;  // nothing asked of the view
    EXPECT_EQ(step.x() > 0, c.signX > 0);
    EXPECT_EQ(step.x() == 0, c.signX == 0);
    // The two comparisons together tell the three signs apart. For an expected -1 the step must be
    // neither above zero nor equal to it, which leaves a negative one.
    EXPECT_EQ(step.y() > 0, c.signY > 0);
    EXPECT_EQ(step.y() == 0, c.signY == 0);
  }
  viewer->SetArrowKeys(false, false, false, false);
  // With no arrow key held the idle call returns false, so it asks for no further turn.
  EXPECT_FALSE(viewer->OnIdle(0));
}

// ---------------------------------------------------------------- closing

TEST_F(ViewerFrameTest, CloseRequestsAndQuitViewingRespectWhatIsGoingOn) {
  Viewer* viewer = Make();
  viewer->ShowAtStart();
  // Turns null when the viewer is deleted. The checks on it are assertions because the lines after
  // them use the raw pointer.
  QPointer<Viewer> alive(viewer);

  viewer->SetSaving(true);  // a save is running: close and exit are ignored
  viewer->close();
  viewer->QuitViewing();
  Pump();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(viewer->isVisible());
  viewer->SetSaving(false);

  viewer->SetCustomizing(true);  // the bars are being customised
  viewer->QuitViewing();
  Pump();
  ASSERT_TRUE(alive);
  // Exactly one text has been recorded by now, so the close and the exit ignored during the save
  // raised no box of their own.
  EXPECT_EQ(messages, std::vector<std::string>{Text(1050)});
  viewer->SetCustomizing(false);

  viewer->GetView()->SetSelectionRect(RECT{10, 10, 60, 40});  // the first exit clears it
  viewer->QuitViewing();
  Pump();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(viewer->isVisible());
  // A right edge of 0 shows that the exit used itself up on clearing the selection, and so the
  // viewer stayed.
  EXPECT_EQ(viewer->GetView()->GetSelectionRect(1).right, 0);

  // Nothing holds the viewer back any more: no save, no customising and no selection. The same
  // call now closes it.
  viewer->QuitViewing();
  Pump();
  EXPECT_FALSE(alive);
}

TEST_F(ViewerFrameTest, ACloseWithHistoryIsDeferredOneWithoutClosesAtOnce) {
  Viewer* plain = Make();
  plain->ShowAtStart();
  QPointer<Viewer> plainAlive(plain);
  plain->close();
  EXPECT_FALSE(plain->isVisible());  // went at once, asking nothing
  Pump();
  EXPECT_FALSE(plainAlive);
  EXPECT_TRUE(messages.empty());

  // With edits the question is put once the posted message arrives, not from inside the
  // close; its answer decides whether the viewer goes.
  struct Case {
    const char* what;
    int answer;
    bool closes;
  };
  const Case cases[] = {{"no discards the edits", ui::IDNO, true},
                        {"cancel keeps the viewer", ui::IDCANCEL, false}};
  for (const Case& c : cases) {
    messages.clear();
    // Set before the close because the hook reads it when the box comes up, which happens inside
    // Pump.
    answer = c.answer;
    Viewer* edited = Make();
    edited->ShowAtStart();
    QPointer<Viewer> editedAlive(edited);
    // An empty bitmap is enough here: it is the entry in the history that makes the close ask, not
    // its pixels.
    edited->GetHistory().Add(std::make_unique<imaging::Dib>(), "旋轉");
    edited->close();
    EXPECT_TRUE(edited->isVisible()) << c.what;
    EXPECT_TRUE(messages.empty()) << c.what;
    Pump();
    EXPECT_EQ(messages, std::vector<std::string>{Text(721)}) << c.what;
    EXPECT_EQ(editedAlive.isNull(), c.closes) << c.what;
    // When the viewer has closed, the raw pointer no longer points to anything, so the history is
    // read only where the viewer stayed. Its count of 1 shows that cancelling keeps the edit.
    if (editedAlive) {
      EXPECT_EQ(edited->GetHistory().GetUndoCount(), 1) << c.what;
    }
  }
}

// ---------------------------------------------------------------- drops and menus

TEST_F(ViewerFrameTest, DropsTakeLocalFilesAndTheModeTheOptionAsks) {
  QMimeData data;
  // The web address between the two files has to be left out without disturbing their order, and
  // the space in the first name has to come through as a plain character.
  data.setUrls({QUrl::fromLocalFile("/tmp/a b.jpg"), QUrl("https://example.org/c.jpg"),
                QUrl::fromLocalFile("/tmp/d.png")});
  EXPECT_EQ(CImageViewWnd::LocalFilesOf(&data),
            (std::vector<std::string>{"/tmp/a b.jpg", "/tmp/d.png"}));
  QMimeData text;
  // Text that looks like a path is still not a file drop, because it carries no URL.
  text.setText("/tmp/a.jpg");
  EXPECT_TRUE(CImageViewWnd::LocalFilesOf(&text).empty());

  struct Case {
    int dropTargetMode;
    int mode;
  };
  // Option 1 turns into request mode 0, while 0 and 2 both give 3. The test reads the request the
  // viewer recorded, so the outcome of opening the file does not matter.
  for (const Case c : {Case{1, 0}, Case{0, 3}, Case{2, 3}}) {
    SetViewerOption(&app::CViewerOptions::dropTargetMode, c.dropTargetMode);
    Viewer* viewer = Make();
    viewer->OnDropFiles({"/tmp/a b.jpg"});
    EXPECT_EQ(viewer->GetLastDropRequest().addToList, c.mode) << c.dropTargetMode;
    EXPECT_EQ(viewer->GetLastDropRequest().files, std::vector<std::string>{"/tmp/a b.jpg"});
  }
}

TEST_F(ViewerFrameTest, HelpSubmenusOnlyForKindsWithPlugInsCappedToTheirRanges) {
  Viewer* viewer = Make();
  viewer->SetPlugInNamesForTest([](int kind) -> std::vector<std::string> {
    if (kind == plugins::kDecoder) return {"JPEG", "TIFF"};
    // More cameras than the range holds: the ones past it would take the archives' ids.
    if (kind == plugins::kCamera) return std::vector<std::string>(35, "Camera");
    return {};
  });
  QMenu* help = nullptr;
  // The Help menu is recognised by the placeholder entry it carries before its first opening, so
  // the test does not depend on its title or position.
  for (QAction* action : viewer->GetMenuBar()->actions())
    if (action->menu() && ui::FindMenuItem(action->menu(), viewer::PI_HELP)) help = action->menu();
  ASSERT_NE(help, nullptr);
  // Opening replaces the placeholder with one submenu for each kind that has plug-ins. Kinds for
  // which the function above returns an empty list get none, which leaves the two titles expected
  // below.
  viewer->OnShowPopupMenu(help);
  EXPECT_EQ(ui::FindMenuItem(help, viewer::PI_HELP), nullptr);
  std::vector<std::string> titles;
  std::vector<QMenu*> submenus;
  // The plug-in submenus, not the Help menu's own updates submenu.
  for (QAction* action : help->actions())
    if (action->menu() && !ui::FindMenuItem(action->menu(), viewer::VIEWER_HELP_CHECKFORUPDATE)) {
      titles.push_back(action->menu()->title().toStdString());
      submenus.push_back(action->menu());
    }
  EXPECT_EQ(titles, (std::vector<std::string>{Text(620), Text(712)}));
  ASSERT_EQ(submenus.size(), 2u);

  // A submenu gets its own opening call before its entries are checked. Decoder entries take
  // consecutive command ids from 2679, in the order of the names.
  viewer->OnShowPopupMenu(submenus[0]);
  ASSERT_EQ(submenus[0]->actions().size(), 2);
  EXPECT_EQ(ui::CommandOf(submenus[0]->actions()[0]), 2679u);
  EXPECT_EQ(ui::CommandOf(submenus[0]->actions()[1]), 2680u);
  EXPECT_EQ(submenus[0]->actions()[1]->text().toStdString(), "TIFF");
  viewer->OnShowPopupMenu(submenus[1]);
  // The ids 2791 to 2820 are 30 commands, so 5 of the 35 names are dropped.
  ASSERT_EQ(submenus[1]->actions().size(), 30);
  EXPECT_EQ(ui::CommandOf(submenus[1]->actions().front()), 2791u);
  EXPECT_EQ(ui::CommandOf(submenus[1]->actions().back()), 2820u);
}

TEST_F(ViewerFrameTest, EffectsFollowTheEditorAndEditorsEndWithConfigure) {
  Viewer* viewer = Make();
  QMenu tools;
  ui::AppendMenuItem(&tools, viewer::VIEWER_EFFECTS, "effects", viewer);
  viewer->OnShowPopupMenu(&tools);
  EXPECT_EQ(ui::FindMenuItem(&tools, viewer::VIEWER_EFFECTS), nullptr);
  // The placeholder is gone and exactly one entry has taken its place, the effects submenu.
  ASSERT_EQ(tools.actions().size(), 1);
  EXPECT_EQ(tools.actions()[0]->menu()->title().toStdString(), Text(598));

  QMenu editors;
  ui::AppendMenuItem(&editors, viewer::EDITORS_DUMMY, "editors", viewer);
  viewer->OnShowPopupMenu(&editors);
  EXPECT_EQ(ui::FindMenuItem(&editors, viewer::EDITORS_DUMMY), nullptr);
  // Which editors are listed is left open; the configure entry has to be there in either case.
  EXPECT_NE(ui::FindMenuItem(&editors, viewer::CONFIGURE_EDITORS), nullptr);
}

TEST(StatusDateTextTest, LabelThenDateOrNotAvailable) {
  // A time of zero counts as not available, so the label is followed by that text and not by a
  // date.
  const std::array<std::uint64_t, 5> none{};
  const auto label = [](UINT id) { return resources::LoadString(id) + ": "; };
  EXPECT_EQ(viewer::StatusDateText(3, none), label(1188) + resources::LoadString(860));
  EXPECT_EQ(viewer::StatusDateText(4, none), label(861) + resources::LoadString(860));
  // 2020-01-02 03:04:05 UTC as a file time.
  const std::uint64_t when = 132224054450000000ull;
  const std::string modified = viewer::StatusDateText(0, {when, 0, 0, 0, 0});
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  // The formatted date itself is not compared, only that something other than the text for not
  // available follows the label.
  EXPECT_EQ(modified.rfind(label(1174), 0), 0u);
  EXPECT_NE(modified, label(1174) + resources::LoadString(860));
  // An unknown type reads as the first.
  EXPECT_EQ(viewer::StatusDateText(9, {when, 0, 0, 0, 0}), modified);
  EXPECT_EQ(viewer::StatusDateText(1, {when, 0, 0, 0, 0}),
            label(1175) + resources::LoadString(860));
}

}  // namespace
