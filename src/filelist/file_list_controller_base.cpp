/*
 * Holds a list's items in a lock-guarded table and has a background thread load their thumbnails
 * into a cache. The window side stores items, rebuilds the serial-to-row index and posts row
 * ranges to a queue. The thread takes a request, walks the visible rows and then the bands around
 * them, and posts a message to the list window for each new thumbnail. Both sides share one
 * reference-counted state object. A table change needs RebuildIdMap before look-ups by serial
 * match it, and destruction stops the thread before the items are released.
 */
#include "filelist/file_list_controller_base.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdint>

#include "browse/metadata_manager.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "model/thumbnail_cache.h"
#include "ui/views/list_ctrl.h"

namespace {

// The progress callback of a decode in flight: it stops once the thread is told to end.
int ContinueFetch(imaging::DibProgressContext context, int, int) {
  // The context is the address of the request queue, as FetchRange passes it; 0 aborts the decode
  // and 1 lets it go on.
  return reinterpret_cast<const ThumbnailRequestQueue*>(context)->IsQuitting() ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------- shared state

DirEntryRefCountPtr ThumbFetchState::ItemAt(int index) {
  std::lock_guard guard(listLock);
  if (index < 0 || std::size_t(index) >= items_.size()) return {};
  return items_[std::size_t(index)];
}

int ThumbFetchState::ItemCount() {
  std::lock_guard guard(listLock);
  return int(std::min<std::size_t>(items_.size(), INT32_MAX));
}

void ThumbFetchState::SetItems(CDirRefTable items) {
  CDirRefTable old;
  {
    std::lock_guard guard(listLock);
    old.swap(items_);
    items_ = std::move(items);
  }
  // The old items are released outside the lock: a release may take the hub's item lock.
}

// Starts from built-in sizes, 80 x 60 small or 100 x 75 large, which stand when there are no
// thumbnail options to fill in others.
SIZE ThumbFetchState::ThumbSize(bool small) const {
  SIZE size{small ? 80 : 100, small ? 60 : 75};
  if (!thumbOptions_.IsEmpty()) {
    auto access = thumbOptions_.Access();
    access.Get()->GetThumbSize(&size, small);
  }
  return size;
}

// Both ends are included: 9 to 7 descending asks for 9, 8 and 7. The item is looked up afresh at
// each step because the window thread may replace the table meanwhile. The end test comes before
// the queue tests, so a range that was finished reports 1 even if a newer request has arrived.
int ThumbFetchState::FetchRange(int start, int end, int direction, int width, int height) {
  CThumbnailCache* cache = hub_ ? hub_->GetThumbnailCache() : nullptr;
  if (queue.IsQuitting() || !cache) return 0;
  const auto context = reinterpret_cast<imaging::DibProgressContext>(&queue);
  for (int i = start;;) {
    const DirEntryRefCountPtr item = ItemAt(i);
    if (!item) return 0;
    if (cache->FetchThumbnail(item, width, height, decodeFlag.load() != 0, &ContinueFetch,
                              context) == 2) {
      // The handle is loaded once so that the window tested is the one posted to, even if
      // SetListCtrl changes it in between. The message carries a serial instead of a row, since
      // rows can shift before it is handled.
      const HWND window = listWindow.load();
      if (window && platform::IsWindow(window))
        platform::PostMessage(window, WM_THUMBNAIL_READY, 0, LPARAM(item->GetSerial()));
    }
    if (direction == kAscending) {
      if (++i > end) return 1;
    } else if (--i < end) {
      return 1;
    }
    if (queue.HasPending()) return 2;
    if (queue.IsQuitting()) return 0;
  }
}

// Example with 4 per row, 3 rows, visible 20 to 32 of 1000 items, not scrolling backward: d is
// max(5, 6) = 6, the wide band is (3 + 6) * 4 = 36 items and the narrow one 24. The walk takes 20
// to 32, then 33 to 68, then 19 down to 0.
void ThumbFetchState::WalkRequest(ThumbnailRequest request, int scrollDirection, int width,
                                  int height) {
  const int n = ItemCount();
  if (n <= 0) return;
  // Layout values come from the list; anything below one row of one item counts as one.
  const std::int64_t perRow = std::max(1, request.perRow);
  // The band sums are done in 64 bits, so large layout values or rows near the int limit do not
  // overflow before they are clamped to the list.
  const std::int64_t rows = std::max(1, request.rowsPerPage);
  const std::int64_t d = std::max<std::int64_t>(5, 2 * rows);
  // A range entirely outside the list is dropped; one that reaches into it is clamped.
  if (request.first > n - 1 || request.last < 0) return;
  const int first = std::clamp(request.first, 0, n - 1);
  const int last = std::clamp(request.last, 0, n - 1);
  if (first > last) return;
  // Any result but 1 means a newer request or the end of the walk, so the bands are given up and
  // the thread returns to the queue.
  if (FetchRange(first, last, kAscending, width, height) != 1) return;

  // A band that starts outside the list has nothing to walk and counts as done.
  auto ahead = [&](std::int64_t items) {
    const std::int64_t s = std::int64_t(last) + 1;
    if (s > n - 1) return 1;
    const int e = int(std::min<std::int64_t>(last + items, n - 1));
    return FetchRange(int(s), e, kAscending, width, height);
  };
  // Walks away from the visible range, nearest item first, so an interrupted band has covered the
  // rows closest to the screen.
  auto behind = [&](std::int64_t items) {
    const std::int64_t s = std::int64_t(first) - 1;
    if (s < 0) return 1;
    const int e = int(std::max<std::int64_t>(first - items, 0));
    return FetchRange(int(s), e, kDescending, width, height);
  };
  // The wide band lies ahead in the scroll direction, where the user is going.
  const std::int64_t wide = (rows + d) * perRow, narrow = d * perRow;
  if (scrollDirection == ThumbnailRequestQueue::kBackward) {
    if (behind(wide) == 1) ahead(narrow);
  } else if (ahead(wide) == 1) {
    behind(narrow);
  }
}

int ThumbFetcherThreadFunc(void* state) {
  // Takes over the heap-allocated shared pointer; its reference keeps the state alive until this
  // function returns, whatever the controller does.
  const std::unique_ptr<std::shared_ptr<ThumbFetchState>> holder(
      static_cast<std::shared_ptr<ThumbFetchState>*>(state));
  ThumbFetchState& fetch = **holder;
  ThumbnailRequest request;
  int direction = 0;
  // Blocks for the next request and its scroll direction; a false answer ends the thread.
  while (fetch.queue.Wait(request, direction)) {
    // The decode flag is read for every request: a list may change it after the start.
    const SIZE size = fetch.ThumbSize(fetch.decodeFlag.load() != 0);
    fetch.WalkRequest(request, direction, int(size.cx), int(size.cy));
  }
  fetch.threadId.store(0);
  return 1;
}

// ---------------------------------------------------------------- controller

CFileListControllerBase::CFileListControllerBase(IBrowser* host, int listKind)
    : CMyDropTargetHandler(host ? host->GetDataManager() : nullptr),
      host_(host),
      hub_(host ? host->GetDataManager() : nullptr),
      handlers_(host ? host->GetNotificationHandlers() : nullptr),
      options_(host ? host->GetOptions() : nullptr) {
  Init(listKind);
}

// Without a host, the host and notification handler pointers stay null, and the base class gets
// the hub directly.
CFileListControllerBase::CFileListControllerBase(DataManager* hub, app::COptions* options,
                                                 int listKind)
    : CMyDropTargetHandler(hub), hub_(hub), options_(options) {
  Init(listKind);
}

// The shared state must exist before the decode flag is set, and the thread starts last so that it
// finds everything in place.
void CFileListControllerBase::Init(int listKind) {
  listKind_ = listKind;
  app::COptions::Handle<app::CThumbnailOptions> thumbs;
  if (options_) thumbs = options_->GetThumbnailOptions();
  fetch_ = std::make_shared<ThumbFetchState>(hub_, std::move(thumbs));
  StoreDefaultColumns();
  sortColumnWithheld_ = false;
  fetch_->decodeFlag.store(1);
  StartFetchThread();
}

// Prefers the hub's manager on every call. The fallback is created on first need and kept for the
// controller's life; the caller never owns the result.
CMetadataManager* CFileListControllerBase::Metadata() {
  if (CMetadataManager* shared = MetadataManagerOf(hub_)) return shared;
  if (!ownMetadata_) ownMetadata_ = std::make_unique<CMetadataManager>(hub_, nullptr);
  return ownMetadata_.get();
}

// Fills in only what the options lack, so stored settings survive. A line count of -1 marks a list
// to be given defaults, while 0 is kept as it is.
void CFileListControllerBase::StoreDefaultColumns() {
  if (!options_) return;
  const auto handle = options_->GetFileListOptions();
  if (handle.IsEmpty()) return;
  auto access = handle.Access();
  app::CFileListOptions* list = access.Get();
  if (!list) return;
  CMetadataManager* metadata = Metadata();
  browse::ColumnInfoTable columns;
  list->GetColumns(columns);
  if (columns.GetCount() == 0) {
    browse::ColumnInfoTable defaults;
    defaults.ownsItems = 1;
    metadata->BuildDefaultColumns(defaults);
    // Each column moves to the index its default position names; the rest keep their order
    // behind them.
    std::vector<browse::ColumnInfo*> ordered;
    for (int i = 0; i < defaults.GetCount(); ++i) ordered.push_back(defaults.GetAt(i));
    // Example: A wants 2, B 0, C -1 and D 1. Position 0 pulls B forward (B A C D), position 1
    // pulls D (B D A C), and A already stands at 2; C matches nothing and ends up last. If two
    // columns name the same position, the earlier one gets it.
    for (int position = 0; position < int(ordered.size()); ++position) {
      for (int i = position; i < int(ordered.size()); ++i) {
        if (ordered[i]->position != position) continue;
        browse::ColumnInfo* moved = ordered[i];
        ordered.erase(ordered.begin() + i);
        ordered.insert(ordered.begin() + position, moved);
        break;
      }
    }
    browse::ColumnInfoTable table;  // borrows the records of `defaults`
    for (browse::ColumnInfo* column : ordered) table.Add(column);
    list->SetColumns(table);
    list->SetSortField(1, 4);
  }
  if (list->GetTilesModeItemCount() == -1) {
    browse::CTilesInfoTable lines;
    lines.ownsItems = 1;
    metadata->BuildDefaultTilesLines(lines);
    list->SetTilesLines(lines);
  }
  if (list->GetThumbsModeItemCount() == -1) {
    browse::CTilesInfoTable lines;
    lines.ownsItems = 1;
    metadata->BuildDefaultThumbnailLines(lines);
    list->SetThumbsLines(lines);
  }
}

void CFileListControllerBase::StartFetchThread() {
  // A separate heap copy of the shared pointer gives the thread its own reference. The thread
  // function frees it, so it is deleted here only when no thread was created.
  auto* share = new std::shared_ptr<ThumbFetchState>(fetch_);
  thread_ = foundation::ThreadLib::CreateThread(&ThumbFetcherThreadFunc, share, 1);
  if (!thread_) {
    // No thread: requests wait as one pending request nobody takes.
    delete share;
    return;
  }
  // The id is published before the thread is resumed, so it cannot overwrite the 0 the thread
  // stores when it ends.
  fetch_->threadId.store(thread_);
  foundation::ThreadLib::SetThreadName(thread_, "ThumbFetcherThreadFunc");
  foundation::ThreadLib::ResumeThread(thread_);
}

CFileListControllerBase::~CFileListControllerBase() {
  // The thread is stopped and joined before anything it reads goes: it holds the shared
  // state itself, but a thread left running would outlive the window's hub and options.
  if (!StopThumbnailThread(2000) && thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
  fetch_->SetItems({});
  idMap_.clear();
}

// The window handle is atomic because the fetch thread reads it; the list pointer is used by the
// controller alone.
void CFileListControllerBase::SetListCtrl(ui::ListCtrl* list, HWND window) {
  list_ = list;
  fetch_->listWindow.store(window);
}

// The serial index is not touched: until RebuildIdMap runs, FindItemIndexById still answers with
// rows of the former table.
void CFileListControllerBase::StoreItems(CDirRefTable items) {
  fetch_->SetItems(std::move(items));
}

// Returns a copy made under the lock, so the caller can go through it while the table changes.
CDirRefTable CFileListControllerBase::GetItems() {
  std::lock_guard guard(fetch_->listLock);
  return fetch_->ItemsLocked();
}

CDirRefTable& CFileListControllerBase::GetItems(CDirRefTable& out) {
  out = GetItems();
  return out;
}

void CFileListControllerBase::ClearItems() {
  fetch_->SetItems({});
  idMap_.clear();
}

// Example: serials 7, 3, 7 in rows 0 to 2 sort to (3,1) (7,0) (7,2). The reverse pass keeps the
// first pair it meets for each serial, here (7,2), and packs the survivors at the back; the front
// is then erased, leaving (3,1) (7,2). Null items get no entry.
void CFileListControllerBase::RebuildIdMap() {
  idMap_.clear();
  std::lock_guard guard(fetch_->listLock);
  const CDirRefTable& items = fetch_->ItemsLocked();
  idMap_.reserve(items.size());
  for (std::size_t i = 0; i < items.size() && i < std::size_t(INT32_MAX); ++i)
    if (items[i]) idMap_.emplace_back(items[i]->GetSerial(), std::int32_t(i));
  std::sort(idMap_.begin(), idMap_.end());
  // An item listed twice answers for its last row.
  const auto last = std::unique(idMap_.rbegin(), idMap_.rend(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
  idMap_.erase(idMap_.begin(), last.base());
  idMap_.shrink_to_fit();
}

// A binary search that relies on the order RebuildIdMap leaves; when the serial is absent, `index`
// is left unchanged.
bool CFileListControllerBase::FindItemIndexById(std::int32_t serial, int& index) {
  const auto found =
      std::lower_bound(idMap_.begin(), idMap_.end(), serial,
                       [](const auto& entry, std::int32_t s) { return entry.first < s; });
  if (found == idMap_.end() || found->first != serial) return false;
  index = found->second;
  return true;
}

int CFileListControllerBase::GetItemCount(bool all) {
  if (all) return fetch_->ItemCount();
  int files = 0;
  // The lock is taken per row and not across the loop, so a row that vanishes meanwhile comes back
  // null and is not counted.
  for (int i = 0, n = fetch_->ItemCount(); i < n; ++i) {
    const DirEntryRefCountPtr item = GetItem(i);
    if (item && !item->IsFolder(false)) ++files;
  }
  return files;
}

int CFileListControllerBase::GetTopIndex() {
  return list_ ? std::max(0, list_->GetTopIndex()) : 0;
}

// Without `refresh` this answers the value stored by the last refresh, and the list is not asked.
int CFileListControllerBase::GetFirstVisibleIndex(bool refresh) {
  // The top index is read before the lock: it asks the list, never the table.
  const int top = refresh ? GetTopIndex() : 0;
  std::lock_guard guard(fetch_->listLock);
  if (refresh) fetch_->firstVisible = top;
  return fetch_->firstVisible;
}

void CFileListControllerBase::GetListLayout(int& perRow, int& rowsPerPage) {
  perRow = 1;
  rowsPerPage = 1;
  if (!list_) return;
  perRow = std::max(1, list_->GetItemsPerRow());
  // Only whole rows count: 14 items per page at 4 per row give 3. Raising perRow to at least 1
  // first also rules out a division by zero.
  rowsPerPage = std::max(1, list_->GetCountPerPage() / perRow);
}

void CFileListControllerBase::RequestVisibleThumbnails() {
  int perRow = 1, rows = 1;
  GetListLayout(perRow, rows);
  const int top = GetFirstVisibleIndex(true);
  // The last index is included: top 20 with 4 per row and 3 rows posts 20 to 32, then 20 to 33.
  fetch_->queue.Post(top, top + perRow * rows, perRow, rows);
  fetch_->queue.Post(top, top + perRow * rows + 1, perRow, rows);
}

void CFileListControllerBase::QueueThumbnailRequest(int first, int last, int perRow,
                                                    int rowsPerPage) {
  fetch_->queue.Post(first, last, perRow, rowsPerPage);
}

void CFileListControllerBase::CancelThumbnailRequests() {
  fetch_->queue.Reset();
}

// Quit comes first because it is what the decode callback and the range walk test. The thread
// handle is kept after a timeout, so the caller may wait again, as the destructor does.
bool CFileListControllerBase::StopThumbnailThread(int timeoutMs) {
  fetch_->queue.Quit();
  if (!thread_) return true;
  foundation::ThreadLib::SetPriority(thread_, 3);
  return foundation::ThreadLib::WaitForThreadExit(thread_, timeoutMs) != 0;
}

// ---------------------------------------------------------------- dragging the selection

DirEntriesDataObject* CFileListControllerBase::NewSelectionDragData() {
  CDirRefTable selection;
  GetSelection(selection);
  if (selection.empty()) return nullptr;
  auto data = std::make_unique<DirEntriesDataObject>();
  // Ownership passes to the caller only when Build succeeds; otherwise the object is freed here.
  return data->Build(selection) ? data.release() : nullptr;
}

QPixmap CFileListControllerBase::ThumbnailDragImage(int item, int size) {
  QImage image;
  // The look-up hands over a reference that must be released once the picture, flipped top to
  // bottom, has been taken from it.
  if (imaging::SharedDib* thumbnail = GetItemThumbnail(item, false)) {
    image = imaging::StorageImage(thumbnail->dib).mirrored(false, true);
    thumbnail->Release();
  }
  if (image.isNull()) return {};
  // The aspect ratio is kept, so 160 x 120 with size 96 becomes 96 x 72, not a full square.
  return QPixmap::fromImage(
      image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
