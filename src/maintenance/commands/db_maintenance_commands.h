#pragma once
// The catalog maintenance as the browser runs it, one object per command: the backup and
// restore wizards, the backup reminder with its due test, the maintenance wizard's export,
// import, optimise and conversion of an older catalog. RegisterDBMaintenance puts the maker of
// these commands into the browser's slot at start-up.
#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frames/db_maintenance.h"
#include "maintenance/tools/maintenance_wizard_data.h"

namespace maintenance {

class DBMaintenanceCommands : public ::DBMaintenanceCommands {
 public:
  // UTC seconds since 1970; tests fix the clock.
  using Clock = std::function<std::int64_t()>;

  // The catalog folder gets a trailing '/' when it has none.
  DBMaintenanceCommands(const std::string& catalogFolder, const std::string& registryRoot);

  bool Offers(DBMaintenanceTool tool) const override;
  void SetHelpCallback(HelpCallback callback) override { help_ = std::move(callback); }
  bool Succeeded() const override { return status_ == 0; }
  bool IsBackupDue() override;
  bool ShowBackupReminder(QWidget* owner, bool& keepReminding) override;
  bool RunBackupWizard(QWidget* owner, DataManager* hub, bool discs) override;
  // True when the backup's catalog replaced the open one: the program must start again.
  bool RunRestoreWizard(QWidget* owner) override;
  // The maintenance wizard for one operation: true when it ended with Finish (Succeeded then
  // tells whether the operation did its work).
  bool RunExportWizard(QWidget* owner, int kind, const std::vector<std::int64_t>& ids) override;
  bool RunImportWizard(QWidget* owner, DataManager* hub, int mode) override;
  bool RunOptimizeWizard(QWidget* owner, DataManager* hub) override;
  // An older catalog found on the machine (below the Wine prefix) and the user's Yes to copy
  // it into the open catalog.
  bool CheckForOldCatalog(QWidget* owner) override;
  // `needsRestart`: the conversion changed the catalog under the running windows.
  bool RunConvertWizard(QWidget* owner, DataManager* hub, bool& needsRestart) override;
  // Runs the sheet for the operation the wizard state holds; 1 when it ended with Finish.
  int RunMaintenanceWizard();
  MaintenanceWizardData& WizardData() { return wizard_; }
  // The folder maintenance dialog: kMaintenanceRestart after a change of the catalog,
  // kMaintenanceFoldersChanged after removed thumbnails, else 0.
  int RunMaintenanceDialog(QWidget* owner, const std::string& helpFile, DataManager* hub) override;

  // The wizards' bold title font, made on first use.
  const QFont& CreateTitleFont();
  // The maintenance settings' key: the registry root and "\DBMaint".
  const std::string& MaintenanceKey() const { return maintenanceKey_; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Whether `last` lies at or before `now` moved back `months` calendar months, the day kept
  // (and cut to the last day of a shorter month) and the time of day kept.
  static bool IsMonthsElapsed(std::int64_t last, std::int64_t now, int months);
  // The due test at `now`: the stored last backup and the interval.
  static bool IsBackupDueAt(const std::string& registryRoot, std::int64_t now);

 private:
  std::string maintenanceKey_;
  HelpCallback help_;
  Clock clock_;
  std::optional<QFont> titleFont_;
  MaintenanceWizardData wizard_;
  int status_ = 0;
};

// Installs the commands above in the browser's slot.
void RegisterDBMaintenance();

}  // namespace maintenance
