// The display control's mouse handling: selecting, resizing by handles, panning, the tools,
// auto-scrolling, the cursor for what a click would do, and what the host hears.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include "double_click.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

using plugins::ImageView;
using Kind = plugins::ImageView::CursorKind;

// Counts the hooks a finished selection and a click inside it call.
class CountingView : public ImageView {
 public:
  using ImageView::ImageView;
  void OnSelectionMade() override { ++made; }
  void OnClickInSelection() override { ++clicks; }
  int made = 0;
  int clicks = 0;
};

// The host is declared first because members are built in order and the view takes the host's
// address. The view is a plain pointer that nothing here deletes; it goes with the host.
struct Shown {
  RecordingHost host;
  CountingView* view;
  // A picture of w x h in a 60 x 40 window: scrollable when larger.
  Shown(int w, int h) : host(60, 40), view(new CountingView(&host)) {
    view->SetImage(PatternImage(w, h));
    view->SetSelectionEnabled(true);
    view->UpdateScrollRange();
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// A distance that surely counts as a drag, whatever drag distance the platform sets. With Qt's
// default of 10 it is 25, so (5 + 25, 6 + 25) still lies inside a 60 x 40 window.
int Far() {
  return 2 * QApplication::startDragDistance() + 5;
}

TEST(ImageViewMouse, ADragMakesASelectionInImageCoordinates) {
  Shown s(60, 40);  // not scrollable: a left drag selects
  // The first move passes the drag distance, the second sets the final corner. At scale one and
  // unscrolled, window and image coordinates agree, and right and bottom are the drop point
  // itself, 40 and 30, with nothing added.
  LeftDrag(s.view, QPoint(5, 6), {QPoint(5 + Far(), 6 + Far()), QPoint(40, 30)});
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{5, 6, 40, 30}))
      << Show(s.view->GetSelectionRect(1));
  EXPECT_EQ(s.view->made, 1);
  EXPECT_FALSE(s.view->IsSelecting());
}

TEST(ImageViewMouse, ADragEndingWithinTwoPixelsClearsTheSelection) {
  Shown s(60, 40);
  // An earlier selection has to be there, because the empty rectangle expected below would
  // otherwise also result from a drag that did nothing.
  s.view->SetSelectionRect(RECT{30, 20, 50, 35});
  // Out past the drag distance and back: what is left is 2 pixels wide.
  LeftDrag(s.view, QPoint(5, 6), {QPoint(5 + Far(), 6 + Far()), QPoint(7, 8)});
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{0, 0, 0, 0}))
      << Show(s.view->GetSelectionRect(1));
  EXPECT_EQ(s.view->made, 0);
}

TEST(ImageViewMouse, ClicksInsideAndOutsideTheSelection) {
  Shown s(60, 40);
  s.view->SetSelectionRect(RECT{10, 10, 30, 30});
  // With no moves in the list this is a press and release in place.
  LeftDrag(s.view, QPoint(20, 20), {});
  EXPECT_EQ(s.view->clicks, 1);
  EXPECT_FALSE(SameRect(s.view->GetSelectionRect(1), RECT{0, 0, 0, 0}));
  LeftDrag(s.view, QPoint(50, 35), {});
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{0, 0, 0, 0}));
}

TEST(ImageViewMouse, OnAScrollableImageADragPansAndShiftDragSelects) {
  Shown s(200, 150);
  ASSERT_TRUE(s.view->IsScrollable());
  // The range is 200 - 60 by 150 - 40, that is 140 by 110, so from (50, 50) no clamping can hide a
  // wrong distance.
  s.view->ScrollBy(50, 50);
  LeftDrag(s.view, QPoint(30, 20), {QPoint(25, 18), QPoint(10, 12)});
  // The picture follows the pointer, so the scroll position moves against it: x from 30 to 10
  // gives 50 + 20, y from 20 to 12 gives 50 + 8.
  EXPECT_EQ(s.view->GetScrollPos().x, 70);
  EXPECT_EQ(s.view->GetScrollPos().y, 58);
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{0, 0, 0, 0}));

  LeftDrag(s.view, QPoint(10, 10), {QPoint(10 + Far(), 10 + Far()), QPoint(40, 30)},
           Qt::ShiftModifier);
  EXPECT_EQ(s.view->GetScrollPos().x, 70);
  EXPECT_EQ(s.view->GetScrollPos().y, 58);
  // The band (10, 10)-(40, 30) of the window, shifted by the scroll position.
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{80, 68, 110, 88}))
      << Show(s.view->GetSelectionRect(1));
}

TEST(ImageViewMouse, ACornerHandleDraggedPastTheOppositeCornerStaysThatCorner) {
  struct Case {
    QPoint grab;     // a handle of the selection (10, 10)-(30, 30)
    QPoint to;       // where it is dropped
    RECT selection;  // what results
  };
  // The side opposite the grabbed handle stays fixed. Corner (30, 30) dropped at (5, 5) leaves
  // (10, 10) as the new bottom right. Handle 1 dropped at (45, 12) crosses the right edge but not
  // the bottom, so 30 becomes the left side and 12 the top. Handle 7 changes one horizontal edge,
  // and left and right stay 10 and 30.
  const Case cases[] = {
      {QPoint(30, 30), QPoint(5, 5), RECT{5, 5, 10, 10}},      // 8 past 1
      {QPoint(10, 10), QPoint(45, 12), RECT{30, 12, 45, 30}},  // 1 past 3
      {QPoint(20, 30), QPoint(20, 5), RECT{10, 5, 30, 10}},    // 7 past 2
  };
  for (const Case& c : cases) {
    Shown s(200, 150);  // large enough for every drop point
    s.view->SetHandlesShown(true);
    s.view->SetSelectionMode(true);  // drags change the selection instead of panning
    s.view->SetSelectionRect(RECT{10, 10, 30, 30});
    LeftDrag(s.view, c.grab, {c.to});
    const RECT want = c.selection;
    EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), want))
        << "grab " << c.grab.x() << "," << c.grab.y() << " got "
        << Show(s.view->GetSelectionRect(1)) << " want " << Show(want);
  }
}

TEST(ImageViewMouse, TheGrabbedHandleIsRenamedWhenTheRectangleTurnsOver) {
  Shown s(200, 150);
  s.view->SetHandlesShown(true);
  s.view->SetSelectionMode(true);
  s.view->SetSelectionRect(RECT{10, 10, 30, 30});
  // The first button argument is the one that changed, the second the buttons still held. A move
  // therefore passes NoButton with LeftButton held, and the release passes LeftButton with nothing
  // held.
  SendMouse(s.view, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(s.view->GetGrabbedHandle(), 8);
  // x crosses the left edge at 10 while y stays on the bottom edge, so 8 turns into 6. The next
  // move crosses the top edge at 10 as well and turns 6 into 1.
  SendMouse(s.view, QEvent::MouseMove, QPoint(5, 30), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(s.view->GetGrabbedHandle(), 6);  // now the bottom-left corner
  SendMouse(s.view, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(s.view->GetGrabbedHandle(), 1);
  EXPECT_EQ(s.view->GetCursorKind(), Kind::SizeNWSE);
  SendMouse(s.view, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(SameRect(s.view->GetSelectionRect(1), RECT{5, 5, 10, 10}));
}

TEST(ImageViewMouse, AutoScrollStartsAtTheEdgeWhileSelecting) {
  Shown s(400, 300);
  s.view->SetToolSelect();
  SendMouse(s.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(s.view, QEvent::MouseMove, QPoint(10 + Far(), 10 + Far()), Qt::NoButton,
            Qt::LeftButton);
  EXPECT_FALSE(s.view->HasTimer(plugins::kAutoScrollTimer));
  SendMouse(s.view, QEvent::MouseMove, QPoint(59, 20), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(s.view->HasTimer(plugins::kAutoScrollTimer));
  // One tick with the pointer at the right edge scrolls by a fortieth of the width.
  QCursor::setPos(s.view->mapToGlobal(QPoint(59, 20)));
  // A platform may refuse to move the pointer, so the tick is checked only where the pointer
  // really arrived. OnTimer is called directly, which spares a wait for the real timer.
  if (s.view->mapFromGlobal(QCursor::pos()) == QPoint(59, 20)) {
    s.view->OnTimer(plugins::kAutoScrollTimer);
    // Integer division: 60 / 40 is 1 pixel for one tick. y 20 is halfway down the window, so the
    // vertical position stays.
    EXPECT_EQ(s.view->GetScrollPos().x, 60 / 40);
    EXPECT_EQ(s.view->GetScrollPos().y, 0);
  }
  SendMouse(s.view, QEvent::MouseButtonRelease, QPoint(59, 20), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(s.view->HasTimer(plugins::kAutoScrollTimer));
}

TEST(ImageViewMouse, InTheZoomToolTheRightButtonPansAndTheMagnifierShows) {
  Shown s(200, 150);
  s.view->SetToolZoom();
  SendMouse(s.view, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(s.view->GetCursorKind(), Kind::Magnifier);
  // The left button neither pans nor selects in this tool.
  LeftDrag(s.view, QPoint(30, 20), {QPoint(30 - Far(), 20 - Far())});
  // The drag went left and up, which would raise the scroll position if it panned. The other
  // direction would prove nothing, since the position is already 0 and cannot fall.
  EXPECT_EQ(s.view->GetScrollPos().x, 0);
  EXPECT_FALSE(s.view->IsSelecting());
  SendMouse(s.view, QEvent::MouseButtonPress, QPoint(30, 20), Qt::RightButton, Qt::RightButton);
  SendMouse(s.view, QEvent::MouseMove, QPoint(20, 15), Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(s.view->GetScrollPos().x, 10);
  EXPECT_EQ(s.view->GetScrollPos().y, 5);
  EXPECT_TRUE(s.view->WasScrolledInTool());
  EXPECT_EQ(s.view->GetCursorKind(), Kind::Magnifier);
  SendMouse(s.view, QEvent::MouseButtonRelease, QPoint(20, 15), Qt::RightButton, Qt::NoButton);
}

TEST(ImageViewMouse, TheCursorSaysWhatAClickWouldDo) {
  struct Case {
    const char* what;
    int w, h;  // picture size in the 60 x 40 window
    bool selectionEnabled;
    int tool;  // 0 none, 1 select, 2 zoom
    UINT keys;
    bool hide;
    QPoint at;
    Kind kind;
  };
  // Where something is selected it is (10, 10)-(30, 30), so the point decides: (5, 5) lies
  // outside, (15, 15) inside, (30, 10) on the top right handle and (20, 30) on the bottom middle
  // one.
  const Case cases[] = {
      {"small picture", 30, 20, false, 0, 0, false, {5, 5}, Kind::Arrow},
      {"scrollable", 200, 150, false, 0, 0, false, {5, 5}, Kind::OpenHand},
      {"panning", 200, 150, false, 0, plugins::MK_LBUTTON, false, {5, 5}, Kind::ClosedHand},
      {"shift selects", 200, 150, true, 0, plugins::MK_SHIFT, false, {5, 5}, Kind::Cross},
      {"selection tool", 200, 150, true, 1, 0, false, {5, 5}, Kind::Cross},
      {"over the selection", 200, 150, false, 0, 0, false, {15, 15}, Kind::Magnifier},
      {"zoom tool", 30, 20, false, 2, 0, false, {5, 5}, Kind::Magnifier},
      {"over a handle", 200, 150, true, 1, 0, false, {30, 10}, Kind::SizeNESW},
      {"side handle", 200, 150, true, 1, 0, false, {20, 30}, Kind::SizeNS},
      {"hidden", 200, 150, false, 0, 0, true, {5, 5}, Kind::None},
      {"hidden, a key down", 200, 150, false, 0, plugins::MK_CONTROL, true, {5, 5}, Kind::OpenHand},
  };
  for (const Case& c : cases) {
    Shown s(c.w, c.h);
    s.view->SetSelectionEnabled(c.selectionEnabled);
    if (c.tool == 1) s.view->SetToolSelect();
    if (c.tool == 2) s.view->SetToolZoom();
    s.view->SetHideCursor(c.hide);
    s.view->SetHandlesShown(true);
    if (!c.hide) s.view->SetSelectionRect(RECT{10, 10, 30, 30});
    // The panning case presses first, so that the move arrives in the middle of a drag. Calling
    // the handlers directly passes exactly the key mask of the case.
    if (c.keys & plugins::MK_LBUTTON) s.view->OnButtonDown(c.at.x(), c.at.y(), c.keys);
    s.view->OnMouseMove(c.at.x(), c.at.y(), c.keys);
    EXPECT_EQ(s.view->GetCursorKind(), c.kind) << c.what;
  }
  // With the cursor hidden, nothing selected and no key: none at all.
  Shown s(30, 20);
  s.view->SetHideCursor(true);
  s.view->OnMouseMove(5, 5, 0);
  EXPECT_EQ(s.view->GetCursorKind(), Kind::None);
  EXPECT_EQ(s.view->cursor().shape(), Qt::BlankCursor);
  // The control key brings the cursor back as in the table, but as an arrow: this picture is
  // smaller than the window, so there is nothing to pan.
  s.view->OnMouseMove(5, 5, plugins::MK_CONTROL);
  EXPECT_EQ(s.view->GetCursorKind(), Kind::Arrow);
}

TEST(ImageViewMouse, DoubleClickAndTheRightButtonTellTheHost) {
  Shown s(30, 20);
  s.view->SetDlgCtrlID(1234);
  picora::test::DoubleClick(s.view, Qt::LeftButton, QPoint(5, 6));
  ASSERT_EQ(s.host.Count(ui::WM_NOTIFY), 1);
  const auto dbl = s.host.messages.back();
  EXPECT_EQ(dbl.code, ui::NM_DBLCLK);
  EXPECT_EQ(dbl.wParam, WPARAM(1234));

  s.host.messages.clear();
  SendMouse(s.view, QEvent::MouseButtonPress, QPoint(7, 8), Qt::RightButton, Qt::RightButton);
  ASSERT_EQ(s.host.Count(ui::WM_NOTIFY), 1);
  EXPECT_EQ(s.host.messages.back().code, ui::NM_RCLICK);
  SendMouse(s.view, QEvent::MouseButtonRelease, QPoint(7, 8), Qt::RightButton, Qt::NoButton);
  ASSERT_EQ(s.host.Count(ui::WM_CONTEXTMENU), 1);
  const QPoint g = s.view->mapToGlobal(QPoint(7, 8));
  // The position is in screen coordinates, x in the low 16 bits and y in the high 16. The casts to
  // WORD keep the low 16 bits, so a negative coordinate still compares equal.
  EXPECT_EQ(s.host.messages.back().lParam, LPARAM(MAKELONG(WORD(g.x()), WORD(g.y()))));
}

TEST(ImageViewMouse, TheCursorsHaveTheirOwnPictures) {
  for (UINT id : {3201u, 3202u, 3203u, 3204u}) {
    const QCursor c = ImageView::LoadViewCursor(id);
    // A QCursor made from a standard shape reports that shape, so BitmapCursor shows that a
    // picture was really loaded.
    EXPECT_EQ(c.shape(), Qt::BitmapCursor) << id;
    EXPECT_FALSE(c.pixmap().isNull()) << id;
  }
}

}  // namespace
}  // namespace picora::test
