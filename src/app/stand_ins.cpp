/*
 * Connects the folder model's start-up calls to FolderFactory and the data hub, and provides a
 * browser window that shows its path in the title. Messages and commands reach the handlers
 * through message maps, the browser's built on the frame's. Closing a frame deletes it, and the
 * browser's destructor then reports to the application. Device and media messages hand over heap
 * records, which are logged and copied into a list.
 */
#include "app/stand_ins.h"

#include <QCloseEvent>
#include <filesystem>
#include <system_error>

#include "app/options_dialog/options_dlg.h"
#include "app/picora_app.h"
#include "app/thumbnail_cache_service.h"
#include "model/excluded_folders.h"
#include "model/folder_factory.h"
#include "platform/test_hooks.h"

namespace fs = std::filesystem;

namespace app {

namespace {
constexpr UINT kBrowserMenu = 2;  // the browser's main menu, from the program's tables
}  // namespace

void StandInFolderModel::InitFolderModel() {
  FolderFactory::Init();
}

void StandInFolderModel::ExitFolderModel() {
  FolderFactory::Exit();
}

std::unique_ptr<DataManager> StandInFolderModel::NewDataManager(const std::string& catalogFolder,
                                                                const std::string&) {
  // The second argument, the client log path, is not used.
  return std::make_unique<DataManager>(catalogFolder);
}

void StandInFolderModel::UpdateThumbnailCacheCapacity(DataManager& hub) {
  // The qualifier is needed: the member of the same name hides the namespace function. False
  // resizes the cache without emptying it.
  app::UpdateThumbnailCacheCapacity(hub, false);
}

void StandInFolderModel::MarkDefaultExcludedFolders(DataManager& hub) {
  ExcludeDefaultFolders(&hub);
}

void StandInFolderModel::LoadFolderRootCache(DataManager& hub) {
  FolderFactory::LoadCatalogIds(&hub);
}

void StandInFolderModel::ForgetFolderRootCache() {
  FolderFactory::ForgetCatalogIds();
}

std::unique_ptr<CDBNotificationHandlers> StandInFolderModel::NewNotificationHandlers() {
  return std::make_unique<CDBNotificationHandlers>();
}

// ---------------------------------------------------------------- frames

StandInFrame::StandInFrame(const WindowParts& parts, UINT menuId) : parts_(parts) {
  // Qt deletes the frame once a close is accepted, so it must be created with new, and pointers to
  // it end with the window.
  setAttribute(Qt::WA_DeleteOnClose);
  LoadFrame(menuId);
  resize(1024, 700);
}

StandInFrame::~StandInFrame() = default;

const ui::MessageMap& StandInFrame::BaseMap() {
  static const auto map = ui::MessageMap::For<StandInFrame>(ui::FrameWnd::BaseMap())
                              .Command(kBrowserExitCommand, &StandInFrame::OnExit)
                              .Command(kBrowserAboutCommand, &StandInFrame::OnAbout);
  return map;
}

void StandInFrame::closeEvent(QCloseEvent* event) {
  if (platform::testhooks::RefuseClose()) {
    // An ignored close event leaves the window open and undeleted.
    event->ignore();
    return;
  }
  ui::FrameWnd::closeEvent(event);
}

void StandInFrame::OnExit() {
  // Posted rather than closed directly, so this command handler returns before the close begins.
  PostMessage(ui::WM_CLOSE);
}

void StandInFrame::OnAbout() {
  if (parts_.application) parts_.application->ShowAboutBox(this);
}

StandInBrowser::StandInBrowser(const WindowParts& parts) : StandInFrame(parts, kBrowserMenu) {
  SetWindowText(kProductName);
}

StandInBrowser::~StandInBrowser() {
  // Told from this destructor, while the object is still a StandInBrowser and parts_ is still
  // alive.
  if (parts_.application) parts_.application->OnBrowserClosed(this, parts_.dataManager);
}

const ui::MessageMap& StandInBrowser::BaseMap() {
  static const auto map =
      ui::MessageMap::For<StandInBrowser>(StandInFrame::BaseMap())
          .Message(WM_DEVICE_ARRIVED, &StandInBrowser::OnDeviceArrived)
          .Message(WM_MEDIA_INSERTED, &StandInBrowser::OnMediaInserted)
          .Command(kBrowserToolsOptionsCommand, &StandInBrowser::OnToolsOptions);
  return map;
}

int StandInBrowser::ShowOptionsDialog(UINT startPage) {
  COptions* options = parts_.options;
  // Without options there is nothing to edit, and the caller sees the same result as a cancelled
  // dialog.
  if (!options) return ui::IDCANCEL;
  // The dialog compares with what is stored: what this window holds goes to the store first.
  options->SaveAll();
  COptionsDlg dlg(this, options, parts_.dataManager, true);
  // Global options come from CPicoraApp; with any other application the dialog runs without them.
  if (auto* program = dynamic_cast<CPicoraApp*>(parts_.application))
    dlg.SetGlobalOptions(program->GetGlobalOptions());
  if (startPage != 0) dlg.SetStartPage(startPage);
  const int result = dlg.DoModal();
  if (result == ui::IDOK) {
    options->SaveAll();
    // Sent after the save, so observers that read the store find the new values. The event is a
    // local, so an observer must copy what it wants to keep.
    BrowserOptionsChangedEvent event;
    event.code = kBrowserEventOptionsChanged;
    event.mask = dlg.GetChangeMask();
    event.options = options;
    event.browser = this;
    NotifyObservers(&event);
  }
  return result;
}

void StandInBrowser::BrowsePath(const std::string& path) {
  path_ = path;
  // A path "D:/Photos" gives "D:/Photos - " and the product name; an empty one gives the product
  // name alone.
  SetWindowText(path.empty() ? std::string(kProductName) : path + " - " + kProductName);
  platform::testhooks::Log("browser " + path);
}

void StandInBrowser::ShowFirstTime() {
  show();
}

LRESULT StandInBrowser::OnDeviceArrived(WPARAM, LPARAM record) {
  // Takes ownership of the record, which must have been allocated with new. It is freed on return,
  // so one pointer may be delivered once; received_ keeps a copy.
  std::unique_ptr<DeviceArrivalRecord> owned(reinterpret_cast<DeviceArrivalRecord*>(record));
  platform::testhooks::Log("device " + std::to_string(owned->kind) + " " + owned->text);
  received_.emplace_back(WM_DEVICE_ARRIVED, *owned);
  return 0;
}

LRESULT StandInBrowser::OnMediaInserted(WPARAM, LPARAM record) {
  // Same ownership rule as OnDeviceArrived.
  std::unique_ptr<DeviceArrivalRecord> owned(reinterpret_cast<DeviceArrivalRecord*>(record));
  platform::testhooks::Log("media " + owned->text);
  received_.emplace_back(WM_MEDIA_INSERTED, *owned);
  return 0;
}

}  // namespace app
