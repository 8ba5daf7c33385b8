/*
 * Checks a layout helper that cuts a dialog into panes and moves child widgets when the dialog's
 * size changes. Init takes the size the layout was designed for; panes and controls are then added
 * against that size, and Resize works out the new positions. Pane 0 is the root that further panes
 * are cut from, which lets AddPane return 0 for failure. The sizes go straight to Resize, so the
 * dialogs here are never shown.
 */
#include "foundation/controls/dialog_anchor.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <array>

#include "ui/window.h"

namespace foundation {
namespace {

// The dialog owns the widget as its Qt parent and deletes it. AddControl later finds the widget by
// this id.
QWidget* AddChild(QWidget* dialog, UINT id, QRect geometry) {
  auto* w = new QWidget(dialog);
  ui::SetControlId(w, id);
  w->setGeometry(geometry);
  return w;
}

TEST(DialogAnchorTest, PanesCutFromTheBottomFixedAndProportional) {
  QWidget dialog;
  DialogAnchor anchor;
  anchor.Init(&dialog, 300, 200);
  const int bottom = anchor.AddPane(0, 40, kPaneBottom);
  ASSERT_EQ(bottom, 1);
  EXPECT_EQ(anchor.AddPane(0, 10, kPaneTop), 0) << "the root already has a child";
  EXPECT_EQ(anchor.AddPane(7, 10, kPaneTop), 0) << "no such pane";
  // The 40-pixel band keeps its height: at 41 the root ends at 1 and the pane starts at 2, one
  // pixel past the cut.
  for (int height : {200, 500, 41}) {
    anchor.Resize(300, height);
    EXPECT_EQ(anchor.GetPaneRect(bottom).top, height - 39) << height;
    EXPECT_EQ(anchor.GetPaneRect(bottom).bottom, height);
    EXPECT_EQ(anchor.GetPaneRect(0).bottom, height - 40);
  }

  // 100 pixels of a 400-pixel dialog is 250 per mille: a quarter of any later height.
  DialogAnchor proportional;
  proportional.Init(&dialog, 300, 400);
  const int quarter = proportional.AddPane(0, 100, kPaneBottom | kPanePerMille);
  ASSERT_EQ(quarter, 1);
  proportional.Resize(300, 800);
  EXPECT_EQ(proportional.GetPaneRect(0).bottom, 600);
  EXPECT_EQ(proportional.GetPaneRect(quarter).top, 601);
  // Measured from the opposite edge the cut lies a quarter below the top.
  DialogAnchor opposite;
  opposite.Init(&dialog, 300, 400);
  const int fromTop = opposite.AddPane(0, 100, kPaneBottom | kPanePerMille | kPaneFromOpposite);
  opposite.Resize(300, 800);
  EXPECT_EQ(opposite.GetPaneRect(0).bottom, 200);
  EXPECT_EQ(opposite.GetPaneRect(fromTop).top, 201);
}

// Every side, measured from its own edge and from the opposite one: the child takes the band
// up to the line, the pane keeps the rest beyond it.
TEST(DialogAnchorTest, EachSideCutsItsBand) {
  struct Case {
    unsigned flags;
    std::array<int, 4> pane, child;  // left, top, right, bottom
  };
  // Every cut is 40 from an edge of 300 by 200. Measured from the opposite edge the line moves,
  // for instance to 200 - 40 = 160 for the top or 300 - 40 = 260 for the left. The line itself
  // stays with the root pane.
  const Case cases[] = {
      {kPaneTop, {0, 40, 300, 200}, {0, 0, 300, 39}},
      {kPaneTop | kPaneFromOpposite, {0, 160, 300, 200}, {0, 0, 300, 159}},
      {kPaneBottom, {0, 0, 300, 160}, {0, 161, 300, 200}},
      {kPaneBottom | kPaneFromOpposite, {0, 0, 300, 40}, {0, 41, 300, 200}},
      {kPaneLeft, {40, 0, 300, 200}, {0, 0, 39, 200}},
      {kPaneLeft | kPaneFromOpposite, {260, 0, 300, 200}, {0, 0, 259, 200}},
      {kPaneRight, {0, 0, 260, 200}, {261, 0, 300, 200}},
      {kPaneRight | kPaneFromOpposite, {0, 0, 40, 200}, {41, 0, 300, 200}},
  };
  const auto sides = [](const RECT& r) {
    return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
  };
  QWidget dialog;
  for (const Case& c : cases) {
    // A new helper for each case, because the root accepts only one child.
    DialogAnchor anchor;
    anchor.Init(&dialog, 300, 200);
    const int band = anchor.AddPane(0, 40, c.flags);
    ASSERT_EQ(band, 1) << c.flags;
    anchor.Resize(300, 200);
    EXPECT_EQ(sides(anchor.GetPaneRect(0)), c.pane) << c.flags;
    EXPECT_EQ(sides(anchor.GetPaneRect(band)), c.child) << c.flags;
  }
}

TEST(DialogAnchorTest, ControlsStretchMoveScaleCentreAndClip) {
  QWidget dialog;
  QWidget* stretch = AddChild(&dialog, 10, QRect(10, 10, 180, 20));  // 10..190 of 200
  QWidget* right = AddChild(&dialog, 11, QRect(150, 40, 40, 20));    // 150..190
  QWidget* scaled = AddChild(&dialog, 12, QRect(50, 50, 50, 50));    // 250..500 per mille
  QWidget* centred = AddChild(&dialog, 13, QRect(80, 120, 40, 10));
  DialogAnchor anchor;
  anchor.Init(&dialog, 200, 200);
  EXPECT_FALSE(anchor.AddControl(99, 0, kAnchorLeft)) << "no such control";
  EXPECT_FALSE(anchor.AddControl(10, 5, kAnchorLeft)) << "no such pane";
  ASSERT_TRUE(anchor.AddControl(10, 0, kAnchorLeft | kAnchorRight | kAnchorTop | kKeepHeight));
  ASSERT_TRUE(anchor.AddControl(11, 0, kAnchorRight | kKeepWidth | kAnchorTop | kKeepHeight));
  ASSERT_TRUE(anchor.AddControl(12, 0, 0));
  // Without anchors a control of kept size stays centred on its share of the dialog: the middle at
  // y 125 of 200 becomes 250 of 400, and taking off half the height gives 245.
  ASSERT_TRUE(anchor.AddControl(13, 0, kKeepWidth | kKeepHeight));

  anchor.Resize(400, 400);
  EXPECT_EQ(stretch->geometry(), QRect(10, 10, 380, 20));
  EXPECT_EQ(right->geometry(), QRect(350, 40, 40, 20));
  EXPECT_EQ(scaled->geometry(), QRect(100, 100, 100, 100));
  EXPECT_EQ(centred->geometry(), QRect(180, 245, 40, 10));

  // Shrunk below its size the kept-width control is clipped to the pane.
  anchor.Resize(30, 400);
  // Keeping the gap of 10 would put the control at -20 to 20, so its left side is held at 0.
  EXPECT_EQ(right->geometry().left(), 0);
  EXPECT_LE(right->geometry().right(), 29);
}

}  // namespace
}  // namespace foundation
