// The browser's side of the host interface: what panes, lists, dialogs and tools ask of the
// window, and the events it passes on to its observers. Opening items in a viewer lives in
// view_items.cpp, outside editors in editor_launch.cpp.
#include <QApplication>
#include <algorithm>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/file_list_area.h"
#include "browser/nav_bars.h"
#include "catalog/storage/records.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "model/category_tree.h"
#include "model/folder_change_monitor.h"
#include "model/item_audio.h"
#include "panes/folder_exclusion.h"
#include "panes/pane_bars.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "plugins/view/mci_player.h"
#include "plugins/view/plugin_view.h"
#include "ui/wait_cursor.h"

namespace {

// The page the Options dialog opens on when a pane asks for it.
constexpr int kOptionsStartPage = 131;
// Refresh passes this to SortItems as its last argument, and the completion it asks for is posted,
// so Refresh returns before the list is reloaded.
constexpr WPARAM kSortCompleted = 1;

// The window's own events go straight to its observers; BroadcastEvent is for the events
// others hand the window, and pauses the folder watch besides.
void PostItems(CBrowser& browser, int code, const CDirRefTable& items) {
  // The event lives on this stack frame and observers get its address, so the pointer is good only
  // until NotifyObservers returns.
  BrowserItemsEvent event;
  event.code = code;
  event.items = items;
  browser.NotifyObservers(&event);
}

void PostPlain(CBrowser& browser, int code) {
  BrowserEvent event;
  event.code = code;
  browser.NotifyObservers(&event);
}

// This reads the saved option, while viewFilter_->IsCustomOrderActive() reads the filter's own
// state. The two can differ, and Rebrowse and IsCustomSortActive look at both. Null options answer
// false.
bool IsFileListCustomOrder(app::COptions* options) {
  return options && options->GetFileListOptions().Access()->customSortActive != 0;
}

}  // namespace

// ---------------------------------------------------------------- small shared steps

void CBrowser::RefreshEmptyText() {
  // The text id is worked out from the filter's present state, so callers change the filter first.
  // Called before the change, this would set the text that belongs to the former scope.
  if (fileList_ && viewFilter_) fileList_->SetEmptyTextId(UINT(viewFilter_->GetEmptyListTextId()));
}

// Keeps the selection twice, as serials and as the items themselves. Null entries are left out of
// the serials but stay in the items, so three entries with one null give two ids and three items.
// Without a file list the earlier memory stays as it was.
void CBrowser::RememberSelectedIds() {
  if (!fileList_) return;
  CDirRefTable selection;
  fileList_->GetSelection(selection);
  rememberedIds_.clear();
  for (const DirEntryRefCountPtr& item : selection)
    if (item) rememberedIds_.push_back(std::uint32_t(item->GetSerial()));
  // The move comes last because the loop above still reads the table.
  rememberedItems_ = std::move(selection);
}

// Turns "the active part" into a concrete source. The basket counts only when it is focused,
// visible and not empty; a focused but empty basket falls through to the file list, as do the
// calendar, search and other panes. Only the folder pane answers with the tree.
int CBrowser::ActiveSource() const {
  const int pane = GetFocusedPane();
  if (pane == kPaneImageBasket && imageBasketBar_ && imageBasketBar_->IsPaneVisible()) {
    CImageBasket* basket = imageBasketBar_->GetBasket();
    if (basket && basket->GetItemCount(true) > 0) return kSelectionImageBasket;
  }
  if (pane == kPaneFolders) return kSelectionFolderTree;
  return kSelectionFileList;
}

// ---------------------------------------------------------------- 2-7: what the list shows

void CBrowser::SetSelectiveScope(const CHistoryItem& scope) {
  // The Browse calls below keep the same order: the old total goes, the filter takes the new
  // scope, and the empty-list text is read from the filter last.
  ClearTotalSize();
  if (viewFilter_) viewFilter_->SetSelectiveScope(scope);
  RefreshEmptyText();
}

void CBrowser::BrowseFolders(const CDirRefTable& folders, int flag) {
  ClearTotalSize();
  if (viewFilter_) viewFilter_->SetFolders(folders, flag);
  RefreshEmptyText();
}

void CBrowser::NotifyFolderNamesChanged(const CDirRefTable& items) {
  PostItems(*this, kBrowserEventFolderNamesChanged, items);
}

void CBrowser::BrowseCategories(const std::vector<CCategory>& categories, int matchMode,
                                const std::vector<int>& ratings, unsigned flags) {
  ClearTotalSize();
  // The filter takes these in another order than this method: flags come second and matchMode
  // last. Both vectors are passed by address and belong to the caller.
  if (viewFilter_) viewFilter_->SetCategories(&categories, flags, &ratings, matchMode);
  RefreshEmptyText();
}

void CBrowser::NotifyCategoryDisplayChanged(const CDirRefTable* table) {
  BrowserTableEvent event;
  event.code = kBrowserEventCategoryDisplayChanged;
  // The caller's pointer goes on unchecked, so an observer may receive a null table.
  event.table = table;
  NotifyObservers(&event);
}

void CBrowser::NotifyEvent42(int value) {
  BrowserTableEvent event;
  // Same code as in NotifyCategoryDisplayChanged, but here value is filled in and table is not. An
  // observer of this code has to expect either form.
  event.code = kBrowserEventCategoryDisplayChanged;
  event.value = value;
  NotifyObservers(&event);
}

void CBrowser::BrowseCalendarRanges(const std::vector<catalog::CCalendarDateRange>& ranges,
                                    int /*flag*/) {
  ClearTotalSize();
  if (viewFilter_) viewFilter_->SetCalendarRanges(ranges);
  RefreshEmptyText();
}

// ---------------------------------------------------------------- 8-11: items changed

void CBrowser::ItemsChanged(const CDirRefTable& items) {
  PostItems(*this, kBrowserEventItemsChanged, items);
  // The scope itself is unchanged, so the total is counted again instead of being cleared, and the
  // empty-list text is left alone.
  StartTotalSizeThread();
}

void CBrowser::AddItemsToScope(DirEntryRefCountPtr folder, const CDirRefTable& items, int flag) {
  if (viewFilter_) viewFilter_->AddItemsToScope(folder, items, flag);
  StartTotalSizeThread();
}

void CBrowser::RemoveFoldersFromScope(const std::vector<std::string>& paths) {
  // The caller's list is const, so a copy is sorted. Comparing folded case puts "a" before "B",
  // where plain byte order would put "B" first, and brings paths that differ only in case next to
  // each other. Duplicates are kept.
  std::vector<std::string> sorted = paths;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return platform::FoldCase(a) < platform::FoldCase(b);
  });
  if (viewFilter_) viewFilter_->RemoveFolders(sorted);
  StartTotalSizeThread();
}

void CBrowser::ItemAttributesChanged(const CDirRefTable& items) {
  PostItems(*this, kBrowserEventItemAttributesChanged, items);
  CDirRefTable selection;
  // The status bar describes the current selection, which need not be the items that changed, so
  // the selection is fetched afresh.
  GetSelection(kSelectionActivePart, selection, true);
  UpdateStatusBar(selection);
}

// ---------------------------------------------------------------- 12-17: notifications

void CBrowser::FocusChanged(const CDirRefTable& items) {
  BrowserItemEvent event;
  event.code = kBrowserEventCurrentItemChanged;
  // The event carries the one focused item, which may be null; the items passed in are used only
  // for the status bar.
  GetFocusedItem(event.item, kSelectionActivePart);
  NotifyObservers(&event);
  UpdateStatusBar(items);
  if (fileListArea_) fileListArea_->update();
}

void CBrowser::BroadcastEvent(BrowserEvent* event) {
  // A null event returns before the watch is touched. For a real one the watch is stopped before
  // observers hear of it, and nothing in this method starts it again; that takes a call to
  // StartFolderWatch.
  if (!event) return;
  StopFolderWatch();
  NotifyObservers(event);
  RefreshEmptyText();
}

void CBrowser::NotifyEvent29() {
  BrowserSearchEvent event;
  event.code = kBrowserEventSearchStopped;
  NotifyObservers(&event);
  RefreshEmptyText();
  if (activity_) activity_->Stop();
}

void CBrowser::NotifyEvent37() {
  PostPlain(*this, kBrowserEvent37);
}

void CBrowser::NotifyCategoriesReloaded() {
  PostPlain(*this, kBrowserEventCategoriesReloaded);
}

BrowserOptionsChangedEvent CBrowser::MakeOptionsChangedEvent(DWORD mask) {
  BrowserOptionsChangedEvent event;
  event.code = kBrowserEventOptionsChanged;
  event.mask = mask;
  // Observers get the live options object, not a snapshot, so they read the values as they stand
  // when they look.
  event.options = options_;
  event.browser = this;
  return event;
}

void CBrowser::OptionsChanged(DWORD mask) {
  BrowserOptionsChangedEvent event = MakeOptionsChangedEvent(mask);
  // Observers are told before the scan is started, and the scan is started whatever bits the mask
  // holds.
  NotifyObservers(&event);
  StartFolderScan();
}

// ---------------------------------------------------------------- 18-25: the file list

void CBrowser::SelectItems(const CDirRefTable& items) {
  // The ids are remembered even when there is no file list to select in. An empty table therefore
  // clears the memory and, with a list, asks it to select nothing. rememberedItems_ is not touched
  // here.
  rememberedIds_.clear();
  std::vector<std::int32_t> serials;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    rememberedIds_.push_back(std::uint32_t(item->GetSerial()));
    serials.push_back(item->GetSerial());
  }
  if (fileList_) fileList_->SelectItemsById(serials);
}

void CBrowser::UpdateSelectionProperties(const CDirRefTable& items) {
  int owner = GetFocusedPane();
  // The summary knows four owners. Focus in any other pane, such as the calendar or the search
  // pane, counts as the file list.
  if (owner != kPaneFolders && owner != kPaneCategories && owner != kPaneImageBasket)
    owner = kPaneFileList;
  selectionSummary_.Compute(items, owner);
}

void CBrowser::ClearPreview() {
  if (previewBar_) previewBar_->ClearPreview();
  PostPlain(*this, kBrowserEventPreviewCleared);
}

bool CBrowser::IsSingleFolderScope() {
  return viewFilter_ && viewFilter_->IsSinglePlainFolder();
}

void CBrowser::SetClipboardMarker(const std::string& text) {
  clipboardMarkerText_ = text;
  // HandlePaste stops this timer after a successful paste; after a failed one the timer and the
  // marker stay.
  SetTimer(kClipboardWatchTimer, 1000);
}

void CBrowser::HandlePaste(bool succeeded, bool moved) {
  // A failed paste leaves before the cleanup below, so the cut marks, the marker and its timer all
  // survive.
  if (!succeeded) {
    platform::OutputDebugString("CFileListController::HandlePaste - the paste operation failed\n");
    return;
  }
  // This case is only traced; the cleanup below runs all the same.
  if (moved)
    platform::OutputDebugString(
        "CFileListController::HandlePaste - this should never happen!  the move should "
        "already have happened.\n");
  if (folderBar_) folderBar_->ClearCutMarks();
  if (fileList_)
    if (CFileListCtrl* list = fileList_->GetList()) list->viewport()->update();
  // Timer, marker text and marker item form one state and are dropped together. Clearing only the
  // marker would leave the timer ticking for nothing.
  KillTimer(kClipboardWatchTimer);
  clipboardMarkerText_.clear();
  clipboardMarkerItem_.reset();
}

void CBrowser::RelayoutIfFilmstrip() {
  if (options_ && options_->GetFileListOptions().Access()->filmstripMode) RelayoutFileList();
}

void CBrowser::Refresh(int keepCustomOrder) {
  if (dataManager_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
      jobs->CancelAllJobs();
  // The selection must be taken before the sort is asked for, because the completion reloads the
  // list it is read from.
  RememberSelectedIds();
  ui::WaitCursor wait;
  // The posted completion reloads the list, selects the remembered ids and starts a scan.
  if (viewFilter_) viewFilter_->SortItems(keepCustomOrder != 0, true, kSortCompleted);
}

// ---------------------------------------------------------------- 26-28: selection sources

void CBrowser::GetSelection(int source, CDirRefTable& items, bool selectedOnly) {
  // Resolved first, since the switch has no case for the active part. selectedOnly matters only to
  // the file list and the basket, which take it negated. The focus item and the tree's folder are
  // appended to whatever the table already holds, so callers wanting just the selection pass an
  // empty table.
  if (source == kSelectionActivePart) source = ActiveSource();
  switch (source) {
    case kSelectionFileList:
      if (fileList_) fileList_->GetItemsOrSelection(items, !selectedOnly);
      break;
    case kSelectionImageBasket:
      if (CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr)
        basket->GetItemsOrSelection(items, !selectedOnly);
      break;
    case kSelectionFocusItem:
      if (focusItem_) items.push_back(focusItem_);
      break;
    case kSelectionFolderTree:
      if (folderBar_)
        if (DirEntryRefCountPtr folder = folderBar_->GetSelectedFolderItem())
          items.push_back(folder);
      break;
    case kSelectionScope:
      GetListedItems(items);
      break;
    default:
      break;
  }
}

void CBrowser::GetSelectionCount(int source, int& count) {
  // Zeroed first, so a source without a count answers 0. With the folder pane focused, the active
  // part gives 0 here although GetSelection can still return the selected folder.
  count = 0;
  if (source == kSelectionFocusItem) {
    count = focusItem_ ? 1 : 0;
    return;
  }
  // The folder tree and the scope answer no count; the active part does when it is a list.
  if (source == kSelectionActivePart) source = ActiveSource();
  if (source == kSelectionFileList) {
    count = fileList_ ? fileList_->GetSelectedCount() : 0;
  } else if (source == kSelectionImageBasket) {
    CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
    count = basket ? basket->GetSelectedCount() : 0;
  }
}

void CBrowser::GetFocusedItem(DirEntryRefCountPtr& item, int source) {
  item.reset();
  // Focus in the folder pane overrides the source: even a caller asking for the file list gets the
  // tree's folder, or null if none is selected.
  if (GetFocusedPane() == kPaneFolders) {
    if (folderBar_) item = folderBar_->GetSelectedFolderItem();
    return;
  }
  if (source == kSelectionActivePart && ActiveSource() == kSelectionImageBasket)
    source = kSelectionImageBasket;
  if (source == kSelectionImageBasket) {
    if (CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr)
      item = basket->GetFocusedItem();
    return;
  }
  // Other sources, such as the scope, fall past this test and leave the item null.
  if ((source == kSelectionFileList || source == kSelectionActivePart) && fileList_)
    item = fileList_->GetFocusedItem();
}

// ---------------------------------------------------------------- 29-32

void CBrowser::OnOverlayClicked(DirEntryRefCountPtr item, int x, int y, int kind) {
  if (!item) return;
  enum { kMetadata = 0, kCategory = 1, kAudio = 2, kRating = 3, kIcon = 4 };
  // The flags are copied out of the record first, so panes are opened after ReadRecord has
  // returned and not inside its callback.
  bool hasMetadata = false, hasCategories = false;
  item->ReadRecord([&](const catalog::CDBAssetRec& record) {
    hasMetadata = record.hasExifScan != 0;
    hasCategories = record.categorised;
  });
  switch (kind) {
    case kMetadata:
      if (hasMetadata && propertyBar_) ShowPane(propertyBar_, true, false, true);
      break;
    case kCategory:
      if (hasCategories && categoryBar_) ShowPane(categoryBar_, true, false, true);
      break;
    case kIcon:
      if (!item->IsFolder() && propertyBar_) ShowPane(propertyBar_, true, false, true);
      break;
    case kRating:
      ShowRatingPopup(item, x, y);
      break;
    case kAudio:
      if (HasAudioAnnotation(item)) PlayItemAudio(-1, item);
      break;
    default:
      break;
  }
}

void CBrowser::IsCalendarMode(bool& calendar) {
  // Without a filter the caller's variable keeps its value, so it has to be initialised before the
  // call.
  if (viewFilter_) calendar = viewFilter_->IsMode(CViewFilter::kModeCalendar);
}

void CBrowser::ShowCalendarOptions() {
  ShowOptionsDialog(kCalendarOptionsPage);
}

void CBrowser::ShowOptionsDialog() {
  ShowOptionsDialog(kOptionsStartPage);
}

void CBrowser::ScanItems(CDirRefTable items, int /*flag*/) {
  // Thumbnails are invalidated before the manager is checked, so this happens even when no scan
  // can follow.
  for (const DirEntryRefCountPtr& item : items)
    if (item) item->InvalidateThumbnail(item);
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!manager || items.empty()) return;
  CScanParam scan;
  FillScanParam(scan, false);
  // Nobody is told when it ends: the items' own events show the new thumbnails.
  manager->StartRescan(scan, nullptr, items, false);
}

// ---------------------------------------------------------------- 34-44

void CBrowser::Rebrowse() {
  RememberSelectedIds();
  if (dataManager_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
      jobs->CancelAllJobs();
  PostPlain(*this, kBrowserEventRebrowse);
  if (viewFilter_)
    viewFilter_->Rebrowse(viewFilter_->IsCustomOrderActive() && !IsFileListCustomOrder(options_));
  RefreshEmptyText();
}

void CBrowser::RedrawPanes() {
  ClearTotalSize();
  PostPlain(*this, kBrowserEventRedrawPanes);
  RefreshEmptyText();
}

bool CBrowser::SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                                  int showMessages) {
  // When this fails, neither the list nor the panes are refreshed. A null owner is replaced by the
  // window itself.
  if (!panes::SetWindowFoldersExcluded(owner ? owner : this, exclude, items, dataManager_, options_,
                                       showMessages != 0))
    return false;
  // The list and the trees show the new state: the included folders are catalogued by the
  // browse that follows, the excluded ones show their overlay.
  Rebrowse();
  RedrawPanes();
  return true;
}

bool CBrowser::SetFolderExcluded(QWidget* owner, bool exclude, DirEntryRefCountPtr item,
                                 int showMessages) {
  return SetFoldersExcluded(owner, exclude, CDirRefTable{std::move(item)}, showMessages);
}

void CBrowser::EnableCustomSort() {
  // The option is written even when there is no filter. With one, option and filter are both
  // switched on before the browse, so a later Rebrowse finds them in agreement and passes false as
  // well.
  if (options_) options_->GetFileListOptions().Access()->customSortActive = 1;
  if (!viewFilter_) return;
  viewFilter_->SetCustomOrderActive(1);
  viewFilter_->Rebrowse(false);
  if (fileList_)
    if (CFileListCtrl* list = fileList_->GetList()) list->ApplyOptions();
}

void CBrowser::StartFolderWatch() {
  // With no folders to watch nothing is started, but a watch already running is not stopped
  // either.
  if (folderMonitor_ && !watchedFolders_.empty())
    folderMonitor_->Start(watchedFolders_, GetSafeHwnd());
}

void CBrowser::StopFolderWatch() {
  // watchedFolders_ is kept, so StartFolderWatch can resume with the same folders.
  if (folderMonitor_) folderMonitor_->Stop();
}

void CBrowser::RemoveCategoriesFromScope(const std::vector<CCategory>& categories) {
  if (viewFilter_) viewFilter_->RemoveCategories(categories);
}

DWORD CBrowser::GetPlayingAudioItemId() {
  return audioPlayer_ ? DWORD(audioPlayer_->GetItemSerial()) : 0;
}

bool CBrowser::IsCustomSortActive() {
  // The saved option alone is not enough: the filter must be in custom order too, and the scope
  // must be a single plain folder.
  return viewFilter_ && viewFilter_->IsCustomOrderActive() && IsSingleFolderScope() &&
         IsFileListCustomOrder(options_);
}

bool CBrowser::GetSingleFolder(DirEntryRefCountPtr& folder) {
  if (!viewFilter_) return false;
  CDirRefTable folders;
  viewFilter_->GetFolders(folders, false);
  // The output is written only on success. No folder, two folders or a single null entry all
  // return false and leave the caller's folder as it was.
  if (folders.size() != 1 || !folders.front()) return false;
  folder = folders.front();
  return true;
}

bool CBrowser::CanShowAsMedia(const DirEntryRefCountPtr& item) {
  if (!item) return false;
  if (!mediaView_) {
    // The file list's media view: a hidden child of the list's window, made on first use.
    QWidget* list = fileList_ ? static_cast<QWidget*>(fileList_->GetList()) : nullptr;
    mediaView_ = new plugins::CPlugInView(0, list ? list : static_cast<QWidget*>(this));
  }
  // The view is asked with just the item's name and whether it is a folder.
  return mediaView_->CanShow(item->GetName(), item->IsFolder(), false) != 0;
}

// ---------------------------------------------------------------- 47-54

void CBrowser::SetFocusItem(DirEntryRefCountPtr item) {
  // Null matches only null, so clearing an already empty focus item sends no event.
  const bool same = item ? item->IsSameEntry(focusItem_) : !focusItem_;
  if (same) return;
  // Stored before observers are told, so one that asks for kSelectionFocusItem during the event
  // gets the new item. The parameter is moved into the event only afterwards; a null item there
  // means the focus item was cleared.
  focusItem_ = item;
  BrowserItemEvent event;
  event.code = kBrowserEventFocusItemChanged;
  event.item = std::move(item);
  NotifyObservers(&event);
}

void CBrowser::ShowBrowserWindow() {
  show();
  ShowFloatingPanes(true);
  RelayoutFileList();
}

void CBrowser::CategoriesChanged() {
  PostPlain(*this, kBrowserEventCategoriesChanged);
}

void CBrowser::GetScope(CDirRefTable* folders, std::vector<CCategory>* categories,
                        std::vector<catalog::CCalendarDateRange>* ranges) {
  if (!viewFilter_) return;
  // Each output is optional: a null pointer skips that part of the scope. Without a filter none of
  // them is written.
  if (folders) viewFilter_->GetFolders(*folders, false);
  if (categories) viewFilter_->GetCategories(*categories);
  if (ranges) viewFilter_->GetDateRanges(*ranges);
}

void CBrowser::SearchCategory(const CCategory& category) {
  if (!searchBar_) return;
  ShowPane(searchBar_, true, false, true);
  // The Search pane works on the node of the window's category model.
  CCategoryTree* tree = categoryBar_ ? categoryBar_->GetCategoryTree() : nullptr;
  if (!tree) return;
  // The node is looked up by category id. If the tree has no such node, the Search pane is still
  // shown but no search is started.
  if (CCategoryTreeNode* node = tree->FindNode(tree->GetRootNode(), category.GetCategoryID(), true))
    searchBar_->SearchCategory(node);
}
