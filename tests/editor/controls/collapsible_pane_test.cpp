/*
 * Tests the table of pane items by itself and then the pane that shows them. The fixture puts a
 * 300 by 400 pane into an exposed window; its tests add groups and windows, paint so that the
 * layout is up to date, send mouse, key, wheel or scroll input, and read back focus, hot item,
 * heights and position. The last tests check header pixels and the colours derived from the
 * system's.
 */
#include "editor/controls/collapsible_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <string>

#include "editor/controls/pane_item_tree.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace editor {
namespace {

// ---- the item tree --------------------------------------------------------------------------

TEST(PaneItemTreeTest, GrowsToTheNextPrimeOnceNineTenthsAreTaken) {
  PaneItemTree tree;
  EXPECT_EQ(tree.BucketCount(), 2729u);
  EXPECT_EQ(tree.Size(), 1u) << "the root";
  int last = 0;
  while (tree.Size() < 2457) last = tree.Add(PaneItemTree::kRootId, nullptr);
  // The root counts as one of the 2457 entries, so 2456 were added and the last id is 3456.
  EXPECT_EQ(last, 1000 + 2456) << "ids from 1000 upward";
  EXPECT_EQ(tree.BucketCount(), 2729u);
  tree.Add(PaneItemTree::kRootId, nullptr);
  // Nine tenths of 2729 is 2456.1. The insertion that found 2456 entries kept the table; this one
  // finds 2457 and enlarges it.
  EXPECT_EQ(tree.BucketCount(), 5471u) << "the insertion finding 2,457 entries rebuilds";
  // The root, with id 1000, and 2457 added items fill the ids 1000 to 3457, and the rebuild must
  // have carried each of them over.
  for (int id = 1000; id <= 1000 + 2457; ++id) ASSERT_NE(tree.Find(id), nullptr) << id;

  EXPECT_EQ(PaneItemTree::BucketCountFor(2), 3u);
  EXPECT_EQ(PaneItemTree::BucketCountFor(2730), 5471u);
  // The result can be smaller than the request: the sizes end at a largest one, so a caller can't
  // rely on getting at least what it asked for.
  EXPECT_EQ(PaneItemTree::BucketCountFor(100000000), 22458671u);
}

TEST(PaneItemTreeTest, RemovingKeepsSiblingIndicesAndTakesDescendants) {
  PaneItemTree tree(3);
  const int a = tree.Add(PaneItemTree::kRootId, nullptr);
  const int b = tree.Add(PaneItemTree::kRootId, nullptr);
  const int c = tree.Add(PaneItemTree::kRootId, nullptr);
  // The last argument names the sibling to insert behind. With 0 the item goes to the end, so the
  // one called first comes last, while a puts the next item directly behind a.
  const int first = tree.Add(PaneItemTree::kRootId, nullptr, 0);
  const int afterA = tree.Add(PaneItemTree::kRootId, nullptr, a);
  const int b1 = tree.Add(b, nullptr);
  const int b2 = tree.Add(b, nullptr);
  EXPECT_EQ(tree.Find(PaneItemTree::kRootId)->children, (std::vector<int>{a, afterA, b, c, first}));
  EXPECT_TRUE(tree.Remove(b));
  EXPECT_EQ(tree.Find(b1), nullptr);
  EXPECT_EQ(tree.Find(b2), nullptr);
  const std::vector<int>& top = tree.Find(PaneItemTree::kRootId)->children;
  EXPECT_EQ(top, (std::vector<int>{a, afterA, c, first}));
  // Each item stores its own place among its siblings, so taking b out has to move c from 3 to 2
  // and first from 4 to 3.
  for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(tree.Find(top[i])->index, int(i));
  EXPECT_FALSE(tree.Remove(PaneItemTree::kRootId));
  EXPECT_FALSE(tree.Remove(b));
  // Eight entries less b, b1 and b2 leave the root, a, afterA, c and first; the two refused
  // removals changed nothing.
  EXPECT_EQ(tree.Size(), 5u);
}

// ---- the pane
// --------------------------------------------------------------------------------------

class PaneTest : public ::testing::Test {
 protected:
  PaneTest() {
    top.resize(300, 400);
    pane = new CCollapsiblePane;
    pane->Create(&top);
    pane->setGeometry(0, 0, 300, 400);
    top.show();
    // ASSERT can't be used in a constructor, so a window that is not exposed in time is reported
    // and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
  }
  // The widget is returned without a parent for the caller to pass to AddWindow; its height is the
  // room it takes in the group.
  QWidget* Window(int height) {
    auto* w = new QWidget;
    w->resize(200, height);
    return w;
  }
  // Paints once, so that the items know where they are.
  void Paint() { pane->repaint(); }
  // Paints first because the item's rectangle is set by painting. The rectangle is in content
  // coordinates, so the scroll position is taken off to get the pane coordinates that mouse events
  // use.
  QPoint HeaderPoint(int id) {
    Paint();
    const RECT& r = pane->ItemOf(id)->GetRect();
    return QPoint(r.left + 20, (r.top + r.bottom) / 2 - pane->GetScrollPos());
  }
  // The pointer moves by placing the cursor, and a place it holds already moves nothing: it
  // goes to the pane's corner first.
  void MoveTo(QPoint at) {
    QTest::mouseMove(pane, QPoint(1, 1));
    QTest::mouseMove(pane, at);
  }
  // A negative delta scrolls down, and 120 is one notch of an ordinary wheel. sendEvent delivers
  // at once, so the new position can be read on the next line.
  void Wheel(int delta) {
    QWheelEvent e(QPointF(50, 50), pane->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &e);
  }

  QWidget top;
  CCollapsiblePane* pane;
};

TEST_F(PaneTest, ACollapsedGroupShowsOnlyItsHeader) {
  const int group = pane->AddGroup("Group", false);
  QWidget* one = Window(40);
  QWidget* two = Window(60);
  pane->AddWindow(group, one);
  pane->AddWindow(group, two);
  Paint();
  const int expanded = pane->GetContentHeight();
  // A margin of 7 above and below, the header, both windows without a gap, and one pixel that only
  // the open group adds: 115 plus the header. Folded, 14 plus the header remain.
  EXPECT_EQ(expanded, 7 + pane->GetHeaderHeight() + 40 + 60 + 1 + 7);
  EXPECT_TRUE(one->isVisible());
  EXPECT_EQ(one->y(), 7 + pane->GetHeaderHeight());
  EXPECT_EQ(two->y(), one->y() + 40);

  pane->SetGroupExpanded(group, false);
  Paint();
  EXPECT_FALSE(pane->IsGroupExpanded(group));
  EXPECT_FALSE(one->isVisible());
  EXPECT_FALSE(two->isVisible());
  EXPECT_EQ(pane->GetContentHeight(), 7 + pane->GetHeaderHeight() + 7);

  // A click on the header opens it again.
  const QPoint header = HeaderPoint(group);
  MoveTo(header);
  QTest::mouseClick(pane, Qt::LeftButton, {}, header);
  Paint();
  EXPECT_TRUE(pane->IsGroupExpanded(group));
  EXPECT_TRUE(one->isVisible());
}

TEST_F(PaneTest, ShortContentKeepsTheRangeAndPositionZero) {
  pane->AddGroup("Only", false);
  const int content = pane->GetContentHeight();
  // The maximum is inclusive, so content of n pixels runs from 0 to n - 1. The page of 400 is
  // larger than that, which leaves no position but 0 for the line and wheel messages below.
  EXPECT_EQ(pane->GetScrollMax(), content - 1);
  EXPECT_EQ(pane->GetScrollPage(), 400);
  pane->SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  Wheel(-120);
  EXPECT_EQ(pane->GetScrollPos(), 0);
}

TEST_F(PaneTest, TheWheelScrollsFiftyPixelsPerMessage) {
  for (int i = 0; i < 3; ++i) pane->AddWindow(pane->AddGroup("G", false), Window(300));
  // The largest position is the one that shows the last pixel at the pane's lower edge. The three
  // windows alone make 900 pixels, so more than 500 remain to scroll and the page step to 450 is
  // not clamped.
  const int bottom = pane->GetContentHeight() - 400;
  ASSERT_GT(bottom, 200);
  Wheel(-120);
  EXPECT_EQ(pane->GetScrollPos(), 50);
  Wheel(-15);
  EXPECT_EQ(pane->GetScrollPos(), 100) << "whatever the delta";
  // Four notches at once still move a single step back, from 100 to 50: only the sign of the delta
  // counts.
  Wheel(480);
  EXPECT_EQ(pane->GetScrollPos(), 50);
  pane->SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(pane->GetScrollPos(), 450);
  // The low word carries the scroll code and the high word the thumb position, here 500 past the
  // end.
  pane->SendMessage(ui::WM_VSCROLL, WPARAM(ui::SB_THUMBTRACK) | (WPARAM(bottom + 500) << 16), 0);
  EXPECT_EQ(pane->GetScrollPos(), bottom) << "clamped to the content";
  Wheel(-120);
  EXPECT_EQ(pane->GetScrollPos(), bottom);
}

TEST_F(PaneTest, LeavingThePaneClearsTheFocusAndTheHotItem) {
  const int group = pane->AddGroup("Group", false);
  const QPoint header = HeaderPoint(group);
  MoveTo(header);
  EXPECT_EQ(pane->GetHotId(), group);
  EXPECT_EQ(pane->cursor().shape(), Qt::PointingHandCursor);
  QTest::mousePress(pane, Qt::LeftButton, {}, header);
  EXPECT_EQ(pane->GetFocusId(), group);
  EXPECT_TRUE(pane->ItemOf(group)->GetFlags() & PaneItem::kFlagFocused);
  QTest::mouseRelease(pane, Qt::LeftButton, {}, header);

  // Sending the event by hand keeps the test independent of where the real pointer is.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(pane, &leave);
  EXPECT_EQ(pane->GetHotId(), CCollapsiblePane::kNone);
  EXPECT_EQ(pane->GetFocusId(), CCollapsiblePane::kNone);
  EXPECT_EQ(pane->ItemOf(group)->GetFlags(), 0);
}

TEST_F(PaneTest, TheKeyboardWalksGroupsAndTheirWindows) {
  std::map<int, std::string> names;
  const int a = pane->AddGroup("A", false);
  names[a] = "A";
  names[pane->AddWindow(a, Window(30))] = "a1";
  names[pane->AddWindow(a, Window(30))] = "a2";
  const int b = pane->AddGroup("B", false);
  names[b] = "B";
  names[pane->AddWindow(b, Window(30))] = "b1";
  // With B folded, Down has to go from B straight to C; b1 can be reached only after Return has
  // opened B near the end of the walk.
  pane->SetGroupExpanded(b, false);
  const int c = pane->AddGroup("C", true);
  names[c] = "C";
  names[pane->AddWindow(c, Window(30))] = "c1";

  // A click gives A the focus (and folds it); Enter opens it again.
  const QPoint header = HeaderPoint(a);
  MoveTo(header);
  QTest::mouseClick(pane, Qt::LeftButton, {}, header);
  ASSERT_EQ(pane->GetFocusId(), a);
  EXPECT_FALSE(pane->IsGroupExpanded(a));

  struct Step {
    Qt::Key key;
    bool shift;
    const char* focus;
  };
  // Up and Down step through the visible entries and stop at the ends, A and c1. Tab enters an
  // open group at its first window, but from a window it goes to the next group: a1 leads to B,
  // and c1 wraps to A. Shift+Tab from B enters the open group before it at a2, then goes to A and
  // stays. Return folds or opens the group and keeps the focus.
  const Step walk[] = {
      {Qt::Key_Return, false, "A"}, {Qt::Key_Down, false, "a1"},  {Qt::Key_Down, false, "a2"},
      {Qt::Key_Down, false, "B"},   {Qt::Key_Down, false, "C"},   {Qt::Key_Down, false, "c1"},
      {Qt::Key_Down, false, "c1"},  {Qt::Key_Tab, false, "A"},    {Qt::Key_Tab, false, "a1"},
      {Qt::Key_Tab, false, "B"},    {Qt::Key_Tab, true, "a2"},    {Qt::Key_Tab, true, "A"},
      {Qt::Key_Tab, true, "A"},     {Qt::Key_Up, false, "A"},     {Qt::Key_Down, false, "a1"},
      {Qt::Key_Down, false, "a2"},  {Qt::Key_Up, false, "a1"},    {Qt::Key_Up, false, "A"},
      {Qt::Key_Tab, true, "A"},     {Qt::Key_Down, false, "a1"},  {Qt::Key_Up, false, "A"},
      {Qt::Key_Return, false, "A"}, {Qt::Key_Down, false, "B"},   {Qt::Key_Up, false, "A"},
      {Qt::Key_Tab, false, "B"},    {Qt::Key_Return, false, "B"}, {Qt::Key_Tab, false, "b1"},
      {Qt::Key_Up, false, "B"},     {Qt::Key_Up, false, "A"},
  };
  int i = 0;
  for (const Step& s : walk) {
    QTest::keyClick(pane, s.key, s.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(names[pane->GetFocusId()], s.focus) << "step " << i;
    ++i;
  }
}

TEST_F(PaneTest, RemovingTheFocusItemLeavesNoStaleId) {
  const int group = pane->AddGroup("Group", false);
  const int window = pane->AddWindow(group, Window(30));
  const QPoint header = HeaderPoint(group);
  MoveTo(header);
  QTest::mouseClick(pane, Qt::LeftButton, {}, header);
  // The click has folded the group, so Return opens it again; otherwise Down could not reach the
  // window.
  QTest::keyClick(pane, Qt::Key_Return);
  QTest::keyClick(pane, Qt::Key_Down);
  ASSERT_EQ(pane->GetFocusId(), window);
  // The focus is on the window, not on the group being removed, so the pane has to forget the ids
  // of descendants too.
  pane->RemoveItem(group);
  EXPECT_EQ(pane->GetFocusId(), CCollapsiblePane::kNone);
  EXPECT_EQ(pane->GetHotId(), CCollapsiblePane::kNone);
  EXPECT_EQ(pane->GetPressedId(), CCollapsiblePane::kNone);
  QTest::keyClick(pane, Qt::Key_Down);
  QTest::keyClick(pane, Qt::Key_Return);
  // With no focus the two keys find no item to act on, and the root is the one entry left.
  EXPECT_EQ(pane->GetTree().Size(), 1u);
}

TEST_F(PaneTest, HeadersAreDrawnInTheSchemesColours) {
  pane->SetColorScheme(1);
  const int ordinary = pane->AddGroup("Ordinary", false);
  const int special = pane->AddGroup("Special", true);
  Paint();
  const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto at = [&](int x, int y) {
    const QRgb p = shot.pixel(x, y);
    return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
  };
  // Nothing is scrolled, so item coordinates serve as image coordinates. Samples are taken 2
  // pixels above the header's lower edge, away from the rounded top corners.
  const RECT o = pane->ItemOf(ordinary)->GetRect();
  const RECT s = pane->ItemOf(special)->GetRect();
  const int margin = pane->GetMargin();
  // Two-tone: the left half in the start colour, the right end near the end colour.
  EXPECT_EQ(at(o.left + 1, o.bottom - 2), RGB(255, 255, 255));
  const COLORREF end = at(o.right + 4, o.bottom - 2);
  // From white, red falls by about 57 along the gradient and blue by only 8. The sample lies a
  // little short of the end, so red is given the wider tolerance.
  EXPECT_NEAR(GetBValue(end), 247, 3);
  EXPECT_NEAR(GetRValue(end), 198, 8);
  // One gradient: the special header starts dark blue at its left edge.
  const COLORREF start = at(margin, s.bottom - 2);
  EXPECT_NEAR(GetRValue(start), 0, 6);
  EXPECT_NEAR(GetBValue(start), 181, 6);
  // Round top corners: the very corner shows the background.
  EXPECT_NE(at(margin, o.top), RGB(255, 255, 255));
  EXPECT_EQ(pane->GetSpecialColors().body, RGB(239, 243, 254));
  EXPECT_EQ(pane->GetOrdinaryColors().body, RGB(214, 223, 247));
}

TEST(PaneSchemeTest, SchemeZeroComesFromTheSystemColours) {
  ui::SetSysColorOverride(ui::COLOR_BACKGROUND, RGB(0, 100, 200));
  ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, RGB(0, 0, 255));
  ui::SetSysColorOverride(ui::COLOR_WINDOWTEXT, RGB(0, 0, 0));
  CCollapsiblePane pane;
  // The pane took its colours when it was constructed, so the overrides, which live outside it,
  // can be withdrawn before the checks and don't reach later tests.
  ui::SetSysColorOverride(ui::COLOR_BACKGROUND, 0, true);
  ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, 0, true);
  ui::SetSysColorOverride(ui::COLOR_WINDOWTEXT, 0, true);
  // The top is halfway from (0, 100, 200) to white: 127.5, 177.5 and 227.5, rounded up. The bottom
  // goes a quarter of the way: 63.75, 138.75 and 213.75.
  EXPECT_EQ(pane.GetBackgroundTop(), RGB(128, 178, 228));
  EXPECT_EQ(pane.GetBackgroundBottom(), RGB(64, 139, 214));
  // Seven tenths of the highlight's 255 is 178.5, which rounds to 179; the black text colour adds
  // nothing.
  EXPECT_EQ(pane.GetOrdinaryColors().caption, RGB(0, 0, 179)) << "Mix of highlight and text";
  EXPECT_EQ(pane.GetSpecialColors().hotCaption, RGB(0, 0, 255));
  EXPECT_EQ(pane.GetOrdinaryColors().twoTone, 1);
  EXPECT_EQ(pane.GetSpecialColors().twoTone, 0);
}

}  // namespace
}  // namespace editor
