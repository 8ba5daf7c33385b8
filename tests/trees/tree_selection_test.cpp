// The selection engine of the tree base and the easy-select strip, over a plain tree: which
// clicks replace, extend or toggle the selection, what the hand-made selection notification
// says, rows of integral height, and the busy count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "qt_environment.h"
#include "trees/base_tree_ctrl.h"
#include "trees/tree_selector.h"

namespace {

using HTREEITEM = ui::HTREEITEM;

// A tree whose second row is two lines high.
class TallRowTree : public CBaseTreeCtrl {
 public:
  using CBaseTreeCtrl::CBaseTreeCtrl;
  HTREEITEM tall = nullptr;
  bool HasIntegralHeight(HTREEITEM item) override { return item == tall; }
  int GetIntegralHeight(HTREEITEM) override { return 2; }
};

// The pane: a strip and a tree of six rows, recording the selection notifications.
class Pane : public ui::Wnd {
 public:
  explicit Pane(bool withSelector) {
    if (withSelector) selector = new CTreeCtrlSelector(this);
    tree = new TallRowTree(selector, this);
    ui::SetControlId(tree, 1);
    for (int i = 0; i < 6; ++i) {
      rows.push_back(tree->InsertItem("folder " + std::to_string(i)));
      tree->SetItemData(rows.back(), 100 + i);
    }
    if (selector) {
      selector->setGeometry(0, 0, 20, 300);
      selector->Attach(tree);
    }
    tree->setGeometry(20, 0, 280, 300);
    resize(300, 300);
    show();
    QApplication::processEvents();
  }
  bool OnControlNotify(UINT, int code, ui::NotifyHeader* h, LRESULT*) override {
    // The caret the view moves by itself (on focus, action 0) is not a selection change.
    if (code == ui::TVN_SELCHANGED && static_cast<ui::NMTREEVIEW*>(h)->action != 0)
      actions.push_back(static_cast<ui::NMTREEVIEW*>(h)->action);
    return true;
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (HTREEITEM item : tree->GetSelectedItems())
      out.push_back(int(tree->GetItemData(item)) - 100);
    return out;
  }
  void Click(int row, Qt::KeyboardModifiers keys) {
    const QRect r = tree->visualItemRect(rows[row]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys,
                      QPoint(r.left() + 30, r.center().y()));
  }

  CTreeCtrlSelector* selector = nullptr;
  TallRowTree* tree;
  std::vector<HTREEITEM> rows;
  std::vector<UINT> actions;
};

TEST(TreeSelection, ClicksReplaceExtendOrToggleBySelectorAndKeys) {
  struct Step {
    int row;
    Qt::KeyboardModifiers keys;
    bool toggle;  // from the strip
  };
  struct Case {
    const char* what;
    bool selector;
    std::vector<Step> steps;
    std::vector<int> selected;
    UINT lastAction;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Case cases[] = {
      {"a plain click replaces", true, {{1, none, false}, {3, none, false}}, {3}, 1},
      {"Ctrl adds", true, {{1, none, false}, {3, Qt::ControlModifier, false}}, {1, 3}, 16},
      {"Ctrl on a selected row removes it only",
       true,
       {{1, none, false}, {3, Qt::ControlModifier, false}, {1, Qt::ControlModifier, false}},
       {3},
       16},
      {"Shift selects from the anchor",
       true,
       {{1, none, false}, {4, Qt::ShiftModifier, false}},
       {1, 2, 3, 4},
       16},
      {"Shift upwards too", true, {{4, none, false}, {2, Qt::ShiftModifier, false}}, {2, 3, 4}, 16},
      {"Shift without an anchor is a plain click", true, {{4, Qt::ShiftModifier, false}}, {4}, 16},
      {"the strip toggles without clearing",
       true,
       {{1, none, false}, {3, none, true}, {5, none, true}, {3, none, true}},
       {1, 5},
       8},
      {"without a strip Ctrl is ignored",
       false,
       {{1, none, false}, {3, Qt::ControlModifier, false}},
       {3},
       16},
      {"without a strip Shift is ignored",
       false,
       {{1, none, false}, {4, Qt::ShiftModifier, false}},
       {4},
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(c.selector);
    for (const Step& s : c.steps) {
      if (s.toggle)
        pane.tree->SelectItemEx(pane.rows[s.row], true, s.keys);
      else
        pane.Click(s.row, s.keys);
    }
    EXPECT_EQ(pane.Selected(), c.selected);
    ASSERT_EQ(pane.actions.size(), c.steps.size()) << "one notification per change";
    // Without a strip the keys do not count: every click is a plain one.
    EXPECT_EQ(pane.actions.back(), c.selector ? c.lastAction : 1u);
  }
}

TEST(TreeSelection, StripRowsFollowIntegralHeightsAndEndBelowTheLastRow) {
  Pane pane(true);
  pane.tree->tall = pane.rows[1];
  const struct {
    int row;
    int item;  // -1: none
  } rows[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 5}, {7, -1}, {40, -1}, {-1, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(pane.tree->ItemFromRow(r.row), r.item < 0 ? nullptr : pane.rows[r.item]);
  }

  // A click on the strip picks the row's item, one below the last row nothing.
  pane.tree->tall = nullptr;
  const int rowHeight = pane.selector->GetRowHeight();
  const int top = pane.selector->RowsTop();
  QTest::mouseClick(pane.selector, Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, top + 2 * rowHeight + rowHeight / 2));
  EXPECT_EQ(pane.Selected(), std::vector<int>{2});
  EXPECT_EQ(pane.actions.back(), 8u);
  QTest::mouseClick(pane.selector, Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, top + 7 * rowHeight + 2));
  EXPECT_EQ(pane.Selected(), std::vector<int>{2});
  EXPECT_EQ(pane.actions.size(), 1u);
}

TEST(TreeSelection, BusyCountShowsTheWaitCursorAndNeverGoesBelowZero) {
  Pane pane(true);
  CBaseTreeCtrl& tree = *pane.tree;
  tree.BeginBusy();
  tree.BeginBusy();
  EXPECT_EQ(tree.viewport()->cursor().shape(), Qt::WaitCursor);
  tree.EndBusy();
  EXPECT_EQ(tree.viewport()->cursor().shape(), Qt::WaitCursor);
  tree.EndBusy();
  tree.EndBusy();  // a completion nobody asked for
  EXPECT_EQ(tree.GetBusyCount(), 0);
  EXPECT_EQ(tree.viewport()->cursor().shape(), Qt::ArrowCursor);
  tree.BeginBusy();
  EXPECT_EQ(tree.GetBusyCount(), 1) << "the extra completion was not saved up";
}

TEST(TreeSelection, DeletedItemsLeaveTheSelectionAndTheAnchor) {
  Pane pane(true);
  pane.Click(2, Qt::NoModifier);
  pane.Click(4, Qt::ControlModifier);
  pane.tree->DeleteItem(pane.rows[2]);
  EXPECT_EQ(pane.Selected(), std::vector<int>{4});
  EXPECT_EQ(pane.tree->GetAnchorItem(), pane.rows[4]);
  pane.tree->DeleteItem(pane.rows[4]);
  EXPECT_EQ(pane.tree->GetAnchorItem(), nullptr);
  // Shift with the anchor gone is a plain click.
  pane.Click(1, Qt::ShiftModifier);
  EXPECT_EQ(pane.Selected(), std::vector<int>{1});
}

}  // namespace
