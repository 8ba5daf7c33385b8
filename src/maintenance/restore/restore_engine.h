#pragma once
// The working object of the restore wizard: the backup units the open catalog records, the
// unit chosen, and the run that unpacks that unit's catalog beside the open one, rebinds the
// special folders of the machine that made it to this machine's, copies back the thumbnail
// tables and the files, and has the catalog swap the unpacked catalog in. Until the swap the
// open catalog is untouched; a failed or cancelled run removes what it unpacked. The run
// reports through a RestoreProgress, so it runs without its pages as well.
#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/backup/backup_set.h"
#include "maintenance/restore/restore_files.h"
#include "maintenance/restore/restore_steps.h"
#include "platform/wintypes.h"

class QWidget;

namespace maintenance {

// How the option page shows the chosen unit.
struct RestoreDetails {
  std::string name, date, location, thumbnails, fileTypes, scope;
  bool scopeShown = true;
};

// An entry of the option page's name or date list: its text and the set's or unit's id.
struct RestoreListEntry {
  std::string text;
  std::int64_t id = 0;
  bool operator==(const RestoreListEntry&) const = default;
};

class RestoreEngine {
 public:
  // The step rows of the progress page: icon controls.
  static constexpr int kRowIcons[4] = {6353, 6355, 6356, 6361};

  static constexpr UINT kHelpTopic = 4400;
  static constexpr unsigned kStringUnreadableDescriptor = 6258, kStringReplaceCatalog = 6268,
                            kStringDescriptorFilter = 11494;
  // What a page's Help asks for: the page, the help command and its data.
  using HelpCallback = std::function<void(QWidget* page, UINT command, std::uintptr_t data)>;

  explicit RestoreEngine(std::string catalogFolder);

  // Runs the four pages over the catalog folder given at construction: 1 when the catalog
  // was replaced, 0 at once without a catalog folder.
  int RunWizard(QWidget* owner);
  void SetHelpCallback(HelpCallback callback) { help_ = std::move(callback); }
  void Help(QWidget* page, UINT command, std::uintptr_t data) const;
  const QFont& GetTitleFont();

  // The open catalog's units, newest first.
  void LoadBackupList();
  const std::vector<CDBBackupRec>& BackupList() const { return backupList_; }
  // The unit to restore: one of the list's by its id, or one read from a descriptor.
  void SelectUnit(std::int64_t unitId);
  void SetSelection(const CDBBackupRec& unit);
  const CDBBackupRec* Selection() const { return selection_; }

  // The option page's lists. The names: one entry per set, newest first; `selected` the
  // entry of the last set marked default, else the first. The dates of one set: one entry
  // per unit, newest first, a unit written over several discs once; its first unit becomes
  // the selection.
  std::vector<RestoreListEntry> NameEntries(int* selected) const;
  std::vector<RestoreListEntry> DateEntries(std::int64_t setId);

  // The texts of the selection; empty without one.
  RestoreDetails Details() const;

  // The search button: the file dialog for a "*.bkup" file, then its descriptor read as the
  // selection. 1 when one was chosen and read; `path` the chosen file.
  int BrowseBackup(QWidget* owner, std::string& path);
  std::optional<std::string> BrowseForDescriptor(QWidget* owner) const;
  // Reads a descriptor into the browsed record, which becomes the selection; its unit lies in
  // the descriptor's folder. 1 when read.
  int LoadBrowsedDescriptor(const std::string& path);
  // The option page's Next: whether the selected unit can be reached (its messages shown).
  bool CheckSelection(QWidget* owner);
  // Whether the selection is sought on optical and removable volumes: a listed unit by its
  // set's flags, a browsed one by the volume it was browsed on.
  bool IsSelectionOnDisc() const;
  // A disc unit on its volume, wherever that is mounted now: `record`'s folder becomes the
  // one found. False when its disc is not mounted or does not hold the unit.
  bool LocateDiscUnit(CDBBackupRec& record) const;
  // The selection's disc, asked for by its name and label while it is not in a drive: false
  // when the user gave up.
  bool FindBackupDisc(QWidget* owner);
  // Asks for the disc of `record` with the insert-disc prompt until LocateDiscUnit finds the
  // unit on it (at once when it is there already): true then, `record`'s folder the one on
  // the disc; false when the user skipped or cancelled.
  bool AskForDisc(CDBBackupRec& record, QWidget* owner, bool skipAllowed) const;

  // The rows the run uses (2 to 4) and the row of each step, by the set's flags.
  int RowCount() const;
  int ThumbnailRow() const { return 1; }
  int FileRow() const { return RowCount() == 3 ? 1 : 2; }
  int CatalogRow() const { return RowCount() - 1; }

  // Runs the restore: 1 when the catalog was replaced.
  int Run(RestoreProgress& progress);

  bool Restored() const { return restored_; }
  bool Cancelled() const { return cancelled_; }
  bool HasErrors() const { return log_.HasErrors(); }
  // The error log written at the end of a run with errors; empty when there is none.
  const std::string& ErrorLogPath() const { return errorLogPath_; }

 private:
  void ShowError(unsigned id) const;
  bool UnitReachable(std::string& folder, const CDBBackupRec& unit) const;
  unsigned Unzip(const std::string& folder, RestoreProgress& progress);
  void RebindSpecialFolders(const std::string& folder);
  unsigned RestoreFiles(const std::string& folder, RestoreProgress& progress);
  int Abort(const std::string& folder);

  std::string catalogFolder_;
  HelpCallback help_;
  std::optional<QFont> titleFont_;
  std::vector<CDBBackupRec> backupList_;
  CDBBackupRec browsed_;
  bool browsedSelected_ = false;
  // The mount point the selection was found under, for the other units of a disc backup.
  std::string discRoot_;
  CDBBackupRec* selection_ = nullptr;
  // The window the prompts for the other discs of the run open over.
  QWidget* owner_ = nullptr;
  CDBBackupRec selected_;
  bool cancelled_ = false, restored_ = false;
  RestoreErrorLog log_;
  std::string errorLogPath_;
};

}  // namespace maintenance
