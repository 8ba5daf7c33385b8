// An open viewer following a change of its settings through its Options command (the dialog
// answered by the test, as a user changing pages would leave the settings and the change
// mask), its bars and panes from the View menu and keys, windowed and in full screen, the
// pane rule of a screen below 24 bits, the colour-management switch and the background the
// image window paints around a small picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <fstream>
#include <functional>
#include <string>

#include "app/settings/file_operation_options.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "ui/menu.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_navigation.h"
#include "viewer_window_fixture.h"
#include "window_host_double.h"

namespace {

using namespace viewer_test;

// Drives a real viewer window through settings changes and view commands, then checks what it
// shows, holds and paints. Show makes a viewer over the current settings, RunOptions edits those
// settings inside a scripted dialog answer and lets the viewer react, and Option, Corner, Enabled
// and Checked read the outcome back. Test and viewer share one `options` object, so the tests
// compare two things: the value in the settings and the state the viewer has taken from it.
// Starting values belong before Show, and a dialog answer has to be in place before the command
// that asks for it.
class ViewerViewOptionsTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    // Zoom mode 3 is the common starting point: several tests switch to mode 0 and rely on the
    // difference, and the refit test needs 3 to count as a fit mode.
    SetViewerOption(&app::CViewerOptions::zoomMode, 3);
    SetViewerOption(&app::CViewerOptions::autoZoom, 0);
    // MakeViewer copies `host` into the viewer's parts, so it has to be set before the first
    // viewer is made; otherwise the viewer gets a null host and the scripted answers are not
    // reached.
    host = &program_;
  }
  fs::path Picture(const std::string& name, int width, int height,
                   const std::string& colour = "rgb(40,120,200)") {
    const fs::path file = folder_ / name;
    // The colour needs its single quotes because the command goes through a shell, which would
    // otherwise interpret the parentheses of rgb(...). A failed conversion is recorded, but the
    // path is still returned.
    EXPECT_TRUE(Convert("-size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'" +
                        colour + "' '" + file.string() + "'"));
    return file;
  }
  // A shown viewer with one small picture decoded in the middle of its image window.
  Viewer* Show(int width = 40, int height = 30) {
    Viewer* viewer = MakeViewer();
    // Calling Show again in the same test writes small.png anew under the same path.
    EXPECT_TRUE(viewer->SetItems(Items({Picture("small.png", width, height)}), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    viewer->showNormal();
    viewer->resize(640, 480);
    Settle();
    return viewer;
  }
  static void Settle() {
    // A fixed number of short rounds, not a wait for a condition: events posted by one round's
    // handlers get a later round to run in. Decodes need Decoded instead.
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(2);
    }
  }
  // The viewer's Options command with a dialog that changes the settings with `change` and
  // ends with OK and `mask`.
  void RunOptions(Viewer* viewer, DWORD mask, const std::function<void()>& change) {
    // The answer holds `change` and `mask` by reference, so it is good only while this call runs.
    // The edit happens inside the answer, after the command has started, so the viewer can still
    // see the earlier settings before the dialog opens.
    program_.answerOptions = [&](const OptionsDialogRequest&) {
      change();
      return OptionsDialogResult{int(ui::IDOK), mask};
    };
    viewer->SendCommand(viewer::VIEWER_TOOLS_OPTIONS);
    Settle();
  }
  static bool TriggerMenuItem(Viewer* viewer, UINT id) {
    for (QAction* top : viewer->GetMenuBar()->actions()) {
      if (!top->menu()) continue;
      // The popup handler runs before the entries are read, as it would when a user opens the
      // menu, so the search sees the menu as that handler leaves it. Only direct entries are
      // searched, not those of submenus.
      viewer->OnShowPopupMenu(top->menu());
      for (QAction* action : top->menu()->actions()) {
        if (ui::CommandOf(action) != id) continue;
        action->trigger();
        Settle();
        // Leaves at the first match, so the command is triggered once even if another menu carries
        // the same id, and neither loop goes on over menus that the command may have changed.
        return true;
      }
    }
    return false;
  }
  int Option(int app::CViewerOptions::*field) {
    auto handle = options->GetViewerOptions();
    // Reads the shared settings, not the viewer's own state; the tests check the two separately.
    return handle.Access().Get()->*field;
  }
  // The image window's colour near its top-left corner, away from the centred picture.
  static QColor Corner(Viewer* viewer, int x = 3, int y = 3) {
    QApplication::processEvents();
    // grab() renders the widget itself, so this both forces a paint and samples its result. The
    // default point lies well outside a 40 x 30 picture centred in a 640 x 480 window.
    return viewer->GetImageWindow()->grab().toImage().pixelColor(x, y);
  }

  fs::path folder_ = picora::test::MakeTempDir("viewer-view-options");
  // Viewers keep a pointer to this host. TearDown deletes them before the fixture's members are
  // destroyed, so the host outlives them.
  picora::test::WindowHostDouble program_;
};

// ---------------------------------------------------------------- ApplyOptions

struct OptionCase {
  const char* what;
  DWORD mask;
  // Receives the live settings while the dialog is being answered; `check` runs after the command
  // has returned and the events have settled.
  std::function<void(app::COptions&)> change;
  std::function<void(Viewer*)> check;
};

TEST_F(ViewerViewOptionsTest, EachChangedOptionReachesTheOpenViewer) {
  const OptionCase cases[] = {
      {"gamma", 0x10,
       [](app::COptions& o) {
         auto d = o.GetDisplayOptions().Access();
         d->useGamma = 1;
         d->gamma = 2.2;
       },
       [](Viewer* v) { EXPECT_DOUBLE_EQ(v->GetView()->GetGamma(), 2.2); }},
      {"resampling", 0x10,
       [](app::COptions& o) { o.GetDisplayOptions().Access()->resampleLevel = 0; },
       [](Viewer* v) { EXPECT_EQ(v->GetView()->GetResampleMode(), 0); }},
      {"animation off", 0x10,
       [](app::COptions& o) { o.GetDisplayOptions().Access()->useImageAnimation = 0; },
       [](Viewer* v) { EXPECT_FALSE(v->GetView()->IsAnimate()); }},
      {"background colour", 0x8000,
       [](app::COptions& o) {
         auto v = o.GetViewerOptions().Access();
         v->backgroundStyle = 1;
         v->backgroundColour = 0x0000FF;  // red, as a COLORREF
       },
       [](Viewer* v) { EXPECT_TRUE(Near(Corner(v), QColor(255, 0, 0))) << Rgb(Corner(v)); }},
      {"zoom mode", 0x8000, [](app::COptions& o) { o.GetViewerOptions().Access()->zoomMode = 0; },
       [](Viewer* v) { EXPECT_EQ(v->GetZoomMode(), 0); }},
      {"full screen", 0x8000,
       [](app::COptions& o) { o.GetViewerOptions().Access()->fullScreenMode = 1; },
       [](Viewer* v) { EXPECT_TRUE(v->IsFullScreen()); }},
      {"auto size", 0x8000,
       [](app::COptions& o) { o.GetViewerOptions().Access()->autoSizeWindow = 1; },
       [](Viewer* v) { EXPECT_TRUE(v->IsAutoSized()); }},
      {"page view off", 0x8000,
       [](app::COptions& o) { o.GetViewerOptions().Access()->SetBarShown(3, 0); },
       [](Viewer* v) { EXPECT_TRUE(v->GetPaneBar(kViewerPageViewPane)->isHidden()); }},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case from the same settings, stored as the dialog found them.
    {
      // Each value reset here and below differs from the one its case sets, for example zoom mode
      // 3 against 0 or resample level 2 against 0, so a check can't pass on the starting state. A
      // new case needs its field reset here too.
      auto v = options->GetViewerOptions().Access();
      v->zoomMode = 3;
      v->fullScreenMode = 0;
      v->autoSizeWindow = 0;
      v->backgroundStyle = 0;
      v->SetBarShown(3, 1);
    }
    {
      auto d = options->GetDisplayOptions().Access();
      d->useGamma = 0;
      d->gamma = 1.0;
      d->resampleLevel = 2;
      d->useImageAnimation = 1;
    }
    // Comes after both blocks have ended their accesses and before Show, so the new viewer and the
    // saved settings start out equal.
    options->SaveAll();
    Viewer* viewer = Show();
    RunOptions(viewer, c.mask, [&] { c.change(*options); });
    c.check(viewer);
    // The viewer stays alive until TearDown, which hides just one shown viewer; hiding it here
    // keeps a single window on screen for the next case.
    viewer->hide();
  }
}

TEST_F(ViewerViewOptionsTest, OptionsAsStoredChangeNothingButTheZoomMode) {
  Viewer* viewer = Show();
  const QRect geometry = viewer->geometry();
  const double gamma = viewer->GetView()->GetGamma();
  const int resample = viewer->GetView()->GetResampleMode();
  const QColor corner = Corner(viewer);
  // Puts the viewer's mode at 0 while the settings still say 3, so the last check can tell a mode
  // taken from the settings from one left alone.
  viewer->SendCommand(viewer::VIEWER_ZOOM_100);
  ASSERT_EQ(viewer->GetZoomMode(), 0);
  // The mask reports changes although the dialog made none, so the viewer can't rely on the mask
  // alone to decide what to redo.
  RunOptions(viewer, 0x8000 | 0x10, [] {});
  EXPECT_EQ(viewer->geometry(), geometry);
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_DOUBLE_EQ(viewer->GetView()->GetGamma(), gamma);
  EXPECT_EQ(viewer->GetView()->GetResampleMode(), resample);
  EXPECT_EQ(Corner(viewer), corner);
  // The mode a zoom command chose gives way to the stored one.
  EXPECT_EQ(viewer->GetZoomMode(), 3);
}

TEST_F(ViewerViewOptionsTest, ACancelledDialogLeavesTheViewerAsItWas) {
  Viewer* viewer = Show();
  // The answer writes a new level and returns a mask, so only IDCANCEL tells the viewer to keep
  // its present look.
  program_.answerOptions = [&](const OptionsDialogRequest&) {
    options->GetDisplayOptions().Access()->resampleLevel = 0;
    return OptionsDialogResult{int(ui::IDCANCEL), 0x10};
  };
  const int resample = viewer->GetView()->GetResampleMode();
  ASSERT_TRUE(TriggerMenuItem(viewer, viewer::VIEWER_TOOLS_OPTIONS));
  EXPECT_EQ(viewer->GetView()->GetResampleMode(), resample);
}

TEST_F(ViewerViewOptionsTest, AHiddenViewerTakesTheLooksButNotTheDisplayMode) {
  Viewer* viewer = Show();
  viewer->hide();
  options->SaveAll();
  // Opened on the same key after the save and before the edits, this second object stands for the
  // former settings that ApplyOptions is given beside the live ones.
  app::COptions stored(options->GetKeyPath());
  {
    auto v = options->GetViewerOptions().Access();
    v->fullScreenMode = 1;
    v->zoomMode = 0;
  }
  options->GetDisplayOptions().Access()->resampleLevel = 1;
  // Called directly, without the dialog. The mask is 0x8000 alone, yet the resample level is
  // expected to follow as well.
  viewer->ApplyOptions(stored, 0x8000);
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_EQ(viewer->GetZoomMode(), 0);
  EXPECT_EQ(viewer->GetView()->GetResampleMode(), 1);
}

TEST_F(ViewerViewOptionsTest, CachesTurnedOffLetTheirImagesGoButNotThePictureOnScreen) {
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(
      Items({Picture("a.png", 60, 40), Picture("b.png", 60, 40), Picture("c.png", 60, 40)}), 0,
      false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->showNormal();
  Settle();
  // The middle one of three pictures has a neighbour on each side, so both caches can hold
  // something; at either end one of them would have nothing to keep.
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  // Idle passes give the viewer its chance to read ahead; the two assertions after it make sure
  // there is something to let go.
  Idle(viewer);
  ASSERT_FALSE(viewer->GetItemState().behind.IsEmpty());
  ASSERT_FALSE(viewer->GetItemState().ahead.IsEmpty());
  // The fields are viewer options, but the mask is the 0x10 that the display cases use, without
  // 0x8000.
  RunOptions(viewer, 0x10, [&] {
    auto v = options->GetViewerOptions().Access();
    v->ssCacheBehind = 0;
    v->ssReadAhead = 0;
  });
  EXPECT_TRUE(viewer->GetItemState().behind.IsEmpty());
  EXPECT_TRUE(viewer->GetItemState().ahead.IsEmpty());
  ASSERT_NE(viewer->GetView()->GetImage(), nullptr);
  EXPECT_TRUE(viewer->GetCurrentImage()->IsPageDecoded());
}

// ---------------------------------------------------------------- the background

TEST_F(ViewerViewOptionsTest, TheBackgroundIsTheColourOrTheTiledImageAroundTheSmallPicture) {
  // Left half green, right half blue, 16 x 16: the tile repeats from the window's corner.
  const fs::path tile = folder_ / "tile.png";
  ASSERT_TRUE(
      Convert("\\( -size 8x16 xc:'rgb(0,200,0)' \\) \\( -size 8x16 xc:'rgb(0,0,200)' \\) "
              "+append '" +
              tile.string() + "'"));
  Viewer* viewer = Show();
  RunOptions(viewer, 0x8000, [&] {
    auto v = options->GetViewerOptions().Access();
    v->backgroundStyle = 2;
    v->SetBackgroundImage(tile.string());
  });
  ASSERT_NE(viewer->GetBackgroundImage(), nullptr);
  // The flag goes with the tile: 1 while a background image is set, 0 once the plain colour has
  // replaced it.
  EXPECT_EQ(viewer->GetView()->GetDecodePaletteFlag(), 1);
  // With a tile 16 wide, x = 3 falls in the green half and x = 11 in the blue one; x = 19 is 19 -
  // 16 = 3 in the second tile, so green again proves the repeat.
  EXPECT_TRUE(Near(Corner(viewer, 3, 3), QColor(0, 200, 0))) << Rgb(Corner(viewer, 3, 3));
  EXPECT_TRUE(Near(Corner(viewer, 11, 3), QColor(0, 0, 200))) << Rgb(Corner(viewer, 11, 3));
  EXPECT_TRUE(Near(Corner(viewer, 19, 3), QColor(0, 200, 0))) << Rgb(Corner(viewer, 19, 3));

  // Style 1 paints the chosen colour and drops the tile.
  RunOptions(viewer, 0x8000, [&] {
    auto v = options->GetViewerOptions().Access();
    v->backgroundStyle = 1;
    v->backgroundColour = 0x00FFFF;  // yellow
  });
  EXPECT_EQ(viewer->GetBackgroundImage(), nullptr);
  EXPECT_EQ(viewer->GetView()->GetDecodePaletteFlag(), 0);
  EXPECT_TRUE(Near(Corner(viewer), QColor(255, 255, 0))) << Rgb(Corner(viewer));
}

TEST_F(ViewerViewOptionsTest, ABackgroundFileThatCannotBeReadIsDroppedOnceForTheColour) {
  const fs::path broken = folder_ / "broken.png";
  {
    // The block closes the stream, so the bytes are on disk before the viewer opens the file. They
    // begin with a valid PNG signature, so the file fails in decoding and not for an unknown type.
    std::ofstream out(broken, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n not really a picture";
  }
  Viewer* viewer = Show();
  RunOptions(viewer, 0x8000, [&] {
    auto v = options->GetViewerOptions().Access();
    v->backgroundStyle = 2;
    v->backgroundColour = 0x0000FF;
    v->SetBackgroundImage(broken.string());
  });
  // Where the tile cannot be read the colour shows; the view lets the image go at the first
  // paint rather than reading the file again on every paint.
  Corner(viewer);
  EXPECT_EQ(viewer->GetView()->GetBackgroundImage(), nullptr);
  // The expected colour is the view's own, not the red put into the settings.
  const QColor scheme = viewer->GetView()->GetBackgroundColor();
  EXPECT_TRUE(Near(Corner(viewer), scheme)) << Rgb(Corner(viewer));
}

// ---------------------------------------------------------------- bars and panes

TEST_F(ViewerViewOptionsTest, BarCommandsKeepTheirOptionWindowedAndOnlyShowInFullScreen) {
  Viewer* viewer = Show();
  struct Bar {
    UINT command;
    int app::CViewerOptions::*option;
    std::function<QWidget*(Viewer*)> widget;
  };
  const Bar bars[] = {
      {viewer::VIEWER_VIEW_MENU, &app::CViewerOptions::showMenu,
       [](Viewer* v) -> QWidget* { return v->GetMenuBar(); }},
      {viewer::VIEWER_VIEW_TOOLBAR, &app::CViewerOptions::showToolbar,
       [](Viewer* v) -> QWidget* { return v->GetMainToolBar(); }},
      {viewer::VIEWER_VIEW_STATUSBAR, &app::CViewerOptions::showStatusbar,
       [](Viewer* v) -> QWidget* { return v->GetViewerStatusBar(); }},
  };
  for (const Bar& bar : bars) {
    SCOPED_TRACE(bar.command);
    SetViewerOption(bar.option, 1);
    // Option and widget are both set to shown, so the first command has to hide and the second to
    // show, whatever the defaults are. Each bar ends with its option at 1, which the full-screen
    // part relies on.
    bar.widget(viewer)->show();
    ASSERT_TRUE(TriggerMenuItem(viewer, bar.command));
    EXPECT_EQ(Option(bar.option), 0);
    // isHidden() reports the bar's own state, where isVisible() would also depend on its parents.
    EXPECT_TRUE(bar.widget(viewer)->isHidden());
    EXPECT_EQ(Checked(viewer, bar.command), 0);
    viewer->SendCommand(bar.command);
    EXPECT_EQ(Option(bar.option), 1);
    EXPECT_FALSE(bar.widget(viewer)->isHidden());
    EXPECT_EQ(Checked(viewer, bar.command), 1);
  }
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_TRUE(viewer->IsFullScreen());
  for (const Bar& bar : bars) {
    ASSERT_TRUE(bar.widget(viewer)->isHidden());
    viewer->SendCommand(bar.command);
    EXPECT_FALSE(bar.widget(viewer)->isHidden());
    // The option was 1 on entry, so a command that flipped it in full screen would leave 0 here.
    EXPECT_EQ(Option(bar.option), 1);
  }
  // Hidden in full screen, the status bar comes back with the windowed viewer.
  viewer->SendCommand(viewer::VIEWER_VIEW_STATUSBAR);
  viewer->SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  Settle();
  ASSERT_FALSE(viewer->IsFullScreen());
  for (const Bar& bar : bars) EXPECT_FALSE(bar.widget(viewer)->isHidden());
}

TEST_F(ViewerViewOptionsTest, TheKeysReachTheBarsAndPanes) {
  Viewer* viewer = Show();
  viewer->activateWindow();
  viewer->setFocus();
  // Starts the status bar as shown so that the key has something to hide; the histogram below
  // starts hidden and tests the opposite direction.
  SetViewerOption(&app::CViewerOptions::showStatusbar, 1);
  viewer->GetViewerStatusBar()->show();
  QTest::keyClick(viewer, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_TRUE(viewer->GetViewerStatusBar()->isHidden());
  EXPECT_EQ(Option(&app::CViewerOptions::showStatusbar), 0);
  CPicoraDockingControlBar* histogram = viewer->GetPaneBar(kViewerHistogramPane);
  ASSERT_TRUE(histogram->isHidden());
  QTest::keyClick(viewer, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_FALSE(histogram->isHidden());
}

TEST_F(ViewerViewOptionsTest, BelowTwentyFourBitsTheFirstColourPaneReloadsThePicture) {
  Viewer* viewer = Show(400, 300);
  CPicoraStatusBar* status = viewer->GetViewerStatusBar();
  const auto reloads = [&](UINT command) {
    // Lets an earlier decode finish and then clears pane 6, so a progress bar found afterwards can
    // only come from the command sent here.
    Decoded(viewer);
    viewer->UpdateStatusBar();
    status->EnablePaneProgressBar(6, 0);
    viewer->SendCommand(command);
    // The reload starts the progress at once, before any event runs.
    return status->GetPaneProgressBar(6) != nullptr;
  };
  viewer->SetScreenDepthForTest([] { return 24; });
  EXPECT_FALSE(reloads(viewer::VIEWER_VIEW_HISTOGRAM)) << "full depth already";
  // Hides the histogram again, so the 16-bit part starts without it and the next command shows the
  // first colour pane.
  viewer->SendCommand(viewer::VIEWER_VIEW_HISTOGRAM);

  viewer->SetScreenDepthForTest([] { return 16; });
  // The order of these three matters: the histogram appears and reloads, the second pane finds it
  // already shown, and the third command hides the histogram while the second pane stays.
  EXPECT_TRUE(reloads(viewer::VIEWER_VIEW_HISTOGRAM));
  EXPECT_FALSE(reloads(viewer::VIEWER_VIEW_SURVEYWINDOW)) << "the histogram shows already";
  EXPECT_FALSE(reloads(viewer::VIEWER_VIEW_HISTOGRAM)) << "hiding does not reload";
  EXPECT_FALSE(viewer->GetPaneBar(kViewerNavigatorPane)->isHidden());
}

TEST_F(ViewerViewOptionsTest, ThePageViewCommandIsOffForASinglePageAndWhileTheShowRuns) {
  const fs::path pages = folder_ / "pages.tif";
  ASSERT_TRUE(Convert("-size 60x40 xc:red xc:blue '" + pages.string() + "'"));
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({pages, Picture("one.png", 50, 40)}), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->showNormal();
  Settle();
  CPicoraDockingControlBar* pane = viewer->GetPaneBar(kViewerPageViewPane);
  EXPECT_TRUE(Enabled(viewer, viewer::VIEWER_VIEW_PAGEVIEW));
  // Works from either starting state. If the pane is shown, the command hides it, so isHidden()
  // becomes true, equal to `shown`, and the option becomes 0; if it is hidden, both turn out the
  // other way.
  const bool shown = !pane->isHidden();
  viewer->SendCommand(viewer::VIEWER_VIEW_PAGEVIEW);
  EXPECT_EQ(pane->isHidden(), shown);
  EXPECT_EQ(Option(&app::CViewerOptions::showPageView), shown ? 0 : 1);
  viewer->StartSlideShow();
  // Sent directly and not through the menu, so the command itself has to refuse, besides being
  // reported as disabled.
  viewer->SendCommand(viewer::VIEWER_VIEW_PAGEVIEW);
  EXPECT_EQ(pane->isHidden(), shown) << "nothing while the show runs";
  EXPECT_FALSE(Enabled(viewer, viewer::VIEWER_VIEW_PAGEVIEW));
  // With the show stopped, the single page of the next picture is the only reason left for the
  // command to be off.
  viewer->StopSlideShow();
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_FALSE(Enabled(viewer, viewer::VIEWER_VIEW_PAGEVIEW));
}

TEST_F(ViewerViewOptionsTest, TheSaveWindowPositionCommandFlipsItsOptionUnlessCentred) {
  Viewer* viewer = Show();
  // Centring has to be off first, since it disables the command that the next step triggers.
  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 0);
  SetViewerOption(&app::CViewerOptions::autoSaveWindowPosition, 0);
  ASSERT_TRUE(TriggerMenuItem(viewer, viewer::VIEWER_VIEW_SAVEWNDPOS));
  EXPECT_EQ(Option(&app::CViewerOptions::autoSaveWindowPosition), 1);
  EXPECT_EQ(Checked(viewer, viewer::VIEWER_VIEW_SAVEWNDPOS), 1);
  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 1);
  EXPECT_FALSE(Enabled(viewer, viewer::VIEWER_VIEW_SAVEWNDPOS));
}

// ---------------------------------------------------------------- colour management

TEST_F(ViewerViewOptionsTest, TheColourSwitchNeedsAnInputProfileAndFlipsManagement) {
  Viewer* viewer = Show();
  // Reads the settings afresh on each call, so every check sees the value after the latest
  // command.
  const auto enabled = [&] { return options->GetColorMgtOptions().Access()->enabled; };
  options->GetColorMgtOptions().Access()->inputProfile.clear();
  const int before = enabled();
  viewer->SendCommand(viewer::VIEW_COLORMGT_TOGGLE);
  EXPECT_EQ(enabled(), before) << "no input profile: nothing";
  // Any name that isn't empty will do for the switch; the test creates no profile file.
  options->GetColorMgtOptions().Access()->inputProfile = "sRGB.icc";
  viewer->SendCommand(viewer::VIEW_COLORMGT_TOGGLE);
  EXPECT_EQ(enabled(), before ? 0 : 1);
  viewer->SendCommand(viewer::VIEW_COLORMGT_TOGGLE);
  EXPECT_EQ(enabled(), before);
}

TEST_F(ViewerViewOptionsTest, RefitAfterResizeFitsOnlyInAFitModeWithoutAutoSize) {
  Viewer* viewer = Show(1200, 900);
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 0);
  EXPECT_EQ(viewer->RefitAfterResize(), 1);
  viewer->SendCommand(viewer::VIEWER_ZOOM_100);
  EXPECT_EQ(viewer->RefitAfterResize(), 0);
  // Returns to a fit mode, so the final 0 is due to the auto-size option and not to the 100% zoom.
  viewer->SendCommand(viewer::VIEWER_ZOOM_AUTO);
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 1);
  EXPECT_EQ(viewer->RefitAfterResize(), 0);
}

}  // namespace
