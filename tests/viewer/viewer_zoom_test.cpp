// The viewer's zoom and view tools in a real window over real pictures: zoom steps and fit
// modes through their commands, pan lock from picture to picture, the zoom tool's click, the
// selection fitted into the window, the Zoom To dialog's range, the mouse and wheel rules,
// the resampling cycle, and the comparator's view in a pane of its own.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <string>

#include "foundation/util/format_helpers.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/menu.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/vimage_view.h"
#include "viewer/zoom_steps.h"
#include "viewer/zoom_to_dlg.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using namespace viewer;

// A viewer that notes drags of its item instead of running one.
class DragNotingViewer : public Viewer {
 public:
  using Viewer::Viewer;
  // Counts the call and returns without calling the base class, so a test can tell from the number
  // whether a gesture was taken as a drag.
  void DragCurrentItem() override { ++drags; }
  int drags = 0;
};

// The button is the one that caused the event and held is the state after it: a press names the
// button in both, a release leaves it out of held, and a move passes NoButton with the button
// still held. The point is in the target's own coordinates. sendEvent delivers before it returns,
// so callers can check the result on the next line.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, keys);
  QApplication::sendEvent(target, &event);
}

// The delta goes in as the vertical angle, where 120 is one notch of a common wheel and a positive
// value turns away from the user. The pixel delta stays null, as with a plain mouse.
void SendWheel(QWidget* target, int delta, Qt::KeyboardModifiers keys) {
  const QPoint at = target->rect().center();
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

class ViewerZoomTest : public ViewerWindowFixture {
 protected:
  // Writes a one-colour picture through the fixture's Convert, in the format the name's extension
  // selects. The path is put between single quotes, so a name must not contain one. The path is
  // returned even when the conversion fails, and the failure is then recorded by the EXPECT.
  fs::path Picture(const std::string& name, int width, int height, const QColor& colour) {
    const fs::path file = folder_ / name;
    EXPECT_TRUE(Convert("-size " + std::to_string(width) + "x" + std::to_string(height) +
                        " xc:" + Rgb(colour) + " '" + file.string() + "'"));
    return file;
  }
  // A viewer showing the pictures, the first one decoded.
  template <class V = Viewer>
  V* Show(const std::vector<fs::path>& files, int width = 800, int height = 600) {
    // EXPECT is used throughout because the ASSERT macros return without a value and cannot stand
    // in a function that returns a pointer. A test therefore gets its viewer even when loading or
    // decoding failed.
    V* viewer = MakeViewer<V>(width, height);
    viewer->show();
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  }
  // The factor is a plain ratio, 1.0 for 100 %, while the status bar pane below gives the same
  // zoom as percent text, with a leading asterisk while the zoom is locked.
  static double Zoom(Viewer* viewer) { return viewer->GetView()->GetZoom(); }
  static std::string ZoomPane(Viewer* viewer) {
    return viewer->GetViewerStatusBar()->GetPaneText(5);
  }

  // GoogleTest builds a new fixture object for each test, so the tests can use picture names
  // without meeting one another's files.
  fs::path folder_ = picora::test::MakeTempDir("viewer-zoom");
};

// ---------------------------------------------------------------- steps and fits

TEST_F(ViewerZoomTest, StepsGoThroughTheTableAndStopAtItsEnds) {
  Viewer* viewer = Show({Picture("a.jpg", 400, 300, QColor(200, 40, 40))});
  viewer->SendCommand(VIEWER_ZOOM_100);
  EXPECT_EQ(viewer->GetZoomMode(), kZoomActualSize);
  EXPECT_EQ(Checked(viewer, VIEWER_ZOOM_100), 1);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 1.0);
  // Going to 100 % first gives the steps a known start, independent of the fit chosen on loading.
  // From there the next step up is 150 % and the next one down is 70 %.
  viewer->SendCommand(VIEWER_ZOOM_IN);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 1.5);
  EXPECT_EQ(ZoomPane(viewer), "150%");
  // A step marks the zoom as the user's own, and the 100 % command takes that mark away again, so
  // the command is sent between the two checks.
  EXPECT_TRUE(viewer->IsZoomChangedByUser());
  viewer->SendCommand(VIEWER_ZOOM_100);
  EXPECT_FALSE(viewer->IsZoomChangedByUser());
  viewer->SendCommand(VIEWER_ZOOM_OUT);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 0.7);

  // Ctrl and the wheel zoom: towards the user out, away from the user in.
  SendWheel(viewer, -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 0.5);
  SendWheel(viewer, 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 0.7);

  // 100.0 is 10000 %, the last step, and 0.01 further down is 1 %, the first. At each end just the
  // command that would leave the table is disabled.
  viewer->SetZoomFactor(100.0, true);
  EXPECT_FALSE(Enabled(viewer, VIEWER_ZOOM_IN));
  EXPECT_TRUE(Enabled(viewer, VIEWER_ZOOM_OUT));
  viewer->SendCommand(VIEWER_ZOOM_IN);  // disabled: not run
  EXPECT_DOUBLE_EQ(Zoom(viewer), 100.0);
  viewer->SetZoomFactor(0.01, true);
  EXPECT_TRUE(Enabled(viewer, VIEWER_ZOOM_IN));
  EXPECT_FALSE(Enabled(viewer, VIEWER_ZOOM_OUT));
}

TEST_F(ViewerZoomTest, FitCommandsFitTheImageWindowAndCheckTheirMode) {
  Viewer* viewer = Show({Picture("wide.jpg", 1600, 600, QColor(40, 200, 40))});
  struct Case {
    UINT command;
    int mode;
  } cases[] = {{VIEWER_ZOOM_WIDTH, kZoomFitWidth},
               {VIEWER_ZOOM_HEIGHT, kZoomFitHeight},
               {VIEWER_ZOOM_AUTO, kZoomFitImage}};
  for (const Case& c : cases) {
    // The expectation is worked out before the command is sent, because the current zoom is one of
    // its inputs and the command changes it. The last two flags allow shrinking but no enlarging
    // beyond 100 %. An area 800 wide would give 800 / 1600 = 0.5 for the width mode.
    const QWidget* area = viewer->GetImageWindow();
    const std::optional<double> expected = FitZoomFactor(
        {c.mode, 1600, 600, area->width(), area->height(), Zoom(viewer), true, false});
    viewer->SendCommand(c.command);
    EXPECT_EQ(viewer->GetZoomMode(), c.mode);
    ASSERT_TRUE(expected);
    EXPECT_DOUBLE_EQ(Zoom(viewer), *expected) << c.command;
    // All three commands are looked at after each switch, so a check mark left behind by the
    // previous mode fails the test.
    for (const Case& other : cases)
      EXPECT_EQ(Checked(viewer, other.command), other.command == c.command ? 1 : 0);
  }
  // The window grows: the fit follows it.
  viewer->resize(1000, 700);
  // The new size may reach the image window only after further events, so the zoom is polled. The
  // loop above ended in the fit-image mode, hence the smaller of the two ratios. At this width the
  // ratio stays below 1, so the 100 % limit plays no part.
  EXPECT_TRUE(PumpUntil(
      [&] {
        const QWidget* area = viewer->GetImageWindow();
        return std::abs(Zoom(viewer) - std::min(area->width() / 1600.0, area->height() / 600.0)) <
               1e-9;
      },
      5000));
}

TEST_F(ViewerZoomTest, PanLockCentresTheSameFractionOfTheNextPicture) {
  // The twelve colours of the three pictures all differ, so one pixel tells both which picture is
  // shown and which quarter of it. Index 3 is the bottom right quarter.
  const QColor first[4] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(30, 30, 230),
                           QColor(230, 230, 30)};
  const QColor second[4] = {QColor(230, 30, 230), QColor(30, 220, 220), QColor(250, 250, 250),
                            QColor(20, 20, 20)};
  const QColor third[4] = {QColor(120, 60, 0), QColor(0, 120, 60), QColor(60, 0, 120),
                           QColor(240, 140, 40)};
  ASSERT_TRUE(MakeQuarters(folder_ / "q1.jpg", 4000, 3000, first));
  ASSERT_TRUE(MakeQuarters(folder_ / "q2.jpg", 4000, 3000, second));
  ASSERT_TRUE(MakeQuarters(folder_ / "q3.jpg", 2000, 1500, third));
  Viewer* viewer = Show({folder_ / "q1.jpg", folder_ / "q2.jpg", folder_ / "q3.jpg"});
  viewer->SendCommand(VIEWER_ZOOM_100);
  for (int i = 0; i < 3; ++i) viewer->SendCommand(VIEWER_ZOOM_IN);
  ASSERT_DOUBLE_EQ(Zoom(viewer), 3.0);
  ASSERT_TRUE(Decoded(viewer));
  // To the lower right: the view's middle shows the bottom right quarter.
  POINT far{1 << 20, 1 << 20};
  // The target of 1048576 lies far beyond the picture, which measures 12000 x 9000 at 300 %, so
  // the scroll has to end at the limit of its range. In a view 800 wide the middle is then at
  // 12000 - 400 = 11600, well inside the right half.
  viewer->GetView()->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, LPARAM(&far));
  const QPoint middle = viewer->GetView()->rect().center();
  EXPECT_TRUE(Near(ViewColour(viewer, middle), first[3]));
  // Taken before the lock is switched on, as the reference for the next picture.
  const POINT centre = viewer->GetViewCentre();

  viewer->SendCommand(VIEWER_PANLOCK);
  EXPECT_TRUE(viewer->IsPanLocked());
  // Locking the pan also locks the zoom, which the mode and the asterisk in the status bar both
  // show.
  EXPECT_EQ(viewer->GetZoomMode(), kZoomLock);
  EXPECT_EQ(Checked(viewer, VIEWER_PANLOCK), 1);
  EXPECT_EQ(ZoomPane(viewer), "*300%");

  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_DOUBLE_EQ(Zoom(viewer), 3.0);
  const POINT next = viewer->GetViewCentre();
  // Both pictures have the same size and zoom, so the same fraction gives the same centre. Two
  // pixels are allowed for rounding on the way through the fraction.
  EXPECT_LE(std::abs(next.x - centre.x), 2);
  EXPECT_LE(std::abs(next.y - centre.y), 2);
  EXPECT_TRUE(Near(ViewColour(viewer, middle), second[3]))
      << ViewColour(viewer, middle).name().toStdString();

  // A smaller picture keeps the fraction and stays within its own range.
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  // At 300 % this picture is 6000 wide. The centre fraction 11600 / 12000 would put a view 800
  // wide at 5800 - 400 = 5400, but the range ends at 5200, so the position has to be limited. A
  // range above zero shows that there is something to scroll at all.
  const POINT range = viewer->GetView()->GetScrollRange();
  const POINT scroll = viewer->GetView()->GetScrollPos();
  EXPECT_GT(range.x, 0);
  EXPECT_LE(scroll.x, range.x);
  EXPECT_LE(scroll.y, range.y);
  EXPECT_TRUE(Near(ViewColour(viewer, middle), third[3]));

  // Off again: zoom lock stays.
  viewer->SendCommand(VIEWER_PANLOCK);
  EXPECT_FALSE(viewer->IsPanLocked());
  EXPECT_EQ(viewer->GetZoomMode(), kZoomLock);
  EXPECT_EQ(Checked(viewer, VIEWER_ZOOM_LOCK), 1);
}

// ---------------------------------------------------------------- tools

TEST_F(ViewerZoomTest, TheZoomToolZoomsOneStepAtTheClickedPoint) {
  const QColor q[4] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(30, 30, 230),
                       QColor(230, 230, 30)};
  ASSERT_TRUE(MakeQuarters(folder_ / "tool.jpg", 1200, 900, q));
  Viewer* viewer = Show({folder_ / "tool.jpg"});
  viewer->SendCommand(VIEWER_ZOOM_MODE);
  EXPECT_EQ(Checked(viewer, VIEWER_ZOOM_MODE), 1);
  // The chosen tool is also kept in the viewer options, where 2 stands for the zoom tool.
  EXPECT_EQ(options->GetViewerOptions().Access()->viewTool, 2);
  viewer->SendCommand(VIEWER_ZOOM_100);
  plugins::ImageView* view = viewer->GetView();
  // The click is off the middle on purpose: a zoom about the view's middle would otherwise give
  // the same result as one about the clicked point.
  const QPoint click(view->width() / 2 + 40, view->height() / 2 + 30);
  const POINT scroll = view->GetScrollPos();
  // View position plus scroll, divided by the zoom of 1.0, gives the point in picture pixels. It
  // must be computed before the click, which changes both scroll and zoom.
  const QPointF imagePoint((click.x() + scroll.x) / 1.0, (click.y() + scroll.y) / 1.0);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 1.5);
  EXPECT_TRUE(viewer->IsZoomChangedByUser());
  // That point of the picture now lies in the middle of the view.
  const POINT now = view->GetScrollPos();
  // Picture point times zoom minus scroll leads back to the view. With a view 800 wide and scroll
  // 0, the click at 440 moves to 660 at 150 %, so the scroll must become 260 to put it at 400.
  EXPECT_NEAR(imagePoint.x() * 1.5 - now.x, view->width() / 2.0, 1.5);
  EXPECT_NEAR(imagePoint.y() * 1.5 - now.y, view->height() / 2.0, 1.5);
  // A right click in the zoom tool zooms out again.
  SendMouse(view, QEvent::MouseButtonPress, click, Qt::RightButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseButtonRelease, click, Qt::RightButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(Zoom(viewer), 1.0);
}

TEST_F(ViewerZoomTest, ASelectionIsFittedIntoTheWindow) {
  Viewer* viewer = Show({Picture("select.jpg", 1200, 900, QColor(40, 40, 200))});
  viewer->SendCommand(VIEWER_SELECT_MODE);
  EXPECT_EQ(Checked(viewer, VIEWER_SELECT_MODE), 1);
  viewer->SendCommand(VIEWER_ZOOM_100);
  plugins::ImageView* view = viewer->GetView();
  const QPoint from(100, 80), to(300, 230);
  SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, from + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  const RECT selection = view->GetSelectionRect(1);
  // An empty rectangle counts as one pixel for SelectionZoomFactor and would ask for the largest
  // zoom, so the test stops here if the drag selected nothing.
  ASSERT_GT(selection.right, selection.left);
  // Box and selection are both read before the command, which clears the selection. A selection of
  // 200 x 150 pixels in a box of 800 x 600 would give 4.0.
  const SIZE box = viewer->GetFitBox(false);
  const double expected = SelectionZoomFactor(box.cx, box.cy, selection);

  viewer->SendCommand(VIEWER_ZOOM_TO_SELECTION);
  EXPECT_DOUBLE_EQ(Zoom(viewer), expected);
  EXPECT_TRUE(viewer->IsZoomChangedByUser());
  const RECT after = view->GetSelectionRect(1);
  EXPECT_EQ(after.right - after.left, 0);  // the selection is used up
  // The selection's middle is in the middle of the view.
  const POINT scroll = view->GetScrollPos();
  const double cx = (selection.left + selection.right) / 2.0 * expected - scroll.x;
  const double cy = (selection.top + selection.bottom) / 2.0 * expected - scroll.y;
  EXPECT_NEAR(cx, view->width() / 2.0, 1.5);
  EXPECT_NEAR(cy, view->height() / 2.0, 1.5);

  // The zoom area: the next drag is fitted as soon as it is made.
  viewer->SendCommand(VIEWER_ZOOM_100);
  // With the scroll tool active a left drag does not belong to the select tool, so the zoom has to
  // come from the pending zoom area. That state lasts for one drag and ends with the release.
  viewer->SendCommand(VIEWER_SCROLL_MODE);
  viewer->SendCommand(VIEWER_ZOOM_AREA);
  EXPECT_TRUE(viewer->IsZoomAreaPending());
  SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, from + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(viewer->IsZoomAreaPending());
  EXPECT_GT(Zoom(viewer), 1.0);
}

TEST_F(ViewerZoomTest, ZoomToRefusesPercentagesOutsideItsRange) {
  Viewer* viewer = Show({Picture("to.jpg", 400, 300, QColor(200, 200, 40))});
  std::vector<int> selected;
  // The command below does not return until the modal dialog closes, so this must be queued before
  // it is sent. It then runs inside the dialog's own event loop, where the dialog is the active
  // modal widget.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<CZoomToDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    auto* combo = dialog->GetDlgItem<ui::ComboBox>(IDC_ZOOM_PERCENT);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetCount(), ZoomStepCount);
    // The two texts lie just outside the range 1 to 10000. Each is refused with a message, the
    // dialog stays open, and the list moves to the nearer end: the first entry for 0, the last for
    // 10001.
    for (const char* text : {"0", "10001"}) {
      combo->SetWindowText(text);
      dialog->OnOK();
      selected.push_back(combo->GetCurSel());
      EXPECT_TRUE(dialog->isVisible());
    }
    combo->SetWindowText("250");
    // With the lock box checked the typed value ends in the zoom lock mode, which is why the pane
    // shows 250 % with an asterisk.
    dialog->CheckDlgButton(IDC_ZOOM_LOCK, 1);
    dialog->OnOK();
  });
  // Emptied first, so that the comparison sees just the messages raised by this dialog.
  boxes.clear();
  viewer->SendCommand(VIEWER_ZOOM_TO);
  const std::string refused = foundation::FormatResString(958, 1, 10000);
  EXPECT_EQ(boxes, (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(selected, (std::vector<int>{0, ZoomStepCount - 1}));
  EXPECT_DOUBLE_EQ(Zoom(viewer), 2.5);
  EXPECT_EQ(viewer->GetZoomMode(), kZoomLock);
  EXPECT_EQ(ZoomPane(viewer), "*250%");
}

TEST_F(ViewerZoomTest, TheRightButtonDragsOutOrOpensTheMenuAndTheWheelSteps) {
  auto* viewer = Show<DragNotingViewer>({Picture("r1.jpg", 400, 300, QColor(200, 40, 40)),
                                         Picture("r2.jpg", 400, 300, QColor(40, 200, 40))});
  plugins::ImageView* view = viewer->GetView();
  std::vector<UINT> menus;
  // Records the default command of each menu instead of its contents, or 0 if it has none. The
  // lambda refers to the local list, so the previous hook has to be put back before the test ends.
  const ui::PopupMenuHook previous = ui::SetPopupMenuHook([&](QMenu* menu) {
    menus.push_back(menu->defaultAction() ? ui::CommandOf(menu->defaultAction()) : 0);
    return 0u;
  });
  const QPoint at(60, 60);
  // Nine pixels are still a click: the menu opens where the button comes up.
  SendMouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  // The limit holds for each axis by itself: (9, 9) is about 12.7 pixels away in a straight line
  // and is still a click, while 10 pixels along one axis below are a drag.
  SendMouse(view, QEvent::MouseMove, at + QPoint(9, 9), Qt::NoButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseButtonRelease, at + QPoint(9, 9), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(viewer->drags, 0);
  EXPECT_EQ(menus, (std::vector<UINT>{VIEWER_ZOOM_TO_SELECTION}));
  // Ten pixels drag the picture out, and no menu follows.
  SendMouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseMove, at + QPoint(10, 0), Qt::NoButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseButtonRelease, at + QPoint(10, 0), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(viewer->drags, 1);
  EXPECT_EQ(menus.size(), 1u);
  // The select tool pans with the right button instead of dragging out.
  viewer->SendCommand(VIEWER_SELECT_MODE);
  SendMouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::RightButton);
  SendMouse(view, QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(viewer->drags, 1);
  ui::SetPopupMenuHook(previous);

  // The plain wheel steps through the pictures.
  SendWheel(viewer, -120, Qt::NoModifier);
  // Turning the wheel towards the user goes to the next picture, away from the user to the
  // previous one. The index counts from zero.
  EXPECT_EQ(viewer->GetItemState().current, 1);
  SendWheel(viewer, 120, Qt::NoModifier);
  EXPECT_EQ(viewer->GetItemState().current, 0);
}

TEST_F(ViewerZoomTest, TheResamplingLevelCyclesAndTheMenusOfferTheZoom) {
  Viewer* viewer = Show({Picture("level.jpg", 200, 100, QColor(90, 90, 90))});
  // The cycle depends on where it starts, so the level is set first. From 0 it goes to 2, then 1,
  // then back to 0.
  options->GetDisplayOptions().Access()->resampleLevel = 0;
  std::vector<int> levels;
  for (int i = 0; i < 3; ++i) {
    viewer->SendCommand(VIEWER_CYCLE_RESAMPLE_LEVEL);
    levels.push_back(options->GetDisplayOptions().Access()->resampleLevel);
  }
  EXPECT_EQ(levels, (std::vector<int>{2, 1, 0}));
  // Every zoom command stands in the menu bar and the main tool bar holds the steps.
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kViewerMenu, 2, viewer));  // File, Edit, View
  ASSERT_TRUE(menu);
  // Looks one level down, into the submenus, and counts entries whose command lies between the two
  // ids, both included. A command added to that range and to the menu changes the expected 15.
  int found = 0;
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu())
      for (QAction* item : sub->actions())
        if (ui::CommandOf(item) >= VIEWER_PANLOCK && ui::CommandOf(item) <= VIEWER_ZOOM_MODE)
          ++found;
  EXPECT_EQ(found, 15);
  for (UINT id : {VIEWER_ZOOM_IN, VIEWER_ZOOM_OUT, VIEWER_ZOOM_100, VIEWER_ZOOM_AUTO,
                  VIEWER_SCROLL_MODE, VIEWER_SELECT_MODE, VIEWER_ZOOM_MODE})
    EXPECT_TRUE(viewer->GetMainToolBar()->GetAction(id)) << id;
}

// ---------------------------------------------------------------- the comparator's view

class FakePane : public ComparatorPane {
 public:
  // 308 x 208 leaves exactly 300 x 200 once 4 pixels are taken off on each side, which keeps the
  // expected geometry in round numbers.
  explicit FakePane(app::COptions* options) : options_(options) { window.resize(308, 208); }
  QWidget* GetPaneWindow() override { return &window; }
  app::COptions* GetPaneOptions() override { return options_; }
  bool IsScrollSynchronised() override { return synchronised; }
  // Notes the position passed on to the sibling views, so a test can check both how often they
  // were told and what they were told.
  void FollowScroll(int x, int y) override { follows.emplace_back(x, y); }
  void ShowContextMenu(const QPoint&) override { ++menus; }

  QWidget window;
  bool synchronised = false;
  std::vector<QPoint> follows;
  int menus = 0;

 private:
  app::COptions* options_;
};

TEST_F(ViewerZoomTest, TheComparatorsViewSitsInItsPaneAndScrollsItsSiblings) {
  const fs::path file = Picture("pane.jpg", 400, 300, QColor(40, 160, 200));
  FakePane pane(options.get());
  auto* view = new CCImageView(pane);
  auto image = std::make_unique<plugins::Image>(file.c_str());
  ASSERT_TRUE(image->DecodePage(plugins::DecodeParams()));
  // The plain pointer is kept because the unique_ptr is empty after the move. Comparing it later
  // shows that the view holds this very object and not a copy.
  const plugins::Image* held = image.get();
  view->SetImage(std::move(image), plugins::kNoRepaint);
  EXPECT_EQ(view->GetOwnedImage(), held);

  // Half size fits: centred in what the 4-pixel margins leave (300 x 200).
  view->SetZoom(0.5);
  // The zoom must be set first, since the placement depends on the zoomed size. 400 x 300 at half
  // size is 200 x 150, so x is (300 - 200) / 2 = 50 and y is (200 - 150) / 2 = 25.
  view->FitToPane();
  EXPECT_EQ(view->geometry(), QRect(50, 25, 200, 150));
  // Full size does not: the view takes the whole room, 4 pixels from the edges.
  view->SetZoom(1.0);
  view->FitToPane();
  EXPECT_EQ(view->geometry(), QRect(4, 4, 300, 200));
  // The visible part is now 300 x 200 of 400 x 300, which leaves 100 pixels to scroll each way.
  // Starting from 0, 0 makes the sums below exact.
  view->UpdateScrollRange();
  view->ScrollToQuiet(0, 0);

  view->ScrollBy(10, 5);
  EXPECT_TRUE(pane.follows.empty());
  pane.synchronised = true;
  view->ScrollBy(500, 20);  // the siblings follow what was asked, not the clamped position
  ASSERT_EQ(pane.follows.size(), 1u);
  // The first scroll went to (10, 5) without telling anyone. Adding (500, 20) asks for (510, 25),
  // and that is passed on although this view can go no further than 100 across.
  EXPECT_EQ(pane.follows[0], QPoint(510, 25));
  // The quiet scroll moves the view but tells no sibling, even with synchronising on, so the count
  // stays at one.
  view->ScrollToQuiet(30, 40);
  EXPECT_EQ(pane.follows.size(), 1u);
  EXPECT_EQ(view->GetScrollPos().x, 30);
  EXPECT_EQ(view->GetScrollPos().y, 40);

  // Here the press alone opens the menu, unlike in the viewer, where it waits for the release to
  // tell a click from a drag.
  SendMouse(view, QEvent::MouseButtonPress, QPoint(20, 20), Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(pane.menus, 1);
  view->SetImage(nullptr);
  EXPECT_EQ(view->GetOwnedImage(), nullptr);
  // The view was built on the pane, a local that goes away at the end of the test, so the view is
  // deleted while the pane still exists.
  delete view;
}

}  // namespace
