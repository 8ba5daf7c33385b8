#pragma once
// The part of a view filter the browse thread reaches: the current item list, the mode,
// the date-range count and the custom-order and browse-running flags, and what filtering
// and sorting read (the window's options and hub). The view filter and each browse job hold
// it by shared ownership; when the window closes, Close waits for a call in progress and
// every later call does nothing, so a browse thread that outlives its window never meets
// freed state.
//
// The list is guarded by ViewFilterListLock, one lock for every window of the process: the
// browse threads write the lists under it and the UI thread reads them under it.
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "app/settings/browser_options.h"
#include "app/settings/file_list_options.h"
#include "browse/browse_target.h"
#include "foundation/containers/locked_shared.h"
#include "model/dir_entry.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class DataManager;
class IViewFilterWindow;
namespace app {
class COptions;
}  // namespace app

// The process-wide lock of the view filters' current item lists.
std::mutex& ViewFilterListLock();

class CViewFilterItems : public IBrowseTarget {
 public:
  // What filtering and sorting read. The option handles are taken on the UI thread, since
  // only that thread may make an option group.
  struct Context {
    foundation::LockedShared<app::CFileListOptions> fileList;
    foundation::LockedShared<app::CCalendarViewOptions> calendar;
    DataManager* hub = nullptr;
    HWND frame = nullptr;  // hears WM_BROWSE_COMPLETED
    IViewFilterWindow* window = nullptr;
  };

  CViewFilterItems() = default;
  // Takes the option handles of `options` (may be null: every file passes, no sort).
  void SetContext(app::COptions* options, DataManager* hub, HWND frame, IViewFilterWindow* window);
  // From now on every call does nothing; waits for a call in progress.
  void Close();
  bool IsClosed();

  // ---- the browse thread's calls
  void FilterItems(const CDirRefTable& source, CDirRefTable& out) override;
  void SetItems(const CDirRefTable& items) override;
  void AddItems(const CDirRefTable& items) override;
  void GetItems(CDirRefTable& out) override;
  void SortItems(bool keepCustomOrder, bool post, WPARAM wParam) override;
  void GetSortField(int& code) override;
  bool SortsAsListed() override;
  void SetFolderFlag(int value) override { customOrderActive.store(value); }
  void SetBusy(bool busy) override { browseRunning.store(busy); }

  // The file-list filters (or the calendar rule) over `source` into `destination`.
  void ApplyFileFilters(const CDirRefTable& source, CDirRefTable& destination,
                        bool clearDestination);

  // ---- the UI thread's list operations
  void Clear();
  // Appends to the list (already filtered by the caller).
  void Append(const CDirRefTable& items);
  // Removes, for each path, the last item with that path; answers the paths removed.
  std::vector<std::string> RemoveByPath(const std::vector<std::string>& paths);
  std::size_t Count();
  DirEntryRefCountPtr First();

  // Sets the file list's custom-order switch.
  void SetCustomSortSwitch(bool on);

  std::atomic<unsigned> mode{1};
  std::atomic<int> dateRangeCount{0};
  std::atomic<int> customOrderActive{0};
  std::atomic<bool> browseRunning{false};

 private:
  // Shared by the calls, exclusive for Close.
  std::shared_mutex alive_;
  bool closed_ = false;
  Context context_;
  CDirRefTable currentItems_;  // under ViewFilterListLock
};
