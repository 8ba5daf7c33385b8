#pragma once
// The category tree window the Categories pane hosts. It stands in for the tree until the
// trees are built: it keeps the calls made on it and has no tree control yet.
#include <vector>

#include "trees/stand_in_wnd.h"

class IBrowser;
class CCategoryTree;
class CCategoryTreeNode;

class CCategoryTreeMain : public CStandInWnd {
 public:
  explicit CCategoryTreeMain(IBrowser* host) : host_(host) {}

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }

  CCategoryTree* GetCategoryTree();
  int IsEditingLabel();
  // Selects the categories (and only them).
  void SelectCategories(const std::vector<CCategoryTreeNode*>& categories);

 private:
  IBrowser* host_;
};
