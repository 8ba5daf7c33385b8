// Editing in a real viewer over a real catalog: the one-step edits and colour depths through
// the menus, tool bar and keys on pictures with known pixels, undo and redo over the image
// history, the unsaved-edits question, and edit mode with a recording editor in the
// editor's slot.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "frames/editor_host.h"
#include "imaging/colour/adjust.h"
#include "imaging/pixel_format.h"
#include "model/data_manager_host.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/image_view_wnd.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_tool_commands.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using namespace viewer;

// "WxH" and each pixel as rrggbb, rows from the top.
std::string Pixels(const imaging::Dib& dib) {
  // The text is compared whole, so size, row order and every colour are checked at once, and a
  // failed test prints both pictures in readable form.
  std::string text = std::to_string(dib.GetWidth()) + "x" + std::to_string(dib.GetHeight());
  for (int y = 0; y < dib.GetHeight(); ++y) {
    text += " |";
    for (int x = 0; x < dib.GetWidth(); ++x) {
      BYTE bgr[3];
      // GetPixelColor fills the bytes blue first, so the print below reads them 2, 1, 0 to give
      // rrggbb. One space, six hex digits and the terminator fill the eight characters of hex
      // exactly.
      dib.GetPixelColor(x, y, bgr);
      char hex[8];
      std::snprintf(hex, sizeof hex, " %02x%02x%02x", bgr[2], bgr[1], bgr[0]);
      text += hex;
    }
  }
  return text;
}

// The pixels of the image the view shows.
std::string ShownPixels(Viewer* viewer) {
  plugins::Image* image = viewer->GetView()->GetImage().get();
  // "nothing" can never equal a pixel string, so a view without a picture fails the comparison
  // instead of crashing on a null bitmap.
  if (!image || !image->GetPageBitmap()) return "nothing";
  imaging::Dib dib;
  dib.AttachBitmap(image->GetPageBitmap(), 0);
  return Pixels(dib);
}

// All six colours differ, so no turn or mirroring can pass for another. The rows must match the
// red, lime, blue and yellow, cyan, magenta rows that SetUp writes to quarters.png.
constexpr const char* kLoaded = "3x2 | ff0000 00ff00 0000ff | ffff00 00ffff ff00ff";
// A clockwise turn makes each column a row, read from the bottom up: the left column, red over
// yellow, becomes the top row ffff00 ff0000.
constexpr const char* kTurnedRight = "2x3 | ffff00 ff0000 | 00ffff 00ff00 | ff00ff 0000ff";

// ---------------------------------------------------------------- the recording editor

class RecordingEditor : public EditorHost {
 public:
  // The editor owns its three widgets through unique_ptr, while the getters lend plain pointers
  // that the viewer places in its own layout.
  RecordingEditor()
      : tabs_(std::make_unique<QWidget>()),
        panel_(std::make_unique<QWidget>()),
        bar_(std::make_unique<QWidget>()) {}
  void Reset() override { calls.push_back("Reset"); }
  void Attach(IHostAppCB* host, int kind, QWidget*, const std::string&, int context) override {
    host_ = host;
    calls.push_back("Attach " + std::to_string(kind) + " " + std::to_string(context));
  }
  // Only the pointer is kept and nothing is logged, so a SetImage never shows up in the call
  // sequences the tests compare.
  void SetImage(const imaging::Dib* image, const imaging::Dib*, int) override { image_ = image; }
  void RefreshPreview() override { calls.push_back("RefreshPreview"); }
  bool OpenFilterGroup(const std::string& group, int page) override {
    calls.push_back("Open " + group + " " + std::to_string(page));
    return true;
  }
  void CloseFilter() override { calls.push_back("CloseFilter"); }
  void SetSinglePageMode(int single, int keepBar) override {
    calls.push_back("SinglePage " + std::to_string(single) + " " + std::to_string(keepBar));
  }
  // The result is whatever bitmap SetViewImage was last given, and null after ClearViews, so
  // without a filter the editor hands back the picture it was told to show.
  const imaging::Dib* GetResult() const override { return view_; }
  QWidget* GetViewTabManager() override { return tabs_.get(); }
  QWidget* GetEditPanel() override { return panel_.get(); }
  QWidget* GetPreviewBar() override { return bar_.get(); }
  void SelectTab(int tab) override { tab_ = tab; }
  void ShowEditTab(bool show) override { editTabShown = show; }
  void SetEditTabText(const std::string& text) override { editTabText = text; }
  void SetCurrentTabText(const std::string& text) override { tabText = text; }
  void SetViewImage(const imaging::Dib* dib) override { view_ = dib; }
  void SetSecondImage(const imaging::Dib* dib) override { second = dib; }
  void ClearViews() override { view_ = nullptr; }
  void SetGamma(double) override {}
  double GetZoom() const override { return 0; }
  void SetZoomSlider(int) override {}
  void ShowPreviewBar(bool) override {}
  int GetPreviewZoomLevel() const override { return 17; }
  void SetPreviewZoomLevel(int) override {}
  // Three bands by x stand in for real handles: below 10 is -1, 10 to 19 is 0, and from 20 on is
  // 1. The cursor test picks 15 and 25 to land in the last two.
  int CursorAt(int x, int) const override { return x < 10 ? -1 : x < 20 ? 0 : 1; }

  // What a filter does when the user applies it: the negative of the image, committed.
  void ApplyNegative(int keepEditing = 0) {
    // ShowEditTab marks an operation as open before the commit, as a filter in use would. The new
    // bitmap then passes to the host as a unique_ptr; with keepEditing 0 the host closes the
    // operation, with 1 it stays open.
    host_->ShowEditTab("底片");
    host_->CommitImage(std::unique_ptr<imaging::Dib>(imaging::NegativeDib(image_)), 0, "底片",
                       keepEditing);
  }
  IHostAppCB* Host() const { return host_; }
  const imaging::Dib* Image() const { return image_; }
  int Tab() const { return tab_; }

  std::vector<std::string> calls;
  std::string tabText, editTabText;
  bool editTabShown = false;
  const imaging::Dib* second = nullptr;

 private:
  std::unique_ptr<QWidget> tabs_, panel_, bar_;
  IHostAppCB* host_ = nullptr;
  const imaging::Dib* image_ = nullptr;
  const imaging::Dib* view_ = nullptr;
  // Starts at -1 so that a Tab() of 0 proves SelectTab was really called.
  int tab_ = -1;
};

class RecordingFactory : public EditorFactory {
 public:
  std::unique_ptr<EditorHost> NewEditor(QWidget*) override {
    auto editor = std::make_unique<RecordingEditor>();
    // The caller owns the editor; last only borrows it. It is valid while that editor lives and is
    // replaced by the next NewEditor, so tests read it again after a command that may enter edit
    // mode.
    last = editor.get();
    return editor;
  }
  RecordingEditor* last = nullptr;
};

class ViewerEditTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    // PNG24 makes ImageMagick write true colour. Six colours could otherwise be stored as a
    // palette, and then the true-colour effects and the checked depth would not be what the tests
    // expect.
    ASSERT_TRUE(
        Convert("\\( xc:red xc:lime xc:blue +append \\) \\( xc:yellow xc:cyan "
                "xc:magenta +append \\) -append 'PNG24:" +
                (folder_ / "quarters.png").string() + "'"));
    ASSERT_TRUE(
        Convert("-size 40x30 xc:'rgb(10,20,30)' 'PNG24:" + (folder_ / "plain.png").string() + "'"));
  }
  void TearDown() override {
    // The slot points at factory_, a member of this fixture. It is cleared before the viewer's own
    // teardown and before the member dies, so no later test finds a dangling factory.
    EditorFactorySlot() = nullptr;
    ViewerWindowFixture::TearDown();
  }
  Viewer* Show(const std::vector<std::string>& names) {
    Viewer* viewer = MakeViewer();
    viewer->show();
    std::vector<fs::path> files;
    for (const std::string& name : names) files.push_back(folder_ / name);
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot stand in
    // a function that returns a pointer. Waiting for Decoded makes sure that the first listed
    // picture has its pixels before a test reads them.
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  }
  // The Edit menu of the menu bar, its items updated as before it opens.
  static QAction* EditMenuItem(Viewer* viewer, UINT id) {
    // Submenus are searched too, and the first menu holding the command wins. UpdateMenu refreshes
    // text and enabled state at this moment only, so a test must ask again after each edit; null
    // means that no menu has the command.
    for (QMenu* menu : viewer->GetMenuBar()->findChildren<QMenu*>()) {
      if (QAction* action = ui::FindMenuItem(menu, id)) {
        ui::UpdateMenu(menu, viewer);
        return action;
      }
    }
    return nullptr;
  }
  static void Key(Viewer* viewer, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // The key goes straight to the accelerator table rather than through the event queue, so the
    // result does not depend on which window has the focus.
    viewer->GetAccelerators().Translate(press);
  }

  fs::path folder_ = picora::test::MakeTempDir("viewer-edit");
  RecordingFactory factory_;
};

// ---------------------------------------------------------------- one-step edits

TEST_F(ViewerEditTest, TurnsThroughMenuToolBarAndKeysWalkTheHistory) {
  Viewer* viewer = Show({"quarters.png"});
  EXPECT_EQ(ShownPixels(viewer), kLoaded);
  EXPECT_FALSE(Enabled(viewer, VIEWER_EDIT_UNDO));

  // Right from the Edit menu, right again from the tool bar.
  QAction* right = EditMenuItem(viewer, VIEWER_ROTATE_CW);
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(right->isEnabled());
  right->trigger();
  EXPECT_EQ(ShownPixels(viewer), kTurnedRight);
  EXPECT_TRUE(viewer->IsModified());
  QAction* button = viewer->GetMainToolBar()->GetAction(VIEWER_ROTATE_CW);
  ASSERT_NE(button, nullptr);
  button->trigger();
  // Two right turns make a half turn, which is the loaded picture read backwards from its last
  // pixel: magenta, cyan, yellow, then blue, lime, red.
  EXPECT_EQ(ShownPixels(viewer), "3x2 | ff00ff 00ffff ffff00 | 0000ff 00ff00 ff0000");
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 2);

  // Ctrl+Z: back to one turn; the menu names what undo and redo would do.
  Key(viewer, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ShownPixels(viewer), kTurnedRight);
  QAction* undo = EditMenuItem(viewer, VIEWER_EDIT_UNDO);
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  // The key stands in the menu's shortcut column, apart from the label.
  EXPECT_EQ(undo->text().toStdString(), "復原(&N) 右轉\tCtrl+Z");
  // One of the two turns is undone and one remains, so both undo and redo have an entry to name
  // here, and both name a right turn.
  EXPECT_EQ(EditMenuItem(viewer, VIEWER_EDIT_REDO)->text().toStdString(), "重做(&E) 右轉\tCtrl+Y");

  // The last undo shows the picture as loaded and greys undo; redo brings the turn back.
  viewer->SendCommand(VIEWER_EDIT_UNDO);
  EXPECT_EQ(ShownPixels(viewer), kLoaded);
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  EXPECT_FALSE(Enabled(viewer, VIEWER_EDIT_UNDO));
  // With no entry left the label carries no edit name, only the command and its key.
  EXPECT_EQ(EditMenuItem(viewer, VIEWER_EDIT_UNDO)->text().toStdString(), "復原(&N)\tCtrl+Z");
  Key(viewer, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(ShownPixels(viewer), kTurnedRight);

  // Left undoes the turn by a new edit; the redo entry is gone.
  viewer->SendCommand(VIEWER_ROTATE_CCW);
  EXPECT_EQ(ShownPixels(viewer), kLoaded);
  EXPECT_FALSE(Enabled(viewer, VIEWER_EDIT_REDO));
  // The pixels alone cannot tell a left turn from an undo, since both give the loaded picture. The
  // description on top of the history does: it is the left turn's own string.
  EXPECT_EQ(viewer->GetHistory().GetUndoDescription(), resources::LoadString(730));
}

TEST_F(ViewerEditTest, EffectsAndDepthsGiveWhatTheImagingOperationsGive) {
  Viewer* viewer = Show({"quarters.png"});
  imaging::Dib loaded;
  // The expected results are computed from a private copy, so they stay independent of the edits
  // that the viewer makes to its own image later.
  loaded.Copy(*viewer->GetEditImage());
  ASSERT_EQ(Pixels(loaded), kLoaded);
  // The imaging functions return a new bitmap that the caller must delete, which the lambda does.
  // A null result becomes "none", which no shown picture can match.
  const auto expect = [](imaging::Dib* result) {
    std::unique_ptr<imaging::Dib> owned(result);
    return owned ? Pixels(*owned) : std::string("none");
  };
  struct Case {
    UINT command;
    std::string expected;
    UINT description;
  } cases[] = {
      {VIEWER_COLOR_NEGATIVE, expect(imaging::NegativeDib(&loaded)), 770},
      {VIEWER_COLOR_SEPIA, expect(imaging::SepiaDib(&loaded, 8, 24)), 769},
      {2317, expect(imaging::ConvertDibFormat(&loaded, imaging::kFormatGrey256)), 601},
      {VIEWER_COLOR_2GRAYS, expect(imaging::ConvertDibFormat(&loaded, imaging::kFormatBW)), 601},
  };
  for (const Case& c : cases) {
    // Guards the test itself: if an operation left these pixels unchanged, the comparisons below
    // would pass even for a command that did nothing.
    ASSERT_NE(c.expected, kLoaded) << c.command;
    viewer->SendCommand(c.command);
    EXPECT_EQ(ShownPixels(viewer), c.expected) << c.command;
    EXPECT_EQ(viewer->GetHistory().GetUndoDescription(), resources::LoadString(c.description))
        << c.command;
    viewer->SendCommand(VIEWER_EDIT_UNDO);
    EXPECT_EQ(ShownPixels(viewer), kLoaded) << c.command;
    viewer->SendCommand(VIEWER_EDIT_REDO);
    EXPECT_EQ(ShownPixels(viewer), c.expected) << c.command;
    // Each case ends back at the loaded picture, so the next effect starts from the same pixels.
    // It also leaves the undo count at 0, which the depth check after the loop relies on.
    viewer->SendCommand(VIEWER_EDIT_UNDO);
  }
  // The depth the picture has is checked, and asking for it changes nothing.
  EXPECT_EQ(Checked(viewer, 2321), 1);
  EXPECT_EQ(Checked(viewer, 2317), 0);
  viewer->SendCommand(2321);
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  EXPECT_EQ(ShownPixels(viewer), kLoaded);
  // Grey: the five effects need true colour and are greyed.
  viewer->SendCommand(2317);
  EXPECT_EQ(Checked(viewer, 2317), 1);
  EXPECT_FALSE(Enabled(viewer, VIEWER_COLOR_NEGATIVE));
  // A turn works at any depth, so it stays enabled and shows that the grey picture has not simply
  // switched off all editing.
  EXPECT_TRUE(Enabled(viewer, VIEWER_ROTATE_CW));
}

TEST_F(ViewerEditTest, AnEditOfAFittedPictureTakesItsFullSize) {
  ASSERT_TRUE(
      Convert("-size 1600x1200 gradient:red-blue '" + (folder_ / "big.jpg").string() + "'"));
  Viewer* viewer = Show({"big.jpg"});
  // Fitted into 800 x 600, the view's decode is smaller than the picture.
  ASSERT_LT(viewer->GetCurrentImage()->GetDecodedWidth(), 1600);
  viewer->SendCommand(VIEWER_ROTATE_CCW);
  const imaging::Dib* turned = viewer->GetHistory().GetCurrentDib();
  ASSERT_NE(turned, nullptr);
  // The 1600x1200 picture turned left must be 1200x1600. An edit made on the smaller fitted decode
  // would give smaller sides.
  EXPECT_EQ(turned->GetWidth(), 1200);
  EXPECT_EQ(turned->GetHeight(), 1600);
}

TEST_F(ViewerEditTest, LeavingEditedPictureAsksAndCancelKeepsTheEdits) {
  Viewer* viewer = Show({"quarters.png", "plain.png"});
  viewer->SendCommand(VIEWER_COLOR_NEGATIVE);
  const std::string negative = ShownPixels(viewer);
  int answer = ui::IDCANCEL;
  std::vector<std::string> asked;
  // The hook reads answer by reference, so changing the variable later changes the reply without a
  // new hook. It also refers to locals of this test, so the previous hook must be put back before
  // the test returns.
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& box) {
    asked.push_back(box.text);
    return answer;
  });
  viewer->SendCommand(NEXTIMAGE);
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "quarters.png");
  EXPECT_EQ(ShownPixels(viewer), negative);
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  EXPECT_TRUE(viewer->IsModified());
  answer = ui::IDNO;
  // The same command with the answer No drops the edit and moves on, so the next picture arrives
  // unmodified.
  viewer->SendCommand(NEXTIMAGE);
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "plain.png");
  EXPECT_FALSE(viewer->IsModified());
  // One question for each of the two attempts, with the same text both times. A question asked
  // twice in one attempt would make the list longer.
  EXPECT_EQ(asked, (std::vector<std::string>(2, resources::LoadString(721))));
}

// ---------------------------------------------------------------- edit mode

// A program whose catalog layer cannot be opened.
class NoCatalogHost : public DataManagerHost {
 public:
  // Answering false makes the viewer try OpenDatabaseLayer, which counts the attempt and fails
  // with null. The test expects exactly one attempt.
  bool IsDatabaseLayerLoaded() override { return false; }
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager&) override {
    ++opens;
    return nullptr;
  }
  HWND GetMainWindow() override { return mainWindow; }
  app::COptions* NewOptions() override { return nullptr; }
  void DeleteOptions(app::COptions*) override {}
  HubDisplaySettings ReadDisplaySettings(app::COptions*) override { return {}; }
  int opens = 0;
  HWND mainWindow = nullptr;
};

class MainWindow : public platform::MessageTarget {
 public:
  // Records every message without acting on it, so any request to close the main window would
  // leave a trace in received.
  LRESULT HandleMessage(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
  std::vector<UINT> received;
};

TEST_F(ViewerEditTest, ACatalogThatCannotOpenIsReportedAndNothingCloses) {
  EditorFactorySlot() = &factory_;
  Viewer* viewer = Show({"quarters.png"});
  MainWindow main;
  NoCatalogHost host;
  host.mainWindow = platform::CreateWindowHandle(&main);
  DataManagerHost* previous = DataManagerHostSlot();
  DataManagerHostSlot() = &host;
  // Messages collected earlier are dropped, so the count of one below covers this attempt alone.
  boxes.clear();
  EXPECT_FALSE(viewer->EnterEditMode());
  // The condition is never true, so this pumps events for the whole wait. A posted close message
  // gets its chance to arrive; without the wait, an empty received list would say little.
  PumpUntil([] { return false; }, 50);
  // The host and the window live on this test's stack, so the slot is restored and the handle
  // destroyed before the first ASSERT that could return early.
  DataManagerHostSlot() = previous;
  platform::DestroyWindowHandle(host.mainWindow);
  EXPECT_EQ(host.opens, 1);
  EXPECT_TRUE(main.received.empty());  // the main window is not closed
  EXPECT_FALSE(viewer->IsEditMode());
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->centralWidget(), viewer->GetImageWindow());
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 is a prefix test: it gives 0 only if the text starts this way. The rest
  // of the message is left open.
  EXPECT_EQ(boxes[0].rfind("Picora 無法連接到資料庫", 0), 0u) << boxes[0];
}

TEST_F(ViewerEditTest, EditModeSwitchesLayoutsAndBarsAndPutsThemBackExactly) {
  EditorFactorySlot() = &factory_;
  Viewer* viewer = Show({"quarters.png"});
  // A mix of bars shown and hidden before edit mode.
  viewer->GetPaneBar(kViewerPropertiesPane)->show();
  viewer->GetPaneBar(kViewerPageViewPane)->hide();
  viewer->GetMenuBar()->hide();
  viewer->GetMainToolBar()->show();
  // One digit per bar in the order listed: histogram, navigator, magnifier, properties, menu, tool
  // bar, status bar, page view. The single 1 in "00000010" is therefore the status bar. isHidden
  // reports a bar's own state, whatever its parents do.
  const auto shown = [&] {
    std::string s;
    for (QWidget* bar : std::initializer_list<QWidget*>{
             viewer->GetPaneBar(kViewerHistogramPane), viewer->GetPaneBar(kViewerNavigatorPane),
             viewer->GetPaneBar(kViewerMagnifierPane), viewer->GetPaneBar(kViewerPropertiesPane),
             viewer->GetMenuBar(), viewer->GetMainToolBar(), viewer->GetViewerStatusBar(),
             viewer->GetPaneBar(kViewerPageViewPane)})
      s += bar->isHidden() ? '0' : '1';
    return s;
  };
  const std::string before = shown();
  ASSERT_TRUE(Enabled(viewer, VIEWER_EDITMODE));
  viewer->SendCommand(VIEWER_EDITMODE);
  ASSERT_TRUE(viewer->IsEditMode());
  RecordingEditor* editor = factory_.last;
  ASSERT_NE(editor, nullptr);
  // The order matters: the editor is reset before it is attached to the viewer as its host, and
  // both come before any other logged call.
  EXPECT_EQ(editor->calls[0], "Reset");
  EXPECT_EQ(editor->calls[1], "Attach 0 554");
  EXPECT_EQ(editor->Host(), static_cast<IHostAppCB*>(viewer));
  EXPECT_EQ(viewer->centralWidget(), editor->GetViewTabManager());
  EXPECT_FALSE(viewer->GetImageWindow()->isEnabled());
  EXPECT_EQ(shown(), "00000010");  // only the status bar stays
  EXPECT_FALSE(viewer->GetEditPanelBar()->isHidden());
  EXPECT_EQ(editor->GetEditPanel()->parentWidget(), viewer->GetEditPanelBar()->GetClient());
  // The editor edits the picture at its own size; the view tab shows it.
  ASSERT_NE(editor->Image(), nullptr);
  EXPECT_EQ(Pixels(*editor->Image()), kLoaded);
  EXPECT_EQ(editor->Tab(), 0);
  EXPECT_NE(editor->second, nullptr);
  // The viewer's layout was saved as it left it.
  foundation::RegKey layouts;
  const std::string settings = options->GetKeyPath() + "\\Settings2";
  // OpenRead returns 0 when the key exists, so this only shows that a layout was written on
  // entering, not what it holds. The EditMode key is checked the same way after leaving.
  EXPECT_EQ(layouts.OpenRead(platform::HKEY_CURRENT_USER, (settings + "\\Viewer").c_str()), 0);

  // Applying a filter: the result lands in the history, the operation closes.
  editor->ApplyNegative();
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  EXPECT_EQ(viewer->GetHistory().GetUndoDescription(), "底片");
  EXPECT_FALSE(viewer->IsEditOperationOpen());
  EXPECT_FALSE(editor->editTabShown);
  // Edit mode was entered by its own command, so finishing an operation does not leave it.
  // Entering through an effect command does, as the next test shows.
  EXPECT_TRUE(viewer->IsEditMode());
  EXPECT_TRUE(Enabled(viewer, VIEWER_EXITEDITMODE));

  viewer->SendCommand(VIEWER_EXITEDITMODE);
  EXPECT_FALSE(viewer->IsEditMode());
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(viewer->centralWidget(), viewer->GetImageWindow());
  EXPECT_TRUE(viewer->GetImageWindow()->isEnabled());
  EXPECT_TRUE(viewer->GetEditPanelBar()->isHidden());
  EXPECT_EQ(layouts.OpenRead(platform::HKEY_CURRENT_USER, (settings + "\\EditMode").c_str()), 0);
  // The editor's result is shown, as an edit of the picture.
  EXPECT_TRUE(viewer->IsModified());
  EXPECT_EQ(ShownPixels(viewer), Pixels(*viewer->GetHistory().GetCurrentDib()));

  // In again: the bars go and come back the same way a second time.
  viewer->SendCommand(VIEWER_EDITMODE);
  EXPECT_EQ(shown(), "00000010");
  viewer->SendCommand(VIEWER_EXITEDITMODE);
  EXPECT_EQ(shown(), before);
}

TEST_F(ViewerEditTest, AnEffectCommandOpensItsGroupAndLeavesWhenTheOperationEnds) {
  EditorFactorySlot() = &factory_;
  Viewer* viewer = Show({"quarters.png"});
  struct Case {
    UINT command;
    const char* opened;
    bool commit;
  } cases[] = {
      {2359, "Open SHARPNESS 0", true},            // simple sharpness, applied
      {VIEWER_TOOLS_CROP, "Open CROP -1", false},  // cropping, cancelled
      {2504, "Open DISTORT 2", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Enabled(viewer, c.command)) << c.opened;
    // Commits pile up in the history across the cases, so each case compares with its own starting
    // count: one more when applied, the same when cancelled.
    const int count = viewer->GetHistory().GetUndoCount();
    viewer->SendCommand(c.command);
    RecordingEditor* editor = factory_.last;
    ASSERT_TRUE(viewer->IsEditMode()) << c.opened;
    EXPECT_TRUE(viewer->IsLeaveWhenDone()) << c.opened;
    EXPECT_EQ(editor->calls.back(), c.opened);
    if (c.commit) {
      // A commit with keepEditing 0 ends the operation, and because the viewer was told to leave
      // when done, that alone takes it out of edit mode.
      editor->ApplyNegative();
    } else {
      editor->Host()->ShowEditTab("裁剪");
      EXPECT_TRUE(viewer->IsEditOperationOpen()) << c.opened;
      // While an operation is open the exit command is off, so the operation has to be ended or
      // committed first.
      EXPECT_FALSE(Enabled(viewer, VIEWER_EXITEDITMODE)) << c.opened;
      editor->Host()->EndEditOperation();
    }
    EXPECT_FALSE(viewer->IsEditMode()) << c.opened;
    EXPECT_EQ(viewer->GetHistory().GetUndoCount(), count + (c.commit ? 1 : 0)) << c.opened;
  }
  // An effect chosen in edit mode opens its group there and still leaves when done.
  viewer->SendCommand(VIEWER_EDITMODE);
  viewer->SendCommand(2361);
  EXPECT_EQ(factory_.last->calls.back(), "Open SHARPNESS 2");
  factory_.last->Host()->EndEditOperation();
  EXPECT_FALSE(viewer->IsEditMode());
}

TEST_F(ViewerEditTest, ResizeAndExposureOpenTheirFiltersFromViewingAndLeaveWhenDone) {
  EditorFactorySlot() = &factory_;
  ASSERT_TRUE(
      Convert("-size 20x10 xc:'rgb(90,90,90)' -colorspace Gray -type Grayscale -depth 8 'PNG:" +
              (folder_ / "grey.png").string() + "'"));
  Viewer* viewer = Show({"quarters.png", "grey.png"});
  struct Case {
    int key;
    const char* picture;
    std::vector<std::string> calls;  // from the editor's reset on
  } cases[] = {
      {Qt::Key_R, "quarters.png", {"Reset", "SinglePage 1 1", "Open RESIZE -1"}},
      {Qt::Key_L, "quarters.png", {"Reset", "Open EXPOSURE -1"}},
      {Qt::Key_L, "grey.png", {"Reset", "Open EXPOSURE 1"}},  // the grey-level page
  };
  for (const Case& c : cases) {
    // The first two cases share a picture and the third needs the next one, so the cases must stay
    // in the order of the files given to Show.
    if (NameOf(viewer->GetCurrentItem()) != c.picture) {
      viewer->SendCommand(NEXTIMAGE);
      ASSERT_TRUE(Decoded(viewer));
    }
    ASSERT_FALSE(viewer->IsEditMode()) << c.picture;
    Key(viewer, c.key, Qt::ControlModifier);
    ASSERT_TRUE(viewer->IsEditMode()) << c.picture;
    EXPECT_TRUE(viewer->IsLeaveWhenDone()) << c.picture;
    std::vector<std::string> calls = factory_.last->calls;
    const auto reset = std::find(calls.rbegin(), calls.rend(), "Reset");
    ASSERT_NE(reset, calls.rend()) << c.picture;
    // The log may hold several resets, and only the part from the last one counts. A reverse
    // iterator's base() points one past its element, so base() - 1 is that Reset: from Reset,
    // Attach 0 554, Reset, Open EXPOSURE -1 the last two remain. The editor's own log is
    // untouched, as calls is a copy.
    calls.erase(calls.begin(), reset.base() - 1);
    EXPECT_EQ(calls, c.calls) << c.picture;
    // In edit mode both are off; the operation's end leaves edit mode.
    EXPECT_FALSE(Enabled(viewer, VIEWER_TOOLS_RESIZEIMAGE));
    EXPECT_FALSE(Enabled(viewer, VIEWER_TOOLS_ADJUSTEXPOSURE));
    factory_.last->Host()->EndEditOperation();
    EXPECT_FALSE(viewer->IsEditMode()) << c.picture;
  }
}

TEST_F(ViewerEditTest, TheEditorsProgressAndUndoGoThroughTheHost) {
  EditorFactorySlot() = &factory_;
  Viewer* viewer = Show({"quarters.png"});
  ASSERT_TRUE(viewer->EnterEditMode());
  RecordingEditor* editor = factory_.last;
  IHostAppCB* host = editor->Host();

  // In a dialog: Cancel answers 0 and ends the progress.
  EXPECT_EQ(host->BeginProgress(1), 1);
  EXPECT_TRUE(viewer->IsEditBusy());
  ASSERT_NE(viewer->GetEditProgressDialog(), nullptr);
  EXPECT_EQ(host->ReportProgress(0, 3, 10), 1);
  EXPECT_EQ(viewer->GetEditProgressDialog()->GetPosition(), 3);
  viewer->GetEditProgressDialog()->Cancel();
  // Cancelling takes effect at the next report, which answers 0 and removes the dialog. The dialog
  // is fetched anew each time, since a kept pointer would not survive this.
  EXPECT_EQ(host->ReportProgress(0, 4, 10), 0);
  EXPECT_EQ(viewer->GetEditProgressDialog(), nullptr);
  EXPECT_FALSE(viewer->IsEditBusy());
  // In the status bar's progress pane, which moves in steps of more than 2 %.
  host->BeginProgress(0);
  QProgressBar* pane = viewer->GetViewerStatusBar()->GetPaneProgressBar(6);
  ASSERT_NE(pane, nullptr);
  host->ReportProgress(0, 1, 2);
  // The pane counts in ten-thousandths, so 1 of 2 is 5000. The next report, 101 of 200, would be
  // 5050, only half a percent further, and so the bar does not move.
  EXPECT_EQ(pane->value(), 5000);
  host->ReportProgress(0, 101, 200);
  EXPECT_EQ(pane->value(), 5000);
  host->EndProgress();

  // Two filters, then undo and redo from the editor: the editor gets each step.
  editor->ApplyNegative(1);
  EXPECT_TRUE(viewer->IsEditOperationOpen());  // kept editing
  editor->ApplyNegative(0);
  EXPECT_EQ(host->GetUndoCount(), 2);
  host->Undo();
  EXPECT_EQ(Pixels(*editor->Image()), Pixels(*viewer->GetHistory().GetCurrentDib()));
  // One filter is still applied after the first undo, so the tab carries its name; after the
  // second undo none is left and the text is empty.
  EXPECT_EQ(editor->tabText, "底片");
  host->Undo();
  EXPECT_EQ(Pixels(*editor->Image()), kLoaded);
  EXPECT_EQ(editor->tabText, "");
  EXPECT_TRUE(host->CanRedo());
  host->Redo();
  EXPECT_EQ(host->GetUndoCount(), 1);
  // 17 is the fixed preview level of the recording editor, so the host must be asking the editor
  // rather than giving a zoom of its own.
  EXPECT_EQ(host->GetZoomLevel(), 17);

  // The edit cursors follow what the editor says lies under the pointer.
  host->UpdateCursor(0, 15, 5);
  // The cursor is copied before the next call replaces it on the widget, so the two pictures can
  // be compared afterwards.
  const QCursor first = editor->GetViewTabManager()->cursor();
  host->UpdateCursor(0, 25, 5);
  EXPECT_EQ(first.hotSpot(), QPoint(8, 8));
  EXPECT_FALSE(first.pixmap().toImage() ==
               editor->GetViewTabManager()->cursor().pixmap().toImage());
  EXPECT_TRUE(viewer->LeaveEditMode());
}

}  // namespace
