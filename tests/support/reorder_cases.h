#pragma once
// The moves of a list in the user's own order, as one table every such list runs: the
// controller base and each list built on it (the select-items dialog's chosen items, the
// creation tools' image lists) must answer every case the same. The list holds five items in
// their first order (0..4) when a case starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/file_list_controller_base.h"
#include "ui/views/list_ctrl.h"

namespace picora::test {

struct ReorderCase {
  const char* name;
  std::vector<int> selected;  // the rows selected before the move
  int focused;                // the row with the focus, -1 none
  enum Move { kUp, kDown, kTo } move;
  int target;  // for kTo
  bool firstSelected, lastSelected;
  std::vector<int> order;  // the first rows in their new order
  std::vector<int> selectedAfter;
  int focusedAfter;
};

inline const std::vector<ReorderCase>& ReorderCases() {
  using C = ReorderCase;
  static const std::vector<ReorderCase> cases = {
      {"the first row up stays", {0}, 0, C::kUp, 0, true, false, {0, 1, 2, 3, 4}, {0}, 0},
      {"the last row down stays", {4}, 4, C::kDown, 0, false, true, {0, 1, 2, 3, 4}, {4}, 4},
      {"a middle row up", {2}, 2, C::kUp, 0, false, false, {0, 2, 1, 3, 4}, {1}, 1},
      {"a middle row down", {2}, 2, C::kDown, 0, false, false, {0, 1, 3, 2, 4}, {3}, 3},
      {"rows apart come together above",
       {1, 3},
       1,
       C::kUp,
       0,
       false,
       false,
       {1, 3, 0, 2, 4},
       {0, 1},
       0},
      {"rows apart come together below",
       {1, 3},
       1,
       C::kDown,
       0,
       false,
       false,
       {0, 2, 4, 1, 3},
       {3, 4},
       3},
      {"first and last up keep the focus on the last",
       {0, 4},
       4,
       C::kUp,
       0,
       true,
       true,
       {0, 4, 1, 2, 3},
       {0, 1},
       1},
      {"a block to a row inside itself stays",
       {1, 2, 3},
       2,
       C::kTo,
       2,
       false,
       false,
       {0, 1, 2, 3, 4},
       {1, 2, 3},
       2},
      {"rows apart to a row between them",
       {1, 3},
       3,
       C::kTo,
       2,
       false,
       false,
       {0, 1, 3, 2, 4},
       {1, 2},
       2},
      {"rows to the end, focus elsewhere",
       {0, 2},
       4,
       C::kTo,
       5,
       true,
       false,
       {1, 3, 4, 0, 2},
       {3, 4},
       3},
  };
  return cases;
}

// Runs the case on `controller` (a list of `items`, in that order, shown by `list`); the
// failures name the case.
inline void RunReorderCase(const ReorderCase& c, CFileListControllerBase& controller,
                           ui::ListCtrl& list, const CDirRefTable& items) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(controller.GetItemCount(true), int(items.size()));
  list.SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  for (const int row : c.selected) list.SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  if (c.focused >= 0) list.SetItemState(c.focused, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
  EXPECT_EQ(controller.IsFirstItemSelected(), c.firstSelected);
  EXPECT_EQ(controller.IsLastItemSelected(), c.lastSelected);
  if (c.move == ReorderCase::kTo)
    controller.MoveSelectedItemsTo(c.target);
  else
    controller.MoveSelection(c.move == ReorderCase::kUp);
  std::vector<int> order;
  for (int i = 0; i < controller.GetItemCount(true); ++i) {
    const DirEntryRefCountPtr item = controller.GetItem(i);
    int first = -1;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k] == item) first = int(k);
    order.push_back(first);
  }
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(list.GetSelectedItems(), c.selectedAfter);
  EXPECT_EQ(list.GetNextItem(-1, ui::LVNI_FOCUSED), c.focusedAfter);
}

}  // namespace picora::test
