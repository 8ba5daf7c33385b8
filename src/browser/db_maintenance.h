#pragma once
// The catalog maintenance a browser runs at start-up: the check for a catalog of an older
// version with its conversion, and the backup reminder with the backup wizard. The wizards
// themselves are still to come; until then every question answers "nothing to do". Tests
// put their own commands in through the maker slot.
#include <functional>
#include <memory>
#include <string>

class QWidget;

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
