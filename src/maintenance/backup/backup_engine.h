#pragma once
// The working object of the catalog backup wizard: the set being made (a new set or the next
// unit of an earlier one), the list of earlier sets, the sizes the catalog reports and the
// chosen target. Each wizard page calls one operation per event and shows what it answers;
// the run copies the set's files, has the catalog copy its tables, packs them into
// "PicoraDB.zip", writes "Picora.bkup" and records the unit in the catalog. The engine runs
// without its pages as well (tests, the run's BackupProgress given by the caller).
#include <QFont>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "maintenance/backup/backup_progress.h"
#include "maintenance/backup/backup_set.h"
#include "platform/wintypes.h"

class DataManager;
class QWidget;

namespace disc {
class CBurnerWrapper;
}  // namespace disc

namespace catalog {
struct AsyncQueryStatus;
}  // namespace catalog

namespace maintenance {

// One file of the unit: its asset, where it is now and where its copy goes (below the backup
// folder; relative to it once recorded; empty when nothing of it is stored).
struct BackupFileRec {
  std::int64_t assetId = 0;
  std::string source;
  std::string location;
};

// The choices of the type page.
struct BackupTypeChoices {
  bool backUpFiles = false;
  int thumbnails = 0;  // 0 none, 1 those of offline files, 2 all
  bool images = true, media = false, archives = false;
  int source = 0;  // 0 local disks, 1 local and network disks, 2 one folder tree
  std::string folder;
};

// An entry of the location list: its text, and the writer's device index (0: a folder).
struct BackupLocationEntry {
  std::string text;
  std::uintptr_t data = 0;
};

// How the pages show a set.
struct BackupSetTexts {
  std::string name, date, target, thumbnails, fileTypes, scope;
  bool scopeShown = true;
};

// What the write page shows: the writer's speeds (text and speed code, in the order shown)
// and the finalise box.
struct BackupWriteOptions {
  std::vector<BackupLocationEntry> speeds;
  bool finalise = false, finaliseEnabled = true;
  bool dvdNoteShown = true;
};

// The special folders the file mapping strips to their last component, as (folder, parent).
struct FolderPrefix {
  std::string folder, parent;
};

class BackupEngine {
 public:
  using HelpCallback = std::function<void(QWidget* page, UINT command, std::uintptr_t data)>;
  // UTC seconds since 1970; tests fix the engine's clock.
  using Clock = std::function<std::int64_t()>;

  // The longest path and the room a mapped folder may take of it, leaving the room of a
  // file named by its asset id.
  static constexpr std::size_t kPathLimit = 4096;
  static constexpr std::size_t kFolderRoom = kPathLimit - 26;
  // Where files go whose folder cannot be kept: never the top of the backup folder, where
  // the catalog's own files lie.
  static constexpr const char* kRenamedFolder = "PicoraFiles";
  static constexpr const char* kArchiveName = "PicoraDB.zip";

  BackupEngine();
  ~BackupEngine();
  BackupEngine(const BackupEngine&) = delete;
  BackupEngine& operator=(const BackupEngine&) = delete;

  // ---- the wizard
  // Runs the wizard modally over `owner`; returns at once without a catalog folder.
  int RunWizard(QWidget* owner, const std::string& catalogFolder, const std::string& registryRoot,
                DataManager* hub, bool discs);
  // The wizard's start without its sheet: keeps the values and loads the earlier sets.
  // False without a catalog folder.
  bool Open(const std::string& catalogFolder, const std::string& registryRoot, DataManager* hub,
            bool discs);
  void SetHelpCallback(HelpCallback callback) { help_ = std::move(callback); }
  void Help(QWidget* page, UINT command, std::uintptr_t data) const;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // ---- preparation
  void LoadBackupSets(std::vector<CDBBackupRec>& list) const;
  // The sizes of the current set from the catalog; true when it answered.
  bool QueryBackupSize();
  // `path` (a folder) becomes path/PicoraBK_yyyy-MM-dd of today, numbered "(n)" while taken;
  // 1 when a free name was found, 0 after 10000 tries.
  int MakeBackupFolderName(std::string& path) const;
  int MakeDefaultSetName(std::string& name) const;
  bool IsDiscBackup() const;
  const QFont& GetTitleFont();

  // ---- the pages' operations
  // The welcome page: whether the update choice is offered; `choice` the preselected radio.
  bool InitWelcomePage(int& choice);
  void ApplyWelcomeChoice(int choice);
  // The update page's sets (names and item data); answers the index to select.
  int InitUpdatePage(std::vector<BackupLocationEntry>& sets) const;
  // The texts of a set; `updatePage` cuts the target to the folder holding the set's units.
  BackupSetTexts DescribeSet(const CDBBackupRec& set, bool updatePage) const;
  // Takes set `selected` of the backup list for an update: 0, or -1 (the user declined to
  // update a missing backup) to -6.
  int AdoptSetForUpdate(int selected, QWidget* owner);
  BackupTypeChoices InitTypePage() const;
  void BuildNewSet(const BackupTypeChoices& choices);
  // Whether the set's name may be edited; `name` the set's name.
  bool InitLocationPage(std::string& name) const;
  std::vector<BackupLocationEntry> FillLocationList();
  // 0, or -1 (no name), -2 (no usable location), -3 (the name is taken).
  int ApplyLocation(const BackupLocationEntry* selected, const std::string& name);
  BackupSetTexts FillSummaryPage() const;
  // "%d MB": the archive of the catalog counts a sixth of its tables.
  std::string ShowSizeEstimate();
  // 0, or -1 (not enough space), -2 (disc not usable), -3 (the folder cannot be made or
  // written).
  int CheckFolderTarget();
  // The run, once: 1 when the backup was made; a failed or cancelled run leaves neither the
  // unit in the catalog nor the backup folder it made.
  int RunBackup(BackupProgress& progress);
  // The finish page: the set's name, the result line and the files that were not copied.
  std::string FinishText() const;

  // ---- the run's parts
  int BackupToFolder();
  int WriteDescriptor(const std::string& folder);
  int BackupCatalogTables(const std::string& folder, std::int32_t spanning);
  int ZipDatabase(const std::string& folder, std::string& archive);
  int MapFilesToFolder(std::vector<BackupFileRec>& files) const;
  // Progress of a step of `range` units: nonzero to go on, 0 once cancelled.
  int OnArchiveProgress(double position, double range, const char* stage);
  // The archive plug-in's progress for the engine `context`, without a stage.
  static std::int32_t ArchiveProgressThunk(void* context, std::int64_t position, std::int64_t range,
                                           std::int32_t, std::int32_t);
  // The mapping itself: where each file of `files` goes below `backupPath`, keeping the
  // folders below the set's root folder's parent or below a special folder's parent. 0 when
  // the backup path leaves no room.
  static int MapFiles(std::vector<BackupFileRec>& files, const std::string& backupPath,
                      const std::string& rootFolder, const std::vector<FolderPrefix>& special);

  // ---- the disc side
  // Sectors of 2048 bytes; what a disc keeps free for the catalog archive.
  static constexpr DWORD kSectorBytes = 2048;
  static constexpr DWORD kArchiveReserve = 7000;
  static constexpr DWORD kNextArchiveReserve = 7512;
  static constexpr std::uint64_t kLargestCdFile = 681574400;  // 650 MiB
  static constexpr DWORD kLargestCdThumbnailSectors = 332800;
  static constexpr unsigned long kDefaultWriteSpeed = 80;

  // The recording layer the disc backup goes through: made on first use, or the caller's.
  disc::CBurnerWrapper* Burner();
  void SetBurner(std::unique_ptr<disc::CBurnerWrapper> burner);
  int InitWritePage(BackupWriteOptions& options);
  // `speed` the selected entry's code (0: none selected).
  void ReadWriteOptions(unsigned long speed, bool finalise);
  int SelectWriter();
  int WaitForWritableDisc(DWORD needed, bool followOn, QWidget* owner);
  int RunEraseDialog(bool quick, QWidget* owner);
  int BackupToDisc();
  int FinishDisc(bool eject, bool moreDiscs, DWORD neededNext);
  int PrepareStagingFolder(std::string& folder);
  void ClearStagingFolder();
  int GetCatalogArchiveSectors(DWORD& archive, DWORD& thumbnails) const;
  int ListCatalogFilesForDisc(std::vector<BackupFileRec>& files, const std::string& folder,
                              bool archiveOnly) const;
  int AddDescriptorToImage(const std::string& folder);
  int MakeUniqueDiscFolder(int firstFile);
  void MakeDiscLabel();
  int MapFilesToDisc(std::vector<BackupFileRec>& files) const;
  // The mapping itself on a disc folder ("/PicoraBK_..."): folders of a path that a disc's
  // names cannot hold are flattened, ";" becomes "_". 0 when the folder leaves no room.
  static int MapFilesOnDisc(std::vector<BackupFileRec>& files, const std::string& discFolder,
                            const std::string& rootFolder,
                            const std::vector<FolderPrefix>& special);
  // The label of unit `number` of the set `name`: at most 16 characters, "(n)" from 2 on.
  static std::string DiscLabel(const std::string& name, int number);
  std::uintptr_t WriterIndex() const { return std::uintptr_t(writerIndex_); }
  unsigned long WriteSpeed() const { return writeSpeed_; }
  bool FinaliseDisc() const { return finalise_; }
  const std::string& StagingFolder() const { return stagingFolder_; }

  // ---- state
  CDBBackupRec& CurrentSet() { return set_; }
  const CDBBackupRec& CurrentSet() const { return set_; }
  const std::vector<CDBBackupRec>& BackupList() const { return backupList_; }
  bool IsUpdateMode() const { return updateMode_; }
  bool ChooseWriterLater() const { return chooseWriterLater_; }
  bool IsDiscUsable() const { return discUsable_; }
  std::int64_t PreviousUnitId() const { return previousUnitId_; }
  double CatalogSize() const { return catalogSize_; }
  double ThumbnailSize() const { return thumbnailSize_; }
  double FilesSize() const { return filesSize_; }
  int FileCount() const { return fileCount_; }
  // The catalog copy's outcome: 513 success, 514 cancelled, else the failure.
  int CatalogResult() const { return catalogResult_; }
  // The sources of the files that could not be copied, in copy order.
  const std::vector<std::string>& FailedFiles() const { return failedFiles_; }
  const std::string& CatalogFolder() const { return catalogFolder_; }

 private:
  struct CatalogRequest;
  static std::int32_t OnCatalogBackupEvent(void* context, const catalog::AsyncQueryStatus* status,
                                           void* payload, std::int32_t count, const char* text,
                                           std::int32_t done);
  FILETIME Now() const;
  std::vector<FolderPrefix> SpecialFolderPrefixes() const;
  // Message `id` over the running page (or the wizard's owner).
  int Message(unsigned id, unsigned type = 0) const;
  bool MoveBar(int position);
  void RemoveUnit(std::int64_t unitId) const;
  bool CopyFiles(std::vector<BackupFileRec>& files);
  void ForgetMadeFolder();
  int AddUnit();
  int RecordDiscFiles(std::size_t from, std::size_t to);
  int StoreDiscSerial();
  int SnapshotCatalog(std::int32_t spanning, std::vector<BackupFileRec>& catalogFiles,
                      bool archiveOnly);
  int AddCatalogFiles(const std::vector<BackupFileRec>& catalogFiles);
  bool IsBlankDisc(int& blank);
  int TakeDiscLabel();
  int NextDiscLoop(std::vector<BackupFileRec>& files);
  int FinishCatalog();
  void SkipFile(BackupFileRec& f, bool failed);
  int OfferDiscOptions(unsigned textId, bool canAdd, bool holdsBackup, QWidget* owner);
  void EjectDisc();

  HelpCallback help_;
  Clock clock_;
  DataManager* hub_ = nullptr;
  QWidget* owner_ = nullptr;
  std::optional<QFont> titleFont_;
  CDBBackupRec set_;
  std::vector<CDBBackupRec> backupList_;
  std::vector<BackupFileRec> files_;
  std::int64_t previousUnitId_ = 0;
  int writerIndex_ = 0;
  bool chooseWriterLater_ = false;
  bool updateMode_ = false;
  bool discUsable_ = true;
  std::string catalogFolder_, registryRoot_;
  double catalogSize_ = 0, thumbnailSize_ = 0, filesSize_ = 0;
  int fileCount_ = 0;
  bool sizesKnown_ = false;
  BackupProgress* progress_ = nullptr;
  // The progress model of the run's steps.
  int base_ = 0, end_ = 100, shown_ = 0;
  bool cancelled_ = false;
  int catalogResult_ = 513;
  std::vector<std::string> catalogFiles_;  // the table files the catalog wrote
  std::vector<std::string> failedFiles_;
  // The backup folder this engine made (the only one a failure may remove).
  std::string madeFolder_;
  bool unitAdded_ = false;
  bool ran_ = false;
  // The disc side.
  std::unique_ptr<disc::CBurnerWrapper> burner_;
  unsigned long writeSpeed_ = kDefaultWriteSpeed;
  bool finalise_ = false;
  std::string stagingFolder_;
  bool spanned_ = false, filesAdded_ = false;
  bool mediumDvd_ = false;
  // The units this run added, one per disc: none of them stays unless every disc recorded.
  std::vector<std::int64_t> runUnits_;
};

}  // namespace maintenance
