// The resizing dialog base over a real dialog shown headless: the controls follow the size
// changes by their rules, the dialog never gets smaller than it opened, a locked direction
// keeps its size whatever asks, and controls whose place does not change are not touched.
#include "ui/resizing_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QSizeGrip>
#include <cmath>
#include <map>
#include <memory>

#include "qt_environment.h"

namespace {

using picora::test::PumpUntil;

// One control for each rule under test. kDown is the one that moves vertically alone.
constexpr UINT kFixed = 1001, kStretch = 1002, kMove = 1003, kProportional = 1004, kDown = 1005;

// The edit stands between the two buttons of its row: when the dialog gets wider, it grows into
// the space that the kMove button gives up.
ui::DialogTemplate TestTemplate() {
  using namespace ui::tpl;
  return Template(9001, "resizing")
      .Row(Push(kFixed, "fixed"), Edit(kStretch).Chars(20), Push(kMove, "move"))
      .Row(Push(kProportional, "share"), Push(kDown, "down"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// Counts the moves and resizes a control gets.
struct Touches : QObject {
  // Returns false so that the event still reaches the control; this filter counts and does not
  // block.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) ++count;
    return false;
  }
  int count = 0;
};

// The settings are taken by the constructor because OnInitDialog needs them, and that runs while
// the dialog is being created.
class TestDialog : public CResizingDialog {
 public:
  TestDialog(bool horizontal, bool vertical, bool gripper)
      : CResizingDialog(TestTemplate()),
        horizontal_(horizontal),
        vertical_(vertical),
        gripper_(gripper) {}
  bool OnInitDialog() override {
    CResizingDialog::OnInitDialog();
    SetResizeDirections(horizontal_, vertical_);
    // The horizontal mode comes first, then the vertical one: kDown keeps its left edge and moves
    // with the bottom.
    AddControl(kFixed, kResizeFixed, kResizeFixed);
    AddControl(kStretch, kResizeStretch, kResizeFixed);
    AddControl(kMove, kResizeMove, kResizeFixed);
    AddControl(kProportional, kResizeProportional, kResizeProportional);
    AddControl(kDown, kResizeFixed, kResizeMove);
    AddControl(ui::IDOK, kResizeMove, kResizeMove);
    if (!gripper_) HideGripper();
    return true;
  }

 private:
  bool horizontal_, vertical_, gripper_;
};

class ResizingDialogTest : public ::testing::Test {
 protected:
  // Opens the dialog and records its size and the places of its controls, which the tests use as
  // the base for their expectations. The event filter goes in last, so the layout done while
  // opening is not counted as a touch.
  void Open(bool horizontal = true, bool vertical = true, bool gripper = true) {
    dialog = std::make_unique<TestDialog>(horizontal, vertical, gripper);
    fixedTouches.count = 0;
    ASSERT_TRUE(dialog->Create());
    initial = dialog->size();
    for (UINT id : {kFixed, kStretch, kMove, kProportional, kDown, CResizingDialog::kGripperId})
      start[id] = Geometry(id);
    dialog->GetDlgItem(kFixed)->installEventFilter(&fixedTouches);
  }
  // Destroys the dialog while fixedTouches, which filters events of one of its controls, still
  // exists. Left to the order of the members, the filter would go first.
  void TearDown() override { dialog.reset(); }
  QRect Geometry(UINT id) const { return dialog->GetDlgItem(id)->geometry(); }
  // Events queued by the size change are run here, so that the geometry is read after they have
  // been handled.
  void ResizeTo(QSize size) {
    dialog->resize(size);
    QApplication::processEvents();
  }
  // An id without a rule gives a default rule. It is static because a reference is returned, and a
  // plain local would be gone by then.
  const ResizeRule& RuleOf(UINT id) const {
    for (const ResizeRule& rule : dialog->GetRules())
      if (rule.controlId == id) return rule;
    static ResizeRule none;
    return none;
  }
  // The left edge a proportional control takes at `width`.
  int ShareAt(int width) const {
    // The two truncations must be done in this order to match to the pixel. With ratio 10/190 at
    // width 250: 13.15 becomes 13, then 13 / 1.0526 = 12.35 becomes 12. At the original width of
    // 200 the same steps give 10 and then 9, one pixel left of the 10 the ratio came from.
    const double ratio = RuleOf(kProportional).horizontalRatio;
    return int(std::trunc(std::trunc(width * ratio) / (ratio + 1)));
  }

  std::unique_ptr<TestDialog> dialog;
  QSize initial;
  std::map<UINT, QRect> start;
  Touches fixedTouches;
};

// Calls the layout calculation directly, without a dialog. The window grows from 200x100 to
// 250x125, so the change is 50 across and 25 down, and a swap of the two directions would show.
TEST(ResizingDialogLayOut, EachModeFollowsTheChangeAsItSays) {
  struct Case {
    const char* name;
    int horizontal, vertical;
    double ratio;
    QRect expected;
  } cases[] = {
      {"fixed", kResizeFixed, kResizeFixed, 0, QRect(10, 20, 30, 40)},
      {"stretch", kResizeStretch, kResizeStretch, 0, QRect(10, 20, 30 + 50, 40 + 25)},
      {"move", kResizeMove, kResizeMove, 0, QRect(10 + 50, 20 + 25, 30, 40)},
      // left 10 of a 200 wide window: ratio 10/190; at 250 wide: trunc(trunc(250*r)/(r+1)).
      {"proportional", kResizeProportional, kResizeFixed, 10.0 / 190.0, QRect(12, 20, 30, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeRule rule;
    rule.horizontalMode = c.horizontal;
    rule.verticalMode = c.vertical;
    rule.rect = QRect(10, 20, 30, 40);
    rule.horizontalRatio = c.ratio;
    EXPECT_EQ(CResizingDialog::LayOut(rule, QSize(200, 100), QSize(250, 125)), c.expected);
  }
}

TEST_F(ResizingDialogTest, ControlsFollowTheirRulesAndComeBackExactly) {
  Open();
  // Two different amounts, so that a control following the wrong direction cannot pass.
  const int dx = 137, dy = 61;
  ResizeTo(initial + QSize(dx, dy));
  EXPECT_EQ(Geometry(kFixed), start[kFixed]);
  EXPECT_EQ(Geometry(kStretch), start[kStretch].adjusted(0, 0, dx, 0));
  EXPECT_EQ(Geometry(kMove), start[kMove].translated(dx, 0));
  EXPECT_EQ(Geometry(kDown), start[kDown].translated(0, dy));
  EXPECT_EQ(Geometry(kProportional).left(), ShareAt(initial.width() + dx))
      << "recomputed from the absolute width";
  EXPECT_EQ(Geometry(kProportional).size(), start[kProportional].size());
  EXPECT_EQ(Geometry(CResizingDialog::kGripperId),
            start[CResizingDialog::kGripperId].translated(dx, dy));
  EXPECT_EQ(fixedTouches.count, 0) << "a control that keeps its place is not touched";

  // Minimised and restored, then back at the first size: every control at its first place.
  dialog->showMinimized();
  QApplication::processEvents();
  dialog->showNormal();
  QApplication::processEvents();
  // The dialog comes back at its enlarged size, so the stretch control must still have the extra
  // width: being minimised must not have changed the layout.
  EXPECT_EQ(Geometry(kStretch), start[kStretch].adjusted(0, 0, dx, 0));
  ResizeTo(initial);
  // The proportional control is left out of this loop, because rounding can put it a pixel beside
  // its first place. It is compared with the calculated edge instead.
  for (UINT id : {kFixed, kStretch, kMove, kDown, CResizingDialog::kGripperId})
    EXPECT_EQ(Geometry(id), start[id]) << id;
  EXPECT_EQ(Geometry(kProportional).left(), ShareAt(initial.width()));
  EXPECT_EQ(fixedTouches.count, 0);
}

TEST_F(ResizingDialogTest, TheDialogNeverGetsSmallerThanItOpened) {
  Open();
  EXPECT_EQ(dialog->GetMinTrackSize(), initial);
  ResizeTo(initial - QSize(80, 40));
  EXPECT_EQ(dialog->size(), initial);
  EXPECT_EQ(Geometry(kStretch), start[kStretch]) << "a stretch control is never narrower";
  // The limit works on each direction by itself: the width takes the 30 extra pixels, while the
  // height that is 40 too small goes back to the initial one.
  ResizeTo(QSize(initial.width() + 30, initial.height() - 40));
  EXPECT_EQ(dialog->size(), QSize(initial.width() + 30, initial.height()));
  EXPECT_EQ(Geometry(kStretch).width(), start[kStretch].width() + 30);
}

TEST_F(ResizingDialogTest, ALockedDirectionKeepsItsSizeDraggedAndMaximised) {
  // The width is locked and the height is free.
  Open(false, true);
  ResizeTo(initial + QSize(120, 50));
  EXPECT_EQ(dialog->size(), QSize(initial.width(), initial.height() + 50));
  EXPECT_EQ(Geometry(kStretch), start[kStretch]);
  EXPECT_EQ(Geometry(kDown), start[kDown].translated(0, 50));
  // Maximising would otherwise stretch the dialog to the width of the screen, which is another way
  // to get past the lock than a plain resize.
  dialog->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(dialog->width(), initial.width());
  EXPECT_EQ(Geometry(kStretch), start[kStretch]);
  EXPECT_EQ(Geometry(kMove), start[kMove]);
}

TEST_F(ResizingDialogTest, AHiddenGripperStillMovesWithTheCorner) {
  Open(true, true, false);
  auto* gripper = dialog->GetDlgItem<QSizeGrip>(CResizingDialog::kGripperId);
  ASSERT_NE(gripper, nullptr);
  EXPECT_TRUE(gripper->isHidden());
  const QRect corner = start[CResizingDialog::kGripperId];
  // QRect::right() is left + width - 1, so one is added to reach the dialog's edge. The gripper
  // thus ends exactly in the corner.
  EXPECT_EQ(corner.right() + 1, initial.width());
  EXPECT_EQ(corner.bottom() + 1, initial.height());
  ResizeTo(initial + QSize(40, 30));
  EXPECT_EQ(Geometry(CResizingDialog::kGripperId), corner.translated(40, 30));
  // Moving the gripper must not make it visible again.
  EXPECT_TRUE(gripper->isHidden());
}

}  // namespace
