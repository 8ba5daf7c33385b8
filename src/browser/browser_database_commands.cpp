// The browser's Database menu: the catalog maintenance wizards (import, optimise, convert,
// back up, restore, export, the maintenance dialog) with the window made ready for them and
// recovered afterwards or the program restarted, the thumbnail rebuild, the album import,
// "descript.ion" lists read into captions and written from them, the quarantine list of
// plug-ins and the folder exclusion settings.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "browser/nav_bars.h"
#include "browser/viewfilter/view_filter.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/message_box.h"
#include "frames/db_maintenance.h"
#include "frames/help_file.h"
#include "frames/window_host.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "panes/pane_bars.h"
#include "platform/disc_burner.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/fault_dialogs.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "trees/dialogs/check_box_file_dialog.h"
#include "trees/dialogs/import_description.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "ui/string_ids.h"
#include "ui/wait_cursor.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kStringRestartImport = 5;
constexpr UINT kStringRestartConvert = 4;
constexpr UINT kStringRestartRestore = 767;
constexpr UINT kStringRestartMaintenance = 1509;
constexpr UINT kStringProgramName = 2;         // "Picora"
constexpr UINT kStringDefaultCaption = 57344;  // the program's default caption
constexpr UINT kStringDiscPackMissing = 10409;
constexpr UINT kStringDiscPackCaption = 46;
constexpr UINT kStringNoCaptions = 1492;
constexpr UINT kStringOverwriteCaptions = 1494;
constexpr UINT kStringSubfolderBox = 1495;
constexpr UINT kStringDescriptionFilter = 696;
constexpr UINT kStringMaintenanceMissing = 27900;
constexpr UINT kStringWaitingForJobs = 27901;
constexpr UINT kStringDescriptionNotWritten = 27902;
constexpr int kJobPollMs = 20;

// The maintenance tool a command runs; false for the commands that need none.
bool MaintenanceToolOf(UINT id, DBMaintenanceTool& tool) {
  switch (id) {
    case DATABASE_EXPORTDATABASEINFORMATION:
      tool = DBMaintenanceTool::kExport;
      return true;
    case DATABASE_IMPORTDATABASE:
      tool = DBMaintenanceTool::kImport;
      return true;
    case DATABASE_OPTIMIZE:
      tool = DBMaintenanceTool::kOptimize;
      return true;
    case DATABASE_CONVERTDATABASE:
      tool = DBMaintenanceTool::kConvert;
      return true;
    case DATABASE_BACKUP:
      tool = DBMaintenanceTool::kBackup;
      return true;
    case DATABASE_RESTORE:
      tool = DBMaintenanceTool::kRestore;
      return true;
    case DATABASE_MAINTENANCE:
      tool = DBMaintenanceTool::kMaintenanceDialog;
      return true;
    default:
      return false;
  }
}

// What an import or an export of "descript.ion" lists shows: "Picora descript.ion 檔案 (*.ion)".
std::string DescriptionFilter() {
  return resources::LoadString(kStringDescriptionFilter) + "|*.ion||";
}

}  // namespace

const ui::MessageMap& CBrowser::DatabaseMap() {
  static const auto map =
      ui::MessageMap::For<CBrowser>(ToolMap())
          .Command(DATABASE_IMPORTDATABASE, &CBrowser::OnImportDatabase)
          .Command(DATABASE_OPTIMIZE, &CBrowser::OnOptimizeDatabase)
          .Command(DATABASE_CONVERTDATABASE, &CBrowser::OnConvertDatabase)
          .Command(DATABASE_RESTORE, &CBrowser::OnRestoreDatabase)
          .Command(DATABASE_BACKUP, &CBrowser::OnBackupDatabase)
          .Command(DATABASE_MAINTENANCE, &CBrowser::OnMaintainDatabase)
          .Command(DATABASE_EXPORTDATABASEINFORMATION, &CBrowser::OnExportDatabaseInformation)
          .Update(DATABASE_IMPORTDATABASE, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_OPTIMIZE, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_CONVERTDATABASE, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_RESTORE, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_BACKUP, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_MAINTENANCE, &CBrowser::OnUpdateMaintenanceCommand)
          .Update(DATABASE_EXPORTDATABASEINFORMATION, &CBrowser::OnUpdateMaintenanceCommand)
          .Command(DATABASE_REBUILDTHUMBNAILS, &CBrowser::OnRebuildThumbnailsCommand)
          .Update(DATABASE_REBUILDTHUMBNAILS, &CBrowser::OnUpdateRebuildThumbnails)
          .Command(DATABASE_QUARANTINEFILES, &CBrowser::OnQuarantineFiles)
          .Command(DATABASE_IMPORTALBUM, &CBrowser::OnImportAlbumCommand)
          .Command(DATABASE_IMPORTDESCRIPTION, &CBrowser::OnImportDescription)
          .Command(DATABASE_EXPORTDESCRIPTION, &CBrowser::OnExportDescription)
          .Update(DATABASE_EXPORTDESCRIPTION, &CBrowser::OnUpdateExportDescription)
          .Command(DATABASE_EXCLUDEDFOLDERSETTINGS, &CBrowser::OnExcludedFolderSettings);
  return map;
}

// ---------------------------------------------------------------- the window around a wizard

std::unique_ptr<DBMaintenanceCommands> CBrowser::MakeMaintenance() const {
  std::string catalog;
  if (dataManager_) dataManager_->GetCatalogPath(catalog);
  std::string root = app::kRegistryRoot;
  if (application_) {
    application_->GetDatabasePath(catalog);
    application_->GetRegistryRoot(root);
  }
  return MakeDBMaintenanceCommands(catalog, root);
}

CBrowser::MaintenanceState CBrowser::BeginMaintenance() {
  MaintenanceState state;
  if (application_) application_->SetBusy(true);
  state.jobsRan = CancelJobsIfRunning();
  // The icon goes for the duration; the setting keeps its value.
  state.trayRemoved = application_ && application_->HideTrayIcon();
  return state;
}

void CBrowser::EndMaintenance(const MaintenanceState& state, bool scan) {
  if (state.trayRemoved && application_) application_->ShowTrayIcon();
  if (state.jobsRan || scan) StartFolderScan();
  RestartWatchIfAutoRefresh();
  if (application_) application_->SetBusy(false);
}

void CBrowser::RestartForMaintenance(UINT message, UINT caption) {
  // The busy mark and the removed tray icon stay until the program ends.
  foundation::ResMessageBox(GetSafeHwnd(), message, caption, foundation::MB_ICONWARNING);
  if (!application_) return;
  application_->SetRestartOnExit(true);
  application_->CloseMainWindow();
}

void CBrowser::OnUpdateMaintenanceCommand(ui::CmdUI& state) {
  DBMaintenanceTool tool{};
  bool on = MaintenanceToolOf(state.Id(), tool) && DBMaintenanceOffers(tool);
  if (on && state.Id() == DATABASE_EXPORTDATABASEINFORMATION)
    on = !GetSelectionSummaryTarget().anyExcluded;
  state.Enable(on);
}

void CBrowser::MarkMaintenanceCommands(QMenu* popup) {
  if (!popup) return;
  const QString reason = QString::fromStdString(resources::LoadString(kStringMaintenanceMissing));
  for (QAction* action : popup->actions()) {
    DBMaintenanceTool tool{};
    if (MaintenanceToolOf(ui::CommandOf(action), tool) && !DBMaintenanceOffers(tool))
      action->setStatusTip(reason);
  }
}

// ---------------------------------------------------------------- import, optimise, convert,
// restore

void CBrowser::RunMaintenanceWizard(UINT id) {
  if (CheckOtherWindowsClosed()) return;
  const MaintenanceState state = BeginMaintenance();
  std::unique_ptr<DBMaintenanceCommands> maintenance = MakeMaintenance();
  QPointer<CBrowser> self(this);
  UINT restartMessage = 0;
  bool rebrowse = false;
  switch (id) {
    case DATABASE_IMPORTDATABASE:
      if (maintenance->RunImportWizard(this, dataManager_, DBMaintenanceCommands::kImportMode) &&
          maintenance->IsRestartNeeded())
        restartMessage = kStringRestartImport;
      break;
    case DATABASE_CONVERTDATABASE: {
      bool needsRestart = false;
      if (maintenance->RunConvertWizard(this, dataManager_, needsRestart) &&
          (needsRestart || maintenance->IsRestartNeeded()))
        restartMessage = kStringRestartConvert;
      break;
    }
    case DATABASE_RESTORE:
      if (maintenance->RunRestoreWizard(this)) restartMessage = kStringRestartRestore;
      break;
    case DATABASE_OPTIMIZE:
      rebrowse = maintenance->RunOptimizeWizard(this, dataManager_);
      break;
    default:
      break;
  }
  if (!self) return;
  if (restartMessage) {
    RestartForMaintenance(restartMessage, kStringDefaultCaption);
    return;
  }
  if (rebrowse) Rebrowse();
  EndMaintenance(state, false);
}

void CBrowser::OnImportDatabase() {
  RunMaintenanceWizard(DATABASE_IMPORTDATABASE);
}
void CBrowser::OnOptimizeDatabase() {
  RunMaintenanceWizard(DATABASE_OPTIMIZE);
}
void CBrowser::OnConvertDatabase() {
  RunMaintenanceWizard(DATABASE_CONVERTDATABASE);
}
void CBrowser::OnRestoreDatabase() {
  RunMaintenanceWizard(DATABASE_RESTORE);
}

// ---------------------------------------------------------------- export, back up

void CBrowser::OnExportDatabaseInformation() {
  if (CheckOtherWindowsClosed()) return;
  const MaintenanceState state = BeginMaintenance();
  std::unique_ptr<DBMaintenanceCommands> maintenance = MakeMaintenance();
  CDirRefTable selected;
  GetSelection(kSelectionActivePart, selected, true);
  // A shortcut stands for its target; one whose target is gone is left out.
  CDirRefTable items;
  bool anyFolder = false;
  for (const DirEntryRefCountPtr& item : selected) {
    DirEntryRefCountPtr target = item && item->IsShortcut() ? item->GetShortcutTarget(true) : item;
    if (!target) continue;
    anyFolder = anyFolder || target->IsFolder();
    items.push_back(std::move(target));
  }
  std::vector<std::int64_t> ids;
  int kind = DBMaintenanceCommands::kExportAssets;
  if (!anyFolder) {
    // Missing asset records are made first.
    for (const DirEntryRefCountPtr& item : items)
      if (const std::int64_t id = item->GetAssetId(2); id > 0) ids.push_back(id);
  } else {
    // By folders: the files among the items are not exported then.
    kind = DBMaintenanceCommands::kExportFolders;
    for (const DirEntryRefCountPtr& item : items) {
      const FolderPtr folder = item->IsFolder() ? item->GetFolder(true) : FolderPtr();
      std::int64_t id = 0;
      if (folder && folder->GetDatabaseId(&id, dataManager_) && id > 0) ids.push_back(id);
    }
  }
  QPointer<CBrowser> self(this);
  maintenance->RunExportWizard(this, kind, ids);
  if (self) EndMaintenance(state, false);
}

void CBrowser::OnBackupDatabase() {
  if (CheckOtherWindowsClosed()) return;
  const MaintenanceState state = BeginMaintenance();
  std::unique_ptr<DBMaintenanceCommands> maintenance = MakeMaintenance();
  const bool discs = platform::IsDiscBurningAvailable();
  if (!discs)
    foundation::ResMessageBox(GetSafeHwnd(), kStringDiscPackMissing, kStringDiscPackCaption,
                              foundation::MB_OK);
  QPointer<CBrowser> self(this);
  maintenance->RunBackupWizard(this, dataManager_, discs);
  if (self) EndMaintenance(state, false);
}

// ---------------------------------------------------------------- maintenance

bool CBrowser::WaitForJobsToEnd() {
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!jobs) return true;
  jobs->CancelAllJobs();
  if (activity_) activity_->Stop();
  if (!jobs->HasActiveJobs()) return true;
  // A scanner still writing the catalog would write under the maintenance's feet: the
  // maintenance waits for every job, however long, unless the user gives up.
  QProgressDialog progress(QString::fromStdString(resources::LoadString(kStringWaitingForJobs)),
                           QString::fromStdString(resources::LoadString(ui::kIdsCancel)), 0, 0,
                           this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.show();
  while (jobs->HasActiveJobs()) {
    if (progress.wasCanceled()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, kJobPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kJobPollMs));
  }
  return true;
}

void CBrowser::OnMaintainDatabase() {
  if (CheckOtherWindowsClosed()) return;
  if (application_) application_->SetBusy(true);
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  MaintenanceState state;
  state.jobsRan = jobs && jobs->HasActiveJobs();
  QPointer<CBrowser> self(this);
  if (!WaitForJobsToEnd()) {
    if (!self) return;
    EndMaintenance(state, false);
    return;
  }
  if (!self) return;

  // Every program window goes out of sight, and the floating panes of this one.
  if (application_)
    for (IBrowser* window : application_->CollectAllWindows())
      if (ui::FrameWnd* frame = window ? window->GetFrameWnd() : nullptr) frame->hide();
  hide();
  std::vector<QPointer<QDockWidget>> floating;
  for (QDockWidget* pane : findChildren<QDockWidget*>())
    if (pane->isFloating() && pane->isVisible()) {
      floating.emplace_back(pane);
      pane->hide();
    }

  std::unique_ptr<DBMaintenanceCommands> maintenance = MakeMaintenance();
  state.trayRemoved = application_ && application_->HideTrayIcon();
  // The maintenance opens the tables on its own: the pooled connections that idle go.
  if (dataManager_)
    if (CDatabaseSession* session = dataManager_->GetDatabase()) session->CloseIdleConnections();
  const int answer = maintenance->RunMaintenanceDialog(this, app::kHelpFileName, dataManager_);
  if (!self) return;
  if (answer == DBMaintenanceCommands::kMaintenanceRestart) {
    RestartForMaintenance(kStringRestartMaintenance, kStringProgramName);
    return;
  }
  // The other program windows stay hidden.
  show();
  for (const QPointer<QDockWidget>& pane : floating)
    if (pane) pane->show();
  EndMaintenance(state, answer == DBMaintenanceCommands::kMaintenanceFoldersChanged);
}

// ---------------------------------------------------------------- thumbnails

void CBrowser::OnUpdateRebuildThumbnails(ui::CmdUI& state) {
  const CSelectionProperties& summary = GetSelectionSummaryTarget();
  state.Enable(summary.anyFile || summary.anyFolder);
}

void CBrowser::OnRebuildThumbnailsCommand() {
  rebuildJobsRan_ = CancelJobsIfRunning();
  CDirRefTable selected;
  GetSelection(kSelectionActivePart, selected, true);
  CDirRefTable items;
  for (const DirEntryRefCountPtr& item : selected) {
    if (!item) continue;
    // An item on an offline disc comes from its disc first; one whose medium is absent is
    // left out without a word.
    const FolderPtr parent = item->GetParentFolder();
    if (parent && parent->IsOfflineMedia()) {
      std::string local;
      if (!parent->GetLocalPath(item->GetPath(), local, false, nullptr, 0)) continue;
    }
    item->InvalidateThumbnail(item);
    items.push_back(item);
  }
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (manager && !items.empty()) {
    CScanParam scan;
    FillScanParam(scan, false);
    manager->RebuildThumbnails(scan, GetSafeHwnd(), items);
  }
  RequestVisibleThumbnails();
}

// ---------------------------------------------------------------- albums, quarantine, exclusions

void CBrowser::OnImportAlbumCommand() {
  const bool jobsRan = CancelJobsIfRunning();
  if (!IsCategoryTreeReady() && categoryBar_) ShowPane(categoryBar_, true, false, true);
  if (CCategoryTreeCtrl* tree = GetCategoryTreeCtrl())
    if (tree->ImportAlbumFile()) Rebrowse();
  if (jobsRan) StartFolderScan();
  RestartWatchIfAutoRefresh();
}

void CBrowser::OnQuarantineFiles() {
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    plugins::ShowQuarantineDialog(manager->GetQuarantine(), this);
}

void CBrowser::OnExcludedFolderSettings() {
  if (!application_ || !application_->RunExclusionListDialog(this, options_, this)) return;
  if (folderBar_) folderBar_->update();
  if (fileList_ && fileList_->GetList()) fileList_->GetList()->update();
}

// ---------------------------------------------------------------- descript.ion

std::string CBrowser::SingleFolderLocalPath() {
  DirEntryRefCountPtr folder;
  std::string local;
  if (GetSingleFolder(folder) && folder) folder->GetLocalPath(local, false, nullptr, 0);
  return local;
}

void CBrowser::OnImportDescription() {
  if (CheckOtherWindowsClosed()) return;
  const bool jobsRan = CancelJobsIfRunning();
  const bool trayRemoved = application_ && application_->HideTrayIcon();
  CCheckBoxFileDialog dialog(true, ".ion", "*.ion",
                             ui::OFN_EXPLORER | ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST,
                             DescriptionFilter(), this);
  dialog.SetCheckBoxText(resources::LoadString(kStringSubfolderBox));
  dialog.SetInitialFolder(SingleFolderLocalPath());
  QPointer<CBrowser> self(this);
  if (dialog.DoModal() == ui::IDOK && self &&
      foundation::ResMessageBoxText(GetSafeHwnd(), kStringOverwriteCaptions, {},
                                    foundation::MB_OKCANCEL) == foundation::IDOK) {
    CImportDescriptionDlg import(this);
    if (dialog.IsChecked())
      import.ImportTree(this, dataManager_, dialog.GetPathName());
    else
      import.ImportFolder(this, dataManager_, dialog.GetPathName());
  }
  if (!self) return;
  if (trayRemoved) application_->ShowTrayIcon();
  if (jobsRan) StartFolderScan();
  RestartWatchIfAutoRefresh();
}

void CBrowser::OnUpdateExportDescription(ui::CmdUI& state) {
  state.Enable(viewFilter_ && viewFilter_->IsSingleFolder());
}

void CBrowser::OnExportDescription() {
  ui::FileDialog dialog(false, "ion", "descript.ion", ui::OFN_EXPLORER | ui::OFN_OVERWRITEPROMPT,
                        DescriptionFilter(), this);
  dialog.SetInitialFolder(SingleFolderLocalPath());
  QPointer<CBrowser> self(this);
  if (dialog.DoModal() != ui::IDOK || !self) return;
  if (application_) application_->SetBusy(true);
  const bool jobsRan = CancelJobsIfRunning();
  int written = 0;
  {
    ui::WaitCursor wait;
    written = ExportDescriptionList(dataManager_, dialog.GetPathName());
  }
  if (written == 0)
    foundation::ResMessageBoxText(GetSafeHwnd(), kStringNoCaptions, {}, foundation::MB_OK);
  else if (written < 0)
    foundation::ResMessageBoxText(GetSafeHwnd(), kStringDescriptionNotWritten, {},
                                  foundation::MB_OK);
  if (jobsRan) StartFolderScan();
  RestartWatchIfAutoRefresh();
  if (application_) application_->SetBusy(false);
  if (written >= 0) Rebrowse();
}
