#pragma once
// CPicoraApp: the one application object of the process. It starts the program in named
// stages, keeps the tables of open browser and viewer windows with the settings object and
// colour manager each window owns, opens the catalog and the plug-ins lazily for the first
// window that needs them, answers the windows' questions about the whole program, and shuts
// it down in a fixed order before main returns.
//
// The single-instance decision is made before Qt starts (a second start needs no display):
// main opens the instance channel, hands over and ends when another instance runs, and only
// then builds the QApplication and this object (see program.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_manager_host.h"
#include "app/settings/color_manager.h"
#include "app/settings/global_options.h"
#include "app/settings/options.h"
#include "catalog/client/db_client.h"
#include "foundation/containers/locked_shared.h"
#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "frames/product_name.h"
#include "frames/viewer.h"
#include "model/folder_model.h"
#include "platform/process_state.h"
#include "ui/app.h"
#include "ui/hwnd.h"

namespace plugins {
class PlugInHost;
class WindowFaultPrompts;
class RegistrationProgressWindow;
}  // namespace plugins

namespace app {

class CInstanceChannel;
class CPicoraAppInfo;
class CPicoraNewsgate;
class CTrayWnd;

// The user data that marks the top-level frame of every browser and viewer of ours.
inline constexpr ui::LONG_PTR kProgramWindowMarker = ui::LONG_PTR(0xDEADBEEF);

inline constexpr const char* kPrintLayoutHelpFileName = "Printwise3_CS.chm";
inline constexpr const char* kShellIntegrationFileName = "Picora.sip";

class CPicoraApp : public ui::App, public WindowHost {
 public:
  // `args` are the program's arguments (argv without the program), `workingFolder` the
  // folder relative paths among them are resolved against (the program never changes its
  // current folder). The channel was opened by main and outlives the application.
  CPicoraApp(CInstanceChannel& channel, std::vector<std::string> args, std::string workingFolder);
  ~CPicoraApp() override;

  // ---- ui::App
  bool OnIdle(LONG count) override;

  // ---- the program as a whole
  foundation::LockedShared<CGlobalOptions> GetGlobalOptions();
  void GetDatabasePath(std::string& out) override;
  void GetRegistryRoot(std::string& out) const override { out = registryRoot_; }
  const std::string& GetWorkingFolder() const { return workingFolder_; }
  const std::string& GetShellIntegrationFile() const { return shellIntegrationFile_; }
  CInstanceChannel& GetChannel() { return channel_; }
  CTrayWnd* GetTrayWnd() const { return tray_.get(); }
  plugins::PlugInHost& GetPlugInHost() { return *plugIns_; }

  void RegisterBrowser(BrowserWindow* browser);
  void RegisterViewer(ViewerWindow* viewer) override;
  // Called by a window once it is destroyed: saves the global options, forgets the window,
  // frees its data hub when no other window works on it (a browser's own viewer shares the
  // browser's), and ends the program when it was the last window and "RunInTray" is off.
  void OnBrowserClosed(BrowserWindow* browser, DataManager* hub) override;
  void OnViewerClosed(ViewerWindow* viewer, DataManager* hub) override;

  BrowserWindow* GetActiveBrowser();
  void BringFirstWindowToFront();
  // Asks every visible, enabled viewer and browser to close; 1 only when no browser and no
  // viewer is left afterwards (a window that refused keeps the program and its edits).
  int CloseAllWindows();
  std::vector<IBrowser*> CollectAllWindows() const override;
  void RunScreenCapture(const ScreenCaptureRequest& request) override;
  void RunFileAssociations(QWidget* owner) override;
  BrowserWindow* MakeBrowserForViewer(const WindowParts& parts, const std::string& folder) override;
  void CloseMainWindow() override;
  std::vector<IBrowser*> CollectUnminimisedWindows() const;
  int CountVisibleWindows() const;
  void ShowAllWindows(bool show);
  const std::vector<BrowserWindow*>& Browsers() const { return browsers_; }
  const std::vector<ViewerWindow*>& Viewers() const { return viewers_; }

  bool IsFirstRun() override;
  // A start whose command line has done all it was asked (a print without windows) ends once
  // start-up is over, with this exit code, instead of failing its start-up. Ignored after
  // start-up: a later start's command line never ends the running program.
  void EndStartUpWith(int exitCode);
  void SetRestartOnExit(bool restart) override { restartOnExit_ = restart; }
  bool GetRestartOnExit() const { return restartOnExit_; }
  void SetBusy(bool busy) override;
  void UpdateTrayIcon() override;
  bool HideTrayIcon() override;
  void ShowTrayIcon() override;
  void ShowAboutBox(QWidget* owner) override;
  OptionsDialogResult RunOptionsDialog(const OptionsDialogRequest& request) override;
  int RunColorManagementDialog(QWidget* owner, COptions* options) override;
  bool RunExclusionListDialog(QWidget* owner, COptions* options, IBrowser* browser) override;
  void OpenNewsPage() override;
  bool RequestNewsPage(QWidget* owner, int kind, int mode, std::string& answer) override;
  // The news and update client, made on first use when `create` is set; null without one.
  CPicoraNewsgate* GetNewsgateClient(bool create);

  // ---- catalog opening and window creation
  // Mode 0 every kind, 1 image decoders only, 2 every kind but the decoders.
  void StartPlugInManager(int mode) override;
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager& hub) override;
  BrowserWindow* NewBrowserWindow(const std::string* path) override;
  ViewerWindow* GetOrCreateViewer(bool forceNew) override;

  bool PlugInsStarted() const override { return plugInsStarted_; }
  bool CatalogLayerLoaded() const override { return catalogLayerLoaded_; }
  // The catalog's last answer to DBCreateCatalog (0 before the first), for the tests.
  int GetLastCatalogResult() const { return lastCatalogResult_; }
  bool RunsWithoutCatalog() const { return withoutCatalog_; }

  // The subsystems the program's start filled into their slots (program.h); null for one that
  // none filled. The program opens no window without the folder model and the browsers' maker.
  FolderModel* Model();
  DBClient& CatalogClient();
  BrowserFactory* BrowserMaker();
  ViewerFactory* ViewerMaker();

 private:
  void AddStages();
  bool ProcessOwnCommandLine();
  void CreateTrayWindow();
  void DestroyRemainingWindows();
  void RunShutdownSteps();
  // Stops and shuts the catalog client down when it was started.
  void CloseDatabaseLayer();
  void WindowClosed(DataManager* hub);
  // Whether a browser or viewer still in the tables works on the hub.
  bool IsHubInUse(const DataManager* hub) const;
  void MarkWindow(IBrowser* window);

  // The objects the program's parts share, this application's own: made first, released by
  // the last shut-down stage, so that a later application object starts from clean state.
  std::unique_ptr<platform::OwnedProcessState> processState_ =
      std::make_unique<platform::OwnedProcessState>();
  CInstanceChannel& channel_;
  std::vector<std::string> args_;
  std::string workingFolder_;

  int firstRunState_ = 2;  // 2 unread, 0 first run of this user, 1 not the first
  std::string helpFile_;
  std::string registryRoot_ = kRegistryRoot;
  std::string shellIntegrationFile_ = kShellIntegrationFileName;
  std::unique_ptr<CTrayWnd> tray_;
  std::unique_ptr<CPicoraAppInfo> newsInfo_;
  std::unique_ptr<CPicoraNewsgate> newsgate_;
  std::vector<BrowserWindow*> browsers_;  // not owning: windows delete themselves
  std::vector<ViewerWindow*> viewers_;
  std::vector<std::unique_ptr<COptions>> options_;
  std::vector<std::unique_ptr<CPicoraColorManager>> colorManagers_;
  std::vector<std::unique_ptr<DataManager>> hubs_;
  std::unique_ptr<CGlobalOptions> globalOptionsObject_;
  foundation::LockedShared<CGlobalOptions> globalOptions_;
  // Made by the first opening of the catalog layer, kept until the windows are gone.
  std::unique_ptr<CDBNotificationHandlers> notificationHandlers_;
  // The hub of the window built after the catalog client failed to start; null when none.
  const DataManager* hubWithoutClient_ = nullptr;
  bool initialised_ = false;
  bool catalogLayerLoaded_ = false;
  // The catalog was damaged and the user chose to go on without one: every window's hub of
  // this run has none.
  bool withoutCatalog_ = false;
  bool plugInsStarted_ = false;
  bool restartOnExit_ = false;
  bool threadLibStarted_ = false;
  bool decodersRegistered_ = false;  // a viewer registered the decoders alone
  bool shuttingDown_ = false;
  int commandLineResult_ = 0;
  std::optional<int> startUpExitCode_;  // set by EndStartUpWith during start-up
  bool startUpOver_ = false;
  int lastCatalogResult_ = 0;
  std::string databasePath_;
  std::unique_ptr<foundation::RegKey> regKeySet_;
  std::unique_ptr<foundation::RegKey> catalogServerKeys_;

  std::unique_ptr<plugins::WindowFaultPrompts> faultPrompts_;
  std::unique_ptr<plugins::RegistrationProgressWindow> registrationProgress_;
  std::unique_ptr<plugins::PlugInHost> plugIns_;
  // What the windows' hubs ask of the application; in their slot while the application lives.
  app::AppDataManagerHost dataManagerHost_{*this};
};

}  // namespace app
