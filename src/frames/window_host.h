#pragma once
// The program as its windows see it: the windows it keeps, the catalog and plug-ins it starts
// on demand, its settings root, busy state and tray icon, and the dialogs that belong to it
// rather than to one window (About, Options, the news page, the screen capture). A window gets it
// in its WindowParts; a window made outside the program gets none and each request does nothing.
// Every member answers "nothing there" by default, so a test host overrides only what it
// watches.
#include <string>
#include <vector>

#include "platform/wintypes.h"

class BrowserWindow;
class CDBNotificationHandlers;
class DataManager;
class IBrowser;
class QWidget;
class ViewerWindow;
struct WindowParts;
namespace app {
class COptions;
}  // namespace app

// The screen capture a window starts.
struct ScreenCaptureRequest {
  QWidget* owner = nullptr;
  std::vector<QWidget*> windows;  // the visible windows the capture hides
  std::string editorPath;         // the default external photo editor, when there is one
  std::string destinationFolder;  // where a captured picture is saved
  int saveToGivenFolder = 1;      // save there rather than in the last folder remembered
  std::string registryRoot;
  std::string helpFile;
  QWidget* mainWindow = nullptr;
};

// The Options dialog over a window's settings.
struct OptionsDialogRequest {
  QWidget* parent = nullptr;  // null: a top-level dialog
  app::COptions* options = nullptr;
  DataManager* dataManager = nullptr;
  bool fromBrowser = true;  // which window's pages come first
  int startPage = -1;       // the page shown first; -1: the dialog's own choice
};

// What the dialog answered; the columns and filters flags hold whatever the answer, because
// their own dialogs stored them already.
struct OptionsDialogResult {
  int answer = 0;  // IDOK or IDCANCEL; 0 when no dialog ran
  DWORD mask = 0;  // the bits of the option groups the dialog changed
  bool detailsChanged = false;
  bool filtersChanged = false;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // ---- windows
  // A new browser window, showing `folder` when given; null when the catalog cannot open.
  virtual BrowserWindow* NewBrowserWindow(const std::string* /*folder*/) { return nullptr; }
  virtual ViewerWindow* GetOrCreateViewer(bool /*forceNew*/) { return nullptr; }
  virtual void RegisterViewer(ViewerWindow* /*viewer*/) {}
  // Called by a window once it is destroyed, with the data hub it worked on.
  virtual void OnBrowserClosed(BrowserWindow* /*browser*/, DataManager* /*hub*/) {}
  virtual void OnViewerClosed(ViewerWindow* /*viewer*/, DataManager* /*hub*/) {}
  virtual std::vector<IBrowser*> CollectAllWindows() const { return {}; }
  // The browser a viewer running alone goes back to, made over the viewer's own parts (its
  // hub, settings and colour manager), shown on `folder` and kept with the program's browsers.
  virtual BrowserWindow* MakeBrowserForViewer(const WindowParts& /*parts*/,
                                              const std::string& /*folder*/) {
    return nullptr;
  }
  // Asks the program's main window to close, which ends the run.
  virtual void CloseMainWindow() {}

  // ---- plug-ins and the catalog, started on first need
  virtual bool PlugInsStarted() const { return false; }
  // Mode 0 every kind, 1 image decoders only, 2 every kind but the decoders.
  virtual void StartPlugInManager(int /*mode*/) {}
  virtual bool CatalogLayerLoaded() const { return false; }
  // The catalog's notification handlers for `hub`; null when the catalog cannot open.
  virtual CDBNotificationHandlers* OpenDatabaseLayer(DataManager& /*hub*/) { return nullptr; }

  // ---- settings and state
  virtual void GetRegistryRoot(std::string& /*out*/) const {}
  virtual void GetDatabasePath(std::string& /*out*/) {}
  virtual bool IsFirstRun() { return false; }
  virtual void SetRestartOnExit(bool /*restart*/) {}
  virtual void SetBusy(bool /*busy*/) {}
  // The tray icon brought in line with the settings.
  virtual void UpdateTrayIcon() {}
  // Takes the icon of "RunInTray" away for a while; true when it was there to come back.
  virtual bool HideTrayIcon() { return false; }
  virtual void ShowTrayIcon() {}

  // ---- the program's own dialogs
  virtual void ShowAboutBox(QWidget* /*owner*/) {}
  virtual OptionsDialogResult RunOptionsDialog(const OptionsDialogRequest& /*request*/) {
    return {};
  }
  // The colour-management settings of `options`, edited in the program's dialog over
  // `owner`; IDOK when they changed.
  virtual int RunColorManagementDialog(QWidget* /*owner*/, app::COptions* /*options*/) { return 0; }
  // The excluded-folders dialog, modal over `owner`: true when the list changed.
  virtual bool RunExclusionListDialog(QWidget* /*owner*/, app::COptions* /*options*/,
                                      IBrowser* /*browser*/) {
    return false;
  }
  // The news client's page, opened in the desktop's browser when the client has one.
  virtual void OpenNewsPage() {}
  // Asks the news client for its page of `kind` in `mode` and shows it over `owner`: true
  // when a page was shown; false with `answer` saying why not (no service to reach).
  virtual bool RequestNewsPage(QWidget* /*owner*/, int /*kind*/, int /*mode*/,
                               std::string& /*answer*/) {
    return false;
  }
  // The screen-capture dialog, modal.
  virtual void RunScreenCapture(const ScreenCaptureRequest& /*request*/) {}
  // Brings the desktop's file associations in line with "Picora.sip" beside the program,
  // with the option "VerifyFileAssocs", which takes the value the check leaves there.
  virtual void RunFileAssociations(QWidget* /*owner*/) {}
};
