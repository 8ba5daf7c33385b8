#pragma once
// The browser window as the application sees it: the host interface every window that shows
// items offers (the viewer too), the browser frame with its first show, navigation and idle
// step, the device records the command line posts to it, and the factory slot the browser
// subsystem fills at start-up.
#include <string>
#include <vector>

#include "model/data_manager.h"
#include "platform/wintypes.h"

class CDBNotificationHandlers;
class DataManager;
class QWidget;
namespace app {
class COptions;
class CPicoraColorManager;
}  // namespace app
namespace ui {
class FrameWnd;
}  // namespace ui
#include "foundation/threads/observer.h"

// Messages a browser takes from the application; lParam is a heap DeviceArrivalRecord that
// the browser deletes.
inline constexpr UINT WM_DEVICE_ARRIVED = 0x8000 + 7;   // open the acquire wizard
inline constexpr UINT WM_MEDIA_INSERTED = 0x8000 + 13;  // a disc was inserted

struct DeviceArrivalRecord {
  enum Kind { kDrivePath = 0, kDeviceName = 1 };
  int kind = kDrivePath;
  std::string text;  // a mounted folder, or a device name
};

class CViewFilter;

class IBrowser {
 public:
  virtual ~IBrowser() = default;
  virtual DataManager* GetDataManager() = 0;
  virtual app::COptions* GetOptions() = 0;
  virtual ui::FrameWnd* GetFrameWnd() = 0;
  // What the window's file list shows (browser/view_filter.h); null in a window without one.
  virtual CViewFilter* GetViewFilter() { return nullptr; }

  // The items selected in the active pane's file list, and its focused item (empty when
  // none); a window without a file list has neither.
  virtual CDirRefTable GetSelection() { return {}; }
  virtual DirEntryRefCountPtr GetFocusedItem() { return {}; }
  // Told after the items' catalog fields were changed from outside the window.
  virtual void ItemsChanged(const CDirRefTable& /*items*/) {}
  // Listeners of the window's events (event 11: the current item changed); 0 when the
  // window has no events to tell.
  virtual int AddObserver(foundation::Observer* /*observer*/) { return 0; }
  virtual int RemoveObserver(foundation::Observer* /*observer*/) { return 0; }

  // Excludes the item's folder from the catalog (`exclude` true) or includes it again, with
  // a progress dialog owned by `parent`; true on success. A window without a catalog fails.
  virtual bool SetFolderExcluded(QWidget* /*parent*/, bool /*exclude*/,
                                 const DirEntryRefCountPtr& /*item*/) {
    return false;
  }
  // The same for every item of the table.
  virtual bool SetFoldersExcluded(QWidget* /*parent*/, bool /*exclude*/,
                                  const CDirRefTable& /*items*/) {
    return false;
  }

  // The catalog's notification handlers the window registered with (null: no catalog).
  virtual void SetNotificationHandlers(CDBNotificationHandlers* /*handlers*/) {}
  // Drops the paths (folders with everything below them, or single items) from what the
  // window shows; told once per removed path.
  virtual void RemoveFoldersFromScope(const std::vector<std::string>& /*paths*/) {}

  // ---- what a window's file lists ask of it
  virtual CDBNotificationHandlers* GetNotificationHandlers() { return nullptr; }
  // A hand-made order of the items is in force (no sort column is shown).
  virtual bool IsCustomSortActive() { return false; }
  // Recomputes the summary of the selection its panes and commands show.
  virtual void UpdateSelectionProperties() {}
  // The folder watch is paused around the window's own renames, so the list does not see
  // its own change twice.
  virtual void StopFolderWatch() {}
  virtual void StartFolderWatch() {}
};

// The browser's event codes its observers receive.
inline constexpr int kBrowserEventCurrentItemChanged = 11;
inline constexpr int kBrowserEventOptionsChanged = 32;

// Event 32: the window's settings changed; `mask` names what (the Options dialog's bits).
struct BrowserOptionsChangedEvent : foundation::ObserverEvent {
  DWORD mask = 0;
  app::COptions* options = nullptr;
  IBrowser* browser = nullptr;
};

// A browser window as the application sees it (the window itself is CBrowser, in
// browser/browser_frame.h).
class BrowserWindow : public IBrowser {
 public:
  // Navigates to a path; an empty text goes to the start location.
  virtual void BrowsePath(const std::string& path) = 0;
  // The first show: the saved layout, or the default one.
  virtual void ShowFirstTime() = 0;
  // Called from the application's idle step; true asks for more idle time.
  virtual bool OnIdle(LONG count) = 0;
};

// What every window is built from; the application owns all four.
struct WindowParts {
  DataManager* dataManager = nullptr;
  CDBNotificationHandlers* handlers = nullptr;  // null while no catalog is open
  app::COptions* options = nullptr;
  app::CPicoraColorManager* colorManager = nullptr;
};

class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;
  // A browser frame loaded from its resources, not shown yet; it deletes itself when its
  // window is destroyed, after telling the application.
  virtual BrowserWindow* NewBrowser(const WindowParts& parts) = 0;
};

inline BrowserFactory*& BrowserFactorySlot() {
  static BrowserFactory* factory = nullptr;
  return factory;
}
