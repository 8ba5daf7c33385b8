/*
 * Builds the window that hosts a browser's category tree and passes focus, context menus and
 * commands on to it. Create makes the strip, takes the category model from the host's category
 * manager and puts a tree over both; without a model the tree pointer stays null. The other
 * methods therefore test that pointer before they use the tree. Selection set from outside goes
 * straight into the tree's rows, and the strip is redrawn afterwards.
 */
#include "trees/category_tree_main.h"

#include <QContextMenuEvent>
#include <QResizeEvent>

#include "app/settings/options.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "trees/tree_selector.h"

namespace {

constexpr UINT kTreeId = 3;
constexpr int kItemHeight = 18;
constexpr int kPaneFlags = kCategoryTreeAssigned | kCategoryTreeCategories | kCategoryTreeDiscs |
                           kCategoryTreeRatings | kCategoryTreeIcons;
constexpr UINT kEasySelectTipString = 1382;
constexpr DWORD kCategoryOptionsMask = 0x4;
constexpr DWORD kTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_SHOWSELALWAYS;

}  // namespace

CCategoryTreeMain::CCategoryTreeMain(IBrowser* host)
    : CEasySelectPane(host, kEasySelectTipString, kCategoryOptionsMask, [](app::COptions& options) {
        return StripOptionsOf(options.GetCategoryTreeOptions());
      }) {}

CCategoryTreeMain::~CCategoryTreeMain() {
  // The tree was handed the strip's selector, so it goes here, before the base class takes its own
  // members down; null is fine.
  delete tree_;
}

bool CCategoryTreeMain::Create(QWidget* parent, UINT id) {
  // Must run before the tree is made, because GetSelector() is passed to the tree's constructor.
  CreateStrip(parent, id);
  IBrowser* host = GetHost();
  DataManager* hub = host ? host->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  // The window's cached model: shared with the window's other category views.
  CCategoryTree* model = manager ? manager->BuildCategoryTree() : nullptr;
  if (model) {
    // The false is ownsModel: the tree leaves the shared model alone when it is deleted.
    tree_ = new CCategoryTreeCtrl(host, model, GetSelector(), false, kPaneFlags, this);
    if (!tree_->Create(this, kTreeId, kTreeStyle)) return false;
    tree_->SetItemHeight(kItemHeight);
    if (!tree_->Initialize()) return false;
    // Focus given to the pane lands in the tree.
    setFocusProxy(tree_);
  }
  return FinishCreate(tree_);
}

void CCategoryTreeMain::focusInEvent(QFocusEvent*) {
  if (tree_) tree_->setFocus(Qt::OtherFocusReason);
}

void CCategoryTreeMain::contextMenuEvent(QContextMenuEvent* e) {
  if (tree_)
    tree_->ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1)
                                                                      : e->globalPos());
  e->accept();
}

bool CCategoryTreeMain::OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly) {
  if (tree_ && tree_->OnCmdMsg(id, code, cmdUI, queryOnly)) return true;
  return ui::Wnd::OnCmdMsg(id, code, cmdUI, queryOnly);
}

CCategoryTree* CCategoryTreeMain::GetCategoryTree() {
  return tree_ ? tree_->GetModel() : nullptr;
}

int CCategoryTreeMain::IsEditingLabel() {
  return tree_ && tree_->GetEditControl() && tree_->GetEditControl()->hasFocus() ? 1 : 0;
}

void CCategoryTreeMain::SelectCategories(const std::vector<CCategoryTreeNode*>& categories) {
  if (!tree_) return;
  // The qualified call picks the base tree's clear, not the method of the same name in
  // CCategoryTreeCtrl. An empty list thus leaves nothing selected.
  tree_->CBaseTreeCtrl::ClearSelection();
  for (CCategoryTreeNode* node : categories)
    tree_->AddNodeToSelection(CBaseTreeCtrl::NodeData(node));
  tree_->InvalidateSelector();
  tree_->viewport()->update();
}
