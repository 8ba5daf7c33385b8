#pragma once
// The window the browser's Categories pane holds: the window's category tree with the
// easy-select strip at its left (20 pixels, when "ShowCategoryTreeEasySelect" is on), over the
// window's cached category model (shared, not owned). Focus, context menus and commands go to
// the tree.
#include <vector>

#include "trees/easy_select_pane.h"

class IBrowser;
class CCategoryTree;
class CCategoryTreeNode;
class CCategoryTreeCtrl;

class CCategoryTreeMain : public CEasySelectPane {
 public:
  explicit CCategoryTreeMain(IBrowser* host);
  ~CCategoryTreeMain() override;

  // Makes the window a child of `parent` with control id `id`, shown, with its strip and
  // tree. A window without a category model (no hub) stays empty; false when the tree
  // cannot be made.
  bool Create(QWidget* parent, UINT id);
  CCategoryTreeCtrl* GetTree() const { return tree_; }

  CCategoryTree* GetCategoryTree();
  // True while the tree's label editor has the keyboard.
  int IsEditingLabel();
  // Selects the categories (and only them), as a scope the window shows.
  void SelectCategories(const std::vector<CCategoryTreeNode*>& categories);

  // Commands reach the tree first.
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly = false) override;

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  CCategoryTreeCtrl* tree_ = nullptr;
};
