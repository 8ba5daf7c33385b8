#pragma once
// The window contracts every window folder meets the others through: the host interface every
// window that shows items offers (the browser, the viewer, the item-selection dialogs), the
// browser as the application sees it (first show, navigation, idle step, the return from its
// viewer), what every window is built from, the device records the command line posts to a
// browser, and the factory slot the browser subsystem fills at start-up.
#include <string>
#include <vector>

#include "foundation/threads/observer.h"
#include "frames/window_host.h"
#include "model/data_manager.h"
#include "model/hub_window.h"
#include "platform/process_state.h"
#include "platform/wintypes.h"

class CDBNotificationHandlers;
class DataManager;
class IBrowser;
class QWidget;
namespace app {
class COptions;
class CPicoraColorManager;
}  // namespace app
namespace ui {
class FrameWnd;
}  // namespace ui

// Messages a browser takes from the application; lParam is a heap DeviceArrivalRecord that
// the browser deletes.
inline constexpr UINT WM_DEVICE_ARRIVED = 0x8000 + 7;   // open the acquire wizard
inline constexpr UINT WM_MEDIA_INSERTED = 0x8000 + 13;  // a disc was inserted

struct DeviceArrivalRecord {
  enum Kind { kDrivePath = 0, kDeviceName = 1 };
  int kind = kDrivePath;
  std::string text;  // a mounted folder, or a device name
};

class CHistoryItem;    // a whole browse scope: folders, categories, ratings, date ranges, mode
class CCategory;       // one category of the catalog, as the category pane hands it over
struct CSearchRecord;  // what the Search pane asks the view filter to browse
namespace app {
class PhotoEditorList;
}  // namespace app
namespace catalog {
class CCalendarDateRange;
}  // namespace catalog

// Where GetSelection, GetSelectionCount and GetFocusedItem take their items from.
enum BrowserSelectionSource : int {
  kSelectionFileList = 0,
  kSelectionImageBasket = 1,
  kSelectionFocusItem = 2,   // the item the panes follow
  kSelectionFolderTree = 3,  // the folder tree's selected folder
  kSelectionScope = 4,       // every item the view filter lists
  kSelectionActivePart = 5,  // the basket when it has the focus and items, Folders, else the list
};

// The window's events: the record its observers receive starts with one of these codes and
// continues with the payload of the matching record below. Codes 1-10 (the folder tree's) and
// 22-24 (the calendar cache's) never travel through a window.
enum BrowserEventCode : int {
  kBrowserEventCurrentItemChanged = 11,      // BrowserItemEvent: the active part's focused item
  kBrowserEventFocusItemChanged = 13,        // BrowserItemEvent: the new focus item
  kBrowserEventItemsAdded = 14,              // BrowserItemsAddedEvent
  kBrowserEventFoldersRemoved = 15,          // BrowserPathsEvent
  kBrowserEventItemsChanged = 16,            // BrowserItemsEvent: copy of the changed items
  kBrowserEventItemAttributesChanged = 17,   // BrowserItemsEvent: copy of the items
  kBrowserEventFolderScope = 18,             // BrowserFolderScopeEvent
  kBrowserEventFolderNamesChanged = 19,      // BrowserItemsEvent
  kBrowserEventBrowseCompleted = 20,         // BrowserEvent
  kBrowserEventSelectiveScope = 21,          // BrowserSelectiveScopeEvent
  kBrowserEventDateRanges = 26,              // BrowserDateRangesEvent
  kBrowserEventDateRange = 27,               // BrowserDateRangeEvent
  kBrowserEventSearch = 28,                  // BrowserSearchEvent
  kBrowserEventSearchStopped = 29,           // BrowserSearchEvent with no record
  kBrowserEventThumbnailsRebuilt = 30,       // BrowserEvent
  kBrowserEventCatalogChanged = 31,          // BrowserCatalogChangeEvent
  kBrowserEventOptionsChanged = 32,          // BrowserOptionsChangedEvent
  kBrowserEventBrowseResults = 33,           // BrowserItemsEvent: the browse's last batch
  kBrowserEventBrowseResultsPartial = 34,    // BrowserItemsEvent: one batch
  kBrowserEventCategoriesReloaded = 36,      // BrowserEvent
  kBrowserEvent37 = 37,                      // BrowserEvent; nobody listens
  kBrowserEventRebrowse = 38,                // BrowserEvent
  kBrowserEventRedrawPanes = 39,             // BrowserEvent
  kBrowserEventCategoriesRemoved = 40,       // BrowserCategoriesEvent
  kBrowserEventCategoryScope = 41,           // BrowserCategoryScopeEvent
  kBrowserEventCategoryDisplayChanged = 42,  // BrowserTableEvent
  kBrowserEventCategoriesChanged = 43,       // BrowserEvent
  kBrowserEventPreviewCleared = 45,          // BrowserEvent
};

// The record lives on the poster's stack while the observers are told; an observer that
// keeps anything copies it.
struct BrowserEvent : foundation::ObserverEvent {};

// Events 11 and 13.
struct BrowserItemEvent : BrowserEvent {
  DirEntryRefCountPtr item;
};
// Events 16, 17, 19, 33 and 34.
struct BrowserItemsEvent : BrowserEvent {
  CDirRefTable items;
};
// Event 14: items that fell into the scope, their folder, and whether the list selects them.
struct BrowserItemsAddedEvent : BrowserEvent {
  CDirRefTable items;
  DirEntryRefCountPtr folder;
  int select = 0;
};
// Event 15: the folders dropped from the scope.
struct BrowserPathsEvent : BrowserEvent {
  std::vector<std::string> paths;
};
// Event 18: 1 when selective browsing switched the scope, else the caller's value.
struct BrowserFolderScopeEvent : BrowserEvent {
  int value = 0;
  CDirRefTable folders;
};
// Event 21.
struct BrowserSelectiveScopeEvent : BrowserEvent {
  const CHistoryItem* scope = nullptr;
  int value = 0;
};
// Event 26.
struct BrowserDateRangesEvent : BrowserEvent {
  const std::vector<catalog::CCalendarDateRange>* ranges = nullptr;
};
// Event 27.
struct BrowserDateRangeEvent : BrowserEvent {
  const catalog::CCalendarDateRange* range = nullptr;
};
// Events 28 and 29 (29 carries no record: the search stops).
struct BrowserSearchEvent : BrowserEvent {
  const CSearchRecord* search = nullptr;
};
// Event 31: what changed in the catalog.
struct BrowserCatalogChangeEvent : BrowserEvent {
  DWORD flags = 0;
};
// Event 32: the window's settings changed; `mask` names what (the Options dialog's bits).
struct BrowserOptionsChangedEvent : BrowserEvent {
  DWORD mask = 0;
  app::COptions* options = nullptr;
  IBrowser* browser = nullptr;
};
// Event 40: categories dropped from the scope.
struct BrowserCategoriesEvent : BrowserEvent {
  int value = 1;
  const std::vector<CCategory>* categories = nullptr;
};
// Event 41.
struct BrowserCategoryScopeEvent : BrowserEvent {
  int value = 0;
  unsigned categoryFlags = 0;
  const std::vector<CCategory>* categories = nullptr;
  const std::vector<int>* ratings = nullptr;
};
// Event 42: the categories to repaint, or none for "rebuild the states". `value` tells the
// category trees what to do: 1 repaint, 0 re-synchronise with the catalog.
struct BrowserTableEvent : BrowserEvent {
  const CDirRefTable* table = nullptr;
  int value = 1;
};

// The host interface of every window that shows items (browser, viewer, the item-selection
// dialogs): panes, lists, dialogs and tools reach the window only through it. The window's
// observers hang on the interface itself. An implementer keeps the default of what it has no
// use for: the notifications do nothing, the getters answer null, false or nothing. The
// part of it the item model needs is HubWindow (model/hub_window.h).
//
// The order below is the slot order other code relies on; slots 57 (the concrete view
// filter, which stays the browser's own) and 59 are unused.
class IBrowser : public foundation::Observable, public HubWindow {
 public:
  // 0, 1: an item table a dialog hands its host; not owned.
  virtual CDirRefTable* GetAttachedItems() { return nullptr; }
  virtual void SetAttachedItems(CDirRefTable* /*items*/) {}
  // 2-7: what the file list shows.
  virtual void SetSelectiveScope(const CHistoryItem& /*scope*/) {}
  virtual void BrowseFolders(const CDirRefTable& /*folders*/, int /*flag*/) {}
  virtual void NotifyFolderNamesChanged(const CDirRefTable& /*items*/) {}
  virtual void BrowseCategories(const std::vector<CCategory>& /*categories*/, int /*matchMode*/,
                                const std::vector<int>& /*ratings*/, unsigned /*flags*/) {}
  virtual void NotifyCategoryDisplayChanged(const CDirRefTable* /*table*/) {}
  virtual void BrowseCalendarRanges(const std::vector<catalog::CCalendarDateRange>& /*ranges*/,
                                    int /*flag*/) {}
  // 8-11: items changed under the window.
  void ItemsChanged(const CDirRefTable& /*items*/) override {}
  virtual void AddItemsToScope(DirEntryRefCountPtr /*folder*/, const CDirRefTable& /*items*/,
                               int /*flag*/) {}
  // Drops the paths (folders with everything below them, or single items) from the scope.
  void RemoveFoldersFromScope(const std::vector<std::string>& /*paths*/) override {}
  virtual void ItemAttributesChanged(const CDirRefTable& /*items*/) {}
  // 12-17: notifications passed on to the observers.
  virtual void FocusChanged(const CDirRefTable& /*items*/) {}
  virtual void BroadcastEvent(BrowserEvent* /*event*/) {}
  // The search ended or was stopped: event 29.
  virtual void NotifyEvent29() {}
  virtual void NotifyEvent37() {}
  virtual void NotifyCategoriesReloaded() {}
  virtual void OptionsChanged(DWORD /*mask*/) {}
  // 18-25: the file list and its selection.
  virtual void SelectItems(const CDirRefTable& /*items*/) {}
  // Recomputes the selection summary of the focused part from `items`.
  virtual void UpdateSelectionProperties(const CDirRefTable& /*items*/) {}
  virtual void ClearPreview() {}
  virtual bool IsSingleFolderScope() { return false; }
  virtual void SetClipboardMarker(const std::string& /*text*/) {}
  // A text a part hands over (the folder tree names the folder it cut), shown in the status
  // bar's first pane until the window composes its status again.
  virtual void SetStatusText(const std::string& /*text*/) {}
  virtual void HandlePaste(bool /*succeeded*/, bool /*moved*/) {}
  virtual void RelayoutIfFilmstrip() {}
  virtual void Refresh(int /*keepCustomOrder*/) {}
  // 26-28: the items of a BrowserSelectionSource. GetSelection appends to `items`.
  virtual void GetSelection(int /*source*/, CDirRefTable& /*items*/, bool /*selectedOnly*/) {}
  virtual void GetSelectionCount(int /*source*/, int& count) { count = 0; }
  virtual void GetFocusedItem(DirEntryRefCountPtr& item, int /*source*/) { item.reset(); }
  // 29: a click on an item's overlay (0 metadata, 1 category, 2 audio, 3 rating, 4 icon) at
  // a screen position.
  virtual void OnOverlayClicked(DirEntryRefCountPtr /*item*/, int /*x*/, int /*y*/, int /*kind*/) {}
  // 30: left unchanged by a window without a view filter.
  virtual void IsCalendarMode(bool& /*calendar*/) {}
  // The Options dialog on its calendar page, its answer applied to the window.
  virtual void ShowCalendarOptions() {}
  virtual void ShowOptionsDialog() {}
  virtual void ScanItems(CDirRefTable /*items*/, int /*flag*/) {}
  // 33: opens the items in a viewer at `start`.
  virtual void ViewItems(CDirRefTable /*items*/, int /*start*/, bool /*singleImage*/,
                         int /*viewerFlag*/, bool /*noViewAll*/) {}
  virtual void Rebrowse() {}
  virtual void RedrawPanes() {}
  virtual void EnableCustomSort() {}
  virtual void FocusNextPane() {}
  virtual void FocusPreviousPane() {}
  // 39, 40: the folder watch is paused around the window's own changes, so the list does not
  // see them twice.
  virtual void StartFolderWatch() {}
  virtual void StopFolderWatch() {}
  virtual void RemoveCategoriesFromScope(const std::vector<CCategory>& /*categories*/) {}
  // 42: the id of the item whose audio annotation plays; 0 when none.
  virtual DWORD GetPlayingAudioItemId() { return 0; }
  // 43: a hand-made order of the items is in force (no sort column is shown).
  virtual bool IsCustomSortActive() { return false; }
  virtual bool GetSingleFolder(DirEntryRefCountPtr& /*folder*/) { return false; }
  // 45: a viewer plug-in shows this non-folder item as media.
  virtual bool CanShowAsMedia(const DirEntryRefCountPtr& /*item*/) { return false; }
  virtual DirEntryRefCountPtr GetFocusItem() { return {}; }
  virtual void SetFocusItem(DirEntryRefCountPtr /*item*/) {}
  // 48, 49: excludes the folders from the catalog (`exclude` true) or includes them again,
  // with a progress dialog owned by `owner`; true on success. No catalog: false.
  virtual bool SetFoldersExcluded(QWidget* /*owner*/, bool /*exclude*/,
                                  const CDirRefTable& /*items*/, int /*flag*/) {
    return false;
  }
  virtual bool SetFolderExcluded(QWidget* /*owner*/, bool /*exclude*/, DirEntryRefCountPtr /*item*/,
                                 int /*flag*/) {
    return false;
  }
  virtual void ShowBrowserWindow() {}
  // The catalog's notification handlers the window registered with (null: no catalog).
  void SetNotificationHandlers(CDBNotificationHandlers* /*handlers*/) override {}
  virtual void CategoriesChanged() {}
  // 53: any of the outputs may be null.
  virtual void GetScope(CDirRefTable* /*folders*/, std::vector<CCategory>* /*categories*/,
                        std::vector<catalog::CCalendarDateRange>* /*ranges*/) {}
  virtual void SearchCategory(const CCategory& /*category*/) {}
  // 55-61: the window's parts.
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  virtual DataManager* GetDataManager() { return nullptr; }
  virtual CDBNotificationHandlers* GetNotificationHandlers() { return nullptr; }
  virtual app::PhotoEditorList* GetPhotoEditors() { return nullptr; }
  // 62, 63: how many folders and date ranges the window's scope holds; 0 in a window without
  // a view filter.
  virtual int GetScopeFolderCount() { return 0; }
  virtual int GetScopeDateRangeCount() { return 0; }
  // 64: a changed thumbnail width: the list relayouts; `full` also brings what depends on
  // the size up to date (the cache's capacity, the catalog's thumbnails).
  virtual void ApplyThumbSize(bool /*full*/) {}
  // 65: a plug-in view of the window takes the non-folder item; false while none does.
  virtual bool ShowInPlugInView(const DirEntryRefCountPtr& /*item*/) { return false; }
  // 66: event 42 with the value: 1 the category trees repaint, 0 they re-synchronise with
  // the catalog.
  virtual void NotifyEvent42(int /*value*/) {}
  // 67, 68: set by a category tree while one of its assignment or rating jobs runs; the
  // trees do not follow catalog changes meanwhile. A window without the marker answers false.
  virtual bool IsCategoryJobRunning() { return false; }
  virtual void SetCategoryJobRunning(bool /*running*/) {}
  // 69: adds the disc in the drive mounted at `driveRoot` as a photo disc, as the folder
  // tree's new-photo-disc command does for its drive; true when it was added.
  virtual bool AddPhotoDiscForPath(const std::string& /*driveRoot*/) { return false; }

 protected:
  IBrowser() = default;
  // Windows are owned and deleted as what they are (their frame), never through this
  // interface.
  ~IBrowser() = default;
};

// A browser window as the application and the viewer see it.
class BrowserWindow : public IBrowser {
 public:
  // Navigates to a path; an empty text goes to the start location.
  virtual void BrowsePath(const std::string& path) = 0;
  // The first show: the saved layout, or the default one.
  virtual void ShowFirstTime() = 0;
  // Called from the application's idle step; true asks for more idle time.
  virtual bool OnIdle(LONG count) = 0;
  // Back from the viewer this browser handed its items to: the window shows again with
  // `item` selected, rescanning its folder when `rescan`.
  virtual void ReturnFromViewer(const DirEntryRefCountPtr& /*item*/, bool /*rescan*/) {}
  // A viewer this browser handed its items to changed the shared settings (the option pages
  // in `mask`): the browser follows what concerns it.
  virtual void ApplyChangedOptions(DWORD /*mask*/) {}
};

// What every window is built from; the application owns all of them.
struct WindowParts {
  DataManager* dataManager = nullptr;
  CDBNotificationHandlers* handlers = nullptr;  // null while no catalog is open
  app::COptions* options = nullptr;
  app::CPicoraColorManager* colorManager = nullptr;
  // The program the window belongs to; null for a window made outside the program.
  WindowHost* application = nullptr;
};

class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;
  // A browser frame loaded from its resources, not shown yet; it deletes itself when its
  // window is destroyed, after telling the application.
  virtual BrowserWindow* NewBrowser(const WindowParts& parts) = 0;
};

// The browser windows' maker of the state owner (the application object, a test's fixture):
// filled at its start-up, empty again when it goes.
inline BrowserFactory*& BrowserFactorySlot() {
  return platform::ProcessState::Current().Slot<BrowserFactory>();
}
