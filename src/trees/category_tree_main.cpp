#include "trees/category_tree_main.h"

bool CCategoryTreeMain::Create(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  setVisible(true);
  created_ = true;
  log.Record("Create");
  return true;
}

CCategoryTree* CCategoryTreeMain::GetCategoryTree() {
  log.Record("GetCategoryTree");
  return nullptr;
}

int CCategoryTreeMain::IsEditingLabel() {
  log.Record("IsEditingLabel");
  return 0;
}

void CCategoryTreeMain::SelectCategories(const std::vector<CCategoryNode*>& categories) {
  log.Record("SelectCategories " + std::to_string(categories.size()));
}
