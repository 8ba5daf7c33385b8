/*
 * Lays out a tree with a selector strip at its left and keeps the strip in step with the browser's
 * options. CreateStrip has to run before FinishCreate, which uses the selector it makes. Later
 * option events and resizes both end in Layout.
 */
#include "trees/easy_select_pane.h"

#include <QResizeEvent>
#include <algorithm>

#include "frames/browser.h"
#include "resources/strings.h"
#include "trees/base_tree_ctrl.h"
#include "trees/tree_selector.h"

namespace {

constexpr UINT kStripId = 1;
constexpr int kStripWidth = 20;

}  // namespace

CEasySelectPane::CEasySelectPane(IBrowser* host, UINT tipString, DWORD optionsMask,
                                 StripOptions stripOptions)
    : host_(host),
      tipString_(tipString),
      optionsMask_(optionsMask),
      stripOptions_(std::move(stripOptions)) {}

// Unregisters first, so the host, which must still exist here, sends no event to a destroyed pane.
CEasySelectPane::~CEasySelectPane() {
  if (host_) host_->RemoveObserver(this);
  delete selector_;
}

void CEasySelectPane::CreateStrip(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  if (host_) host_->AddObserver(this);
  selector_ = new CTreeCtrlSelector(this);
  selector_->SetDlgCtrlID(kStripId);
}

bool CEasySelectPane::FinishCreate(CBaseTreeCtrl* tree) {
  tree_ = tree;
  if (tree_) selector_->Attach(tree_);
  selector_->SetTooltipText(resources::LoadString(tipString_));
  ApplyStripOptions();
  setVisible(true);
  return true;
}

void CEasySelectPane::ApplyStripOptions() {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  // Without a host or its options, both the strip and its tooltip are on.
  const auto [show, tip] = options ? stripOptions_(*options) : std::pair<int, int>{1, 1};
  showStrip_ = show != 0;
  selector_->tooltipEnabled = tip != 0;
  selector_->setVisible(showStrip_);
  Layout();
}

void CEasySelectPane::Layout() {
  const int cx = width(), cy = height();
  if (showStrip_) {
    selector_->setGeometry(0, 0, kStripWidth, cy);
    // A pane 200 wide gives the tree 180 from x = 20; one narrower than the strip gives it 0, not
    // a negative width.
    if (tree_) tree_->setGeometry(kStripWidth, 0, std::max(0, cx - kStripWidth), cy);
  } else if (tree_) {
    tree_->setGeometry(0, 0, cx, cy);
  }
}

void CEasySelectPane::resizeEvent(QResizeEvent*) {
  Layout();
}

int CEasySelectPane::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event || event->code != kBrowserEventOptionsChanged) return 0;
  if (static_cast<const BrowserOptionsChangedEvent*>(event)->mask & optionsMask_)
    ApplyStripOptions();
  // An options change counts as handled even when its mask concerns other groups.
  return 1;
}
