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

constexpr UINT kStripId = 1;
constexpr UINT kTreeId = 3;
constexpr int kStripWidth = 20;
constexpr int kItemHeight = 18;
constexpr int kPaneFlags = kCategoryTreeAssigned | kCategoryTreeCategories | kCategoryTreeDiscs |
                           kCategoryTreeRatings | kCategoryTreeIcons;
constexpr UINT kEasySelectTipString = 1382;
constexpr DWORD kCategoryOptionsMask = 0x4;
constexpr DWORD kTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_SHOWSELALWAYS;

}  // namespace

CCategoryTreeMain::CCategoryTreeMain(IBrowser* host) : host_(host) {}

CCategoryTreeMain::~CCategoryTreeMain() {
  if (host_) host_->RemoveObserver(this);
  delete tree_;
  delete selector_;
}

bool CCategoryTreeMain::Create(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  if (host_) host_->AddObserver(this);
  selector_ = new CTreeCtrlSelector(this);
  selector_->SetDlgCtrlID(kStripId);
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  // The window's cached model: shared with the window's other category views.
  CCategoryTree* model = manager ? manager->BuildCategoryTree() : nullptr;
  if (model) {
    tree_ = new CCategoryTreeCtrl(host_, model, selector_, false, kPaneFlags, this);
    if (!tree_->Create(this, kTreeId, kTreeStyle)) return false;
    tree_->SetItemHeight(kItemHeight);
    if (!tree_->Initialize()) return false;
    selector_->Attach(tree_);
    // Focus given to the pane lands in the tree.
    setFocusProxy(tree_);
  }
  selector_->SetTooltipText(resources::LoadString(kEasySelectTipString));
  ApplyStripOptions();
  setVisible(true);
  return true;
}

void CCategoryTreeMain::ApplyStripOptions() {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  int show = 1, tip = 1;
  if (options) {
    auto group = options->GetCategoryTreeOptions();
    show = group.Access()->easySelect;
    tip = group.Access()->easySelectTooltip;
  }
  showStrip_ = show != 0;
  selector_->tooltipEnabled = tip != 0;
  selector_->setVisible(showStrip_);
  Layout();
}

void CCategoryTreeMain::Layout() {
  const int cx = width(), cy = height();
  if (showStrip_) {
    selector_->setGeometry(0, 0, kStripWidth, cy);
    if (tree_) tree_->setGeometry(kStripWidth, 0, std::max(0, cx - kStripWidth), cy);
  } else if (tree_) {
    tree_->setGeometry(0, 0, cx, cy);
  }
}

void CCategoryTreeMain::resizeEvent(QResizeEvent*) {
  Layout();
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

int CCategoryTreeMain::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event || event->code != kBrowserEventOptionsChanged) return 0;
  if (static_cast<const BrowserOptionsChangedEvent*>(event)->mask & kCategoryOptionsMask)
    ApplyStripOptions();
  return 1;
}

CCategoryTree* CCategoryTreeMain::GetCategoryTree() {
  return tree_ ? tree_->GetModel() : nullptr;
}

int CCategoryTreeMain::IsEditingLabel() {
  return tree_ && tree_->GetEditControl() && tree_->GetEditControl()->hasFocus() ? 1 : 0;
}

void CCategoryTreeMain::SelectCategories(const std::vector<CCategoryTreeNode*>& categories) {
  if (!tree_) return;
  tree_->CBaseTreeCtrl::ClearSelection();
  for (CCategoryTreeNode* node : categories)
    tree_->AddNodeToSelection(CBaseTreeCtrl::NodeData(node));
  tree_->InvalidateSelector();
  tree_->viewport()->update();
}
