// The viewer's tool commands through a real window over a real catalog: auto play's dialog
// (its delay table and texts, the slider and the typed delay, Start), the tiled background
// set from the shown picture and reset, the commands that hand the picture to printing, the
// batch tools and e-mail (greyed with their reason while their subsystem is missing, handing
// over the current item or the whole list once it is there) and the Help menu's contexts.
#include "viewer/viewer_tool_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "foundation/util/desktop_wallpaper.h"
#include "frames/batch_tools.h"
#include "frames/print_request.h"
#include "panes/menu_bar.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/menu.h"
#include "viewer/edit_commands.h"
#include "viewer/image_flipper_dlg.h"
#include "viewer/image_view_wnd.h"
#include "viewer/tool_bars/histogram_bar.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"
#include "window_host_double.h"

namespace {

using namespace viewer_test;
using namespace viewer;

// ---------------------------------------------------------------- the delay table

TEST(ImageFlipperDelays, NearestIndexTakesTheCloserEntryAndTheLaterOnATie) {
  // The first rows lie around the middle of 0 and 30: 14 is nearer to 0, and 15 is equally far
  // from both. The last rows go beyond the final entry of 864000000 and must stay at index 36
  // without overflowing.
  const struct {
    long long ms;
    int index;
  } cases[] = {
      {0, 0},        {14, 0},   {15, 1},  // a tie between 0 and 30: the later
      {29, 1},       {31, 1},   {2000, 5},       {2500, 6},
      {2600, 6},     {2400, 5}, {864000000, 36}, {LLONG_MAX / 2, 36},
      {INT_MAX, 36},
  };
  for (const auto& c : cases) EXPECT_EQ(FindNearestDelayIndex(c.ms), c.index) << c.ms;
  // The reverse direction, from index to delay. 864000000 ms is ten days, the end of the table.
  EXPECT_EQ(FlipDelayAt(5), 2000);
  EXPECT_EQ(FlipDelayAt(36), 864000000);
}

// Checks the text beside the delay. Zero has its own words, and anything from 1 to 999 ms has no
// text at all.
TEST(ImageFlipperDelays, TheTextRoundsToTheUnitOrSaysThereIsNoDelay) {
  // The unit is chosen before rounding, so 59999 reads as 60 seconds and not as one minute, and
  // 3599999 as 60 minutes. Halves go up: 2500 ms gives 3 seconds and 90000 ms gives 2 minutes.
  const struct {
    long long ms;
    std::string text;
  } cases[] = {
      {0, "(無延遲)"},
      {1, ""},
      {500, ""},
      {999, ""},
      {1000, "(1 秒)"},
      {2000, "(2 秒)"},
      {2500, "(3 秒)"},
      {59999, "(60 秒)"},
      {60000, "(1 分鐘)"},
      {90000, "(2 分鐘)"},
      {3599999, "(60 分鐘)"},
      {3600000, "(1 小時)"},
      {86400000, "(1 天)"},
      {864000000, "(10 天)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDelayText(c.ms), c.text) << c.ms;
}

// ---------------------------------------------------------------- doubles of the slots

class RecordingPrint : public PrintDialogs {
 public:
  // Opens nothing and reports kPrintShown, so the viewer carries on as if the dialog had been
  // displayed.
  int ShowPrintDialog(const PrintRequest& request, DataManager&,
                      const std::vector<DirEntryRefCountPtr>& items) override {
    Record("all", request, items);
    return kPrintShown;
  }
  int ShowPrintImagesDialog(const PrintRequest& request, DataManager&,
                            const std::vector<DirEntryRefCountPtr>& items) override {
    Record("images", request, items);
    return kPrintShown;
  }
  // Pictures in memory have no item name to record, so the line holds their number and whether the
  // request was marked as in memory.
  int ShowPrintDialogForImages(const PrintRequest& request,
                               const std::vector<plugins::Image*>& images) override {
    calls.push_back("memory " + std::to_string(images.size()) +
                    (request.inMemory ? " in-memory" : ""));
    last = request;
    return kPrintShown;
  }
  // Builds one line per call, the kind of dialog followed by the item names in list order, for
  // example "images b.png". One string comparison then checks the dialog, the items and their
  // order.
  void Record(const std::string& what, const PrintRequest& request,
              const std::vector<DirEntryRefCountPtr>& items) {
    std::string line = what;
    for (const DirEntryRefCountPtr& item : items) line += " " + NameOf(item);
    calls.push_back(line);
    last = request;
  }
  std::vector<std::string> calls;
  // A copy of the latest request, so its other fields can still be read after the viewer's call
  // has returned.
  PrintRequest last;
};

// Records each wizard run as the number of its kind followed by the item names, and leaves the
// result as the caller passed it.
class RecordingBatch : public BatchTools {
 public:
  void RunWizard(const BatchToolRequest& request, BatchToolResult&) override {
    std::string line = std::to_string(int(request.kind));
    for (const DirEntryRefCountPtr& item : request.items) line += " " + NameOf(item);
    calls.push_back(line);
  }
  std::vector<std::string> calls;
};

// ---------------------------------------------------------------- the window

class ViewerToolCommandsTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    // These options are set before any test makes its viewer, so they are in force from the first
    // picture on.
    SetViewerOption(&app::CViewerOptions::zoomMode, 3);
    SetViewerOption(&app::CViewerOptions::autoZoom, 0);
    // program_ is a member of the fixture, so it still exists while TearDown runs.
    host = &program_;
  }
  // The slots and the help handler outlive a test, while the recorders and lists they refer to are
  // locals of its body. They are cleared before the base class takes the windows down.
  void TearDown() override {
    PrintDialogsSlot() = nullptr;
    BatchToolsSlot() = nullptr;
    ui::SetHelpHandler(nullptr);
    ViewerWindowFixture::TearDown();
  }
  // Makes a picture of one colour and returns its path. The colour is quoted because a shell would
  // otherwise interpret the parentheses in rgb(...).
  fs::path Picture(const std::string& name, const std::string& colour = "rgb(40,120,200)",
                   int width = 40, int height = 30) {
    const fs::path file = folder_ / name;
    EXPECT_TRUE(Convert("-size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'" +
                        colour + "' '" + file.string() + "'"));
    return file;
  }
  // Decodes first, then gives the window a fixed size and lets it settle, so that pixels can be
  // read at known places.
  Viewer* Show(const std::vector<fs::path>& files) {
    Viewer* viewer = MakeViewer();
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    viewer->showNormal();
    viewer->resize(640, 480);
    Settle();
    return viewer;
  }
  // Several short rounds instead of one, because handling an event can post another or start a
  // short timer. It waits for no particular result; PumpUntil does that where a test needs it.
  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(2);
    }
  }
  // The menu-bar item of `id`, its pop-up prepared as before it opens.
  static QAction* MenuItem(Viewer* viewer, UINT id) {
    // Goes through the preparation a user's click would cause, so enabled states and status tips
    // are current. The result is null when no menu holds the command, which callers check before
    // using it.
    for (QAction* top : viewer->GetMenuBar()->actions()) {
      if (!top->menu()) continue;
      viewer->OnShowPopupMenu(top->menu());
      for (QMenu* menu : top->menu()->findChildren<QMenu*>()) viewer->OnShowPopupMenu(menu);
      ui::UpdateMenu(top->menu(), viewer);
      // The top menu is searched before its submenus, so an entry found there wins.
      if (QAction* action = ui::FindMenuItem(top->menu(), id)) return action;
      for (QMenu* menu : top->menu()->findChildren<QMenu*>())
        if (QAction* action = ui::FindMenuItem(menu, id)) return action;
    }
    return nullptr;
  }
  // Pending paint work is done before the grab. The coordinates are the image window's own, so
  // small values lie in its corner, away from a small picture.
  static QColor Corner(Viewer* viewer, int x, int y) {
    QApplication::processEvents();
    return viewer->GetImageWindow()->grab().toImage().pixelColor(x, y);
  }
  // Runs `drive` on the modal dialog of template `id` once it shows; cancels it when the
  // drive left it open.
  static void WhenDialogShows(UINT id, std::function<void(ui::Dialog*)> drive) {
    // Has to be called before the command that opens the dialog, because that command does not
    // return until the dialog closes. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [id, drive = std::move(drive)] {
      // The cast gives null when no dialog, or one of another class, is on top, and the assertion
      // then ends the drive.
      auto* dialog = dynamic_cast<ui::Dialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      ASSERT_EQ(dialog->GetTemplate().id, id);
      drive(dialog);
      // An ASSERT that fails inside the drive returns early and leaves the dialog open. Without
      // this cancel the modal loop would never end and the test would hang.
      if (dialog->isVisible()) dialog->OnCancel();
    });
  }
  std::string CurrentName(Viewer* viewer) { return NameOf(viewer->GetCurrentItem()); }

  fs::path folder_ = picora::test::MakeTempDir("viewer-tool-commands");
  picora::test::WindowHostDouble program_;
};

// ---------------------------------------------------------------- auto play

TEST_F(ViewerToolCommandsTest, AutoPlayShowsTheStoredValuesKeepsTheTypedDelayAndStarts) {
  {
    auto v = options->GetViewerOptions().Access();
    v->ssSequenceMode = 3;  // random backwards: offered as random
    v->ssFlipDelay = 2000;
    v->ssWrap = 0;
    v->ssPlayAudio = 0;
  }
  Viewer* viewer =
      Show({Picture("a.png"), Picture("b.png", "rgb(200,0,0)"), Picture("c.png", "rgb(0,200,0)")});
  QAction* item = MenuItem(viewer, VIEWER_IMAGEFLIPPER);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());

  // Filled at the end of the drive only. If an ASSERT inside it fails, or the dialog never opens,
  // the list stays empty and the check after the trigger fails.
  std::vector<std::string> seen;
  WhenDialogShows(IDD_IMAGE_FLIPPER, [&](ui::Dialog* dialog) {
    auto* slider = dialog->GetDlgItem<ui::SliderCtrl>(IDC_FLIP_SLIDER);
    auto* edit = dialog->GetDlgItem<ui::Edit>(IDC_FLIP_DELAY);
    ASSERT_TRUE(slider && edit);
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_FLIP_FORWARD, IDC_FLIP_RANDOM), IDC_FLIP_RANDOM);
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_FLIP_REPEAT), 0);
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_FLIP_PLAY_AUDIO), 0);
    // The slider moves over indexes of the delay table, not over milliseconds: 36 is the last
    // index, and 5 stands for the stored 2000.
    EXPECT_EQ(slider->GetRangeMax(), 36);
    EXPECT_EQ(slider->GetPos(), 5);
    EXPECT_EQ(edit->GetWindowText(), "2000");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FLIP_DELAY_TEXT), "(2 秒)");

    // The slider gives its table's delay.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step moves three entries, from index 5 to 8, whose delay is 5000 ms.
    EXPECT_EQ(slider->GetPos(), 8);
    EXPECT_EQ(edit->GetWindowText(), "5000");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FLIP_DELAY_TEXT), "(5 秒)");

    // A typed delay moves the slider to its nearest entry and is kept as typed.
    edit->lineEdit()->clear();
    // The digits arrive one at a time, as from a keyboard, and the slider follows the final
    // number. 2500 is a tie that goes to the later index 6, while its text rounds to 3 seconds.
    QTest::keyClicks(edit->lineEdit(), "2500");
    EXPECT_EQ(slider->GetPos(), 6);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FLIP_DELAY_TEXT), "(3 秒)");
    // Letters never get in; an empty edit or a number beyond an int keeps the last delay.
    QTest::keyClicks(edit->lineEdit(), "x");
    EXPECT_EQ(edit->GetWindowText(), "2500");
    edit->SetWindowText("");
    edit->SetWindowText("99999999999");
    // 99999999999 is above the int limit of 2147483647. Neither it nor the empty text replaces
    // 2500, which is the delay stored after OK.
    EXPECT_EQ(slider->GetPos(), 6);
    dialog->CheckDlgButton(IDC_FLIP_REPEAT, 1);
    dialog->OnOK();
    seen.push_back("start");
  });
  // Returns only when the dialog has closed, so the list and the options can be checked straight
  // away.
  item->trigger();
  ASSERT_EQ(seen, std::vector<std::string>{"start"});
  {
    auto v = options->GetViewerOptions().Access();
    // The dialog has one choice for random, so the stored 3 comes back as 2 when the user confirms
    // it.
    EXPECT_EQ(v->ssSequenceMode, 2);
    EXPECT_EQ(v->ssFlipDelay, 2500);
    EXPECT_EQ(v->ssWrap, 1);
    EXPECT_EQ(v->ssPlayAudio, 0);
  }
  // Auto advance runs and waits for its delay; the timer's tick steps to another picture.
  ASSERT_TRUE(viewer->IsSlideShowRunning());
  ASSERT_TRUE(viewer->HasTimer(kAutoAdvanceTimer));
  const std::string first = CurrentName(viewer);
  // 50 ms is far below the delay of 2500 ms, so a change of picture here would mean that the delay
  // is ignored.
  QTest::qWait(50);
  EXPECT_EQ(CurrentName(viewer), first);
  // The tick flips once the next picture is decoded ahead, which the idle steps do.
  viewer->OnAutoAdvanceTimer();
  // The idle step is called by hand on every round because decoding ahead depends on it. The order
  // is random, so any name other than the first counts as a step.
  EXPECT_TRUE(PumpUntil(
      [&] {
        viewer->OnIdle(0);
        return CurrentName(viewer) != first;
      },
      5000));
  // Stopped so that a show found running after the next dialog could only have been started by it.
  viewer->StopSlideShow();

  // Cancel stores nothing and starts nothing.
  WhenDialogShows(IDD_IMAGE_FLIPPER, [](ui::Dialog* dialog) {
    // Changes a value first, so that Cancel has something to discard. The stored mode must still
    // be 2 afterwards.
    dialog->CheckRadioButton(IDC_FLIP_FORWARD, IDC_FLIP_RANDOM, IDC_FLIP_REVERSE);
    dialog->OnCancel();
  });
  viewer->SendCommand(VIEWER_IMAGEFLIPPER);
  EXPECT_FALSE(viewer->IsSlideShowRunning());
  EXPECT_EQ(options->GetViewerOptions().Access()->ssSequenceMode, 2);
}

// With one picture of one page there is nothing to step to, so both automatic modes are off.
TEST_F(ViewerToolCommandsTest, AutoPlayIsOffForOneSinglePagePicture) {
  Viewer* viewer = Show({Picture("alone.png")});
  EXPECT_FALSE(Enabled(viewer, VIEWER_IMAGEFLIPPER));
  EXPECT_FALSE(Enabled(viewer, VIEWER_TOOLS_SLIDESHOW));
}

// ---------------------------------------------------------------- tiled background

TEST_F(ViewerToolCommandsTest, TheShownPictureBecomesTheTiledBackgroundAndResetGivesTheColour) {
  // Left half green, right half blue, 16 x 16: the tile repeats from the window's corner.
  const fs::path tile = folder_ / "tile.png";
  // The groups keep the two 8 x 16 halves apart, and +append sets them side by side. Their
  // brackets are escaped for the shell.
  ASSERT_TRUE(
      Convert("\\( -size 8x16 xc:'rgb(0,200,0)' \\) \\( -size 8x16 xc:'rgb(0,0,200)' \\) "
              "+append '" +
              tile.string() + "'"));
  Viewer* viewer = Show({tile});
  // There is no tile yet, so there is nothing to reset. The same command is checked as enabled
  // once the tile is set.
  EXPECT_FALSE(Enabled(viewer, VIEWER_TOOLS_RESETBGTILE));
  QAction* set = MenuItem(viewer, VIEWER_TOOLS_SETBGTILE);
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(set->isEnabled());
  set->trigger();
  Settle();
  {
    auto v = options->GetViewerOptions().Access();
    EXPECT_EQ(v->backgroundStyle, 2);
    EXPECT_EQ(v->GetBackgroundImage(), tile.string());
  }
  ASSERT_NE(viewer->GetBackgroundImage(), nullptr);
  EXPECT_TRUE(viewer->IsBackgroundTiled());
  // Columns 0 to 7 of the tile are green and 8 to 15 blue, so 3 is green and 11 is blue. Column 19
  // is 19 - 16 = 3 of the next tile, and its green proves the repeat.
  EXPECT_TRUE(Near(Corner(viewer, 3, 3), QColor(0, 200, 0))) << Rgb(Corner(viewer, 3, 3));
  EXPECT_TRUE(Near(Corner(viewer, 11, 3), QColor(0, 0, 200))) << Rgb(Corner(viewer, 11, 3));
  EXPECT_TRUE(Near(Corner(viewer, 19, 3), QColor(0, 200, 0))) << Rgb(Corner(viewer, 19, 3));

  // Ctrl+Shift+G: style 0, the path kept, the colour around the picture.
  ASSERT_TRUE(Enabled(viewer, VIEWER_TOOLS_RESETBGTILE));
  // The key goes directly to the accelerator table, so the shortcut is tested without needing the
  // keyboard focus.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  viewer->GetAccelerators().Translate(key);
  Settle();
  {
    auto v = options->GetViewerOptions().Access();
    EXPECT_EQ(v->backgroundStyle, 0);
    EXPECT_EQ(v->GetBackgroundImage(), tile.string());
  }
  EXPECT_EQ(viewer->GetBackgroundImage(), nullptr);
  // The expected colour is taken from the view, so the test does not depend on the colour scheme
  // in use.
  const QColor scheme = viewer->GetView()->GetBackgroundColor();
  EXPECT_TRUE(Near(Corner(viewer, 3, 3), scheme)) << Rgb(Corner(viewer, 3, 3));
  EXPECT_TRUE(Near(Corner(viewer, 11, 3), scheme)) << Rgb(Corner(viewer, 11, 3));
}

// A missing tile file must not clear the user's choice; only the display falls back.
TEST_F(ViewerToolCommandsTest, ATileWhoseFileIsGoneFallsBackToTheColourAndKeepsTheOption) {
  const fs::path gone = Picture("gone.png", "rgb(0,200,0)", 16, 16);
  // The picture is made and then deleted, which gives a well-formed path with no file behind it.
  fs::remove(gone);
  {
    auto v = options->GetViewerOptions().Access();
    v->backgroundStyle = 2;
    v->SetBackgroundImage(gone.string());
  }
  Viewer* viewer = Show({Picture("small.png")});
  // Both levels are checked: the viewer holds no picture, and the view inside it was not given one
  // either.
  EXPECT_EQ(viewer->GetBackgroundImage(), nullptr);
  EXPECT_EQ(viewer->GetView()->GetBackgroundImage(), nullptr);
  const QColor scheme = viewer->GetView()->GetBackgroundColor();
  EXPECT_TRUE(Near(Corner(viewer, 3, 3), scheme)) << Rgb(Corner(viewer, 3, 3));
  // The option is the user's: the tile comes back with its file.
  auto v = options->GetViewerOptions().Access();
  EXPECT_EQ(v->backgroundStyle, 2);
  EXPECT_EQ(v->GetBackgroundImage(), gone.string());
}

// ---------------------------------------------------------------- the slots

TEST_F(ViewerToolCommandsTest, CommandsOfAMissingSubsystemAreGreyedAndSayWhy) {
  Viewer* viewer = Show({Picture("a.png"), Picture("b.png")});
  // Six commands with the exact text that the status tip must show while the part they need is not
  // installed.
  const struct {
    UINT id;
    const char* reason;
  } cases[] = {
      {VIEWER_FILE_PRINT, "列印功能尚未安裝"},
      {VIEWER_FILE_PRINTALL, "列印功能尚未安裝"},
      {VIEWER_TOOLS_CONVERTFILEFORMAT, "批次工具尚未安裝"},
      {VIEWER_TOOLS_ROTATEFLIP, "批次工具尚未安裝"},
      {VIEWER_TOOLS_CHANGETIMESTAMP, "批次工具尚未安裝"},
      {FILE_EMAIL, "電子郵件外掛程式尚未安裝"},
  };
  // Each command is checked twice, by asking the viewer and through the prepared menu entry, since
  // the two could disagree.
  for (const auto& c : cases) {
    EXPECT_FALSE(Enabled(viewer, c.id)) << c.id;
    QAction* action = MenuItem(viewer, c.id);
    ASSERT_NE(action, nullptr) << c.id;
    EXPECT_FALSE(action->isEnabled()) << c.id;
    EXPECT_EQ(action->statusTip().toStdString(), c.reason) << c.id;
  }
  // Installed, the same entries are on and their prompts no longer speak of a missing part.
  RecordingPrint print;
  RecordingBatch batch;
  // The slots are filled while the viewer is already open. The same commands must then be enabled
  // without a new window, so their state has to be looked up at every check.
  PrintDialogsSlot() = &print;
  BatchToolsSlot() = &batch;
  for (const auto& c : cases) {
    // This test installs nothing for e-mail, so that entry has no enabled state to check.
    if (c.id == FILE_EMAIL) continue;
    EXPECT_TRUE(Enabled(viewer, c.id)) << c.id;
    EXPECT_NE(MenuItem(viewer, c.id)->statusTip().toStdString(), c.reason) << c.id;
  }
}

TEST_F(ViewerToolCommandsTest, PrintGetsTheShownItemOrItsEditsAndPrintAllTheWholeList) {
  RecordingPrint print;
  RecordingBatch batch;
  PrintDialogsSlot() = &print;
  BatchToolsSlot() = &batch;
  Viewer* viewer =
      Show({Picture("a.png"), Picture("b.png", "rgb(200,0,0)"), Picture("c.png", "rgb(0,200,0)")});
  // The second picture is shown so that the current item differs from both the first item and the
  // whole list.
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  ASSERT_EQ(CurrentName(viewer), "b.png");

  // Ctrl+P, Ctrl+Shift+P and Ctrl+T, as the keys give them.
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    viewer->GetAccelerators().Translate(event);
  };
  press(Qt::Key_P, Qt::ControlModifier);
  press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_T, Qt::ControlModifier);
  // The plain shortcut prints the shown item through the images dialog, and with Shift the whole
  // list goes to the other dialog. The order of the lines is the order of the key presses.
  EXPECT_EQ(print.calls, (std::vector<std::string>{"images b.png", "all a.png b.png c.png"}));
  EXPECT_EQ(print.last.layoutHelpFile, kPrintLayoutHelpFile);
  // The batch tool received the shown item alone. The kind is written as a number because the
  // recorder stores it that way.
  EXPECT_EQ(batch.calls,
            std::vector<std::string>{std::to_string(int(BatchToolKind::kTimeStamp)) + " b.png"});

  // After an edit the picture in memory is printed, not the file.
  print.calls.clear();
  viewer->SendCommand(VIEWER_ROTATE_CW);
  // Makes sure that the rotation was recorded as an edit, since the printing below depends on the
  // picture having unsaved changes.
  ASSERT_GT(viewer->GetHistory().GetUndoCount(), 0);
  viewer->SendCommand(VIEWER_FILE_PRINT);
  // One picture, marked as in memory, and no line from either of the dialogs that take items.
  EXPECT_EQ(print.calls, std::vector<std::string>{"memory 1 in-memory"});
}

TEST_F(ViewerToolCommandsTest, PrintWithoutADecodedPictureIsGreyedAndDoesNothing) {
  RecordingPrint print;
  PrintDialogsSlot() = &print;
  const fs::path broken = folder_ / "broken.jpg";
  {
    // The file starts with the two bytes of a JPEG and continues as plain text, so it looks like a
    // picture but cannot be decoded.
    std::FILE* out = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("\xff\xd8 not really a picture", out);
    std::fclose(out);
  }
  Viewer* viewer = Show({broken});
  for (UINT id : {VIEWER_FILE_PRINT, VIEWER_FILE_PRINTALL}) {
    EXPECT_FALSE(Enabled(viewer, id)) << id;
    // The command is sent although it is greyed, so its handler has to refuse by itself and must
    // not rely on the disabled menu entry.
    viewer->SendCommand(id);
  }
  EXPECT_TRUE(print.calls.empty());
}

// ---------------------------------------------------------------- wallpaper

class ViewerWallpaperTest : public ViewerToolCommandsTest {
 protected:
  void SetUp() override {
    // Nothing here reaches the session's desktop: no bus, GSettings in a key file of the test.
    setenv("DBUS_SESSION_BUS_ADDRESS",
           ("unix:path=" + (picora::test::TempRoot() / "no-bus").string()).c_str(), 1);
    // The third argument replaces a value the session may already have set. This comes before the
    // base SetUp, so it is in place before the window is made.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ViewerToolCommandsTest::SetUp();
    // Removes the desktop values left by an earlier test, so what is read later was written by the
    // test itself.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
  }
  static std::string Value(const char* name) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
    DWORD size = 0;
    auto data = key.GetString(name, &size);
    return data ? std::string(reinterpret_cast<const char*>(data.get())) : std::string("<none>");
  }
};

// Runs tiled, centred and blank in turn, and after each of them checks that the user's own file
// still exists.
TEST_F(ViewerWallpaperTest, TiledCentredAndRestoreKeepTheUsersPicture) {
  const fs::path picture = Picture("wall.png", "rgb(200,100,0)", 64, 48);
  Viewer* viewer = Show({picture});
  // Ctrl+Shift+W: the tool-bar command with Shift held, tiled.
  ASSERT_TRUE(Enabled(viewer, VIEWER_WALLPAPER));
  // The key is sent to the viewer window itself, so the whole path from key press to command is
  // covered.
  QTest::keyClick(viewer, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Value("TileWallpaper"), "1");
  const std::string made = Value("Wallpaper");
  EXPECT_TRUE(fs::exists(made)) << made;
  // The wallpaper is a file made for the purpose. Pointing the desktop at the user's picture would
  // tie it to a file the user may move or delete.
  EXPECT_NE(made, picture.string());
  EXPECT_TRUE(fs::exists(picture));

  QAction* centred = MenuItem(viewer, VIEWER_WALLPAPER_CENTERED);
  ASSERT_NE(centred, nullptr);
  ASSERT_TRUE(centred->isEnabled());
  centred->trigger();
  EXPECT_EQ(Value("TileWallpaper"), "0");
  EXPECT_TRUE(fs::exists(picture));

  viewer->SendCommand(VIEWER_WALLPAPER_BLANK);
  // After the blank command the value no longer names the file made for the tiled wallpaper.
  EXPECT_NE(Value("Wallpaper"), made);
  EXPECT_TRUE(fs::exists(picture));
}

// ---------------------------------------------------------------- help

TEST_F(ViewerToolCommandsTest, HelpCommandsOpenTheirContexts) {
  std::vector<std::string> opened;
  // Writes each request as file, command and data in one line. It refers to a local list, and the
  // fixture's TearDown removes the handler.
  ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
    opened.push_back(file + " " + std::to_string(command) + " " + std::to_string(data));
    return true;
  });
  Viewer* viewer = Show({Picture("a.png")});
  viewer->activateWindow();
  viewer->setFocus();
  Settle();
  const struct {
    UINT id;
    std::string expected;
  } cases[] = {
      {VIEWER_HELP_TOPICS, "Picora7.chm 1 0"},
      {VIEWER_HELP_HELP, "Picora7.chm 15 11"},
      {VIEWER_HELP_KEYBOARD, "Picora7.chm 15 0"},
      {VIEWER_HELP_WHATSNEW, "Picora7.chm 15 13"},
      {VIEWER_HELP_QUICKSTART, "Picora7QuickStart.chm 0 0"},
      {VIEWER_HELP_CONTACTZAV, "ContactInfo.chm 15 300"},
  };
  for (const auto& c : cases) {
    // Emptied for every case, so the comparison below also fails when a command opens help twice.
    opened.clear();
    QAction* action = MenuItem(viewer, c.id);
    // These two are sent as commands, so they need no menu entry and action may be null for them.
    // The others must be found in a menu and are triggered there.
    if (c.id == VIEWER_HELP_HELP || c.id == VIEWER_HELP_KEYBOARD) {
      EXPECT_TRUE(Enabled(viewer, c.id)) << c.id;
      viewer->SendCommand(c.id);
    } else {
      ASSERT_NE(action, nullptr) << c.id;
      ASSERT_TRUE(action->isEnabled()) << c.id;
      action->trigger();
    }
    EXPECT_EQ(opened, std::vector<std::string>{c.expected}) << c.id;
  }
  // F1 asks for the viewing context; with the histogram pane's focus, for the pane's.
  opened.clear();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  viewer->GetAccelerators().Translate(f1);
  EXPECT_EQ(opened, std::vector<std::string>{"Picora7.chm 15 11"});
  viewer->SendCommand(VIEWER_VIEW_HISTOGRAM);
  Settle();
  QWidget* pane = viewer->GetHistogramBar();
  // A pane may pass its focus on to an inner widget, so that widget is used when there is one. The
  // strong policy makes sure it can take the focus.
  QWidget* inner = pane->focusProxy() ? pane->focusProxy() : pane;
  inner->setFocusPolicy(Qt::StrongFocus);
  inner->setFocus();
  Settle();
  // Whether a window really gets the focus depends on the platform the test runs on. Without it
  // the pane's context cannot be asked for, and this last check is skipped.
  if (QApplication::focusWidget() && pane->isAncestorOf(QApplication::focusWidget())) {
    opened.clear();
    viewer->SendCommand(VIEWER_HELP_WHATSNEW);
    // The same command opened context 13 above. With the focus in the histogram pane, the pane's
    // 11510 takes its place.
    EXPECT_EQ(opened, std::vector<std::string>{"Picora7.chm 15 11510"});
  }
}

}  // namespace
