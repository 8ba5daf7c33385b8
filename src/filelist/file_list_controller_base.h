#pragma once
// The model-and-policy half of every thumbnail list: it holds the items the list shows, in
// display order, and feeds the list's own thumbnail fetch thread.
//
// The fetch thread shares ThumbFetchState with its controller (the item table with its list
// lock, the request queue, the decode flag, the list window): the thread holds its own
// reference, so nothing it touches goes away under it. The controller's destructor stops
// the thread, cancelling a decode in flight through its progress callback, and joins it.
#include <atomic>
#include <memory>
#include <mutex>

#include "app/settings/options.h"
#include "filelist/thumbnail_request.h"
#include "model/dir_entry.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class DataManager;
namespace ui {
class ListCtrl;
}  // namespace ui

// Posted by the fetch thread to the list window for each thumbnail newly stored in the
// cache; lParam is the item's serial number.
inline constexpr UINT WM_THUMBNAIL_READY = platform::WM_APP + 3;

// What the controller and its fetch thread share.
class ThumbFetchState {
 public:
  // Walk directions of FetchRange.
  static constexpr int kAscending = 1;
  static constexpr int kDescending = 2;

  ThumbFetchState(DataManager* hub, app::COptions::Handle<app::CThumbnailOptions> options)
      : hub_(hub), thumbOptions_(std::move(options)) {}

  // The item at a list index, counted, or null for an index outside the table, looked up
  // under the list lock so that a table changing on the window thread never hands out a
  // dangling item.
  DirEntryRefCountPtr ItemAt(int index);
  int ItemCount();
  void SetItems(CDirRefTable items);

  // Asks the cache for the thumbnails of start..end (either order, `direction` says which
  // way). 1 the range is done, 2 a newer request is waiting, 0 the walk must end (quit, or
  // the list shrank below the index in hand).
  int FetchRange(int start, int end, int direction, int width, int height);
  // Walks one request: the visible range, then the wide band ahead in the scroll
  // direction, then the narrow band behind it.
  void WalkRequest(ThumbnailRequest request, int scrollDirection, int width, int height);
  // The thumbnail cell size the thread asks for: the small size while the list decodes.
  SIZE ThumbSize(bool small) const;

  ThumbnailRequestQueue queue;
  std::mutex listLock;  // the list lock: the item table and the first visible index
  int firstVisible = 0;
  std::atomic<int> decodeFlag{1};
  std::atomic<HWND> listWindow{nullptr};
  std::atomic<DWORD> threadId{0};

 private:
  DataManager* hub_;
  app::COptions::Handle<app::CThumbnailOptions> thumbOptions_;
  CDirRefTable items_;
};

// The fetch thread's function; `state` is a heap std::shared_ptr<ThumbFetchState> that the
// thread takes over.
int ThumbFetcherThreadFunc(void* state);

class CFileListControllerBase {
 public:
  // `options` may be null (the thread then asks for 100 x 75 cells). Starts the fetch thread.
  CFileListControllerBase(DataManager* hub, app::COptions* options, int listKind = 0);
  virtual ~CFileListControllerBase();
  CFileListControllerBase(const CFileListControllerBase&) = delete;
  CFileListControllerBase& operator=(const CFileListControllerBase&) = delete;

  // ---- the list
  // `window` is the handle the fetch thread posts WM_THUMBNAIL_READY to.
  void SetListCtrl(ui::ListCtrl* list, HWND window);
  ui::ListCtrl* GetListCtrl() const { return list_; }
  HWND GetListWindow() const { return fetch_->listWindow.load(); }

  // ---- the items, changed on the window thread only
  void SetItems(CDirRefTable items);
  void ClearItems() { SetItems({}); }
  // Null for an index outside the table.
  DirEntryRefCountPtr GetItem(int index) const { return fetch_->ItemAt(index); }
  // All items, or only those that are not folders (archives count as files).
  virtual int GetItemCount(bool all);

  int GetListKind() const { return listKind_; }
  // Set while missing thumbnails are decoded by the fetch thread (at the small size); the
  // browser's own list clears it and leaves files not yet catalogued to its cataloguing.
  void SetDecodeFlag(bool decode) { fetch_->decodeFlag.store(decode ? 1 : 0); }
  bool GetDecodeFlag() const { return fetch_->decodeFlag.load() != 0; }

  // ---- thumbnail fetching
  virtual int GetTopIndex();
  virtual int GetFirstVisibleIndex(bool refresh);
  // Posts the page from the first visible item, then the same page one item longer, so an
  // unchanged page is still walked once more.
  virtual void RequestVisibleThumbnails();
  virtual void QueueThumbnailRequest(int first, int last, int perRow, int rowsPerPage);
  virtual void CancelThumbnailRequests();
  int FetchThumbnailRange(int start, int end, int direction, int width, int height) {
    return fetch_->FetchRange(start, end, direction, width, height);
  }
  // Tells the thread to end and waits up to `timeoutMs`; true when it has ended (or none
  // runs).
  bool StopThumbnailThread(int timeoutMs);
  DWORD GetFetchThreadId() const { return fetch_->threadId.load(); }
  ThumbnailRequestQueue& GetRequestQueue() { return fetch_->queue; }

 protected:
  // Items per row and whole rows per page of the list's current layout; 1 and 1 without a
  // list.
  virtual void GetListLayout(int& perRow, int& rowsPerPage);

 private:
  std::shared_ptr<ThumbFetchState> fetch_;
  ui::ListCtrl* list_ = nullptr;
  app::COptions* options_;
  int listKind_;
  DWORD thread_ = 0;
};
