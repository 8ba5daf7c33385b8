#include "app/picora_app.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/about_box.h"
#include "app/app_messages.h"
#include "app/app_paths.h"
#include "app/archive_prompts.h"
#include "app/catalog_client.h"
#include "app/clipboard_save_as.h"
#include "app/command_line.h"
#include "app/fatal_errors.h"
#include "app/instance_channel.h"
#include "app/options_dialog/color_mgt_page.h"
#include "app/options_dialog/exclusion_list_dlg.h"
#include "app/options_dialog/options_dlg.h"
#include "app/picora_newsgate.h"
#include "app/settings/profile_color_matching.h"
#include "app/thumbnail_cache_service.h"
#include "app/tray_wnd.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "foundation/controls/curve_control.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/message_box.h"
#include "foundation/util/ui_helpers.h"
#include "frames/clipboard_save.h"
#include "frames/photo_server.h"
#include "model/category_manager.h"
#include "model/date_manager.h"
#include "model/file_type_registry.h"
#include "model/folder_tree.h"
#include "model/selection_properties.h"
#include "platform/folders.h"
#include "platform/test_hooks.h"
#include "platform/trace.h"
#include "plugins/plugin_host.h"
#include "plugins/view/fault_dialogs.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// The news client's request for the page of news.
constexpr int kNewsPageRequest = 11;

// The file list's paste of a picture without files, saved under the clipboard's own options.
bool SaveClipboardPicture(QWidget* owner, const std::string& folder, const std::string& proposed,
                          std::string& chosen) {
  return SaveClipboardImageAs(owner, kClipboardSaveOptionsName, folder, proposed, chosen);
}

// The application whose catalog client the fatal-error path stops: that path runs from a
// handler of the process, which has no window to ask.
std::atomic<CPicoraApp*> g_fatalCleanupTarget{nullptr};

// How long a quit waits for one thread of the program to end before it ends the process
// without it (a thread blocked in the kernel never ends).
constexpr int kQuitThreadBoundMs = 1500;

// Plug-in kinds registered by each start mode.
constexpr int kEveryKind = -1;
constexpr int kDecodersOnly = 4;
constexpr int kEveryKindButDecoders = 59;

template <class T>
void Erase(std::vector<T*>& table, const void* item) {
  table.erase(std::remove_if(table.begin(), table.end(),
                             [item](T* entry) { return static_cast<const void*>(entry) == item; }),
              table.end());
}

bool IsUsable(IBrowser* window) {
  QWidget* frame = window->GetFrameWnd();
  return frame && frame->isVisible() && frame->isEnabled();
}

// The part of a slot, or null after saying which part is missing: a window is never built on
// something standing in for it.
template <class Part>
Part* Installed(Part* part, const char* what) {
  if (!part) std::fprintf(stderr, "picora: no %s is installed\n", what);
  return part;
}

// Stops the catalog client when the program fails beyond recovery.
void StopCatalogClientOnFatalError() {
  if (CPicoraApp* application = g_fatalCleanupTarget.load();
      application && application->CatalogLayerLoaded()) {
    application->CatalogClient().DBClientStop();
    application->CatalogClient().DBClientShutdown();
  }
}

}  // namespace

CPicoraApp::CPicoraApp(CInstanceChannel& channel, std::vector<std::string> args,
                       std::string workingFolder)
    : channel_(channel),
      args_(std::move(args)),
      workingFolder_(std::move(workingFolder)),
      faultPrompts_(std::make_unique<plugins::WindowFaultPrompts>()),
      registrationProgress_(std::make_unique<plugins::RegistrationProgressWindow>()),
      plugIns_(std::make_unique<plugins::PlugInHost>(
          std::make_unique<plugins::RegistrySettingsStore>(),
          plugins::PlugInWindows{faultPrompts_.get(), registrationProgress_.get()})) {
  channel_.SetApplication(this);
  DataManagerHostSlot() = &dataManagerHost_;
  ClipboardSaveAsSlot() = &SaveClipboardPicture;
  // The windows' hubs make their file types and metadata managers through these entries.
  FileTypeRegistry::InstallServices();
  CCategoryManager::InstallServices();
  CDateManager::InstallServices();
  CFolderTree::InstallServices();
  InstallMetadataService();
  // Printing matches pictures to the monitor's and the printer's profiles through it.
  InstallColorMatching();
  // Archive folders ask their passwords through the program's windows.
  InstallArchivePrompts();
  RegisterTrayResources();
  // Dialog templates name these control classes.
  foundation::RegisterColorPickerClasses();
  foundation::RegisterAngleControlClass();
  foundation::RegisterCurveControlClass();
  // Every window's hub lists folders through its browse manager.
  RegisterBrowseAndScanServices();
  if (platform::testhooks::EventLogActive()) {
    // Tests of the real program read what a box would have said.
    ui::SetMessageBoxHook([](const ui::MessageBoxRequest& request) {
      platform::testhooks::Log("message " + request.text);
      return ui::MessageBoxButtons(request.type).front();
    });
  }
  AddStages();
}

CPicoraApp::~CPicoraApp() {
  ExitInstance();  // once: nothing when Run already did it
  SetFatalCleanup(nullptr);
  tray_.reset();
  globalOptions_.Release();
  colorManagers_.clear();
  options_.clear();
  if (DataManagerHostSlot() == &dataManagerHost_) DataManagerHostSlot() = nullptr;
  if (ClipboardSaveAsSlot() == &SaveClipboardPicture) ClipboardSaveAsSlot() = nullptr;
  CPicoraApp* self = this;
  g_fatalCleanupTarget.compare_exchange_strong(self, nullptr);
  channel_.SetApplication(nullptr);
}

BrowserWindow* CPicoraApp::MakeBrowserForViewer(const WindowParts& parts,
                                                const std::string& folder) {
  BrowserFactory* maker = Installed(BrowserMaker(), "browser window");
  if (!maker) return nullptr;
  if (!PlugInsStarted()) StartPlugInManager(2);
  BrowserWindow* browser = maker->NewBrowser(parts);
  if (!browser) return nullptr;
  browser->ShowFirstTime();
  RegisterBrowser(browser);
  browser->BrowsePath(folder);
  return browser;
}

FolderModel* CPicoraApp::Model() {
  return FolderModelSlot();
}

DBClient& CPicoraApp::CatalogClient() {
  return DBClientSlot() ? *DBClientSlot() : TheCatalogLayerClient();
}

BrowserFactory* CPicoraApp::BrowserMaker() {
  return BrowserFactorySlot();
}

ViewerFactory* CPicoraApp::ViewerMaker() {
  return ViewerFactorySlot();
}

// ---------------------------------------------------------------- start-up and shut-down

void CPicoraApp::AddStages() {
  // The instance channel was opened before Qt started (a second start ends there), and the
  // current folder stays the caller's: relative paths name the caller's files.
  AddStartupStage("trace start", [] {
    platform::DebugTrace("\nPicora starting...\n");
    return true;
  });
  AddStartupStage("open registry key set", [this] {
    regKeySet_ = std::make_unique<foundation::RegKey>();
    regKeySet_->OpenFourRoots(platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE,
                              platform::HKEY_LOCAL_MACHINE, platform::HKEY_CURRENT_USER,
                              kRegistryRoot);
    catalogServerKeys_ = std::make_unique<foundation::RegKey>();
    catalogServerKeys_->Open(platform::HKEY_CURRENT_USER, "Software\\Zav Systems\\DBLocalServer");
    return true;
  });
  AddStartupStage("install fatal error handling", [this] {
    g_fatalCleanupTarget.store(this);
    SetFatalCleanup(&StopCatalogClientOnFatalError);
    initialised_ = true;
    return true;
  });
  AddStartupStage("set names", [this] {
    helpFile_ = kHelpFileName;
    registryRoot_ = kRegistryRoot;
    const std::string besideProgram =
        platform::GetProgramFolder() + "/" + kShellIntegrationFileName;
    std::error_code ec;
    if (fs::exists(besideProgram, ec)) shellIntegrationFile_ = besideProgram;
    return true;
  });
  AddStartupStage("start thread library", [this] {
    foundation::ThreadLib::Init();
    threadLibStarted_ = true;
    ui::FillMessageBoxHook(foundation::SetMessageBoxHook);
    return true;
  });
  AddStartupStage("start folder model", [this] {
    FolderModel* model = Installed(Model(), "folder model");
    if (!model) return false;
    RegisterThumbnailCacheService();
    model->InitFolderModel();
    model->InitShellRoots();
    return true;
  });
  AddStartupStage("process command line", [this] { return ProcessOwnCommandLine(); });
  AddStartupStage("create tray window", [this] {
    CreateTrayWindow();
    return true;
  });
  AddStartupStage("release instance channel", [this] {
    channel_.Release(tray_->GetSafeHwnd());
    return true;
  });
  AddStartupStage("start-up complete", [this] {
    platform::DebugTrace("Startup complete.\n");
    platform::testhooks::Log("started " + std::to_string(commandLineResult_));
    startUpOver_ = true;
    if (startUpExitCode_) {
      SetExitCode(*startUpExitCode_);
      EndRun();
      return true;
    }
    return commandLineResult_ != 0;
  });

  AddShutdownStage("destroy remaining windows", [this] { DestroyRemainingWindows(); });
  AddShutdownStage("close registry key set", [this] {
    regKeySet_.reset();
    catalogServerKeys_.reset();
  });
  AddShutdownStage("close instance channel", [this] { channel_.Close(); });
  AddShutdownStage("release subsystems", [this] {
    // A window may have opened the catalog client before the start-up finished: its
    // threads and connections end with the program all the same.
    if (initialised_)
      RunShutdownSteps();
    else
      CloseDatabaseLayer();
    // The windows that were told of the catalog's changes are gone.
    notificationHandlers_.reset();
  });
  AddShutdownStage("remove temporary sounds", [this] {
    if (channel_.IsFirstInstance()) RemoveTemporarySounds();
  });
  AddShutdownStage("restart", [this] {
    if (!restartOnExit_) return;
    QProcess::startDetached(QString::fromStdString(platform::GetProgramPath()), {});
    platform::testhooks::Log("restart");
  });
  AddShutdownStage("trace end", [] { platform::testhooks::Log("ended"); });
  AddShutdownStage("release process state", [this] { processState_.reset(); });
}

void CPicoraApp::EndStartUpWith(int exitCode) {
  if (!startUpOver_) startUpExitCode_ = exitCode;
}

bool CPicoraApp::ProcessOwnCommandLine() {
  platform::testhooks::WaitForStartupGate();
  if (platform::testhooks::StartBusy()) SetBusy(true);
  commandLineResult_ = CCommandLine(*this, workingFolder_).Process(args_);
  return true;  // its answer is start-up's, given once the channel is released
}

void CPicoraApp::CreateTrayWindow() {
  tray_ = std::make_unique<CTrayWnd>(*this);
  tray_->Create();
  SetMainWnd(tray_.get());
  UpdateTrayIcon();
}

void CPicoraApp::DestroyRemainingWindows() {
  shuttingDown_ = true;
  foundation::ThreadLib::SetEndingBound(kQuitThreadBoundMs);
  // Hidden windows and those whose deletion was still queued go before the plug-ins do.
  while (!viewers_.empty()) {
    ViewerWindow* viewer = viewers_.back();
    viewers_.pop_back();
    delete viewer->GetFrameWnd();
  }
  while (!browsers_.empty()) {
    BrowserWindow* browser = browsers_.back();
    browsers_.pop_back();
    delete browser->GetFrameWnd();
  }
}

void CPicoraApp::CloseDatabaseLayer() {
  if (catalogLayerLoaded_) {
    CatalogClient().DBClientStop();
    CatalogClient().DBClientShutdown();
    catalogLayerLoaded_ = false;
    if (FolderModel* model = Model()) model->ForgetFolderRootCache();
  }
}

void CPicoraApp::RunShutdownSteps() {
  if (FolderModel* model = Model()) {
    model->ExitShellRoots();
    model->ExitFolderModel();
  }
  CloseDatabaseLayer();
  if (threadLibStarted_) {
    foundation::ThreadLib::Exit();
    foundation::ThreadLib::SetEndingBound(-1);
    threadLibStarted_ = false;
  }
  if (PhotoServer* server = PhotoServerSlot()) server->StopPhotoServerOnExit();
  newsgate_.reset();
  globalOptions_.Release();
  globalOptionsObject_.reset();
  // No plug-in library may be released during static destruction.
  plugIns_->CloseWindows();
  plugIns_->ReleasePlugIns();
  platform::testhooks::Log("plug-ins released");
}

// ---------------------------------------------------------------- news client

CPicoraNewsgate* CPicoraApp::GetNewsgateClient(bool create) {
  if (!newsgate_ && create) {
    if (!newsInfo_) newsInfo_ = std::make_unique<CPicoraAppInfo>();
    newsgate_ = std::make_unique<CPicoraNewsgate>(newsInfo_.get(), NewsgateDataFolder());
    newsgate_->SetHelpCallback(foundation::HelpRequestCallback);
  }
  return newsgate_.get();
}

// ---------------------------------------------------------------- idle

bool CPicoraApp::OnIdle(LONG count) {
  bool more = ui::App::OnIdle(count);
  for (BrowserWindow* browser : std::vector<BrowserWindow*>(browsers_))
    more = browser->OnIdle(count) || more;
  for (ViewerWindow* viewer : std::vector<ViewerWindow*>(viewers_))
    if (viewer->GetFrameWnd()) more = viewer->OnIdle(count) || more;
  return more;
}

// ---------------------------------------------------------------- the program as a whole

foundation::LockedShared<CGlobalOptions> CPicoraApp::GetGlobalOptions() {
  if (globalOptions_.IsEmpty()) {
    globalOptionsObject_ = std::make_unique<CGlobalOptions>(kRegistryRoot);
    globalOptions_.Reset(globalOptionsObject_.get());
  }
  return globalOptions_;
}

void CPicoraApp::GetDatabasePath(std::string& out) {
  if (databasePath_.empty()) {
    auto options = GetGlobalOptions();
    options.Access()->GetDBPath(databasePath_);
  }
  out = databasePath_;
}

void CPicoraApp::RegisterBrowser(BrowserWindow* browser) {
  browsers_.push_back(browser);
}

void CPicoraApp::RegisterViewer(ViewerWindow* viewer) {
  viewers_.push_back(viewer);
}

void CPicoraApp::OnBrowserClosed(BrowserWindow* browser, DataManager* hub) {
  Erase(browsers_, browser);
  WindowClosed(hub);
}

void CPicoraApp::OnViewerClosed(ViewerWindow* viewer, DataManager* hub) {
  Erase(viewers_, viewer);
  WindowClosed(hub);
}

void CPicoraApp::WindowClosed(DataManager* hub) {
  if (!globalOptions_.IsEmpty()) globalOptions_.Access()->Save();
  // A hub goes with the last window that works on it: a browser's own viewer shares the
  // browser's hub, and whichever of the two goes first must leave it to the other.
  if (!IsHubInUse(hub)) {
    hubs_.erase(std::remove_if(hubs_.begin(), hubs_.end(),
                               [hub](const auto& owned) { return owned.get() == hub; }),
                hubs_.end());
    if (hub == hubWithoutClient_) hubWithoutClient_ = nullptr;
  }
  if (shuttingDown_) return;
  int runInTray = 0;
  {
    auto options = GetGlobalOptions();
    runInTray = options.Access()->runInTray;
  }
  // Without a tray host nothing could reach a program without windows.
  const bool trayHost =
      QSystemTrayIcon::isSystemTrayAvailable() || platform::testhooks::TrayHostPresent();
  if (browsers_.empty() && viewers_.empty() && !(runInTray && trayHost)) {
    if (tray_) tray_->PostMessage(ui::WM_CLOSE);
  } else {
    firstRunState_ = 1;
  }
}

bool CPicoraApp::IsHubInUse(const DataManager* hub) const {
  for (IBrowser* window : CollectAllWindows())
    if (window->GetDataManager() == hub) return true;
  return false;
}

BrowserWindow* CPicoraApp::GetActiveBrowser() {
  QWidget* active = QApplication::activeWindow();
  for (BrowserWindow* browser : browsers_)
    if (active && browser->GetFrameWnd() == active) return browser;
  for (BrowserWindow* browser : browsers_)
    if (IsUsable(browser)) return browser;
  return nullptr;
}

void CPicoraApp::BringFirstWindowToFront() {
  IBrowser* first = !browsers_.empty()  ? static_cast<IBrowser*>(browsers_.front())
                    : !viewers_.empty() ? static_cast<IBrowser*>(viewers_.front())
                                        : nullptr;
  if (first) ActivateWindow(first->GetFrameWnd());
}

int CPicoraApp::CloseAllWindows() {
  // Closing every window is how the program quits: from here on no wait for a thread of
  // the windows may keep the quit waiting for ever.
  foundation::ThreadLib::SetEndingBound(kQuitThreadBoundMs);
  const auto refused = [] {
    foundation::ThreadLib::SetEndingBound(-1);
    return 0;
  };
  for (ViewerWindow* viewer : std::vector<ViewerWindow*>(viewers_))
    if (IsUsable(viewer)) viewer->GetFrameWnd()->close();
  for (BrowserWindow* browser : std::vector<BrowserWindow*>(browsers_))
    if (IsUsable(browser) && !browser->GetFrameWnd()->close()) return refused();
  // A viewer that refused holds work of the user's as much as a browser does.
  for (IBrowser* window : CollectAllWindows())
    if (window->GetFrameWnd()->isVisible()) return refused();
  return 1;
}

std::vector<IBrowser*> CPicoraApp::CollectAllWindows() const {
  std::vector<IBrowser*> windows(viewers_.begin(), viewers_.end());
  windows.insert(windows.end(), browsers_.begin(), browsers_.end());
  return windows;
}

std::vector<IBrowser*> CPicoraApp::CollectUnminimisedWindows() const {
  std::vector<IBrowser*> windows;
  for (IBrowser* window : CollectAllWindows())
    if (!window->GetFrameWnd()->isMinimized()) windows.push_back(window);
  return windows;
}

int CPicoraApp::CountVisibleWindows() const {
  int count = 0;
  for (IBrowser* window : CollectAllWindows())
    if (window->GetFrameWnd()->isVisible()) ++count;
  return count;
}

void CPicoraApp::ShowAllWindows(bool show) {
  for (ViewerWindow* viewer : viewers_) {
    QWidget* frame = viewer->GetFrameWnd();
    show ? frame->showNormal() : frame->hide();
  }
  for (BrowserWindow* browser : browsers_) {
    QWidget* frame = browser->GetFrameWnd();
    show ? frame->show() : frame->hide();
  }
}

bool CPicoraApp::IsFirstRun() {
  if (firstRunState_ != 2) return firstRunState_ == 0;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kRegistryRoot);
  DWORD size = 0;
  const auto data = key.GetString("UserRun", &size);
  const bool seen = data && size >= 1 && data[0] == '1' && (size == 1 || data[1] == '\0');
  if (seen) {
    firstRunState_ = 1;
  } else {
    firstRunState_ = 0;
    key.SetString("UserRun", "1");
  }
  return firstRunState_ == 0;
}

bool CPicoraApp::HideTrayIcon() {
  bool inTray = false;
  {
    auto global = GetGlobalOptions();
    inTray = global.Access()->runInTray != 0;
  }
  if (!inTray || !tray_) return false;
  tray_->RemoveIcon();
  return true;
}

void CPicoraApp::ShowTrayIcon() {
  if (tray_) tray_->AddIcon();
}

void CPicoraApp::CloseMainWindow() {
  if (QWidget* main = GetMainWnd())
    if (ui::Window* window = ui::Window::FromWidget(main)) window->PostMessage(ui::WM_CLOSE);
}

OptionsDialogResult CPicoraApp::RunOptionsDialog(const OptionsDialogRequest& request) {
  COptionsDlg dialog(request.parent, request.options, request.dataManager, request.fromBrowser);
  dialog.SetGlobalOptions(GetGlobalOptions());
  if (request.startPage >= 0) dialog.SetStartPage(UINT(request.startPage));
  OptionsDialogResult result;
  result.answer = dialog.DoModal();
  result.mask = dialog.GetChangeMask();
  result.detailsChanged = dialog.GetDetailsChanged();
  result.filtersChanged = dialog.GetFiltersChanged();
  return result;
}

int CPicoraApp::RunColorManagementDialog(QWidget* owner, COptions* options) {
  COptionsColorMgtDlg dialog(owner, options, true);
  return dialog.DoModal();
}

bool CPicoraApp::RunExclusionListDialog(QWidget* owner, COptions* options, IBrowser* browser) {
  COptionsExclusionListDlg dialog(owner, options, browser);
  dialog.DoModal();
  return dialog.IsChanged();
}

void CPicoraApp::OpenNewsPage() {
  CPicoraNewsgate* client = GetNewsgateClient(true);
  if (!client) return;
  const int connected = client->GetLastStatus();
  std::string page;
  int result = 0, success = 0;
  DWORD flags = 0;
  client->StandardConnection(nullptr, kNewsPageRequest, 0, page, &result, &flags, &success, 0,
                             connected);
  if (success && !page.empty()) {
    client->SendFocusMsgToBrowser2();
    client->BrowseToURL(page);
  }
}

bool CPicoraApp::RequestNewsPage(QWidget* owner, int kind, int mode, std::string& answer) {
  CPicoraNewsgate* client = GetNewsgateClient(true);
  if (!client || !client->RequestPage(owner, kind, mode, answer)) return false;
  client->SendFocusMsgToBrowser2();
  client->BrowseToURL(answer);
  return true;
}

void CPicoraApp::SetBusy(bool busy) {
  channel_.SetBusy(busy);
}

void CPicoraApp::UpdateTrayIcon() {
  if (!tray_) return;
  int show = 0;
  {
    auto options = GetGlobalOptions();
    show = options.Access()->showTrayIcon;
  }
  if (show)
    tray_->AddIcon();
  else
    tray_->RemoveIcon();
}

void CPicoraApp::ShowAboutBox(QWidget* owner) {
  ShowAboutDialog(PicoraAboutParams(owner));
}

// ---------------------------------------------------------------- catalog and windows

void CPicoraApp::StartPlugInManager(int mode) {
  plugins::InitRecord record;
  record.applicationFolder = platform::GetProgramFolder();
  plugIns_->Initialize(record);
  const int mask = mode == 1 ? kDecodersOnly : mode == 2 ? kEveryKindButDecoders : kEveryKind;
  platform::testhooks::Log("plug-ins start");
  plugIns_->RegisterPlugIns(mask, nullptr);
  if (mode == 1) {
    decodersRegistered_ = true;
  } else {
    plugInsStarted_ = true;
    // The formats the encoders write are known before the first selection asks.
    CIsEncodableMap::Instance().AddEncoders(&plugIns_->manager());
  }
  platform::testhooks::Log("plug-ins mask " + std::to_string(mask));
}

namespace {

// Whether the folder holds a catalog's tables (a folder that is missing or holds none has no
// catalog to be damaged).
bool HoldsCatalogTables(const std::string& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".dbf" && it->path().filename().string().front() != '.')
      return true;
  return false;
}

}  // namespace

CDBNotificationHandlers* CPicoraApp::OpenDatabaseLayer(DataManager& hub) {
  FolderModel* model = Installed(Model(), "folder model");
  if (!model) return nullptr;
  // The user chose once to go on without the catalog, and a window built after the client
  // failed to start stays without one: only the next window tries again.
  if (withoutCatalog_ || &hub == hubWithoutClient_) return notificationHandlers_.get();
  // One set of handlers for the whole run: the windows built so far hold it, whatever became
  // of an earlier attempt.
  if (!notificationHandlers_) notificationHandlers_ = model->NewNotificationHandlers();
  catalogLayerLoaded_ = CatalogClient().DBClientStartup(notificationHandlers_.get());
  if (!catalogLayerLoaded_) {
    hubWithoutClient_ = &hub;
    ShowMessage("Can't load CDBCommunicationLayer");
    return notificationHandlers_.get();
  }
  std::string folder;
  GetDatabasePath(folder);
  const CLocalDatabase database(folder);
  lastCatalogResult_ = CatalogClient().DBCreateCatalog(database);
  platform::testhooks::Log("catalog " + std::to_string(lastCatalogResult_));
  // What the catalog repaired as it opened, told once.
  for (const std::string& notice : CatalogClient().DBTakeCatalogNotices()) {
    platform::testhooks::Log("catalog notice");
    ShowMessage(notice);
  }
  if (lastCatalogResult_ == kCatalogCreated) {
    model->MarkDefaultExcludedFolders(hub);
    model->LoadFolderRootCache(hub);
    return notificationHandlers_.get();
  }
  if (lastCatalogResult_ == kCatalogExists) {
    model->LoadFolderRootCache(hub);
    return notificationHandlers_.get();
  }
  // The client goes down again, so that the next window tries the catalog anew instead of
  // being built on a catalog that never opened.
  CloseDatabaseLayer();
  // A catalog whose tables are there but cannot be opened is damaged beyond what the start-up
  // check mends: the user may still browse and view without it.
  if (HoldsCatalogTables(folder)) {
    if (ShowMessage(FormatString(kStringOpenWithoutCatalog, folder),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return nullptr;
    withoutCatalog_ = true;
    platform::testhooks::Log("without a catalog");
    return notificationHandlers_.get();
  }
  ShowMessage(FormatString(kStringCatalogUnreachable, folder));
  return nullptr;
}

BrowserWindow* CPicoraApp::NewBrowserWindow(const std::string* path) {
  FolderModel* model = Installed(Model(), "folder model");
  BrowserFactory* maker = Installed(BrowserMaker(), "browser window");
  if (!model || !maker) return nullptr;
  std::string catalog;
  GetDatabasePath(catalog);
  std::unique_ptr<DataManager> hub =
      model->NewDataManager(withoutCatalog_ ? std::string() : catalog, BrowserClientLogPath());
  if (!plugInsStarted_) StartPlugInManager(0);
  if (!catalogLayerLoaded_ && !withoutCatalog_) {
    if (!OpenDatabaseLayer(*hub)) return nullptr;
    if (withoutCatalog_) hub = model->NewDataManager(std::string(), BrowserClientLogPath());
  }
  options_.push_back(std::make_unique<COptions>(kRegistryRoot));
  colorManagers_.push_back(std::make_unique<CPicoraColorManager>());
  DataManager* ownHub = hub.get();
  hubs_.push_back(std::move(hub));
  const WindowParts parts{ownHub, notificationHandlers_.get(), options_.back().get(),
                          colorManagers_.back().get(), this};
  BrowserWindow* browser = maker->NewBrowser(parts);
  if (!browser) return nullptr;
  ownHub->SetHostWindow(browser);
  browser->ShowFirstTime();
  browsers_.push_back(browser);
  model->UpdateThumbnailCacheCapacity(*ownHub);
  browser->BrowsePath(path ? *path : std::string());
  MarkWindow(browser);
  return browser;
}

ViewerWindow* CPicoraApp::GetOrCreateViewer(bool forceNew) {
  FolderModel* model = Installed(Model(), "folder model");
  ViewerFactory* maker = Installed(ViewerMaker(), "viewer window");
  if (!model || !maker) return nullptr;
  std::string catalog;
  GetDatabasePath(catalog);
  // A viewer needs the decoders only; the first browser registers every kind later.
  if (!plugInsStarted_ && !decodersRegistered_) StartPlugInManager(1);
  auto options = std::make_unique<COptions>(kRegistryRoot);
  int startupMode = 0;
  {
    auto viewerOptions = options->GetViewerOptions();
    startupMode = viewerOptions.Access()->startupMode;
  }
  if (!forceNew && startupMode != 0) {
    for (ViewerWindow* viewer : viewers_) {
      if (!IsUsable(viewer)) continue;
      MarkWindow(viewer);
      return viewer;
    }
  }
  std::unique_ptr<DataManager> hub =
      model->NewDataManager(withoutCatalog_ ? std::string() : catalog, ViewerClientLogPath());
  options_.push_back(std::move(options));
  colorManagers_.push_back(std::make_unique<CPicoraColorManager>());
  DataManager* ownHub = hub.get();
  hubs_.push_back(std::move(hub));
  const WindowParts parts{ownHub, notificationHandlers_.get(), options_.back().get(),
                          colorManagers_.back().get(), this};
  ViewerWindow* viewer = maker->NewViewer(parts);
  if (!viewer) return nullptr;
  ownHub->SetHostWindow(viewer);
  viewers_.push_back(viewer);
  MarkWindow(viewer);
  return viewer;
}

void CPicoraApp::MarkWindow(IBrowser* window) {
  if (ui::FrameWnd* frame = window->GetFrameWnd()) frame->SetUserData(kProgramWindowMarker);
}

}  // namespace app
