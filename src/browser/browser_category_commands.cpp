// The browser's ratings (RATING_ZERO to RATING_FIVE) and its category submenus (6200-6698,
// 6699 clears the items' categories): each is carried out by the Categories pane's tree,
// which runs the job under its busy dialog when it is large.
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "panes/pane_bars.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "ui/cmd_ui.h"

CCategoryTreeCtrl* CBrowser::GetCategoryTreeCtrl() const {
  return categoryBar_ ? categoryBar_->GetTreeMain().GetTree() : nullptr;
}

void CBrowser::OnRatingCommand(UINT id) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  tree->SetItemsRating(int(id - RATING_ZERO), items);
}

void CBrowser::OnUpdateRatingCommand(ui::CmdUI& state) {
  // The rule of the caption command: some items, none of them left out of the catalog.
  const CSelectionProperties& summary = GetSelectionSummaryTarget();
  state.Enable(GetCategoryTreeCtrl() && summary.itemCount > 0 && !summary.anyExcluded);
}

void CBrowser::OnCategoryMenuCommand(UINT id) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  const auto it = categoryCommands_.find(id);
  if (tree && it != categoryCommands_.end()) tree->AssignToNode(it->second);
}

void CBrowser::OnUncategorizeCommand() {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (!items.empty() && tree->UncategorizeItems(items)) {
    ItemAttributesChanged(items);
    CategoriesChanged();
  }
}
