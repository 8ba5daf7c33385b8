/*
 * Hosts the browser's side windows in docking bars and passes size, focus, commands and requests
 * on to them. Titles and default sizes come from one table looked up by pane id. The calendar,
 * search and basket windows are made in CreateContents, the preview in its bar's constructor, and
 * a plug-in's window is handed in from outside, so the window pointers are tested before use. A
 * bar deletes the window it made itself, but not the plug-in's.
 */
#include "panes/pane_bars.h"

#include <QApplication>

#include "app/extensions/pane_extensions.h"
#include "frames/browser.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"

namespace {

// Each row holds pane id, title string and default size: the calendar, 2004, is titled by string
// 986 and starts at 235 by 600.
constexpr PaneBarInfo kPaneBars[] = {
    {VIEW_FOLDERTREE, 984, {235, 600}},      {VIEW_CATEGORYTREE, 985, {235, 600}},
    {VIEW_PROPERTIES, 988, {200, 100}},      {VIEW_CALENDAR, 986, {235, 600}},
    {VIEW_PREVIEW, 987, {235, 200}},         {VIEW_SEARCHBAR, 983, {235, 600}},
    {VIEW_IMAGEBASKETBAR, 1011, {120, 140}},
};
// Shared by the whole range of extension panes, so the id in this row need not be the id that was
// looked up.
constexpr PaneBarInfo kPaneExtBar = {app::PANEEXT_START, 710, {200, 200}};

// The control ids of the hosted windows.
constexpr UINT kHostedWindowId = kPaneHostedWindowId;
constexpr UINT kImageBasketId = 10;
constexpr UINT kPreviewCtrlId = 101;

// Focus that would be lost with a hidden bar stays nowhere rather than moving on to the
// next window (the file list): a hidden bar cannot hold it.
void DropFocusInside(QWidget* bar) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == bar || bar->isAncestorOf(focus))) focus->clearFocus();
}

}  // namespace

const PaneBarInfo* FindPaneBarInfo(UINT id) {
  for (const PaneBarInfo& row : kPaneBars)
    if (row.id == id) return &row;
  // Both ends of the range belong to it.
  if (id >= app::PANEEXT_START && id <= app::PANEEXT_END) return &kPaneExtBar;
  return nullptr;
}

std::string PaneBarTitle(UINT id) {
  const PaneBarInfo* row = FindPaneBarInfo(id);
  return row ? resources::LoadString(row->titleString) : std::string();
}

void ApplyPaneBarDefaultSize(CPicoraDockingControlBar* bar) {
  // A bar whose id has no row keeps the size it has.
  if (const PaneBarInfo* row = FindPaneBarInfo(bar->GetId())) bar->resize(row->defaultSize);
  // Call this from the constructor body of the bar's own class: GetMinSize is virtual, and during
  // a base constructor the 110 by 130 of the image basket's override would not be used yet.
  bar->SetMinSize(bar->GetMinSize());
}

// ---------------------------------------------------------------- CCalendarBar

CCalendarBar::CCalendarBar(IBrowser* browser, QWidget* parent)
    : CPicoraDockingControlBar(VIEW_CALENDAR, PaneBarTitle(VIEW_CALENDAR), parent),
      browser_(browser) {
  ApplyPaneBarDefaultSize(this);
  // With a date range already in the browser's scope the calendar is needed at once, not just when
  // the bar is first used.
  if (browser && browser->GetScopeDateRangeCount() > 0) EnsureContents();
}

CCalendarBar::~CCalendarBar() {
  // Null when the contents were never created, and deleting null does nothing.
  delete calendar_;
}

void CCalendarBar::CreateContents() {
  calendar_ = new CCalendarView(browser_, 0);
  calendar_->Create(GetClient(), kHostedWindowId);
  calendar_->setGeometry(ClientRect());
}

int CCalendarBar::GetCalendarMode() {
  return IsContentCreated() && calendar_ ? calendar_->GetViewMode() : 0;
}

bool CCalendarBar::OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly) {
  if (calendar_ && calendar_->OnCmdMsg(id, code, cmdUI, queryOnly)) return true;
  return CPicoraDockingControlBar::OnCmdMsg(id, code, cmdUI, queryOnly);
}

void CCalendarBar::OnSize(int, int) {
  if (!IsContentCreated() || !calendar_) return;
  calendar_->setGeometry(ClientRect());
  // Sizing also shows and repaints the calendar, which the other bars leave out.
  calendar_->show();
  calendar_->update();
}

void CCalendarBar::OnSetFocus() {
  if (IsContentCreated() && calendar_) calendar_->setFocus(Qt::OtherFocusReason);
}

void CCalendarBar::OnShowWindow(bool show) {
  CPicoraDockingControlBar::OnShowWindow(show);
  // Posted rather than called, so the calendar handles it later from its message queue, with 1 for
  // shown and 0 for hidden.
  if (IsContentCreated() && calendar_)
    calendar_->PostMessage(CCalendarView::kShowWindowMessage, show ? 1 : 0, 0);
}

// ---------------------------------------------------------------- CSearchBar

CSearchBar::CSearchBar(IBrowser* browser, QWidget* parent)
    : CPicoraDockingControlBar(VIEW_SEARCHBAR, PaneBarTitle(VIEW_SEARCHBAR), parent),
      browser_(browser) {
  ApplyPaneBarDefaultSize(this);
  // The search window paints all of the bar and offers no bar menu.
  setContextMenuPolicy(Qt::PreventContextMenu);
}

CSearchBar::~CSearchBar() {
  delete search_;
}

void CSearchBar::CreateContents() {
  search_ = new CSearchMainWnd(browser_);
  search_->Create(GetClient(), kHostedWindowId);
  search_->setGeometry(ClientRect());
}

void CSearchBar::StartSearch(int mode) {
  // A request that comes before the contents exist is dropped, not kept for later, so the caller
  // must have them created first. The same goes for the two searches below.
  if (IsContentCreated() && search_) search_->PrepareSearch(mode);
}
void CSearchBar::SearchCategory(CCategoryTreeNode* category) {
  if (IsContentCreated() && search_)
    search_->SearchInCategory(CCategoryTreeNode::GetCategory(category));
}
void CSearchBar::SearchItem(const DirEntryRefCountPtr& item) {
  if (IsContentCreated() && search_) search_->SearchInFolder(item);
}

void CSearchBar::OnSize(int cx, int cy) {
  if (IsContentCreated() && search_) search_->setGeometry(0, 0, cx, cy);
}

void CSearchBar::OnShowWindow(bool show) {
  CPicoraDockingControlBar::OnShowWindow(show);
  // Showing the bar moves the keyboard to the search window; hiding it gives up the focus if it
  // lies inside.
  if (!search_) return;
  if (show)
    search_->setFocus(Qt::OtherFocusReason);
  else
    DropFocusInside(this);
}

// ---------------------------------------------------------------- CImageBasketBar

CImageBasketBar::CImageBasketBar(IBrowser* browser, QWidget* parent)
    : CPicoraDockingControlBar(VIEW_IMAGEBASKETBAR, PaneBarTitle(VIEW_IMAGEBASKETBAR), parent),
      browser_(browser) {
  ApplyPaneBarDefaultSize(this);
}

CImageBasketBar::~CImageBasketBar() {
  // The browser still tells its observers of events after the bar is gone: the basket must
  // be off its list before it is freed.
  if (basket_ && browser_) browser_->RemoveObserver(basket_);
  delete basket_;
}

void CImageBasketBar::CreateContents() {
  basket_ = new CImageBasket(browser_);
  basket_->Create(GetClient(), kImageBasketId, "ImageBasket");
  basket_->setGeometry(ClientRect());
  // Registered after Create, so the basket has its window before events reach it. The destructor
  // undoes this.
  if (browser_) browser_->AddObserver(basket_);
}

void CImageBasketBar::OnSize(int cx, int cy) {
  if (basket_) basket_->setGeometry(0, 0, cx, cy);
}

void CImageBasketBar::OnSetFocus() {
  if (basket_) basket_->setFocus(Qt::OtherFocusReason);
}

void CImageBasketBar::OnShowWindow(bool show) {
  CPicoraDockingControlBar::OnShowWindow(show);
  if (show && basket_) basket_->setGeometry(ClientRect());
}

// ---------------------------------------------------------------- CPreviewBar

CPreviewBar::CPreviewBar(IBrowser* host, app::CPicoraColorManager* colorManager, QWidget* parent)
    : CPicoraDockingControlBar(VIEW_PREVIEW, PaneBarTitle(VIEW_PREVIEW), parent), host_(host) {
  ApplyPaneBarDefaultSize(this);
  // Made here and not in CreateContents, so preview_ is set from the start. OnSize and setVisible
  // therefore test just the pointer, while the operations below also wait for IsContentCreated.
  preview_ = new CPreviewCtrl(host, colorManager);
  preview_->Create(GetClient(), kPreviewCtrlId, "PreviewCtrl");
  preview_->setGeometry(ClientRect());
}

CPreviewBar::~CPreviewBar() {
  delete preview_;
}

void CPreviewBar::ClearPreview() {
  if (IsContentCreated() && preview_) preview_->ClearPreview();
}
void CPreviewBar::RefreshPreview() {
  if (IsContentCreated() && preview_) preview_->RefreshPreview();
}
int CPreviewBar::ReloadPreview() {
  if (!IsContentCreated() || !preview_) return 0;
  preview_->ReloadImage();
  // Paints before returning, where update() would wait for the event loop. The answer is 1 even if
  // the control has no image to reload.
  preview_->repaint();
  return 1;
}

void CPreviewBar::setVisible(bool visible) {
  // Acts on a change of visibility, so showing a bar that is already visible does not load the
  // item again.
  if (preview_ && visible != isVisible()) {
    if (visible) {
      // Stays null without a host, and ShowItem then empties the preview.
      DirEntryRefCountPtr item;
      if (host_) host_->GetFocusedItem(item, kSelectionActivePart);
      preview_->ShowItem(item);
    } else {
      preview_->ClearPreview();
    }
  }
  CPicoraDockingControlBar::setVisible(visible);
}

void CPreviewBar::OnSize(int cx, int cy) {
  if (preview_) preview_->setGeometry(0, 0, cx, cy);
}

// ---------------------------------------------------------------- CPicoraPaneExtBar

CPicoraPaneExtBar::CPicoraPaneExtBar(UINT id, const std::string& name, QWidget* parent)
    : CPicoraDockingControlBar(id, name.empty() ? PaneBarTitle(id) : name, parent) {
  ApplyPaneBarDefaultSize(this);
}

void CPicoraPaneExtBar::SetPlugInWindow(QWidget* window) {
  if (!window) return;
  plugInWindow_ = window;
  window->setParent(GetClient());
  const QRect r = ClientRect();
  OnSize(r.width(), r.height());
  // Qt hides a widget when its parent changes, so it must be shown again after setParent.
  window->show();
}

void CPicoraPaneExtBar::OnSize(int cx, int cy) {
  // The QPointer turns null if the plug-in destroys its window, and sizing then does nothing.
  if (plugInWindow_) plugInWindow_->setGeometry(0, 0, cx, cy);
}
