/*
 * Refills a list of items from the host and shows it on pages grouped into tabs. An event enters
 * through OnNotify, is posted to the window's thread, and there OnPropertiesEvent commits pending
 * edits, takes the items from the host again and calls RefreshAll. RefreshAll has SwitchTab
 * rebuild the strip and exchange the scroller's pages if the tab changed, then refreshes the
 * pages. The pages reach back through the service methods, which read or announce the same items_.
 * Edits have to be committed before items_ changes, because they belong to the old items.
 */
#include "panes/property_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "frames/browser.h"
#include "model/metadata_value.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/messages.h"
#include "ui/ui_thread.h"

namespace {

// Browser events the bar follows besides those named in frames/browser.h.
constexpr int kSelectionChangedEvent = 12;
// Captions of the tabs and of the bar.
constexpr UINT kBarTitle = 988;
struct TabCaption {
  int id;
  UINT text;
};
// The order here is the order of the tabs in the strip, and the first one that fits the items is
// the fallback when the preferred tab is not offered. Ids offered for items must not be 0, which
// RebuildTabs uses for "none found".
constexpr TabCaption kTabCaptions[] = {{kPropertyTabNoSelection, 1095},
                                       {kPropertyTabDatabase, 731},
                                       {kPropertyTabFile, 732},
                                       {kPropertyTabExif, 1160}};
// The keywords client field, read back through the item's field values.
constexpr int kKeywordsField = 22;

}  // namespace

// Makes no pages: until CreateContents runs, set_ has no strip, scroller or pages, which is why
// the methods below test for them.
CPropertyBar2::CPropertyBar2(DataManager* dataManager, IBrowser* host, QWidget* parent, UINT id)
    : CPicoraDockingControlBar(id, resources::LoadString(kBarTitle), parent),
      dataManager_(dataManager),
      host_(host) {
  resize(200, 100);
}

CPropertyBar2::~CPropertyBar2() {
  *alive_ = false;
  qApp->removeEventFilter(this);
  // The pages go before the scroller and the strip that hold their windows.
  set_.pages.clear();
  set_.scroller.reset();
  set_.tabStrip.reset();
}

// ---------------------------------------------------------------- services

DirEntryRefCountPtr CPropertyBar2::GetFirstItem() const {
  return items_.empty() ? nullptr : items_.front();
}

// The table is emptied first, so without a host the caller gets an empty list and not its old
// contents.
void CPropertyBar2::GetScopeItems(CDirRefTable& out) {
  out.clear();
  if (host_) host_->GetSelection(kSelectionScope, out, false);
}

void CPropertyBar2::NotifyItemsChanged() {
  if (host_) host_->ItemsChanged(items_);
}

void CPropertyBar2::NotifyAttributesChanged(int updateSummary) {
  if (!host_) return;
  host_->ItemAttributesChanged(items_);
  if (updateSummary) host_->UpdateSelectionProperties(items_);
}

// The host gets a copy of the table, so the caller's own list stays as it was.
void CPropertyBar2::BrowseFolders(const CDirRefTable& folders, int flag) {
  if (host_) host_->BrowseFolders(CDirRefTable(folders), flag);
}

void CPropertyBar2::ReloadScopeKeywords() {
  CDirRefTable scope;
  GetScopeItems(scope);
  for (const DirEntryRefCountPtr& item : scope) {
    MetadataValue keywords;
    if (item) item->GetFieldValue(0, kKeywordsField, keywords, 2);
  }
}

QWidget* CPropertyBar2::GetKeywordsEdit() {
  return set_.databasePage ? set_.databasePage->GetKeywordsEdit() : nullptr;
}

// Unlike GetKeywordsEdit, this asks for the contents to be made first, so it can be called before
// the pane was ever shown.
QWidget* CPropertyBar2::GetCategoryTree() {
  EnsureContents();
  return set_.databasePage ? set_.databasePage->GetCategoryTree() : nullptr;
}

void CPropertyBar2::NextTab() {
  if (set_.tabStrip) set_.tabStrip->SelectNext();
}

void CPropertyBar2::PreviousTab() {
  if (set_.tabStrip) set_.tabStrip->SelectPrevious();
}

// Qt's isAncestorOf stops at window borders, so focus in a separate dialog opened from a page does
// not count as focus within the bar.
int CPropertyBar2::HasFocusWithin() const {
  if (!isVisible() || isHidden()) return 0;
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return 0;
  if (focus == this) return 1;
  return isAncestorOf(focus) && focus->isVisible() ? 1 : 0;
}

// Stores the preferred tab, not the current one, so an item that lacks the preferred tab does not
// change what the next run starts with.
void CPropertyBar2::SavePreferredTab() {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  if (options) options->GetPropertiesOptions().Access()->defaultTab = preferredTab_;
}

// ---------------------------------------------------------------- contents

void CPropertyBar2::CreateContents() {
  QWidget* client = GetClient();
  const PropertyPageFrameworkMaker& maker = PropertyPageFrameworkSlot();
  if (maker) set_ = maker(*this, host_, client);
  if (!set_.tabStrip || !set_.scroller) return;
  set_.tabStrip->GetWindow()->setObjectName("PicoraTabCtrl");
  set_.scroller->GetWindow()->setObjectName("ScrolWnd");
  set_.tabStrip->GetWindow()->show();
  set_.scroller->GetWindow()->show();
  set_.tabStrip->SetSelectionListener([this] { OnTabSelected(); });
  for (const auto& page : set_.pages) page->GetPageHeight();
  if (host_)
    if (app::COptions* options = host_->GetOptions()) {
      // A saved value not above kPropertyTabNoSelection is ignored, and preferredTab_ keeps its
      // initial kPropertyTabDatabase.
      const int saved = options->GetPropertiesOptions().Access()->defaultTab;
      if (saved > kPropertyTabNoSelection) preferredTab_ = saved;
    }
  if (host_) FillFromHost(kSelectionActivePart);
  // Installed on the application, because keys go to the focused control inside a page and not to
  // the bar itself.
  qApp->installEventFilter(this);
  RefreshAll();
  Layout();
}

void CPropertyBar2::FillFromHost(int source) {
  items_.clear();
  if (host_) host_->GetSelection(source, items_, true);
}

// The strip lies along the bottom and the scroller takes the rest. With a client area 200 by 100
// and a strip 20 high, the strip starts at y 80 and the scroller is 80 high; in an area lower than
// the strip the scroller's height stops at 0.
void CPropertyBar2::Layout() {
  if (!set_.tabStrip || !set_.scroller) return;
  const QRect area = ClientRect();
  const int strip = set_.tabStrip->GetHeight();
  set_.tabStrip->GetWindow()->setGeometry(0, area.height() - strip, area.width(), strip);
  set_.scroller->GetWindow()->setGeometry(0, 0, area.width(), std::max(0, area.height() - strip));
  set_.tabStrip->GetWindow()->update();
}

void CPropertyBar2::OnSize(int cx, int cy) {
  CPicoraDockingControlBar::OnSize(cx, cy);
  if (!set_.tabStrip) return;
  // The remembered positions were taken at the old size, so both tabs start again from 0.
  fileScrollPos_ = databaseScrollPos_ = 0;
  Layout();
}

// ---------------------------------------------------------------- tabs

void CPropertyBar2::RebuildTabs() {
  PropertyTabStrip& strip = *set_.tabStrip;
  strip.SetRedraw(false);
  strip.RemoveAll();
  std::string title = resources::LoadString(kBarTitle);
  if (!items_.empty()) {
    int first = 0;
    for (const TabCaption& tab : kTabCaptions) {
      if (tab.id == kPropertyTabNoSelection) continue;
      const auto pages = set_.tabs.find(tab.id);
      if (pages == set_.tabs.end() || pages->second.empty()) continue;
      // The first page of a tab decides for the whole tab; the pages after it are not asked.
      if (!pages->second.front()->HasDataFor(items_)) continue;
      strip.AddTab(resources::LoadString(tab.text), tab.id);
      if (!first) first = tab.id;
    }
    if (first) {
      // The preferred tab when it is offered; it stays preferred when it is not.
      if (!strip.SelectById(preferredTab_)) strip.SelectById(first);
      currentTab_ = strip.GetSelectedId();
      title += " - " + strip.GetSelectedCaption();
    } else {
      // There are items but no tab fits them: the strip stays empty and the title carries no tab
      // caption.
      currentTab_ = 0;
    }
  } else {
    strip.AddTab(resources::LoadString(1095), kPropertyTabNoSelection);
    strip.SelectById(kPropertyTabNoSelection);
    currentTab_ = kPropertyTabNoSelection;
  }
  setWindowTitle(QString::fromStdString(title));
  strip.SetRedraw(true);
}

// Takes the tab whose pages are in the scroller now, since currentTab_ may already name the new
// one. Example: the catalog page is scrolled to 120 and the user picks the file tab; 120 goes to
// databaseScrollPos_, the file pages are added, and the scroller is laid out at fileScrollPos_. If
// the tab stays the same, pages and position are left alone.
void CPropertyBar2::SwitchTab(int shownBefore) {
  RebuildTabs();
  if (currentTab_ == shownBefore) return;
  // Read before RemoveAll, while the position still belongs to the old pages.
  const int position = set_.scroller->GetScrollPosition();
  if (shownBefore == kPropertyTabDatabase) databaseScrollPos_ = position;
  if (shownBefore == kPropertyTabFile) fileScrollPos_ = position;
  set_.scroller->RemoveAll();
  const auto pages = set_.tabs.find(currentTab_);
  if (pages != set_.tabs.end())
    for (PropertyPage* page : pages->second) set_.scroller->AddPage(page);
  set_.scroller->Relayout(currentTab_ == kPropertyTabDatabase ? databaseScrollPos_
                          : currentTab_ == kPropertyTabFile   ? fileScrollPos_
                                                              : 0);
}

void CPropertyBar2::RefreshAll() {
  if (!set_.tabStrip || !set_.scroller) return;
  SwitchTab(currentTab_);
  for (const auto& page : set_.pages) page->Refresh();
  // Laid out again after the pages took their new data. Position 0 overrides the one SwitchTab
  // restored, so a remembered position counts only when the user changes tabs.
  set_.scroller->Relayout(0);
}

void CPropertyBar2::OnTabSelected() {
  if (!set_.tabStrip) return;
  const int shownBefore = currentTab_;
  currentTab_ = set_.tabStrip->GetSelectedId();
  // Must be set before SwitchTab: RebuildTabs selects by preferredTab_, and with the old value it
  // would go back to the tab the user just left.
  if (currentTab_ != kPropertyTabNoSelection) preferredTab_ = currentTab_;
  SwitchTab(shownBefore);
}

// ---------------------------------------------------------------- events

int CPropertyBar2::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 1;
  // The observer part may run on any thread that notifies: it only posts to the window.
  auto post = [this](auto work) {
    // The work holds a plain pointer to the bar, so it runs only if the flag still exists and is
    // true. The destructor clears the flag first, before it takes the pages apart.
    std::weak_ptr<bool> alive = alive_;
    ui::PostToUiThread(this, [alive, work] {
      if (auto flag = alive.lock(); flag && *flag) work();
    });
  };
  const int code = event->code;
  switch (code) {
    case kBrowserEventCurrentItemChanged:
    case kSelectionChangedEvent:
    case kBrowserEventFocusItemChanged:
    case kBrowserEventPreviewCleared:
      post([this, code] { OnPropertiesEvent(code); });
      break;
    case kBrowserEventItemsChanged:
      if (BarVisible()) post([this] { OnItemsChangedMessage(); });
      break;
    case kBrowserEventBrowseCompleted:
      // The items are emptied on the window's thread, before anything reads them again.
      post([this, code] {
        // Committed before the list is emptied; the commit in OnPropertiesEvent comes too late for
        // this event, as items_ is empty by then.
        if (set_.databasePage) set_.databasePage->CommitPendingEdits();
        items_.clear();
        OnPropertiesEvent(code);
      });
      break;
    case kBrowserEventRebrowse:
      post([this] { OnRebrowseMessage(); });
      break;
    default:
      break;
  }
  return 1;
}

bool CPropertyBar2::BarVisible() const {
  return !isHidden();
}

void CPropertyBar2::OnPropertiesEvent(int code) {
  // The catalog page's edits belong to the items shown until now.
  if (set_.databasePage) set_.databasePage->CommitPendingEdits();
  if (BarVisible()) {
    if (set_.databasePage) set_.databasePage->OnSelectionEvent(code);
    for (PropertyPage* page : set_.metadataPages) page->OnSelectionEvent(code);
  }
  // A selection change is followed even while the bar is hidden; the other events stop at the
  // visibility test below.
  if (code == kSelectionChangedEvent) {
    if (host_) FillFromHost(kSelectionActivePart);
    RefreshAll();
    return;
  }
  if (!BarVisible()) return;
  if (host_) {
    items_.clear();
    if (code == kBrowserEventFocusItemChanged)
      host_->GetSelection(kSelectionFocusItem, items_, true);
    // Reached with an empty list for every event but a focus change, and for that one too when the
    // host has no focus item.
    if (items_.empty()) FillFromHost(kSelectionActivePart);
  }
  RefreshAll();
  if (code == kBrowserEventBrowseCompleted)
    for (const auto& page : set_.tabs[kPropertyTabNoSelection]) page->Refresh();
}

// The list of items is unchanged, so it is not fetched again; only the tabs and pages are brought
// up to date.
void CPropertyBar2::OnItemsChangedMessage() {
  RefreshAll();
}

void CPropertyBar2::OnRebrowseMessage() {
  if (set_.databasePage) set_.databasePage->OnRebrowse();
}

void CPropertyBar2::OnShowWindow(bool show) {
  // Events skipped while hidden are made up for here by fetching the selection again. Before the
  // contents exist there is nothing to refresh, and CreateContents does its own first fill.
  if (show && IsContentCreated()) {
    if (set_.databasePage) set_.databasePage->CommitPendingEdits();
    if (host_) FillFromHost(kSelectionActivePart);
    RefreshAll();
  }
  CPicoraDockingControlBar::OnShowWindow(show);
}

// ---------------------------------------------------------------- keys

bool CPropertyBar2::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application, so those for objects that are not
  // widgets, or lie outside the bar, pass on untouched.
  if (!widget || (widget != this && !isAncestorOf(widget))) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_PageDown && key != Qt::Key_PageUp) return false;
  if (type == QEvent::ShortcutOverride) {
    // The key comes here as a key press, not as a shortcut of the frame.
    event->accept();
    return true;
  }
  return TakeKey(key);
}

bool CPropertyBar2::TakeKey(int key) {
  // The focus leaves the page and comes straight back, so an edit in progress is committed
  // before the image changes.
  QWidget* had = QApplication::focusWidget();
  setFocus(Qt::OtherFocusReason);
  if (had) had->setFocus(Qt::OtherFocusReason);
  // Without a frame no command is sent, but the key still counts as handled, so the page does not
  // scroll with it.
  ui::FrameWnd* frame = host_ ? host_->GetFrameWnd() : nullptr;
  if (frame) frame->SendMessage(ui::WM_COMMAND, key == Qt::Key_PageDown ? NEXTIMAGE : PREVIMAGE, 0);
  return true;
}
