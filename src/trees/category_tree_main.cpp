#include "trees/category_tree_main.h"

bool CCategoryTreeMain::Create(QWidget* parent, UINT id) {
  return CreateStandIn(parent, id);
}

CCategoryTree* CCategoryTreeMain::GetCategoryTree() {
  log.Record("GetCategoryTree");
  return nullptr;
}

int CCategoryTreeMain::IsEditingLabel() {
  log.Record("IsEditingLabel");
  return 0;
}

void CCategoryTreeMain::SelectCategories(const std::vector<CCategoryTreeNode*>& categories) {
  log.Record("SelectCategories " + std::to_string(categories.size()));
}
