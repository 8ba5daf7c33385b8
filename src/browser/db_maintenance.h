#pragma once
// The catalog maintenance of the browser: the start-up check for a catalog of an older
// version with its conversion and the backup reminder, and the Database menu's wizards
// (import, optimise, convert, back up, restore, export, the maintenance dialog). The wizards
// themselves are still to come: until a maker is put in the slot every question answers
// "nothing to do" and the menu greys the commands that need them. Tests put their own
// commands in through the maker slot.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class DataManager;

class DBMaintenanceCommands {
 public:
  DBMaintenanceCommands(std::string catalogFolder, std::string registryRoot)
      : catalogFolder_(std::move(catalogFolder)), registryRoot_(std::move(registryRoot)) {}
  virtual ~DBMaintenanceCommands() = default;

  // True when a catalog of an older version was found and the user agreed to convert it.
  virtual bool CheckForOldCatalog(QWidget* /*owner*/) { return false; }
  // Converts the old catalog; `needsRestart` tells whether the program must start again.
  virtual bool RunConvertWizard(QWidget* /*owner*/, bool& needsRestart) {
    needsRestart = false;
    return false;
  }
  virtual bool IsBackupDue() { return false; }
  // True when the user wants to back up now.
  virtual bool ShowBackupReminder(QWidget* /*owner*/) { return false; }
  // `discs`: the backup may be written to disc.
  virtual bool RunBackupWizard(QWidget* /*owner*/, bool /*discs*/) { return false; }

  // ---- the Database menu's wizards: true when they did their work
  // `mode` is handed through unchanged (the browser passes kImportMode).
  virtual bool RunImportWizard(QWidget* /*owner*/, DataManager* /*hub*/, int /*mode*/) {
    return false;
  }
  virtual bool RunOptimizeWizard(QWidget* /*owner*/, DataManager* /*hub*/) { return false; }
  virtual bool RunRestoreWizard(QWidget* /*owner*/) { return false; }
  // After the import or the conversion: the program must start again to finish it.
  virtual bool IsRestartNeeded() const { return false; }
  // Exports the catalog information of assets (kExportAssets) or folders (kExportFolders).
  virtual bool RunExportWizard(QWidget* /*owner*/, int /*kind*/,
                               const std::vector<std::int64_t>& /*ids*/) {
    return false;
  }
  // kMaintenanceRestart, kMaintenanceFoldersChanged or any other value.
  virtual int RunMaintenanceDialog(QWidget* /*owner*/, const std::string& /*helpFile*/,
                                   DataManager* /*hub*/) {
    return 0;
  }

  static constexpr int kImportMode = 345;
  static constexpr int kExportAssets = 1;
  static constexpr int kExportFolders = 3;
  static constexpr int kMaintenanceRestart = 1;
  static constexpr int kMaintenanceFoldersChanged = 2;

  const std::string& GetCatalogFolder() const { return catalogFolder_; }
  const std::string& GetRegistryRoot() const { return registryRoot_; }

 private:
  std::string catalogFolder_;
  std::string registryRoot_;
};

using DBMaintenanceMaker = std::function<std::unique_ptr<DBMaintenanceCommands>(
    const std::string& catalogFolder, const std::string& registryRoot)>;
// Empty: the commands above.
DBMaintenanceMaker& DBMaintenanceMakerSlot();
std::unique_ptr<DBMaintenanceCommands> MakeDBMaintenanceCommands(const std::string& catalogFolder,
                                                                 const std::string& registryRoot);
// Whether the wizards are installed (a maker is in the slot).
bool DBMaintenanceInstalled();
