/*
 * Holds the state behind a backup wizard's pages: the set being prepared, the earlier sets read
 * from the catalog and the chosen target. Open loads the list first; then BuildNewSet or
 * AdoptSetForUpdate fills set_, ApplyLocation gives it a folder or a disc writer, and the summary
 * methods describe and size it. CheckFolderTarget comes last, as it creates the folder that the
 * earlier steps merely tried out. The steps that apply or check a choice return 0 or a negative
 * code.
 */
#include "maintenance/backup/backup_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "catalog/client/db_entry_points.h"
#include "disc/recording/burner_wrapper.h"
#include "foundation/util/path_helpers.h"
#include "frames/help_file.h"
#include "maintenance/maintenance_utilities.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "platform/datetime.h"
#include "platform/text_case.h"
#include "resources/strings.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr unsigned kStringDefaultSetName = 6220;
constexpr unsigned kStringOffline = 6235;
constexpr unsigned kStringMissingUpdate = 11466;
constexpr int kMaxNameNumber = 9999;
constexpr int kMaxFolderNumber = 10000;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A symbolic link gives false even when it points to a folder, because lstat looks at the link
// itself.
bool IsRealFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `folder` (and its missing parents) to see that it can be written, then removes it
// again: the run makes it for good. False when it cannot be made or written.
bool TryFolder(const std::string& folder) {
  if (foundation::PathExists(folder))
    return IsRealFolder(folder) && foundation::IsFolderWritable(folder);
  if (!foundation::CreateDirectoryPath(folder)) return false;
  const bool writable = foundation::IsFolderWritable(folder);
  ::rmdir(folder.c_str());
  return writable;
}

// The free bytes where `path` will be: on the file system of its nearest existing folder.
// The backup folder of a disc set: at the disc's top, named by today's date; the run numbers
// it when the disc has one of that name already.
std::string DiscFolderName(std::int64_t unixSeconds) {
  const std::time_t now = std::time_t(unixSeconds);
  std::tm local{};
  ::localtime_r(&now, &local);
  char name[40];
  std::snprintf(name, sizeof name, "/PicoraBK_%04d-%02d-%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday);
  return name;
}

// Climbs from `path` to its nearest existing parent, since the target folder is usually not made
// yet and will land on that parent's file system. False when no parent is left or the space cannot
// be read.
bool FreeBytesAt(std::string path, UINT64& free) {
  for (;;) {
    if (foundation::PathExists(path)) {
      UINT64 total = 0;
      return foundation::GetDiskFreeSpace64(path, &free, &total);
    }
    if (!foundation::GetParentPath(path)) return false;
  }
}

}  // namespace

BackupEngine::BackupEngine() {
  clock_ = [] {
    FILETIME now;
    platform::GetSystemTimeAsFileTime(&now);
    return platform::UnixSecondsFromFileTime(now);
  };
}

BackupEngine::~BackupEngine() {
  ForgetMadeFolder();
}

FILETIME BackupEngine::Now() const {
  return platform::FileTimeFromUnix(clock_());
}

void BackupEngine::ForgetMadeFolder() {
  // A folder made for a target check that no run used goes again when it stayed empty.
  if (!madeFolder_.empty() && !ran_) ::rmdir(madeFolder_.c_str());
  madeFolder_.clear();
}

void BackupEngine::Help(QWidget* page, UINT command, std::uintptr_t data) const {
  if (help_) {
    help_(page, command, data);
    return;
  }
  ui::HtmlHelp(page, app::kHelpFileName, command, data);
}

int BackupEngine::Message(unsigned id, unsigned type) const {
  QWidget* owner = progress_ ? progress_->Owner() : owner_;
  return ui::MessageBox(owner, id, 0, type);
}

// ---------------------------------------------------------------- the wizard's start

bool BackupEngine::Open(const std::string& catalogFolder, const std::string& registryRoot,
                        DataManager* hub, bool discs) {
  registryRoot_ = registryRoot;
  hub_ = hub;
  discUsable_ = discs;
  if (catalogFolder.empty()) return false;
  catalogFolder_ = catalogFolder.ends_with('/') ? catalogFolder : catalogFolder + "/";
  LoadBackupSets(backupList_);
  return true;
}

// Reduces the catalog's units to one record per set. After sorting, units 9 (set A), 8 (set B) and
// 7 (set A) leave 9 and 8, so an update starts from the newest unit. `list` stays empty when the
// query fails or finds nothing.
void BackupEngine::LoadBackupSets(std::vector<CDBBackupRec>& list) const {
  list.clear();
  catalog::CLocalDatabase db(catalogFolder_);
  std::vector<CDBBackupRec> units;
  if (catalog::DBGetBackupList(&db, &units) != catalog::kClientOk || units.empty()) return;
  SortAndGroupBackupRecs(units);
  // Newest first; of two units of one moment the later one.
  std::stable_sort(units.begin(), units.end(), [](const CDBBackupRec& a, const CDBBackupRec& b) {
    // Both directions are asked, because neither being true means equal dates; then the higher
    // unit id goes first.
    if (catalog::CompareBackupRecsByDate(a, b)) return true;
    if (catalog::CompareBackupRecsByDate(b, a)) return false;
    return a.unitId > b.unitId;
  });
  // The newest unit of every set, the set used last first.
  for (const CDBBackupRec& unit : units) {
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const CDBBackupRec& r) { return r.setId == unit.setId; });
    if (!listed) list.push_back(unit);
  }
}

bool BackupEngine::QueryBackupSize() {
  catalogSize_ = thumbnailSize_ = filesSize_ = 0;
  fileCount_ = 0;
  catalog::CLocalDatabase db(catalogFolder_);
  std::int32_t count = 0;
  const bool answered = catalog::DBGetBackupSize(&db, &set_, &catalogSize_, &thumbnailSize_,
                                                 &filesSize_, &count) == catalog::kClientOk;
  fileCount_ = count;
  sizesKnown_ = answered;
  return answered;
}

// `path` comes in as the parent folder and goes out as the full path. Nothing is created, so the
// name is free just as long as nobody else takes it. If the plain dated name exists, (1) is tried
// next, then (2), up to (10000); if those are taken too, 0 is returned and `path` is unchanged.
int BackupEngine::MakeBackupFolderName(std::string& path) const {
  const std::time_t now = std::time_t(clock_());
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  const std::string first = (path.ends_with('/') ? path : path + "/") + "PicoraBK_" + date;
  if (!foundation::PathExists(first)) {
    path = first;
    return 1;
  }
  for (int n = 1; n <= kMaxFolderNumber; ++n) {
    const std::string candidate = first + "(" + std::to_string(n) + ")";
    if (!foundation::PathExists(candidate)) {
      path = candidate;
      return 1;
    }
  }
  return 0;
}

// Names are compared without regard to case, as in ApplyLocation, so the proposed name passes the
// test there. The numbering goes from (1) to (9999); after that 0 is returned and `name` keeps its
// value.
int BackupEngine::MakeDefaultSetName(std::string& name) const {
  const std::string base = resources::LoadString(kStringDefaultSetName);
  auto taken = [&](const std::string& candidate) {
    return std::any_of(backupList_.begin(), backupList_.end(), [&](const CDBBackupRec& r) {
      return platform::EqualsNoCase(r.setName, candidate);
    });
  };
  if (!taken(base)) {
    name = base;
    return 1;
  }
  for (int n = 1; n <= kMaxNameNumber; ++n) {
    const std::string candidate = base + "(" + std::to_string(n) + ")";
    if (!taken(candidate)) {
      name = candidate;
      return 1;
    }
  }
  return 0;
}

bool BackupEngine::IsDiscBackup() const {
  return (set_.setType & BackupSetFlags::kDisc) != 0;
}

const QFont& BackupEngine::GetTitleFont() {
  if (!titleFont_) titleFont_ = CreateBoldTitleFont();
  return *titleFont_;
}

// ---------------------------------------------------------------- welcome and update

bool BackupEngine::InitWelcomePage(int& choice) {
  choice = 0;
  if (backupList_.empty()) {
    updateMode_ = false;
    return false;
  }
  if (updateMode_) choice = 1;
  return true;
}

void BackupEngine::ApplyWelcomeChoice(int choice) {
  updateMode_ = choice == 1 && !backupList_.empty();
  // No packet-writing software runs beside this program's own disc recording: disc usable
  // stays as given.
}

// The result is an index into backupList_, the form AdoptSetForUpdate takes, or -1 for an empty
// list. The first set is selected unless IsDefault marks one; of several marked, the last wins.
int BackupEngine::InitUpdatePage(std::vector<BackupLocationEntry>& sets) const {
  sets.clear();
  int selected = backupList_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < backupList_.size(); ++i) {
    sets.push_back({backupList_[i].setName, std::uintptr_t(std::uint32_t(backupList_[i].unitId))});
    if (IsDefault(backupList_[i])) selected = int(i);
  }
  return selected;
}

BackupSetTexts BackupEngine::DescribeSet(const CDBBackupRec& set, bool updatePage) const {
  BackupSetTexts texts;
  texts.name = set.setName;
  // Dates are stored in UTC; the pages show the user's local time.
  FILETIME local;
  const FILETIME utc = set.unitDate.ToFileTime();
  if (platform::FileTimeToLocalFileTime(&utc, &local)) FormatFileTimeText(local, texts.date);
  std::string target = set.location;
  if (updatePage) {
    const std::size_t slash = target.rfind('/');
    // The update page shows where the backups lie and not the dated folder: /data/PicoraBK_x
    // becomes /data. A folder directly under the root has its slash at 0 and is shown in full.
    if (slash != std::string::npos && slash > 1) target.resize(slash);
  }
  if (set.setType & BackupSetFlags::kDisc)
    target = "(" + resources::LoadString(kStringOffline) + ") " + target;
  texts.target = target;
  texts.thumbnails = resources::LoadString(ThumbnailTextId(set.setType));
  texts.fileTypes = resources::LoadString(FileTypesTextId(set.setType));
  texts.scopeShown = (set.setType & BackupSetFlags::kCatalogOnly) == 0;
  texts.scope = ScopeText(set);
  return texts;
}

// Turns the chosen unit into the start of a new one. Results: 0 ready, -1 the user declined to go
// on without the old folder, -2 bad index, -3 disc recording not usable, -4 no writer, -5 no
// folder name found, -6 folder not writable. With -3 to -6, set_ has already been replaced.
int BackupEngine::AdoptSetForUpdate(int selected, QWidget* owner) {
  if (selected < 0 || std::size_t(selected) >= backupList_.size()) return -2;
  const CDBBackupRec& chosen = backupList_[std::size_t(selected)];
  const bool discOrCatalog =
      chosen.setType & (BackupSetFlags::kDisc | BackupSetFlags::kCatalogOnly);
  if (!discOrCatalog && !foundation::PathExists(chosen.location) &&
      ui::MessageBox(owner, kStringMissingUpdate, 0, ui::MB_YESNO | ui::MB_ICONWARNING) !=
          ui::IDYES)
    return -1;
  set_ = chosen;
  previousUnitId_ = set_.unitId;
  set_.unitId = 0;
  set_.span = 0;
  set_.serial = 0;
  SetMaster(set_, false);
  set_.label.clear();
  for (std::string& text : set_.texts) text.clear();
  // Counts from `chosen`, which refers to the list entry and not to set_, so the fields reset
  // above do not affect it: update 2 becomes 3.
  SetUpdateNumber(set_, UpdateNumber(chosen) + 1);
  set_.unitDate = DBDateTime(Now());
  sizesKnown_ = false;

  if (set_.setType & BackupSetFlags::kDisc) {
    if (!discUsable_) return -3;
    std::vector<disc::CDstDeviceInfo> writers;
    Burner()->EnumerateDevices(writers);
    if (writers.empty()) return -4;
    // With several writers the location stays empty until ApplyLocation gets the user's pick; a
    // single writer is taken at once and its folder named here.
    chooseWriterLater_ = writers.size() > 1;
    writerIndex_ = chooseWriterLater_ ? 0 : writers.front().deviceNumber;
    set_.location = chooseWriterLater_ ? std::string() : DiscFolderName(clock_());
    return 0;
  }
  const std::size_t slash = set_.location.rfind('/');
  if (slash == std::string::npos) return -5;
  // The new folder goes beside the old one: from /data/PicoraBK_x the parent /data is kept. A
  // slash at 0 means the parent is the root, which would otherwise come out as an empty string.
  std::string folder = slash == 0 ? std::string("/") : set_.location.substr(0, slash);
  if (!MakeBackupFolderName(folder)) return -5;
  if (!TryFolder(folder)) return -6;
  set_.location = folder;
  return 0;
}

// ---------------------------------------------------------------- type and location

BackupTypeChoices BackupEngine::InitTypePage() const {
  return BackupTypeChoices{};
}

// Starts from an empty record, so nothing of an earlier pass through the pages survives, the disc
// flag included; ApplyLocation has to follow to set it again.
void BackupEngine::BuildNewSet(const BackupTypeChoices& choices) {
  set_ = CDBBackupRec();
  MakeDefaultSetName(set_.setName);
  const FILETIME now = Now();
  set_.unitDate = DBDateTime(now);
  SetFirstDate(set_, now);
  previousUnitId_ = 0;
  sizesKnown_ = false;
  static constexpr std::int32_t kThumbnails[] = {BackupSetFlags::kNoThumbnails,
                                                 BackupSetFlags::kDiscThumbnails,
                                                 BackupSetFlags::kAllThumbnails};
  std::int32_t flags = kThumbnails[std::clamp(choices.thumbnails, 0, 2)];
  // Catalog-only sets get no file-type or source flags. With files, images alone from source 0 and
  // thumbnails 2 give kAllThumbnails | kImageFiles | kLocalDisks.
  if (!choices.backUpFiles) {
    set_.setType = flags | BackupSetFlags::kCatalogOnly;
    return;
  }
  if (choices.images) flags |= BackupSetFlags::kImageFiles;
  if (choices.media) flags |= BackupSetFlags::kMediaFiles;
  if (choices.archives) flags |= BackupSetFlags::kArchiveFiles;
  switch (choices.source) {
    case 0:
      flags |= BackupSetFlags::kLocalDisks;
      break;
    case 1:
      flags |= BackupSetFlags::kLocalAndNetwork;
      break;
    default:
      flags |= BackupSetFlags::kOneFolder;
      set_.setFolder = WithoutTrailingSlash(choices.folder);
      break;
  }
  set_.setType = flags;
}

bool BackupEngine::InitLocationPage(std::string& name) const {
  name = set_.setName;
  return !updateMode_;
}

// An entry's data tells the two kinds apart: a writer carries its device number, the folder
// proposal carries 0, and ApplyLocation takes whatever is not 0 as a writer. An update is offered
// writers alone, as AdoptSetForUpdate has already placed a folder update.
std::vector<BackupLocationEntry> BackupEngine::FillLocationList() {
  std::vector<BackupLocationEntry> entries;
  if (discUsable_) {
    std::vector<disc::CDstDeviceInfo> writers;
    Burner()->EnumerateDevices(writers);
    for (const disc::CDstDeviceInfo& w : writers) {
      const std::string& device = w.devicePath.empty() ? w.address : w.devicePath;
      entries.push_back(
          {device + "   (" + w.displayName + " - " + resources::LoadString(11425) + ")",
           std::uintptr_t(w.deviceNumber)});
    }
  }
  if (!updateMode_) {
    std::string folder = WithoutTrailingSlash(catalogFolder_);
    const std::size_t slash = folder.rfind('/');
    // Proposes a folder next to the catalog: /home/cat/ loses its slash, is cut to /home/ and
    // gives /home/PicoraBK.
    if (slash != std::string::npos) folder.resize(slash + 1);
    entries.push_back({folder + "PicoraBK", 0});
  }
  return entries;
}

// Returns 0, or -1 for an empty name, -2 for an unusable location, -3 for a name already used. The
// location is stored before the name is tested, so after -1 or -3 it is already in set_; the next
// successful call overwrites it.
int BackupEngine::ApplyLocation(const BackupLocationEntry* selected, const std::string& name) {
  if (!selected) return -2;
  if (selected->data != 0) {
    // A writer: the backup goes into a folder at the top of its disc.
    if (!discUsable_ || selected->text.size() < 4) return -2;
    set_.location = DiscFolderName(clock_());
    writerIndex_ = int(selected->data);
    set_.setType |= BackupSetFlags::kDisc;
    if (!updateMode_) {
      if (name.empty()) return -1;
      const bool taken = std::any_of(backupList_.begin(), backupList_.end(), [&](const auto& r) {
        return platform::EqualsNoCase(r.setName, name);
      });
      if (taken) return -3;
      set_.setName = name;
    }
    return 0;
  }
  if (updateMode_) return -2;
  std::string folder = selected->text;
  if (folder.empty() || folder.front() != '/') return -2;
  if (!MakeBackupFolderName(folder)) return -2;
  if (!TryFolder(folder)) return -2;
  set_.location = folder;
  writerIndex_ = 0;
  set_.setType &= ~BackupSetFlags::kDisc;
  if (!updateMode_) {
    if (name.empty()) return -1;
    const bool taken =
        std::any_of(backupList_.begin(), backupList_.end(),
                    [&](const CDBBackupRec& r) { return platform::EqualsNoCase(r.setName, name); });
    if (taken) return -3;
    set_.setName = name;
  }
  return 0;
}

// ---------------------------------------------------------------- summary

BackupSetTexts BackupEngine::FillSummaryPage() const {
  return DescribeSet(set_, false);
}

std::string BackupEngine::ShowSizeEstimate() {
  QueryBackupSize();
  const double bytes = catalogSize_ / 6 + filesSize_ + thumbnailSize_;
  // Cuts to whole megabytes and shows at least 1: 5.9 gives 5 MB, 0.3 gives 1 MB.
  const long long megabytes = std::max(1LL, static_cast<long long>(std::trunc(bytes / 1048576)));
  return std::to_string(megabytes) + " MB";
}

// Returns 0, -1 for too little space, -2 for a disc set without usable recording, -3 for a path
// that cannot be used.
int BackupEngine::CheckFolderTarget() {
  if (IsDiscBackup()) return discUsable_ ? 0 : -2;
  if (!sizesKnown_) QueryBackupSize();
  // The catalog counts at seven sixths: 600 MB of catalog, 1000 MB of files and 100 MB of
  // thumbnails need 700 + 1000 + 100 = 1800 MB.
  const double need = catalogSize_ * 7 / 6 + filesSize_ + thumbnailSize_;
  const std::string& path = set_.location;
  if (path.empty() || path.front() != '/') return -3;
  UINT64 free = 0;
  // When the free space cannot be read the test is passed over, and the target is judged by the
  // steps below.
  if (FreeBytesAt(path, free) && double(free) < need) return -1;
  if (!foundation::PathExists(path)) {
    if (!foundation::CreateDirectoryPath(path)) return -3;
    // Drops the folder of an earlier check before this one is remembered, so going back and
    // picking another place does not leave the first one behind empty.
    ForgetMadeFolder();
    madeFolder_ = path;
  }
  // The backup goes into a folder of its own: a link standing in its place would send the
  // copies wherever it points.
  if (!IsRealFolder(path) || !foundation::IsFolderWritable(path)) return -3;
  if (hub_) {
    // The copies are never catalogued: the folder is excluded before any file lands in it.
    if (DirEntryRefCountPtr item = hub_->GetItem(path))
      if (FolderPtr folder = item->GetFolder(); folder && folder->IsFolderValueUnset())
        folder->SetExcluded(folder, hub_, true);
  }
  return 0;
}

// ---------------------------------------------------------------- finish

std::string BackupEngine::FinishText() const {
  // One failed file is enough to select the second text.
  return resources::LoadString(failedFiles_.empty() ? 11429 : 11491);
}

}  // namespace maintenance
