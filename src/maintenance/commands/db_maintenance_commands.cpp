/*
 * Runs the database maintenance tools for the browser and decides when a backup reminder is due.
 * The export, import, optimize and convert runners fill the shared wizard_ data and then pass
 * through RunMaintenanceWizard, which resets the outcome, runs the wizard and leaves the result in
 * status_. Backup and restore use engines of their own. The reminder compares the stored last time
 * with clock_, and RegisterDBMaintenance installs the factory that creates these objects.
 */
#include "maintenance/commands/db_maintenance_commands.h"

#include <chrono>
#include <memory>

#include "maintenance/backup/backup_engine.h"
#include "maintenance/commands/backup_reminder_dialog.h"
#include "maintenance/last_backup_time.h"
#include "maintenance/maintenance_utilities.h"
#include "maintenance/restore/restore_engine.h"
#include "maintenance/tools/convert_catalog_pages.h"
#include "maintenance/tools/folder_maintenance.h"
#include "maintenance/tools/maintenance_operation_pages.h"
#include "maintenance/tools/maintenance_wizard.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "platform/datetime.h"

namespace maintenance {

namespace {

constexpr std::int64_t kOneWeek = 604800;
constexpr std::int64_t kTwoWeeks = 1209600;
// Counted as 365 days, so across a 29 February the year is up one day before the calendar date.
constexpr std::int64_t kOneYear = 31536000;

std::string WithTrailingSlash(const std::string& folder) {
  // An empty folder stays empty, since adding a slash would turn it into the root.
  if (folder.empty() || folder.ends_with('/')) return folder;
  return folder + "/";
}

std::int64_t SystemNow() {
  FILETIME now;
  platform::GetSystemTimeAsFileTime(&now);
  return platform::UnixSecondsFromFileTime(now);
}

}  // namespace

DBMaintenanceCommands::DBMaintenanceCommands(const std::string& catalogFolder,
                                             const std::string& registryRoot)
    : ::DBMaintenanceCommands(WithTrailingSlash(catalogFolder), registryRoot),
      maintenanceKey_(registryRoot + "\\DBMaint"),
      clock_(&SystemNow) {}

// A tool not listed here is refused, so a new one must be added before it is offered.
bool DBMaintenanceCommands::Offers(DBMaintenanceTool tool) const {
  switch (tool) {
    case DBMaintenanceTool::kBackup:
    case DBMaintenanceTool::kRestore:
    case DBMaintenanceTool::kExport:
    case DBMaintenanceTool::kImport:
    case DBMaintenanceTool::kOptimize:
    case DBMaintenanceTool::kMaintenanceDialog:
    case DBMaintenanceTool::kConvert:
      return true;
    default:
      return false;
  }
}

const QFont& DBMaintenanceCommands::CreateTitleFont() {
  // Created on first use and kept, so later wizards share the one font.
  if (!titleFont_) titleFont_ = CreateBoldTitleFont();
  return *titleFont_;
}

// Steps back whole calendar months from now, keeps the time of day, and asks whether the last
// backup is at or before that moment. For 31 March 2023 10:00 and one month the threshold is 28
// February 10:00. Going back two months from January lands in November of the year before. The
// calendar is UTC, as the seconds carry no time zone.
bool DBMaintenanceCommands::IsMonthsElapsed(std::int64_t last, std::int64_t now, int months) {
  using namespace std::chrono;
  const sys_seconds at{seconds(now)};
  const sys_days day = floor<days>(at);
  const year_month_day ymd{day};
  const year_month back = year_month{ymd.year(), ymd.month()} - std::chrono::months(months);
  // A day the earlier month lacks (31 March back to February) is that month's last day.
  const year_month_day_last lastDay{back.year(), month_day_last{back.month()}};
  const std::chrono::day keptDay = std::min(ymd.day(), lastDay.day());
  const sys_seconds threshold =
      sys_days{year_month_day{back.year(), back.month(), keptDay}} + (at - day);
  return last <= threshold.time_since_epoch().count();
}

// Besides answering, this writes the time when none is stored. Reaching the limit exactly counts
// as due: with a weekly interval and a last time of 1000, 605799 is too early and 605800 is due.
bool DBMaintenanceCommands::IsBackupDueAt(const std::string& registryRoot, std::int64_t now) {
  std::int64_t last = 0;
  if (!ReadLastBackupTime(registryRoot, last)) {
    // The first test starts the count: the first reminder comes one interval later.
    WriteLastBackupTime(registryRoot, now);
    return false;
  }
  // A time still to come (a clock set back) waits until the clock passes it.
  if (last >= now) return false;
  switch (ReadBackupInterval(registryRoot)) {
    case 0:
      return now - last >= kOneWeek;
    case 1:
      return now - last >= kTwoWeeks;
    case 2:
      return IsMonthsElapsed(last, now, 1);
    case 3:
      return IsMonthsElapsed(last, now, 2);
    case 4:
      return IsMonthsElapsed(last, now, 3);
    case 5:
      return IsMonthsElapsed(last, now, 6);
    case 6:
      return now - last >= kOneYear;
    // An unknown interval never falls due, just as it has no name in the reminder dialog.
    default:
      return false;
  }
}

bool DBMaintenanceCommands::IsBackupDue() {
  return IsBackupDueAt(GetRegistryRoot(), clock_());
}

// The two answers are independent: a user may start a backup and also stop the reminders. The wish
// to stop is only handed back in keepReminding, so the caller has to store it.
bool DBMaintenanceCommands::ShowBackupReminder(QWidget* owner, bool& keepReminding) {
  CBackupReminderDlg dialog(owner, ReadBackupInterval(GetRegistryRoot()));
  const int ended = dialog.DoModal();
  // Asked now: the next reminder counts from here, whatever the answer.
  WriteLastBackupTime(GetRegistryRoot(), clock_());
  keepReminding = ended != 1;
  return dialog.Choice() == 1;
}

// The return value is true however the wizard ended, and status_ is left as it was.
bool DBMaintenanceCommands::RunBackupWizard(QWidget* owner, DataManager* hub, bool discs) {
  BackupEngine engine;
  engine.SetHelpCallback(help_);
  engine.RunWizard(owner, GetCatalogFolder(), GetRegistryRoot(), hub, discs);
  return true;
}

bool DBMaintenanceCommands::RunRestoreWizard(QWidget* owner) {
  RestoreEngine engine(GetCatalogFolder());
  engine.SetHelpCallback(help_);
  const bool restored = engine.RunWizard(owner) == 1;
  // Zero stands for a completed restore; any other ending, including cancelling, gives 1.
  status_ = restored ? 0 : 1;
  return restored;
}

// The runner must have set the operation and its fields in wizard_ beforehand. That data outlives
// the call, so status and error text are cleared here, or a previous run's failure would show up
// in this one. The return value tells whether the wizard finished; how the operation went is in
// status_.
int DBMaintenanceCommands::RunMaintenanceWizard() {
  wizard_.catalogFolder = GetCatalogFolder();
  wizard_.registryKey = maintenanceKey_;
  wizard_.status = kMaintenanceSucceeded;
  wizard_.errorText.clear();
  MaintenanceWizard wizard(wizard_, CreateTitleFont(), help_);
  const int finished = wizard.Run();
  // A wizard cancelled before its operation ran did nothing the browser must answer.
  status_ = finished ? wizard_.status : 1;
  return finished;
}

bool DBMaintenanceCommands::RunExportWizard(QWidget* owner, int kind,
                                            const std::vector<std::int64_t>& ids) {
  wizard_.operation = kOperationExport;
  wizard_.parent = owner;
  wizard_.helpContext = 4000;
  wizard_.selection = ids;
  // An empty list means that no selection was handed over, and the flag records this.
  wizard_.hasSelection = !ids.empty();
  wizard_.selectionKind = kind;
  wizard_.path = DefaultExportPath(GetCatalogFolder(), maintenanceKey_);
  return RunMaintenanceWizard() == 1;
}

bool DBMaintenanceCommands::RunImportWizard(QWidget* owner, DataManager* hub, int mode) {
  wizard_.operation = kOperationImport;
  wizard_.parent = owner;
  wizard_.helpContext = 4100;
  wizard_.hub = hub;
  wizard_.importOption = mode;
  // The import adds to the category tree: it is built before the catalog changes under it.
  if (hub)
    if (CCategoryManager* categories = hub->GetCategoryManager()) categories->BuildCategoryTree();
  wizard_.path = DefaultExportPath(GetCatalogFolder(), maintenanceKey_);
  return RunMaintenanceWizard() == 1;
}

bool DBMaintenanceCommands::RunOptimizeWizard(QWidget* owner, DataManager* hub) {
  wizard_.operation = kOperationOptimize;
  wizard_.parent = owner;
  // Zero replaces the help context that an earlier export, import or conversion left in the shared
  // data.
  wizard_.helpContext = 0;
  wizard_.hub = hub;
  return RunMaintenanceWizard() == 1;
}

bool DBMaintenanceCommands::CheckForOldCatalog(QWidget* owner) {
  // A local record takes the finding, so merely asking leaves wizard_ untouched; RunConvertWizard
  // searches again for itself. The answer is false both when nothing is found and when the user
  // declines.
  MaintenanceWizardData found;
  if (!FindOldCatalog(found)) return false;
  return ConfirmDialog(owner, kOldCatalogFoundDialog);
}

bool DBMaintenanceCommands::RunConvertWizard(QWidget* owner, DataManager* hub, bool& needsRestart) {
  wizard_.operation = kOperationConvert;
  wizard_.parent = owner;
  wizard_.helpContext = 4200;
  wizard_.hub = hub;
  // Cleared before the search so that a find from an earlier run cannot linger. The search result
  // is not tested: the wizard opens either way.
  wizard_.oldKind = kOldCatalogNone;
  FindOldCatalog(wizard_);
  const bool finished = RunMaintenanceWizard() == 1;
  // Finishing the wizard is not enough, because its operation may have failed; the status set by
  // the run just above is asked too.
  needsRestart = finished && Succeeded();
  return finished;
}

int DBMaintenanceCommands::RunMaintenanceDialog(QWidget* owner, const std::string& helpFile,
                                                DataManager* hub) {
  // Stays empty when optimizing is not offered. Otherwise it captures this object and the hub,
  // which is sound because the dialog is modal and gone before this method returns. The wizard
  // gets the dialog as its parent, not the owner behind it.
  CDBFolderMaintenance::OptimizeRunner optimize;
  if (Offers(DBMaintenanceTool::kOptimize))
    optimize = [this, hub](QWidget* dialog) { return RunOptimizeWizard(dialog, hub); };
  CDBFolderMaintenance dialog(GetCatalogFolder(), helpFile, hub, maintenanceKey_, owner,
                              std::move(optimize));
  dialog.DoModal();
  // Translates the dialog's own result codes into those the caller understands; any other result
  // means there is nothing to refresh.
  switch (dialog.MaintenanceResult()) {
    case CDBFolderMaintenance::kResultCatalogChanged:
      return kMaintenanceRestart;
    case CDBFolderMaintenance::kResultThumbnailsRemoved:
      return kMaintenanceFoldersChanged;
    default:
      return 0;
  }
}

// Must run before anything asks the slot for a maker. Each object made gets its own wizard data
// and status, and a repeated call simply assigns an equal maker again.
void RegisterDBMaintenance() {
  RegisterConversionWizard();
  DBMaintenanceMakerSlot() = [](const std::string& catalogFolder, const std::string& root) {
    return std::make_unique<DBMaintenanceCommands>(catalogFolder, root);
  };
}

}  // namespace maintenance
