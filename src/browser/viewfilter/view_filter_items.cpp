/*
 * Filters, stores and sorts the items of one browser window, for its browse jobs and its UI. Calls
 * that need the context hold alive_ shared throughout, so Close and SetContext, which take it
 * exclusively, cannot change the context under them. The list has its own lock, taken after alive_
 * and for short stretches. Plain list operations such as Clear and Count take the list lock alone.
 */
#include "browser/viewfilter/view_filter_items.h"

#include "app/settings/options.h"
#include "browser/viewfilter/view_filter.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/item_sort.h"

// The mutex is not recursive: code holding it must not call GetItems, Count or another method that
// locks the list.
std::mutex& ViewFilterListLock() {
  static std::mutex lock;
  return lock;
}

void CViewFilterItems::SetContext(app::COptions* options, DataManager* hub, HWND frame,
                                  IViewFilterWindow* window) {
  Context context;
  if (options) {
    context.fileList = options->GetFileListOptions();
    context.calendar = options->GetCalendarViewOptions();
  }
  context.hub = hub;
  context.frame = frame;
  context.window = window;
  std::unique_lock guard(alive_);
  // A context that arrives after Close is dropped, so a closed object never regains a window or
  // hub pointer.
  if (!closed_) context_ = context;
}

// Must not be reached from within a call that holds alive_ on the same thread, since it would wait
// for itself. The old context is swapped out and its handles are released at the end, outside
// alive_.
void CViewFilterItems::Close() {
  Context dropped;
  {
    std::unique_lock guard(alive_);
    closed_ = true;
    std::swap(dropped, context_);
  }
  std::lock_guard lock(ViewFilterListLock());
  currentItems_.clear();
}

bool CViewFilterItems::IsClosed() {
  std::shared_lock guard(alive_);
  return closed_;
}

// Adds to `out` without clearing it, so results can be gathered over several calls.
void CViewFilterItems::FilterItems(const CDirRefTable& source, CDirRefTable& out) {
  ApplyFileFilters(source, out, false);
}

namespace {

struct FileFilters {
  bool all = true, images = true, media = true, archives = true, folders = true, hidden = true;
};

// Which items a list admits under the "Show..." options; the order of the source is kept.
bool Admits(CDirEntry& item, const FileFilters& show) {
  // Hidden items are refused before the "all files" switch is looked at, so that switch does not
  // bring them back.
  if (!show.hidden && item.IsHidden()) return false;
  if (show.all) return true;
  const bool archive = item.IsArchive();
  // An archive counts as a folder here: with folders on and archives off it is still listed. With
  // folders off and archives on, archives stay and plain folders go.
  if (show.folders && (archive || item.IsFolder())) return true;
  if (show.archives && archive) return true;
  const bool media = item.IsMedia();
  if (show.media && media) return true;
  // A video that a decoder also reads stays a video: media wins over the image kind.
  return show.images && !media && !archive && item.IsImage();
}

}  // namespace

// `source` and `destination` must be different tables, because the destination is cleared and
// grows while the source is walked. Clearing comes before the closed test, so a closed object
// still leaves an empty result when clearing was asked for.
void CViewFilterItems::ApplyFileFilters(const CDirRefTable& source, CDirRefTable& destination,
                                        bool clearDestination) {
  std::shared_lock guard(alive_);
  if (clearDestination) destination.clear();
  if (closed_) return;

  // Without file-list options the defaults stay true and every non-null item passes.
  FileFilters show;
  if (context_.fileList) {
    auto list = context_.fileList.Access();
    show.all = list->showAllFiles != 0;
    show.images = list->showImageFiles != 0;
    show.media = list->showMediaFiles != 0;
    show.archives = list->showArchiveFiles != 0;
    show.folders = list->showFolders != 0;
    show.hidden = list->showHiddenFiles != 0;
  }
  // A calendar browse shows the pictures of its dates whatever the list's filters say,
  // unless the calendar is told to use them.
  bool calendarRule = (mode.load() & CViewFilter::kModeCalendar) && dateRangeCount.load() > 0;
  if (calendarRule && context_.calendar)
    calendarRule = context_.calendar.Access()->useFileListFilters == 0;

  for (const DirEntryRefCountPtr& item : source) {
    if (!item) continue;
    // The calendar rule bypasses Admits altogether, including its hidden test: a hidden picture in
    // a calendar browse is kept, while a video that is not also an image is left out.
    const bool keep = calendarRule ? item->IsImage() && !item->IsArchive() : Admits(*item, show);
    if (keep) destination.push_back(item);
  }
}

void CViewFilterItems::SetItems(const CDirRefTable& items) {
  std::shared_lock guard(alive_);
  if (closed_) return;
  {
    std::lock_guard lock(ViewFilterListLock());
    currentItems_ = items;
  }
  // Called after the list lock is released, so the window may read the list, and under alive_, so
  // Close cannot finish while the window is in use.
  if (context_.window) context_.window->DropPendingThumbnails();
}

void CViewFilterItems::AddItems(const CDirRefTable& items) {
  std::shared_lock guard(alive_);
  if (closed_) return;
  {
    std::lock_guard lock(ViewFilterListLock());
    currentItems_.insert(currentItems_.end(), items.begin(), items.end());
  }
  if (context_.window) context_.window->DropPendingThumbnails();
}

void CViewFilterItems::GetItems(CDirRefTable& out) {
  std::lock_guard lock(ViewFilterListLock());
  out = currentItems_;
}

// Custom order applies only if the flag is set and the caller wants it kept. With
// customOrderActive at 1 and keepCustomOrder false, customSortActive becomes 0 and the stored sort
// field decides.
void CViewFilterItems::SortItems(bool keepCustomOrder, bool post, WPARAM wParam) {
  std::shared_lock guard(alive_);
  if (closed_) return;
  const bool customOrder = customOrderActive.load() != 0 && keepCustomOrder;
  int group = 1, field = kSortFieldName;
  bool descending = false, groupArchives = false;
  if (context_.fileList) {
    auto list = context_.fileList.Access();
    list->customSortActive = customOrder ? 1 : 0;
    list->GetSortField(&group, &field);
    descending = list->sortReverse != 0;
    groupArchives = list->groupArchives != 0;
  }
  // The stored order is read from the catalog outside the list lock, which every window's
  // list shares; the sort itself works on keys read before it and is quick.
  if (customOrder && context_.hub) {
    CDirRefTable copy;
    // The copy refers to the same counted items as the list, so the fields loaded through it serve
    // the sort below.
    GetItems(copy);
    LoadSortFields(copy, context_.hub);
  }
  {
    std::lock_guard lock(ViewFilterListLock());
    ::SortItems(currentItems_, context_.hub, group, field, descending, groupArchives, true,
                customOrder);
  }
  // The message is posted, not sent: the UI thread may be waiting in Close for the alive_ lock
  // held here.
  if (post && context_.frame) platform::PostMessage(context_.frame, WM_BROWSE_COMPLETED, wParam, 0);
}

// Yields -1 when closed or without options, 2 for custom order, else the stored field; the group
// is not reported.
void CViewFilterItems::GetSortField(int& code) {
  std::shared_lock guard(alive_);
  code = -1;
  if (closed_ || !context_.fileList) return;
  auto list = context_.fileList.Access();
  if (list->customSortActive) {
    code = 2;
    return;
  }
  int group = 1, field = -1;
  list->GetSortField(&group, &field);
  code = field;
}

bool CViewFilterItems::SortsAsListed() {
  std::shared_lock guard(alive_);
  if (closed_ || !context_.fileList) return false;
  auto list = context_.fileList.Access();
  int group = 1, field = -1;
  list->GetSortField(&group, &field);
  return !list->customSortActive && group == 1 && field == kSortFieldName && !list->sortReverse;
}

void CViewFilterItems::SetCustomSortSwitch(bool on) {
  std::shared_lock guard(alive_);
  if (!closed_ && context_.fileList) context_.fileList.Access()->customSortActive = on ? 1 : 0;
}

void CViewFilterItems::Clear() {
  CDirRefTable dropped;  // freed after the lock: its items may be the last of their kind
  std::lock_guard lock(ViewFilterListLock());
  dropped.swap(currentItems_);
}

void CViewFilterItems::Append(const CDirRefTable& items) {
  std::lock_guard lock(ViewFilterListLock());
  currentItems_.insert(currentItems_.end(), items.begin(), items.end());
}

std::vector<std::string> CViewFilterItems::RemoveByPath(const std::vector<std::string>& paths) {
  std::vector<std::string> removed;
  // Declared before the lock, so the removed items are released after it is unlocked.
  CDirRefTable dropped;
  std::lock_guard lock(ViewFilterListLock());
  for (const std::string& path : paths) {
    for (auto it = currentItems_.rbegin(); it != currentItems_.rend(); ++it) {
      if (*it && (*it)->GetPath() == path) {
        dropped.push_back(*it);
        // A reverse iterator's base lies one element further on, so next(it).base() points at the
        // found item itself. Erasing invalidates the iterators, hence the break; a path given
        // twice removes two items.
        currentItems_.erase(std::next(it).base());
        removed.push_back(path);
        break;
      }
    }
  }
  return removed;
}

std::size_t CViewFilterItems::Count() {
  std::lock_guard lock(ViewFilterListLock());
  return currentItems_.size();
}

DirEntryRefCountPtr CViewFilterItems::First() {
  std::lock_guard lock(ViewFilterListLock());
  return currentItems_.empty() ? DirEntryRefCountPtr() : currentItems_.front();
}
