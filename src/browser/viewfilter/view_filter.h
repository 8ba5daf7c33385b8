#pragma once
// CViewFilter: what a browser window's file list shows. It holds the browse scope (folders,
// categories with ratings and category-browsing flags, calendar date ranges) and the mode
// word saying which parts are in force, turns the scope into a browse request for the
// window's browse-and-scan manager, takes the results back from the browse thread into the
// window's current item list (filtered and sorted), and answers what the window asks about
// the scope. It observes the window's own events (search requests, attribute changes).
//
// Threads: every scope operation runs on the UI thread. The browse thread reaches only the
// item state (CViewFilterItems), which the jobs hold by shared ownership, so a browse that
// outlives the window finds a closed state and its late calls do nothing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/viewfilter/history_item.h"
#include "catalog/storage/calendar_date_range.h"
#include "foundation/threads/observer.h"
#include "foundation/threads/thread_store.h"
#include "model/dir_entry.h"
#include "platform/wintypes.h"

struct CBrowseParam;
struct CSearchRecord;
class CViewFilterCtrl;
class CViewFilterItems;
class DataManager;
class IBrowser;
class IBrowseTarget;
namespace foundation {
class RegKey;
}  // namespace foundation
namespace ui {
class FrameWnd;
}  // namespace ui

// What the view filter needs of its window beyond the host interface: the layout of the
// file-list area, which scope pane shows, the panes' selections and the file list's
// pending thumbnails. The browser frame answers it; a window without panes keeps the
// defaults.
class IViewFilterWindow {
 public:
  // The mode changed between selective and plain browsing: the selective pane comes or goes.
  virtual void RecalcFileListLayout() {}
  // The scope pane that shows: 2000 folders, 2001 categories, 2004 calendar, 0 none.
  virtual int GetVisibleScopePane() { return 0; }
  // Fills `scope` (folders, category flags, category ids, ratings, date ranges) from the
  // current selections of the window's Folders, Categories and Calendar panes.
  virtual void CollectPaneSelections(CHistoryItem& /*scope*/,
                                     std::vector<CCategory>& /*categories*/) {}
  // The list was replaced or extended: the file list drops its pending thumbnail requests.
  // Called on the browse thread; it must not wait for the UI thread.
  virtual void DropPendingThumbnails() {}
  // The list was filtered again: the file list reloads it from the view filter.
  virtual void ReloadFileList() {}

 protected:
  ~IViewFilterWindow() = default;
};

class CViewFilter : public foundation::Observer {
 public:
  // Mode flags: which parts of the scope are in force.
  static constexpr unsigned kModeFolders = 0x01;
  static constexpr unsigned kModeCategories = 0x02;
  static constexpr unsigned kModeCalendar = 0x04;
  static constexpr unsigned kModeSearch = 0x08;     // alone
  static constexpr unsigned kModeSelective = 0x10;  // with any of the first three
  // Category-browsing flags, as the category pane reports them.
  static constexpr unsigned kCategoryImageWell = 1;
  static constexpr unsigned kCategoryUncategorized = 2;
  static constexpr unsigned kCategoryRatings = 4;
  // Request flags of a catalog query.
  static constexpr std::uint16_t kQueryIncludeSubCategories = 0x2;
  static constexpr std::uint16_t kQueryMatchAll = 0x4;
  static constexpr std::uint16_t kQueryUncategorized = 0x8;
  static constexpr std::uint16_t kQueryImageWell = 0x200;
  static constexpr std::uint16_t kQueryScopePresent = 0x400;
  // The strip's control id and window name.
  static constexpr UINT kStripId = 123;

  CViewFilter();
  CViewFilter(const CViewFilter&) = delete;
  CViewFilter& operator=(const CViewFilter&) = delete;
  // Cancels the jobs, closes the item state (late browse calls do nothing), destroys the
  // strip and stores the mode, and the scope for the next window when it is to start in
  // the last one ("StartInLastDir").
  virtual ~CViewFilter();

  // ---- creation and start (UI thread)
  // Called once by the browser frame's creation: reads "ViewFilterMode" and, with
  // "StartInLastDir", the scope the last window left (telling the user when none of its
  // folders is left and the pictures folder stands in); makes the strip when asked.
  // `window` may be null.
  void Create(IBrowser* browser, ui::FrameWnd* frame, bool createStrip,
              IViewFilterWindow* window = nullptr);
  // The window's first browse, and any later browse to a path given as text; an empty
  // path starts in the last scope or the default folder. Answers 1 (0 when the restored
  // scope has no window to show in).
  int BrowsePath(const std::string& path);

  // ---- scope setters (do nothing before the first BrowsePath)
  void SetFolders(const CDirRefTable& folders, int value);
  // Null tables keep the scope's own categories or ratings.
  void SetCategories(const std::vector<CCategory>* categories, unsigned categoryFlags,
                     const std::vector<int>* ratings, int value);
  void SetCalendarRanges(const std::vector<catalog::CCalendarDateRange>& ranges);
  // A whole scope (history navigation, the selective-browsing panes); records no history.
  // Categories are looked up by id in `categories`, then in the catalog's category tree;
  // ids found in neither are dropped.
  void SetSelectiveScope(const CHistoryItem& scope, const std::vector<CCategory>& categories = {});
  // Folders (and single items) by path leave the scope, the history and the list.
  void RemoveFolders(const std::vector<std::string>& paths);
  void RemoveCategories(const std::vector<CCategory>& categories);
  // New items of a folder: those under a scope folder join the list.
  void AddItemsToScope(const DirEntryRefCountPtr& folder, const CDirRefTable& items, int value);

  // ---- browsing
  // Issues the request the scope calls for.
  void Browse(bool dropCustomOrder, bool forceRefresh);
  // Browses again, forgetting cached folder contents; a search only completes again.
  void Rebrowse(bool dropCustomOrder);
  void ToggleModeBit(unsigned bit, bool on);
  void ToggleSelectiveBrowsing(bool apply);
  bool CanGoUp() const;
  void GoUp();

  // ---- called by the browse thread (through the item state)
  void ApplyFileFilters(const CDirRefTable& source, CDirRefTable& destination,
                        bool clearDestination);
  void SetItems(const CDirRefTable& items);
  void AddItems(const CDirRefTable& items);
  void SortItems(bool keepCustomOrder, bool post, WPARAM wParam);
  void GetItems(CDirRefTable& out);
  void GetBrowseSortMode(int& code);
  void SetCustomOrderActive(int value);
  void SetBrowseRunning(bool running);
  // What the browse manager delivers to.
  IBrowseTarget* GetBrowseTarget();

  // ---- queries (UI thread)
  void GetFolders(CDirRefTable& out, bool force) const;
  void GetCategories(std::vector<CCategory>& out) const;
  void GetDateRanges(std::vector<catalog::CCalendarDateRange>& out) const;
  const std::vector<int>& GetRatings() const { return scopeRatings_; }
  // Virtual so that a window without a browse of its own can answer for its scope.
  virtual int GetFolderCount() const;
  virtual int GetDateRangeCount() const;
  unsigned GetMode() const;
  bool IsMode(unsigned bits) const;
  bool IsSelectiveMode() const { return IsMode(kModeSelective); }
  bool IsSingleFolder() const;
  bool HasCategoryScope() const;
  int GetCategoryScopeCount() const;
  bool IsFolderInScope(const DirEntryRefCountPtr& item) const;
  bool IsSinglePlainFolder() const { return singlePlainFolder_ != 0; }
  bool IsCustomOrderActive() const;
  bool IsBrowseRunning() const;
  unsigned GetCategoryFlags() const { return categoryFlags_; }
  // The scope described for the title bar and the strip; `icon` (may be null) gets the
  // folder's icon index, -1 when there is none.
  std::string GetScopeText(int* icon = nullptr) const;
  // "[count folder-word" and, for up to three, ": " and their names, then "]".
  std::string GetFoldersText() const;
  // The category-browsing flags, the ratings and the categories, each part bracketed.
  std::string GetCategoriesText() const;
  // "[count calendar-word" and, for up to three, ": " and each range as briefly as its
  // ends allow (a year, a month, days, or hours), then "]"; empty without ranges.
  std::string GetDateRangesText() const;
  // The string id the empty list shows.
  int GetEmptyListTextId() const;
  CViewFilterCtrl* GetStrip() const { return strip_.get(); }
  IBrowser* GetBrowser() const { return browser_; }

  // ---- custom order
  void SetCustomSortOption(bool on);
  void DeleteCustomSort();
  bool IsPathBoxFocused() const;

  // Tells about a newly browsed folder on a disc drive, once unless the user says again.
  void NotifyPhotoDiscDrives(const CDirRefTable& newFolders, const CDirRefTable& oldFolders);

  // ---- history: the scopes before the current one (Back) and those gone back from
  // (Forward). A change of scope records the scope it leaves and forgets the forward ones.
  void PushHistory();
  // The scope on top of its stack comes back through the window (IBrowser::SetSelectiveScope);
  // the current one goes on the other stack. Nothing happens with an empty stack.
  void GoBack();
  void GoForward();
  bool CanGoBack() const { return !backStack_.empty(); }
  bool CanGoForward() const { return !forwardStack_.empty(); }
  const std::vector<CHistoryItem>& GetBackStack() const { return backStack_; }
  const std::vector<CHistoryItem>& GetForwardStack() const { return forwardStack_; }

  // Events 17, 19, 42, 28 and 29 of the window; answers 0.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

 protected:
  // Hands a request to the window's browse-and-scan manager; false when there is none.
  virtual bool IssueRequest(const CBrowseParam& request);

 private:
  CHistoryItem Snapshot();
  // A scope that is no search is set: the search's hold on the history ends.
  void EndSearchSuppression() { searchSuppress_ = 0; }
  void SetFoldersNoHistory(const CDirRefTable& folders);
  void SetCategoriesNoHistory(const std::vector<CCategory>* categories, unsigned flags,
                              const std::vector<int>* ratings);
  void SetCalendarRangesNoHistory(const std::vector<catalog::CCalendarDateRange>* ranges);
  void RequestFolderBrowse(bool dropCustomOrder, bool forceRefresh);
  void RequestQueryBrowse();
  void RequestSearchBrowse(const CSearchRecord& search);
  // The catalog field of the calendar's date (0 when the catalog does not know it).
  std::int64_t ResolveDateField() const;
  // A browse request of `kind` whose results come to this filter's list.
  CBrowseParam NewRequest(int kind);
  bool CatalogPartInForce() const;
  void SetMode(unsigned mode);
  void RelayoutFileList();
  void RefreshStrip();
  void PostCompleted(WPARAM wParam);
  void Post(foundation::ObserverEvent& event);
  // Posts the selective-scope event (kBrowserEventSelectiveScope) of `scope`.
  void PostSelectiveScope(const CHistoryItem& scope, int value);
  void RemoveItemsByPath(const std::vector<std::string>& paths);
  void AddToCurrentItems(const DirEntryRefCountPtr& folder, const CDirRefTable& items);
  // The mode, and with "StartInLastDir" the scope, into the settings; and back.
  void StoreScope();
  void LoadScope();
  void RestoreScope(const foundation::RegKey& key);
  // The category of `id` in the catalog's category tree, or null.
  const CCategory* FindCategoryById(std::int64_t id) const;
  // An item of the list became hidden while hidden files are not shown: filter again.
  void RefilterForHidden(const CDirRefTable& changed);

  int initial_ = 1;
  int singlePlainFolder_ = 0;
  unsigned previousMode_ = 0x17;
  IBrowser* browser_ = nullptr;
  ui::FrameWnd* frameWnd_ = nullptr;
  IViewFilterWindow* window_ = nullptr;
  std::unique_ptr<CViewFilterCtrl> strip_;
  foundation::CThreadStore quitTokens_;
  // The list, the mode, the date-range count and the flags the browse thread reads; shared
  // with the jobs.
  std::shared_ptr<CViewFilterItems> items_;
  CDirRefTable scopeFolders_;
  std::vector<CCategory> scopeCategories_;
  std::vector<int> scopeRatings_;
  unsigned categoryFlags_ = 0;
  std::vector<catalog::CCalendarDateRange> scopeDateRanges_;
  DataManager* dataManager_ = nullptr;
  std::vector<CHistoryItem> backStack_, forwardStack_;
  // The categories the history's scopes held, by which their ids are found again; a
  // category removed from the catalog leaves it.
  std::vector<CCategory> historyCategories_;
  // Raised by a search: while it holds, the search's own state is not recorded (a search
  // cannot be browsed again from a snapshot of its scope).
  int searchSuppress_ = 0;
  int ready_ = 0;
};
