/*
 * Gathers the settings of the groups into one CSearchRecord, broadcasts it through the host and
 * keeps the bar busy until the host reports an end. A command from the bar reaches
 * OnSearchCommand; StartSearch lets the quick, basic and advanced dialogs fill the same record in
 * that order, with a modal pre-scan in between when folders need one. The end arrives in OnNotify,
 * which reposts it so that OnSearchEnded can clear the busy state. Create has to run first, since
 * it builds the dialogs the other methods use.
 */
#include "panes/search/search_main_wnd.h"

#include <QPainter>
#include <QResizeEvent>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "foundation/controls/group_list_wnd.h"
#include "frames/browser.h"
#include "panes/search/search_advanced_dlg.h"
#include "panes/search/search_basic_dlg.h"
#include "panes/search/search_control_buttons_dlg.h"
#include "panes/search/search_messages.h"
#include "panes/search/search_pre_scan_dlg.h"
#include "panes/search/search_quick_dlg.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/draw.h"
#include "ui/message_box.h"

namespace {

using W = CSearchMainWnd;

// The window's own note that a search ended (from OnNotify, which may run on any thread).
constexpr UINT kMsgSearchEnded = ui::WM_USER + 61;

constexpr UINT kQuickTitle = 1237;
constexpr UINT kBasicTitle = 1238;
constexpr UINT kPropertiesTitle = 1239;
constexpr int kCaptionHeight = 16;
constexpr int kTopMargin = 4;

BYTE Halfway(BYTE from, int to) {
  // The sum is made in int, so it cannot overflow a BYTE: 240 toward 220 gives 460 / 2 = 230.
  return BYTE((int(from) + to) / 2);
}

// The group list's colours, from the button face: the captions halfway toward a light grey.
foundation::CGroupListWnd::ColorSet GroupColors(const foundation::CGroupListWnd::ColorSet& base) {
  // Starting from a copy leaves the colours not set below as the list had them.
  foundation::CGroupListWnd::ColorSet colors = base;
  const COLORREF face = ui::GetSysColor(ui::COLOR_BTNFACE);
  const BYTE r = GetRValue(face), g = GetGValue(face), b = GetBValue(face);
  colors[foundation::CGroupListWnd::kColorCaption] =
      RGB(Halfway(r, 220), Halfway(g, 220), Halfway(b, 220));
  colors[foundation::CGroupListWnd::kColorCaptionHot] =
      RGB(Halfway(r, 210), Halfway(g, 220), Halfway(b, 220));
  colors[foundation::CGroupListWnd::kColorBorder] =
      RGB(Halfway(r, 210), Halfway(g, 220), Halfway(b, 220));
  colors[foundation::CGroupListWnd::kColorBackground] = RGB(255, 255, 255);
  colors[foundation::CGroupListWnd::kColorGroupBackground] = RGB(255, 255, 255);
  colors[foundation::CGroupListWnd::kColorCaptionText] = RGB(0, 0, 0);
  return colors;
}

}  // namespace

CSearchMainWnd::CSearchMainWnd(IBrowser* host)
    : host_(host), options_(host ? host->GetOptions() : nullptr) {}

CSearchMainWnd::~CSearchMainWnd() {
  // A pre-scan still open ends its worker before the window goes.
  if (preScan_) preScan_->Stop();
  // The dialogs exist only after Create, and without it there are no groups to read. The group
  // list is a child widget, so it is still alive here; the base class deletes it later.
  if (quick_ || basic_) StorePaneFlags();
  if (observing_ && host_) host_->RemoveObserver(this);
}

const ui::MessageMap& CSearchMainWnd::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<W>(ui::Wnd::BaseMap())
                              .Message(WM_SEARCH_COMMAND, &W::OnSearchCommand)
                              .Message(WM_SEARCH_SYNC_BROWSER, &W::OnSyncBrowser)
                              .Message(WM_SEARCH_UPDATE_GROUPS, &W::OnUpdateGroups)
                              .Message(kMsgSearchEnded, &W::OnSearchEnded);
  return map;
}

bool CSearchMainWnd::Create(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  groups_ = new foundation::CGroupListWnd(this);
  groups_->setObjectName("!");
  groups_->SetCaptionHeight(kCaptionHeight);
  groups_->SetMargin(kTopMargin);
  groups_->SetColors(GroupColors(groups_->GetColors()));

  quick_ = std::make_unique<CSearchQuickDlg>(host_, this, groups_);
  basic_ = std::make_unique<CSearchBasicDlg>(host_, this, groups_);
  advanced_ = std::make_unique<CSearchAdvancedDlg>(host_, this, groups_);
  quick_->Create(groups_);
  basic_->Create(groups_);
  advanced_->Create(groups_);
  quickGroup_ = groups_->AddGroup(resources::LoadString(kQuickTitle));
  groups_->AttachChild(quickGroup_, quick_.get());
  basicGroup_ = groups_->AddGroup(resources::LoadString(kBasicTitle));
  groups_->AttachChild(basicGroup_, basic_.get());
  propertiesGroup_ = groups_->AddGroup(resources::LoadString(kPropertiesTitle));
  groups_->AttachChild(propertiesGroup_, advanced_.get());

  // Without options the value is 7 = 1 + 2 + 4, which expands all three groups. A stored 5 = 1 + 4
  // expands the quick and properties groups and leaves the basic one collapsed.
  const int paneFlags = options_ ? options_->GetSearchOptions().Access()->paneFlags : 7;
  groups_->ExpandGroup(quickGroup_, paneFlags & kQuickGroupBit);
  groups_->ExpandGroup(basicGroup_, paneFlags & kBasicGroupBit);
  groups_->ExpandGroup(propertiesGroup_, paneFlags & kPropertiesGroupBit);

  buttons_ = std::make_unique<CSearchControlButtonsDlg>(this, this);
  buttons_->Create(this);
  buttons_->show();
  // Observing starts after the groups and the bar are built, so an event finds them in place. The
  // result is kept so that the destructor removes the observer only if it was added.
  if (host_) observing_ = host_->AddObserver(this) != 0;
  OnUpdateGroups(0, 0);
  LayOut();
  show();
  return true;
}

void CSearchMainWnd::resizeEvent(QResizeEvent* e) {
  ui::Wnd::resizeEvent(e);
  LayOut();
}

void CSearchMainWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
}

void CSearchMainWnd::LayOut() {
  // A resize can arrive before Create has made both parts.
  if (!groups_ || !buttons_) return;
  const QWidget* start = buttons_->GetDlgItem(CSearchControlButtonsDlg::kStartId);
  // The bar is at least 3 pixels taller than the Start button wants. With a dialog hint of 24 and
  // a button hint of 25 it gets 28, so in a window 300 high the groups take the upper 272. In a
  // window lower than the bar the groups shrink to 0.
  const int barHeight =
      std::max(buttons_->sizeHint().height(), (start ? start->sizeHint().height() : 0) + 3);
  buttons_->setGeometry(0, std::max(0, height() - barHeight), width(), barHeight);
  groups_->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
}

// ---------------------------------------------------------------- the browser's events

int CSearchMainWnd::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 1;
  switch (event->code) {
    case kBrowserEventBrowseCompleted:
    case kBrowserEventSearchStopped:
    case kBrowserEventBrowseResults:
      // Only the code travels with the message, not the event pointer, because the handler runs
      // later. Posting also moves the work to the window's own thread, where the widgets may be
      // touched.
      PostMessage(kMsgSearchEnded, WPARAM(event->code));
      break;
    default:
      break;
  }
  return 1;
}

LRESULT CSearchMainWnd::OnSearchEnded(WPARAM code, LPARAM) {
  // All three codes end the busy state, but only a completed browse refreshes the groups.
  if (int(code) == kBrowserEventBrowseCompleted) OnUpdateGroups(0, 0);
  SetBusy(false);
  return 0;
}

void CSearchMainWnd::SetBusy(bool busy) {
  if (buttons_) buttons_->SetBusy(busy);
}

// ---------------------------------------------------------------- the buttons

LRESULT CSearchMainWnd::OnSearchCommand(WPARAM command, LPARAM) {
  // Whatever the command, the expanded groups are remembered first.
  StorePaneFlags();
  switch (command) {
    case kSearchStart:
      StartSearch();
      break;
    case kSearchStop:
      StopSearch();
      break;
    case kSearchClear:
      ClearSearch();
      break;
    default:
      break;
  }
  return 0;
}

void CSearchMainWnd::StorePaneFlags() {
  if (!options_ || !groups_) return;
  int flags = 0;
  if (groups_->IsGroupExpanded(quickGroup_)) flags |= kQuickGroupBit;
  if (groups_->IsGroupExpanded(basicGroup_)) flags |= kBasicGroupBit;
  if (groups_->IsGroupExpanded(propertiesGroup_)) flags |= kPropertiesGroupBit;
  options_->GetSearchOptions().Access()->paneFlags = flags;
}

void CSearchMainWnd::StartSearch() {
  // The pre-scan is modal and keeps delivering messages, so another Start can arrive while this
  // method is still running; it is turned away here.
  if (!host_ || preScan_ || (buttons_ && buttons_->IsBusy())) return;
  CSearchRecord request;
  // Busy is set before the pre-scan so that Stop is enabled during it. The early returns below
  // must each reset it, because without a broadcast no end event would.
  SetBusy(true);
  stopRequested_ = false;
  for (;;) {
    // Each pass begins with an empty record. When the user answers Yes to searching without a
    // scope, the type becomes 0 and the next pass leaves nothing of the failed basic fill behind.
    request = CSearchRecord{};
    quick_->FillRequest(request);
    // Only type 1 uses the categories and folders; another type goes on with the quick settings
    // alone.
    if (quick_->GetSearchType() != 1) break;
    if (basic_->FillRequest(request)) {
      if (!basic_->IsFastSearch() && !request.folders.empty() && !PreScan(request)) {
        SetBusy(false);
        return;
      }
      break;
    }
    if (ui::MessageBox(this, kNoScopeString, 0, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) {
      SetBusy(false);
      return;
    }
    quick_->SetSearchType(0);
  }
  // A criterion without value whose user chose to fill it in first: no search.
  if (!advanced_->FillRequest(request)) {
    SetBusy(false);
    return;
  }
  // The event points at the local request, which lives until this method returns; a receiver that
  // needs it longer has to copy it. The bar stays busy after the return.
  BrowserSearchEvent event;
  event.code = kBrowserEventSearch;
  event.search = &request;
  host_->BroadcastEvent(&event);
}

bool CSearchMainWnd::PreScan(const CSearchRecord& request) {
  // Bit 6 of the quick flags limits the pre-scan to images. The fallback 93 has it set: 93 >> 6 is
  // 1.
  const int quickFlags = options_ ? options_->GetSearchOptions().Access()->quickFlags : 93;
  CSearchPreScanDlg dialog(host_, (quickFlags >> 6) & 1, request, this);
  // preScan_ points to a dialog on the stack. It is set just for the modal run, so that StopSearch
  // and the destructor can reach the dialog, and cleared before the dialog goes.
  preScan_ = &dialog;
  dialog.RunModal();
  preScan_ = nullptr;
  // Cancel in the dialog does not set stopRequested_: it ends the cataloguing, and the search goes
  // on with what is catalogued by then.
  return !stopRequested_;
}

void CSearchMainWnd::StopSearch() {
  if (preScan_) {
    // The cataloguing ends first; the search it prepared is then dropped.
    stopRequested_ = true;
    preScan_->Stop();
    return;
  }
  // The busy state is not cleared here; that waits for the event that comes back through OnNotify.
  if (host_) host_->NotifyEvent29();
}

void CSearchMainWnd::ClearSearch() {
  if (ui::MessageBox(this, kClearString, 0, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDNO) return;
  quick_->ClearTexts();
  basic_->Clear();
  advanced_->RemoveCriteria(false);
}

// ---------------------------------------------------------------- groups and presets

LRESULT CSearchMainWnd::OnUpdateGroups(WPARAM, LPARAM) {
  if (!groups_ || !quick_) return 0;
  // The stored type wins over the quick dialog's own, which serves when there are no options.
  const int type =
      options_ ? options_->GetSearchOptions().Access()->searchType : quick_->GetSearchType();
  groups_->SetGroupVisible(basicGroup_, type == 1, true);
  LayOut();
  return 0;
}

LRESULT CSearchMainWnd::OnSyncBrowser(WPARAM value, LPARAM) {
  if (options_) options_->GetSearchOptions().Access()->useBrowserSettings = value ? 1 : 0;
  advanced_->RemoveCriteria(true);
  basic_->Clear();
  basic_->AddScope(CSearchBasicDlg::kScopeBrowser);
  advanced_->SyncCalendarDates(false);
  return 0;
}

void CSearchMainWnd::ResetCriteria(int searchType) {
  advanced_->RemoveCriteria(false);
  basic_->Clear();
  quick_->ClearTexts();
  quick_->SetSearchType(searchType);
  // The refresh reads the search type, so it comes after SetSearchType.
  OnUpdateGroups(0, 0);
}

void CSearchMainWnd::ShowBasicGroup() {
  groups_->SetGroupVisible(basicGroup_, true, true);
  groups_->ExpandGroup(basicGroup_, true);
}

void CSearchMainWnd::PrepareSearch(int kind) {
  if (!quick_) return;
  // The calendar starts from type 0, which hides the basic group; the other kinds start from type
  // 1, which shows it.
  ResetCriteria(kind == kPrepareCalendar ? 0 : 1);
  if (kind == kPrepareCalendar) {
    advanced_->SyncCalendarDates(true);
    groups_->SetGroupVisible(propertiesGroup_, true, true);
    groups_->ExpandGroup(propertiesGroup_, true);
  } else if (kind == kPrepareFileList) {
    basic_->AddScope(CSearchBasicDlg::kScopeFileListFolders);
    ShowBasicGroup();
  }
  quick_->TextBox()->setFocus(Qt::OtherFocusReason);
}

void CSearchMainWnd::SearchInCategory(const CCategory* category) {
  if (!quick_) return;
  // The reset empties the basic group, so it must come before the category is added. The pane is
  // only filled in here; the search waits for Start.
  ResetCriteria(1);
  ShowBasicGroup();
  groups_->ExpandGroup(propertiesGroup_, false);
  basic_->AddCategory(category, false);
}

void CSearchMainWnd::SearchInFolder(const DirEntryRefCountPtr& item) {
  if (!quick_) return;
  // Same order as in SearchInCategory: reset first, then add the folder, or the reset would remove
  // it.
  ResetCriteria(1);
  ShowBasicGroup();
  groups_->ExpandGroup(propertiesGroup_, false);
  basic_->AddFolder(item, false);
}
