/*
 * Keeps three image panes stacked in one area under a tab strip, with just the current one
 * visible. Tab changes arrive through the message map and arrow keys through an event filter; both
 * end in SelectTab, which carries zoom and scroll position from the old pane to the new one.
 * CreateChildren has to run before an image is set, because the panes are null until then.
 */
#include "editor/views/view_tab_manager.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "editor/edit_view_manager.h"
#include "resources/strings.h"

namespace editor {

namespace {

constexpr UINT kIdsPreviewTab = 26603;
constexpr UINT kIdsSaved = 26710;
constexpr UINT kIdsCurrent = 26711;
constexpr UINT kIdsPreview = 26712;
constexpr UINT kIdsAfter = 26713;

}  // namespace

CViewTabManager::CViewTabManager(QWidget* parent) : QWidget(parent), ui::Window(this) {}

CViewTabManager::~CViewTabManager() = default;

const ui::MessageMap& CViewTabManager::GetMessageMap() const {
  using M = CViewTabManager;
  static const auto map = ui::MessageMap::For<M>(ui::Window::BaseMap())
                              .Notify(kTabControlId, ui::TCN_SELCHANGE, &M::OnTabChanged);
  return map;
}

void CViewTabManager::CreateChildren() {
  // A second call does nothing, so the strip and panes are built once. They are children of this
  // widget and Qt deletes them with it.
  if (tabCtrl) return;
  tabCtrl = new ui::TabCtrl(this);
  ui::SetControlId(tabCtrl, kTabControlId);
  tabCtrl->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  tabCtrl->InsertItem(kSavedTab, resources::LoadString(kIdsSaved));
  tabCtrl->InsertItem(kCurrentTab, resources::LoadString(kIdsCurrent));
  tabCtrl->InsertItem(kPreviewTab, resources::LoadString(kIdsPreviewTab));
  // Key presses go to the inner tab bar, not to this widget, so the filter has to sit there.
  tabCtrl->tabBar()->installEventFilter(this);
  tabCtrl->show();
  const auto makePane = [this](UINT label) {
    auto* pane = new CEditDIBView(this);
    ui::SetControlId(pane, kPaneId);
    pane->SetLabel(resources::LoadString(label));
    pane->show();
    return pane;
  };
  previewPane = makePane(kIdsPreview);
  currentViewPane = makePane(kIdsCurrent);
  savedPane = makePane(kIdsSaved);
  currentPane = previewPane;
  currentTab = kPreviewTab;
  tabCtrl->SetCurSel(kPreviewTab);
  // Each pane was shown as it was made; Layout hides them again except the current one.
  Layout();
}

CEditDIBView* CViewTabManager::PaneOfTab(int index) const {
  switch (index) {
    case kSavedTab:
      return savedPane;
    case kCurrentTab:
      return currentViewPane;
    case kPreviewTab:
      return previewPane;
    default:
      return nullptr;
  }
}

// Without force, choosing the tab the strip already has selected does nothing.
void CViewTabManager::SelectTab(int index, int force) {
  if (!tabCtrl || !currentPane) return;
  // A tab the strip does not have would show in the strip over a pane that is not shown.
  if (index < 0 || index >= tabCtrl->GetItemCount()) return;
  if (index == tabCtrl->GetCurSel() && !force) return;
  // Zoom and position must be read before currentPane is switched, since they come from the pane
  // being left.
  const POINT position = currentPane->GetScrollPosition();
  int num = 1, den = 1;
  currentPane->GetZoomRatio(&num, &den);
  tabCtrl->SetCurSel(index);
  currentTab = index;
  if (CEditDIBView* pane = PaneOfTab(index)) currentPane = pane;
  for (CEditDIBView* pane : {previewPane, savedPane, currentViewPane}) pane->hide();
  currentPane->SetZoomKeepingResult(num, den, false);
  const POINT own = currentPane->GetScrollPosition();
  // The zoom is set first because it can move the scroll position; the pane then scrolls by what
  // is still missing. With the old pane at (120, 80) and this one at (20, 30), it scrolls by (100,
  // 50).
  currentPane->ScrollByLinked(position.x - own.x, position.y - own.y, 0);
  currentPane->show();
}

void CViewTabManager::SetCurrentTabText(const std::string& text) {
  if (!tabCtrl || tabCtrl->GetItemCount() <= kCurrentTab) return;
  std::string label = resources::LoadString(kIdsCurrent);
  // The label is rebuilt from the resource text on each call, so suffixes don't pile up and an
  // empty text restores the plain name.
  if (!text.empty()) label += " (" + resources::LoadString(kIdsAfter) + ": " + text + ")";
  tabCtrl->SetItemText(kCurrentTab, label);
}

void CViewTabManager::SetPreviewTabText(const std::string& text) {
  if (!tabCtrl || tabCtrl->GetItemCount() <= kPreviewTab) return;
  std::string label = resources::LoadString(kIdsPreviewTab);
  if (!text.empty()) label += ": " + text;
  tabCtrl->SetItemText(kPreviewTab, label);
}

void CViewTabManager::ShowPreviewTab(int show) {
  if (!tabCtrl) return;
  // The preview tab is the last one, so a count of 3 means it is there and 2 means it is not.
  // Adding or deleting it leaves the other two indexes unchanged.
  const bool present = tabCtrl->GetItemCount() > kPreviewTab;
  if (show) {
    if (!present)
      tabCtrl->InsertItem(kPreviewTab, resources::LoadString(kIdsPreviewTab));
    else
      tabCtrl->SetItemText(kPreviewTab, resources::LoadString(kIdsPreviewTab));
  } else if (present) {
    tabCtrl->DeleteItem(kPreviewTab);
  }
}

// Changes the current pane alone; another pane takes over the zoom when SelectTab switches to it.
// A refresh has an effect just while the preview pane is current and has a manager.
void CViewTabManager::SetZoom(int num, int den, int flag, int refresh) {
  if (!currentPane) return;
  currentPane->SetZoomKeepingResult(num, den, flag != 0);
  if (refresh && currentPane == previewPane)
    if (IEditViewManager* manager = previewPane->GetManager()) manager->UpdatePreview(1, 1, 1, 0);
}

int CViewTabManager::GetZoomPercent() const {
  // Rounds to the nearest percent: 2/3 gives 67. The result is 0 before the panes exist.
  return currentPane ? int(std::lround(currentPane->GetZoom() * 100.0)) : 0;
}

void CViewTabManager::SetSmoothReduce(int on) {
  for (CEditDIBView* pane : {previewPane, savedPane, currentViewPane, currentPane})
    if (pane) pane->SetSmoothReduce(on != 0);
}

void CViewTabManager::OnTabChanged(ui::NotifyHeader&, LRESULT&) {
  // The strip has moved already: the pane follows with force.
  SelectTab(tabCtrl->GetCurSel(), 1);
}

// The target is clamped to the strip, so Left on tab 0 selects tab 0 again. The key still counts
// as taken there.
bool CViewTabManager::OnTabKeyDown(int key) {
  if (!tabCtrl) return false;
  const int selected = tabCtrl->GetCurSel();
  if (key == Qt::Key_Left) {
    SelectTab(std::max(selected - 1, 0), 1);
    return true;
  }
  if (key == Qt::Key_Right) {
    SelectTab(std::min(selected + 1, tabCtrl->GetItemCount() - 1), 1);
    return true;
  }
  return false;
}

bool CViewTabManager::eventFilter(QObject* watched, QEvent* event) {
  if (tabCtrl && watched == tabCtrl->tabBar() && event->type() == QEvent::KeyPress &&
      OnTabKeyDown(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QWidget::eventFilter(watched, event);
}

void CViewTabManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CViewTabManager::Layout() {
  // A resize can arrive before CreateChildren; once currentPane is set, the strip and all three
  // panes exist.
  if (!currentPane) return;
  const int w = width(), h = height();
  const int strip = tabHeight ? kStripHeight : 0;
  tabCtrl->setGeometry(0, 0, w, strip);
  tabCtrl->show();
  for (CEditDIBView* pane : {previewPane, savedPane, currentViewPane}) {
    // Hidden panes are sized too, so a pane already fits when its tab is selected. A widget lower
    // than the strip gives height 0: 20 - 30 is raised to 0.
    pane->setGeometry(0, strip, w, std::max(0, h - strip));
    pane->hide();
  }
  currentPane->show();
}

}  // namespace editor
