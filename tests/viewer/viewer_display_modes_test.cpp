// The viewer's display modes in real windows over real pictures: full screen and back (the
// normal and the maximised geometry, each viewer its own), sizing the window to the picture,
// always on top and the menu bar from the View menu, minimising, screens that change, the
// hidden cursor, and the keys and buttons that toggle full screen.
#include "viewer/viewer_display_modes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <string>

#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "ui/menu.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using viewer::AutoSizeInput;
using viewer::AutoSizeRect;

// ---------------------------------------------------------------- the auto-size arithmetic

struct AutoSizeCase {
  // Printed when the case fails, since the cases share one loop and one EXPECT line.
  const char* what;
  int imageWidth, imageHeight;
  double zoom;
  bool menu, toolBar, statusBar, centre;
  QRect work;
  QPoint position;
  // QRect and its braces take left, top, width and height, so {100, 80, 612, 496} is a window 612
  // wide and 496 high placed at (100, 80).
  QRect expected;
};

TEST(AutoSizeRectTest, SizesPlacesAndLimitsTheWindow) {
  // Bars 20 high each when shown (GetBarHeight's height plus 2), a frame of 4 and a caption
  // of 24: the window is the image plus 4 + 8 across and 4 + 8 + 24 + the bars down.
  const QRect work(0, 0, 1600, 1000);
  // Some rows worked out: 333 x 1.5 = 499.5 rounds to 500, and 500 + 12 = 512 across. Centred, 612
  // in 1600 leaves (1600 - 612) / 2 = 494 on the left. A window 612 wide asked for at 1500 is
  // moved to 1600 - 612 = 988 and keeps its size.
  const AutoSizeCase cases[] = {
      {"no image: the default size where it stood",
       0,
       0,
       1.0,
       true,
       true,
       true,
       false,
       work,
       {100, 80},
       {100, 80, 460, 200}},
      {"image at actual size",
       600,
       400,
       1.0,
       true,
       true,
       true,
       false,
       work,
       {100, 80},
       {100, 80, 612, 496}},
      {"zoom rounds each side",
       333,
       222,
       1.5,
       false,
       false,
       false,
       false,
       work,
       {0, 0},
       {0, 0, 512, 369}},
      {"menu alone: at least 335 x 64",
       100,
       1,
       1.0,
       true,
       false,
       false,
       false,
       work,
       {0, 0},
       {0, 0, 335, 64}},
      {"tool bar: at least 460 x 200",
       100,
       100,
       1.0,
       false,
       true,
       false,
       false,
       work,
       {0, 0},
       {0, 0, 460, 200}},
      {"no bars: no minimum",
       50,
       20,
       1.0,
       false,
       false,
       false,
       false,
       work,
       {10, 10},
       {10, 10, 62, 56}},
      {"centred in the work area",
       600,
       400,
       1.0,
       true,
       true,
       true,
       true,
       work,
       {5, 5},
       {494, 252, 612, 496}},
      {"larger than the work area: the work area, from its corner",
       3000,
       2000,
       1.0,
       true,
       true,
       true,
       false,
       work,
       {300, 300},
       {0, 0, 1600, 1000}},
      {"pushed back in from the right and bottom edges",
       600,
       400,
       1.0,
       true,
       true,
       true,
       false,
       work,
       {1500, 900},
       {988, 504, 612, 496}},
      {"a work area not at the origin",
       200,
       100,
       1.0,
       false,
       false,
       false,
       true,
       QRect(1600, 30, 1280, 994),
       {0, 0},
       {2134, 459, 212, 136}},
      // 30000 pixels at 10000 %: three million, held to 32000 before and after the frame.
      {"a zoom far past the limit",
       30000,
       30000,
       100.0,
       true,
       true,
       true,
       false,
       QRect(0, 0, 40000, 40000),
       {0, 0},
       {0, 0, 32000, 32000}},
      {"held to the work area after the limit",
       30000,
       30000,
       100.0,
       true,
       true,
       true,
       true,
       work,
       {0, 0},
       {0, 0, 1600, 1000}},
  };
  for (const AutoSizeCase& c : cases) {
    AutoSizeInput in;
    in.imageWidth = c.imageWidth;
    in.imageHeight = c.imageHeight;
    in.zoom = c.zoom;
    in.showMenu = c.menu;
    in.showToolbar = c.toolBar;
    in.showStatusbar = c.statusBar;
    in.autoCenter = c.centre;
    // A hidden bar gets height 0 as well as a false flag, so it adds nothing to the window. With
    // all three shown, 400 rows of picture become 400 + 4 + 8 + 24 + 60 = 496.
    in.menuHeight = c.menu ? 20 : 0;
    in.toolBarHeight = c.toolBar ? 20 : 0;
    in.statusBarHeight = c.statusBar ? 20 : 0;
    in.frameX = 4;
    in.frameY = 4;
    in.caption = 24;
    in.work = c.work;
    in.position = c.position;
    EXPECT_EQ(AutoSizeRect(in), c.expected) << c.what;
  }
}

TEST(AutoSizeRectTest, NoZoomOrSizeOverflows) {
  // The largest sides an image may have, at the largest zoom and at nonsense ones.
  for (double zoom : {1e6, 0.0, -3.0, std::nan("")}) {
    AutoSizeInput in;
    in.imageWidth = 0x7FFFFFFF;
    in.imageHeight = 0x7FFFFFFF;
    in.zoom = zoom;
    in.frameX = in.frameY = 0x7FFF;
    in.toolBarHeight = in.statusBarHeight = in.menuHeight = 0x7FFF;
    in.caption = 0x7FFF;
    in.showMenu = true;
    // The work area is larger than kAutoSizeLimit, so fitting the window into it can't hide a side
    // that passed the limit.
    in.work = QRect(0, 0, 100000, 100000);
    const QRect r = AutoSizeRect(in);
    // No exact size is expected for these inputs; the rule is that each side stays between 0 and
    // the limit.
    EXPECT_GE(r.width(), 0) << zoom;
    EXPECT_GE(r.height(), 0) << zoom;
    EXPECT_LE(r.width(), viewer::kAutoSizeLimit) << zoom;
    EXPECT_LE(r.height(), viewer::kAutoSizeLimit) << zoom;
  }
}

TEST(AutoSizeRectTest, LeavingFullScreenPullsTheNormalRectangleInEdgeByEdge) {
  // Each edge is cut on its own, so a window that sticks out shrinks where AutoSizeRect would move
  // it. From (-50, -20, 400, 300) the right edge stays at 350 and the bottom at 280, giving (0, 0,
  // 350, 280). From (800, 600, 400, 300) a part 200 x 100 is left.
  const QRect work(0, 0, 1000, 700);
  const struct {
    QRect normal, expected;
  } cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},
      {{-50, -20, 400, 300}, {0, 0, 350, 280}},
      {{800, 600, 400, 300}, {800, 600, 200, 100}},
      {{-10, 10, 1200, 900}, {0, 10, 1000, 690}},
  };
  for (const auto& c : cases) EXPECT_EQ(viewer::PullIntoWorkArea(c.normal, work), c.expected);
}

// ---------------------------------------------------------------- the window

class ViewerDisplayModesTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    // The base's set-up comes first, since the options changed on the next line belong to it.
    ViewerWindowFixture::SetUp();
    // Zoom mode 0 (actual size) unless a test asks for another; nothing stored yet.
    SetViewerOption(&app::CViewerOptions::zoomMode, 0);
  }
  fs::path Picture(const std::string& name, int width, int height) {
    // The file is named within this test's folder, so using a name twice replaces the earlier
    // picture. The picture is one flat colour: these tests look at its size and name, not at its
    // pixels.
    const fs::path file = folder_ / name;
    EXPECT_TRUE(Convert("-size " + std::to_string(width) + "x" + std::to_string(height) +
                        " xc:'rgb(40,120,200)' '" + file.string() + "'"));
    return file;
  }
  // A viewer showing the pictures in a normal window at `at`, the first picture decoded.
  Viewer* Show(const std::vector<fs::path>& files, const QRect& at = QRect(40, 50, 500, 400)) {
    Viewer* viewer = MakeViewer();
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    // The window is put in its normal state before it is placed, so that `at` becomes the normal
    // rectangle, the one full screen and maximising have to give back.
    viewer->showNormal();
    viewer->setGeometry(at);
    Settle();
    return viewer;
  }
  static void Settle() {
    // Handling one event can queue others, and a window system answers state changes a little
    // later, so one pass isn't enough. Five rounds with a short wait let a change of window state
    // arrive before the geometry is read.
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(2);
    }
  }
  // The whole screen, which full screen covers. Work() below leaves out the space that panels and
  // docks reserve, and is the area that auto-sizing keeps to.
  static QRect Screen(Viewer* viewer) { return viewer->NearestScreen()->geometry(); }
  static QRect Work(Viewer* viewer) { return viewer->NearestScreen()->availableGeometry(); }
  // Runs the command of a menu-bar item, as a click on it does.
  static bool TriggerMenuItem(Viewer* viewer, UINT id) {
    for (QAction* top : viewer->GetMenuBar()->actions()) {
      if (!top->menu()) continue;
      // The viewer prepares a popup as it opens, so this is called before the menu's items are
      // read, in the order a real click gives.
      viewer->OnShowPopupMenu(top->menu());
      for (QAction* action : top->menu()->actions()) {
        if (ui::CommandOf(action) != id) continue;
        action->trigger();
        Settle();
        // Returns straight after the trigger, since the command may change the very menus being
        // walked.
        return true;
      }
    }
    // No item carries this id. Callers assert the result, so a command missing from the menus
    // fails the test and isn't passed over.
    return false;
  }
  int Option(int app::CViewerOptions::*field) {
    // The handle stays alive in a local until the field has been copied out. Taking the field as a
    // pointer to member lets one helper read any int option.
    auto handle = options->GetViewerOptions();
    return handle.Access().Get()->*field;
  }

  // Made when the fixture object is constructed, so it exists before SetUp runs. googletest builds
  // a new fixture for each test, so no test sees another's pictures.
  fs::path folder_ = picora::test::MakeTempDir("viewer-display");
};

TEST_F(ViewerDisplayModesTest, FullScreenCoversTheScreenWithoutBarsAndLeavingRestoresTheWindow) {
  Viewer* viewer = Show({Picture("a.png", 300, 200)});
  // Read back from the window after Settle instead of taken from the requested rectangle, so the
  // comparison after full screen is with where the window really stood.
  const QRect normal = viewer->geometry();
  ASSERT_FALSE(viewer->IsFullScreen());

  ASSERT_TRUE(TriggerMenuItem(viewer, viewer::VIEWER_VIEW_FULLSCREEN));
  // Two separate states have to agree: the viewer's own flag and the state Qt holds for the
  // window.
  EXPECT_TRUE(viewer->IsFullScreen());
  EXPECT_TRUE(viewer->windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(viewer->geometry(), Screen(viewer));
  EXPECT_FALSE(viewer->GetMenuBar()->isVisible());
  EXPECT_FALSE(viewer->GetMainToolBar()->isVisible());
  EXPECT_FALSE(viewer->GetViewerStatusBar()->isVisible());
  EXPECT_EQ(Checked(viewer, viewer::VIEWER_VIEW_FULLSCREEN), 1);
  // The mode is also kept in the options, where it must follow the window both ways: 1 here and 0
  // after leaving.
  EXPECT_EQ(Option(&app::CViewerOptions::fullScreenMode), 1);

  // Back through the menu: the window where it was, with the bars its options show.
  ASSERT_TRUE(TriggerMenuItem(viewer, viewer::VIEWER_VIEW_FULLSCREEN));
  Settle();
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_EQ(viewer->geometry(), normal);
  EXPECT_TRUE(viewer->GetMenuBar()->isVisible());
  EXPECT_TRUE(viewer->GetMainToolBar()->isVisible());
  EXPECT_TRUE(viewer->GetViewerStatusBar()->isVisible());
  EXPECT_EQ(Checked(viewer, viewer::VIEWER_VIEW_FULLSCREEN), 0);
  EXPECT_EQ(Option(&app::CViewerOptions::fullScreenMode), 0);
}

TEST_F(ViewerDisplayModesTest, AMaximisedWindowComesBackMaximisedWithItsNormalRectangle) {
  Viewer* viewer = Show({Picture("a.png", 300, 200)}, QRect(60, 70, 420, 330));
  // Full screen is entered from the maximised state, so two things have to survive it: that the
  // window was maximised, and the normal rectangle beneath.
  viewer->showMaximized();
  Settle();
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(viewer->IsFullScreen());
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_TRUE(viewer->isMaximized());
  EXPECT_TRUE(viewer->isVisible());
  // The normal rectangle can't be seen while the window is maximised; restoring the window brings
  // it out to be compared.
  viewer->showNormal();
  Settle();
  EXPECT_EQ(viewer->geometry(), QRect(60, 70, 420, 330));
}

TEST_F(ViewerDisplayModesTest, TwoViewersInFullScreenEachReturnToTheirOwnPlace) {
  const fs::path picture = Picture("a.png", 120, 80);
  Viewer* first = Show({picture}, QRect(20, 30, 400, 300));
  Viewer* second = Show({picture}, QRect(150, 100, 420, 320));
  // Both enter before either leaves. With one saved rectangle shared between the viewers, the
  // second would overwrite the first's and the first would come back at (150, 100).
  first->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  second->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(first->IsFullScreen());
  ASSERT_TRUE(second->IsFullScreen());
  first->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(first->geometry(), QRect(20, 30, 400, 300));
  second->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(second->geometry(), QRect(150, 100, 420, 320));
}

TEST_F(ViewerDisplayModesTest, TheMiddleButtonAndTheRightButtonWithTheLeftHeldToggleFullScreen) {
  Viewer* viewer = Show({Picture("a.png", 300, 200)});
  QWidget* view = viewer->GetView();
  const QPoint at = view->rect().center();
  QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, at);
  Settle();
  EXPECT_TRUE(viewer->IsFullScreen());
  {
    // These events are built by hand because QTest::mouseClick presses one button and can't say
    // that another is held. In Qt the buttons of a press include the one just pressed, while those
    // of a release no longer do, so Right is missing from the second set.
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::RightButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
  }
  // The window has to be back with its bars before the next click, which goes to the status bar
  // that full screen hides.
  Settle();
  EXPECT_FALSE(viewer->IsFullScreen());
  // Over the frame (the status bar passes the button on to it).
  QTest::mouseClick(viewer->GetViewerStatusBar(), Qt::MiddleButton);
  Settle();
  EXPECT_TRUE(viewer->IsFullScreen());
}

TEST_F(ViewerDisplayModesTest, AutoSizeFitsThePictureInTheWorkAreaCentredAndAtLeastTheMinimum) {
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 1);
  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 1);
  struct Case {
    int width, height;
    bool toolBar, statusBar;
  };
  // The cases cover a picture that fits with both bars, one so small that the 460 x 200 minimum
  // decides, one without tool bar or status bar and so without that minimum, and one too large for
  // the work area.
  for (const Case& c : {Case{300, 200, true, true}, Case{40, 30, true, false},
                        Case{400, 260, false, false}, Case{2400, 1800, true, true}}) {
    SetViewerOption(&app::CViewerOptions::showToolbar, c.toolBar ? 1 : 0);
    SetViewerOption(&app::CViewerOptions::showStatusbar, c.statusBar ? 1 : 0);
    // The name spells out the case, such as "40x30t.png" for the tool bar alone, so that no two
    // cases share a file and the trace tells which one failed.
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                             (c.toolBar ? "t" : "") + (c.statusBar ? "s" : "") + ".png";
    Viewer* viewer = MakeViewer();
    // The bars as their commands leave them; the page view docks beside the picture only for
    // documents of several pages.
    viewer->GetViewerStatusBar()->setVisible(c.statusBar);
    // A docked page view would take room beside the picture and upset the close bounds on the
    // image window checked below.
    viewer->GetPaneBar(kViewerPageViewPane)->hide();
    ASSERT_TRUE(viewer->SetItems(Items({Picture(name, c.width, c.height)}), 0, false, true));
    ASSERT_TRUE(Decoded(viewer));
    viewer->AutoSizeToImage();
    Settle();
    const QRect work = Work(viewer);
    const QRect outer = viewer->frameGeometry();
    SCOPED_TRACE(name);
    EXPECT_TRUE(viewer->IsAutoSized());
    EXPECT_TRUE(work.contains(outer));
    if (c.toolBar || c.statusBar) {
      EXPECT_GE(outer.width(), 460);
      EXPECT_GE(outer.height(), 200);
    }
    // Width alone decides which branch applies. The one oversized case, 2400 x 1800, is the one
    // meant for the else branch.
    if (c.width < work.width()) {
      // The picture at its size fits: the image window holds it with little to spare.
      const QSize room = viewer->GetImageWindow()->size();
      EXPECT_GE(room.width(), c.width);
      EXPECT_GE(room.height(), c.height);
      if (!c.toolBar && !c.statusBar) {
        // Without the bars' minimum the window should hug the picture, so at most 40 spare pixels
        // are allowed each way. With bars a small picture may have far more: 40 x 30 sits in a
        // window at least 460 wide.
        EXPECT_LE(room.width(), c.width + 40);
        EXPECT_LE(room.height(), c.height + 40);
      }
      // Centred, to the pixel of integer division.
      EXPECT_LE(std::abs(outer.center().x() - work.center().x()), 1);
      EXPECT_LE(std::abs(outer.center().y() - work.center().y()), 1);
    } else {
      // A picture larger than the work area gets a window of exactly that size, not one that runs
      // past the screen.
      EXPECT_EQ(outer.size(), work.size());
    }
  }
}

TEST_F(ViewerDisplayModesTest, AnAutoSizedWindowIsNotSavedByFullScreenAndIsSizedAgainAfter) {
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 1);
  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 0);
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({Picture("a.png", 320, 240)}), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->AutoSizeToImage();
  Settle();
  const QRect sized = viewer->geometry();
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(viewer->IsFullScreen());
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_TRUE(viewer->IsAutoSized());
  // Just the size is compared: the window is fitted to the picture again after full screen, and
  // its position isn't part of what this test promises.
  EXPECT_EQ(viewer->geometry().size(), sized.size());

  // A size the user gives is his: full screen gives it back.
  viewer->setGeometry(QRect(30, 40, 520, 410));
  Settle();
  EXPECT_FALSE(viewer->IsAutoSized());
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(viewer->geometry(), QRect(30, 40, 520, 410));
}

TEST_F(ViewerDisplayModesTest, AlwaysOnTopAndTheMenuBarFlipFromTheViewMenu) {
  Viewer* viewer = Show({Picture("a.png", 200, 100)});
  ASSERT_EQ(Option(&app::CViewerOptions::alwaysOnTop), 0);
  ASSERT_TRUE(TriggerMenuItem(viewer, VIEWER_ALWAYS_ON_TOP));
  EXPECT_EQ(Option(&app::CViewerOptions::alwaysOnTop), 1);
  EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt hides a window when its flags change, so the viewer has to show itself again after the
  // switch; without that the window would vanish on this command.
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(Checked(viewer, VIEWER_ALWAYS_ON_TOP), 1);
  ASSERT_TRUE(TriggerMenuItem(viewer, VIEWER_ALWAYS_ON_TOP));
  EXPECT_EQ(Option(&app::CViewerOptions::alwaysOnTop), 0);
  EXPECT_FALSE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);

  ASSERT_TRUE(TriggerMenuItem(viewer, VIEWER_SHOW_MENU));
  EXPECT_EQ(Option(&app::CViewerOptions::showMenu), 0);
  EXPECT_FALSE(viewer->GetMenuBar()->isVisible());
  EXPECT_EQ(Checked(viewer, VIEWER_SHOW_MENU), 0);
  // The menu bar is hidden by now, so a user couldn't click the item there. The command is sent
  // directly, as a shortcut would do.
  viewer->SendCommand(VIEWER_SHOW_MENU);
  Settle();
  EXPECT_EQ(Option(&app::CViewerOptions::showMenu), 1);
  EXPECT_TRUE(viewer->GetMenuBar()->isVisible());

  // In full screen the bar shows for the moment; the option stays the windowed viewer's.
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_FALSE(viewer->GetMenuBar()->isVisible());
  viewer->SendCommand(VIEWER_SHOW_MENU);
  Settle();
  EXPECT_TRUE(viewer->GetMenuBar()->isVisible());
  // The option was 1 before full screen and must still be 1. Had the command flipped it as it does
  // in a window, it would be 0 here and the bar would be missing after leaving.
  EXPECT_EQ(Option(&app::CViewerOptions::showMenu), 1);
}

TEST_F(ViewerDisplayModesTest, MinimisingStopsTheAutoAdvance) {
  // So long a delay keeps the timer from firing during the test; it has to be ended by the
  // minimising and not by running out.
  SetViewerOption(&app::CViewerOptions::ssFlipDelay, 60000);
  // Two pictures, so that the show has a next one to move on to.
  Viewer* viewer = Show({Picture("a.png", 100, 80), Picture("b.png", 100, 80)});
  viewer->StartSlideShow();
  ASSERT_TRUE(viewer->IsSlideShowRunning());
  ASSERT_TRUE(viewer->HasTimer(kAutoAdvanceTimer));
  ASSERT_TRUE(TriggerMenuItem(viewer, VIEWER_MINIMIZE));
  EXPECT_TRUE(viewer->isMinimized());
  EXPECT_FALSE(viewer->IsSlideShowRunning());
  // Both are checked, since a timer left running could still turn the page of a show that claims
  // to have stopped.
  EXPECT_FALSE(viewer->HasTimer(kAutoAdvanceTimer));
}

TEST_F(ViewerDisplayModesTest, AScreenChangeTakesFullScreenAgainNowOrWhenTheWindowComesBack) {
  Viewer* viewer = Show({Picture("a.png", 100, 80), Picture("b.png", 100, 80)});
  QScreen* screen = viewer->NearestScreen();
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(viewer->IsFullScreen());

  // Visible in full screen: taken again at once, nothing left pending.
  emit screen->geometryChanged(screen->geometry());
  Settle();
  EXPECT_TRUE(viewer->IsFullScreen());
  EXPECT_FALSE(viewer->IsFullScreenPending());
  EXPECT_EQ(viewer->geometry(), screen->geometry());

  // Minimised: pending until the window is restored.
  viewer->showMinimized();
  Settle();
  emit screen->geometryChanged(screen->geometry());
  Settle();
  EXPECT_TRUE(viewer->IsFullScreenPending());
  // Clears the minimised bit alone. The full-screen bit stays set, so the window comes back as
  // full screen, and with that the pending change is carried out.
  viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
  Settle();
  EXPECT_FALSE(viewer->IsFullScreenPending());
  EXPECT_TRUE(viewer->IsFullScreen());

  // Windowed: pending until the next picture shown in full-screen mode.
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_FALSE(viewer->IsFullScreen());
  emit screen->geometryChanged(screen->geometry());
  Settle();
  EXPECT_TRUE(viewer->IsFullScreenPending());
  EXPECT_FALSE(viewer->IsFullScreen());
  // Leaving full screen set this option to 0. It is put back to 1 without touching the window,
  // which leaves a windowed viewer in full-screen mode with a change pending, the state that the
  // next picture has to resolve.
  SetViewerOption(&app::CViewerOptions::fullScreenMode, 1);
  viewer->SendCommand(NEXTIMAGE);
  Settle();
  EXPECT_TRUE(viewer->IsFullScreen());
  EXPECT_FALSE(viewer->IsFullScreenPending());
}

TEST_F(ViewerDisplayModesTest, TheCursorHidesOverThePictureInFullScreenAndComesBackOnAMove) {
  Viewer* viewer = Show({Picture("a.png", 300, 200)});
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(viewer->IsFullScreen());
  QWidget* view = viewer->GetView();
  // Moves the real pointer and also sends the event, so the cursor position and the event's
  // coordinates agree whichever of them the viewer looks at.
  const auto move = [&](QPoint at) {
    QCursor::setPos(view->mapToGlobal(at));
    QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  const QPoint centre = view->rect().center();
  move(centre);
  EXPECT_TRUE(viewer->HasTimer(kHideCursorTimer));
  EXPECT_FALSE(viewer->IsCursorHidden());
  // A generous upper bound, not a wait: PumpUntil goes on as soon as the cursor is hidden.
  ASSERT_TRUE(PumpUntil([&] { return viewer->IsCursorHidden(); }, 60000));
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);

  move(centre + QPoint(2, 3));  // within three pixels: still hidden
  EXPECT_TRUE(viewer->IsCursorHidden());
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
  // Eight pixels from the spot where the cursor was hidden is past the tolerance of three, so this
  // counts as a real move.
  move(centre + QPoint(8, 0));
  EXPECT_FALSE(viewer->IsCursorHidden());
  EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);

  // Leaving full screen shows a hidden cursor at once.
  ASSERT_TRUE(PumpUntil([&] { return viewer->IsCursorHidden(); }, 60000));
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_FALSE(viewer->IsCursorHidden());
  EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
  // A timer left over from full screen would hide the cursor later, over a windowed viewer.
  EXPECT_FALSE(viewer->HasTimer(kHideCursorTimer));
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();

  // Without the option, or windowed, nothing hides it.
  SetViewerOption(&app::CViewerOptions::blankCursor, 0);
  // The viewer is in full screen again, so the option alone keeps the timer from starting. Further
  // down the option is back on and the window is normal, which tests the other condition by
  // itself.
  move(centre);
  EXPECT_FALSE(viewer->HasTimer(kHideCursorTimer));
  SetViewerOption(&app::CViewerOptions::blankCursor, 1);
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  move(centre);
  EXPECT_FALSE(viewer->HasTimer(kHideCursorTimer));
}

// ---------------------------------------------------------------- the viewer as host

class RecordingObserver : public foundation::Observer {
 public:
  // The code tells which event class was sent, and the casts depend on it: an item-list event is
  // read as BrowserItemsEvent, a current-item event as BrowserItemEvent. Other codes are just
  // recorded.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    codes.push_back(event->code);
    if (event->code == kBrowserEventItemsChanged)
      items = static_cast<BrowserItemsEvent*>(event)->items;
    if (event->code == kBrowserEventCurrentItemChanged)
      current = NameOf(static_cast<BrowserItemEvent*>(event)->item);
    return 1;
  }
  std::vector<int> codes;
  // Overwritten by every items event, so it holds the list from the latest one, while `codes`
  // keeps the full order.
  CDirRefTable items;
  std::string current;
};

TEST_F(ViewerDisplayModesTest, AsHostTheViewerSelectsItsCurrentItemAndTellsItsObservers) {
  const fs::path a = Picture("a.png", 100, 80), b = Picture("b.png", 100, 80);
  Viewer* viewer = MakeViewer();
  IBrowser* host = viewer;
  CDirRefTable selection;
  // The table starts with an entry, and the count with -1, so that a call which did nothing
  // couldn't pass for one that reported an empty selection.
  selection.push_back(hub->GetItem(b.string()));
  int count = -1;
  host->GetSelection(kSelectionFileList, selection, true);
  EXPECT_TRUE(selection.empty());
  host->GetSelectionCount(kSelectionActivePart, count);
  EXPECT_EQ(count, 0);

  RecordingObserver observer;
  viewer->AddObserver(&observer);
  ASSERT_TRUE(viewer->SetItems(Items({a, b}), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  // The news of the current item may come after the picture is decoded, so the events are pumped
  // until it arrives.
  EXPECT_TRUE(PumpUntil([&] { return observer.current == "b.png"; }, 60000)) << observer.current;

  for (int source : {kSelectionFileList, kSelectionImageBasket, kSelectionScope}) {
    // The table is filled afresh on each call: three sources in a row into the same table still
    // leave one entry.
    host->GetSelection(source, selection, false);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(NameOf(selection[0]), "b.png");
    host->GetSelectionCount(source, count);
    EXPECT_EQ(count, 1);
  }
  // Starts as a real item, so the null found afterwards shows that the call cleared it. The viewer
  // reports a selection but no focused item.
  DirEntryRefCountPtr focused = hub->GetItem(a.string());
  host->GetFocusedItem(focused, kSelectionFileList);
  EXPECT_FALSE(focused);
  EXPECT_FALSE(host->GetFocusItem());

  observer.codes.clear();
  host->ItemsChanged(Items({a}));
  host->ItemAttributesChanged(Items({b}));
  host->CategoriesChanged();
  host->Refresh(0);
  host->NotifyEvent29();
  // Five calls give three events. Changed items and changed attributes arrive under the same code,
  // while Refresh and NotifyEvent29 send nothing to observers.
  EXPECT_EQ(observer.codes, (std::vector<int>{kBrowserEventItemsChanged, kBrowserEventItemsChanged,
                                              kBrowserEventCategoriesChanged}));
  ASSERT_EQ(observer.items.size(), 1u);
  // The list comes from the second of the two items events, the one for b.
  EXPECT_EQ(NameOf(observer.items[0]), "b.png");

  EXPECT_EQ(host->GetFrameWnd(), viewer);
  EXPECT_EQ(host->GetOptions(), options.get());
  EXPECT_EQ(host->GetDataManager(), hub.get());
  EXPECT_NE(host->GetPhotoEditors(), nullptr);
  EXPECT_EQ(host->GetNotificationHandlers(), nullptr);
  EXPECT_FALSE(host->IsSingleFolderScope());
  // The observer is a local of this test, so it has to leave the viewer's list before it goes out
  // of scope.
  viewer->RemoveObserver(&observer);
}

TEST_F(ViewerDisplayModesTest, BrowsingFoldersFromTheViewerHandsTheScreenBackToItsBrowser) {
  // Both files are written before the browser opens the folder, so that its list has them.
  Picture("a.png", 100, 80);
  Picture("b.png", 100, 80);
  OpenBrowser(folder_);
  Viewer* viewer = DoubleClick("b.png");
  ASSERT_NE(viewer, nullptr);
  ASSERT_FALSE(browser->isVisible());
  CDirRefTable folders;
  folders.push_back(hub->GetItem("/"));
  // Called through IBrowser, the interface by which the viewer is addressed as a host.
  static_cast<IBrowser*>(viewer)->BrowseFolders(folders, 0);
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_FALSE(viewer->GetCurrentItem());
  ui::ListCtrl* list = Controller()->GetListCtrl();
  // The browser's selection is on the picture the viewer was showing, even though the folder
  // passed to the call was the root.
  EXPECT_EQ(list->GetNextItem(-1, ui::LVNI_SELECTED), IndexOf("b.png"));
}

TEST_F(ViewerDisplayModesTest, ActivateShowsTheFloatingBarsAgainAndEndsASave) {
  Viewer* viewer = Show({Picture("a.png", 100, 80)});
  CPicoraDockingControlBar* magnifier = viewer->GetPaneBar(kViewerMagnifierPane);
  // The pane has to be floating for this test to mean anything, as ShowFloatingBars deals with
  // floating bars.
  ASSERT_TRUE(magnifier->isFloating());
  magnifier->show();
  Settle();
  // The first call has to remember which bars were visible. If the second noted them again it
  // would find the magnifier already hidden, and Activate would have nothing to bring back.
  viewer->ShowFloatingBars(false);
  viewer->ShowFloatingBars(false);  // a second hide forgets nothing
  EXPECT_FALSE(magnifier->isVisible());
  viewer->SetSaving(true);
  viewer->Activate();
  Settle();
  EXPECT_FALSE(viewer->IsSaving());
  EXPECT_TRUE(magnifier->isVisible());
}

}  // namespace

// ---------------------------------------------------------------- two screens

// Run in a child of the test program whose offscreen platform has two screens side by side:
// A (0, 0, 800 x 600) and B (800, 0, 1024 x 768). Skipped in the ordinary run.
class ViewerTwoScreensChild : public ViewerDisplayModesTest {
 protected:
  void SetUp() override {
    // The skip returns before the base's SetUp, so no viewer is prepared in the ordinary run, and
    // googletest leaves the body out too. Deriving from the other fixture brings its helpers here
    // but not its tests.
    if (!std::getenv("PICORA_VIEWER_TWO_SCREENS")) GTEST_SKIP() << "runs in its own process";
    ViewerDisplayModesTest::SetUp();
  }
};

TEST_F(ViewerTwoScreensChild, FullScreenAndAutoSizeTakeTheScreenUnderTheWindow) {
  // Confirms that the platform took the configuration; with one screen the rectangles below would
  // mean nothing.
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  const QRect b(800, 0, 1024, 768);
  // The window lies wholly on B, which spans 800 to 1823 across, so falling back on the primary
  // screen would give a different result.
  Viewer* viewer = Show({Picture("a.png", 300, 200)}, QRect(900, 100, 400, 300));
  ASSERT_EQ(viewer->NearestScreen()->geometry(), b);
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(viewer->geometry(), b);
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(viewer->geometry(), QRect(900, 100, 400, 300));

  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 1);
  // Without a change of screen the fitted window must be centred on B; centring on A or on both
  // screens together would put it outside B or off its middle.
  viewer->AutoSizeToImage();
  Settle();
  const QRect outer = viewer->frameGeometry();
  EXPECT_TRUE(b.contains(outer));
  EXPECT_LE(std::abs(outer.center().x() - b.center().x()), 1);

  // On screen A the same window takes A.
  viewer->setGeometry(QRect(100, 100, 400, 300));
  Settle();
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  EXPECT_EQ(viewer->geometry(), QRect(0, 0, 800, 600));
}

TEST_F(ViewerDisplayModesTest, TwoScreens) {
  // The screens are described in a file because Qt's offscreen platform reads its layout once,
  // when the application starts. This process already has its application, so the two-screen case
  // needs a new one.
  const fs::path config = folder_ / "two-screens.json";
  picora::test::WriteFile(
      config, R"({"screens": [{"name": "A", "x": 0, "y": 0, "width": 800, "height": 600},)"
              R"( {"name": "B", "x": 800, "y": 0, "width": 1024, "height": 768}]})");
  // Runs this same program again with a filter for the child's tests. The variable turns off the
  // skip in their SetUp; without it the child would skip them and still report success.
  const int child = picora::test::SpawnSelf(
      "ViewerTwoScreensChild.*",
      {"QT_QPA_PLATFORM=offscreen:configfile=" + config.string(), "PICORA_VIEWER_TWO_SCREENS=1"});
  ASSERT_GT(child, 0);
  EXPECT_EQ(picora::test::WaitChild(child), 0);
}

// The same window tests on an X server of their own (Xvfb, no window manager), where the
// window system places the windows itself.
TEST_F(ViewerDisplayModesTest, UnderX11) {
  // The variable marks the inner run, and the filter below also leaves this test out, so the run
  // can't start itself again. TwoScreens is left out as well, since it picks the offscreen
  // platform for its child.
  if (std::getenv("PICORA_VIEWER_ON_X")) GTEST_SKIP() << "this is the run under X";
  const int status = picora::test::RunOnPrivateXServer(
      "ViewerDisplayModesTest.*:-ViewerDisplayModesTest.UnderX11:ViewerDisplayModesTest.TwoScreens",
      "PICORA_VIEWER_ON_X");
  // -1 means that no X server could be started, which says nothing about the viewer, so the test
  // is skipped and not failed.
  if (status == -1) GTEST_SKIP() << "no X server (Xvfb) could be started";
  // The exit code means something just when the process ended by itself, so WIFEXITED is asked
  // first; a run killed by a signal counts as failed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run under X failed";
}
