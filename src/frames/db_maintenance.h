#pragma once
// The catalog maintenance as the browser reaches it: the start-up check for a catalog of an
// older version with its conversion, the backup reminder, and the Database menu's tools
// (import, optimise, convert, back up, restore, export, the maintenance dialog). The browser
// makes one object per command through the maker slot, calls one entry and drops it. The
// maintenance subsystem fills the slot at start-up; while it is empty every question answers
// "nothing to do", and a tool the installed maintenance does not offer keeps its command
// greyed. Tests put their own commands in through the slot.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QWidget;
class DataManager;

// The tools of the Database menu, for DBMaintenanceCommands::Offers.
enum class DBMaintenanceTool {
  kImport,
  kOptimize,
  kConvert,
  kBackup,
  kRestore,
  kExport,
  kMaintenanceDialog,
};

class DBMaintenanceCommands {
 public:
  // What a page's Help asks for: the page, the help command (HH_HELP_CONTEXT, ...) and its
  // data (a topic, or a table of control topics).
  using HelpCallback = std::function<void(QWidget* page, UINT command, std::uintptr_t data)>;

  DBMaintenanceCommands(std::string catalogFolder, std::string registryRoot)
      : catalogFolder_(std::move(catalogFolder)), registryRoot_(std::move(registryRoot)) {}
  virtual ~DBMaintenanceCommands() = default;

  // Whether the installed maintenance runs `tool`; the commands of the others stay greyed.
  virtual bool Offers(DBMaintenanceTool /*tool*/) const { return true; }
  // The pages' help goes through the callback.
  virtual void SetHelpCallback(HelpCallback /*callback*/) {}
  // True when the last wizard's work succeeded.
  virtual bool Succeeded() const { return false; }

  // True when a catalog of an older version was found and the user agreed to convert it.
  virtual bool CheckForOldCatalog(QWidget* /*owner*/) { return false; }
  // Converts the old catalog into the window's (`hub`: its items, the albums become its
  // categories); `needsRestart` tells whether the program must start again.
  virtual bool RunConvertWizard(QWidget* /*owner*/, DataManager* /*hub*/, bool& needsRestart) {
    needsRestart = false;
    return false;
  }
  virtual bool IsBackupDue() { return false; }
  // True when the user wants to back up now; `keepReminding` false when the user asked not
  // to be reminded again.
  virtual bool ShowBackupReminder(QWidget* /*owner*/, bool& keepReminding) {
    keepReminding = true;
    return false;
  }
  // `hub`: the window's items (the backup keeps its own folder out of the catalog);
  // `discs`: the backup may be written to disc.
  virtual bool RunBackupWizard(QWidget* /*owner*/, DataManager* /*hub*/, bool /*discs*/) {
    return false;
  }

  // ---- the Database menu's wizards: true when they did their work
  // `mode` is handed through unchanged (the browser passes kImportMode).
  virtual bool RunImportWizard(QWidget* /*owner*/, DataManager* /*hub*/, int /*mode*/) {
    return false;
  }
  virtual bool RunOptimizeWizard(QWidget* /*owner*/, DataManager* /*hub*/) { return false; }
  virtual bool RunRestoreWizard(QWidget* /*owner*/) { return false; }
  // After the import or the conversion: the program must start again to finish it.
  virtual bool IsRestartNeeded() const { return Succeeded(); }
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
inline DBMaintenanceMaker& DBMaintenanceMakerSlot() {
  static DBMaintenanceMaker maker;
  return maker;
}

inline std::unique_ptr<DBMaintenanceCommands> MakeDBMaintenanceCommands(
    const std::string& catalogFolder, const std::string& registryRoot) {
  if (DBMaintenanceMakerSlot()) return DBMaintenanceMakerSlot()(catalogFolder, registryRoot);
  return std::make_unique<DBMaintenanceCommands>(catalogFolder, registryRoot);
}

// Whether the maintenance is installed (a maker is in the slot) and offers `tool`.
inline bool DBMaintenanceOffers(DBMaintenanceTool tool) {
  if (!DBMaintenanceMakerSlot()) return false;
  const std::unique_ptr<DBMaintenanceCommands> commands = DBMaintenanceMakerSlot()({}, {});
  return commands && commands->Offers(tool);
}
