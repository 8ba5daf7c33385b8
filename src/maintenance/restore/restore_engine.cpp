// The restore's run over the catalog client: the unpacked catalog is checked, rebound and
// read through exclusive connections of its own, and swapped in by the open catalog.
#include "maintenance/restore/restore_engine.h"

#include <strings.h>

#include <QWidget>
#include <algorithm>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "frames/help_file.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_disc_dialogs.h"
#include "maintenance/exclusive_catalog.h"
#include "maintenance/maintenance_utilities.h"
#include "maintenance/restore/disc_units.h"
#include "platform/datetime.h"
#include "platform/mounts.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr unsigned kStringSwapFailed = 11493;
// What a step answers when the user cancelled it: no message follows.
constexpr unsigned kStepCancelled = ~0u;

void SortNewestFirst(std::vector<CDBBackupRec>& units) {
  SortAndGroupBackupRecs(units);
  // Newest first; of two units of one moment the later one.
  std::stable_sort(units.begin(), units.end(), [](const CDBBackupRec& a, const CDBBackupRec& b) {
    // The comparison is asked both ways; if neither unit comes before the other they share a
    // moment, and the higher ID wins: unit 12 stands before unit 9.
    if (catalog::CompareBackupRecsByDate(a, b)) return true;
    if (catalog::CompareBackupRecsByDate(b, a)) return false;
    return a.unitId > b.unitId;
  });
}

std::string WithSlash(std::string folder) {
  // An empty folder stays empty instead of becoming "/", so Run can still tell that no catalog was
  // given.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

RestoreEngine::RestoreEngine(std::string catalogFolder)
    : catalogFolder_(WithSlash(std::move(catalogFolder))) {}

void RestoreEngine::Help(QWidget* page, UINT command, std::uintptr_t data) const {
  // A help call that has been set replaces the HTML help window altogether.
  if (help_) {
    help_(page, command, data);
    return;
  }
  ui::HtmlHelp(page, app::kHelpFileName, command, data);
}

const QFont& RestoreEngine::GetTitleFont() {
  // Made on the first request and kept, so the returned reference stays good for the engine's
  // lifetime.
  if (!titleFont_) titleFont_ = CreateBoldTitleFont();
  return *titleFont_;
}

void RestoreEngine::LoadBackupList() {
  // Emptied before the query, so a failed one leaves an empty list, not the units of an earlier
  // load.
  backupList_.clear();
  catalog::CLocalDatabase db(catalogFolder_);
  std::vector<CDBBackupRec> units;
  if (catalog::DBGetBackupList(&db, &units) != catalog::kClientOk) return;
  SortNewestFirst(units);
  backupList_ = std::move(units);
}

// An ID that is not in the list leaves the present selection as it was.
void RestoreEngine::SelectUnit(std::int64_t unitId) {
  for (const CDBBackupRec& u : backupList_)
    if (u.unitId == unitId) {
      SetSelection(u);
      return;
    }
}

void RestoreEngine::SetSelection(const CDBBackupRec& unit) {
  // The selection is a copy, so reloading backupList_ does not disturb it, and a new location
  // found for a disc unit changes the copy and not the list. The browse state is reset with it: a
  // disc root belongs to one browsed unit.
  selected_ = unit;
  selection_ = &selected_;
  browsedSelected_ = false;
  discRoot_.clear();
}

RestoreDetails RestoreEngine::Details() const {
  RestoreDetails d;
  if (!selection_) return d;
  const CDBBackupRec& u = *selection_;
  d.name = u.setName;
  // Dates are stored in UTC; the page shows the user's local time.
  FILETIME local;
  const FILETIME utc = u.unitDate.ToFileTime();
  // If the time cannot be converted, the date is left empty and the other details are still filled
  // in.
  if (platform::FileTimeToLocalFileTime(&utc, &local)) FormatFileTimeText(local, d.date);
  d.location = u.location;
  d.thumbnails = resources::LoadString(ThumbnailTextId(u.setType));
  d.fileTypes = resources::LoadString(FileTypesTextId(u.setType));
  // A catalog-only backup holds no files, so its scope is neither shown nor worked out.
  d.scopeShown = (u.setType & BackupSetFlags::kCatalogOnly) == 0;
  d.scope = d.scopeShown ? ScopeText(u) : std::string();
  return d;
}

std::optional<std::string> RestoreEngine::BrowseForDescriptor(QWidget* owner) const {
  ui::FileDialog dialog(true, {}, kDescriptorName,
                        ui::OFN_EXPLORER | ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY,
                        resources::LoadString(kStringDescriptorFilter) + "|*.bkup||", owner);
  if (dialog.DoModal() != ui::IDOK) return std::nullopt;
  return dialog.GetPathName();
}

int RestoreEngine::BrowseBackup(QWidget* owner, std::string& path) {
  const std::optional<std::string> chosen = BrowseForDescriptor(owner);
  // A cancelled dialog and an unreadable descriptor both answer 0, and path is written only on
  // success.
  if (!chosen || !LoadBrowsedDescriptor(*chosen)) return 0;
  path = *chosen;
  return 1;
}

int RestoreEngine::LoadBrowsedDescriptor(const std::string& path) {
  CDBBackupRec read;
  if (ReadDescriptorFile(path, read) != 1) return 0;
  // The unit lies where its descriptor was found, whatever folder it was written to.
  const std::size_t slash = path.rfind('/');
  // "/media/disc/Set1/x.bkup" gives "/media/disc/Set1". A file directly below "/" has its slash at
  // 0 and keeps the recorded location.
  if (slash != std::string::npos && slash > 0) read.location = path.substr(0, slash);
  browsed_ = read;
  SetSelection(browsed_);
  // Set after SetSelection, which clears this flag and discRoot_; the other order would lose both.
  browsedSelected_ = true;
  if (IsOnDiscVolume(read.location)) {
    // The longest matching mount point wins: for "/media/disc/Set1", "/media/disc" is taken over
    // "/", which matches too. It is kept so that the unit can be found again if its disc is later
    // mounted elsewhere.
    const platform::MountPoint* best = nullptr;
    const std::vector<platform::MountPoint> mounts = platform::ListMountPoints();
    for (const platform::MountPoint& m : mounts)
      if (read.location.rfind(m.mountPoint, 0) == 0 &&
          (!best || m.mountPoint.size() > best->mountPoint.size()))
        best = &m;
    if (best) discRoot_ = best->mountPoint;
  }
  return 1;
}

bool RestoreEngine::IsSelectionOnDisc() const {
  if (!selection_) return false;
  // A browsed unit may have been copied away from where it was written, so the volume it lies on
  // now decides; a listed unit goes by its recorded flag.
  if (browsedSelected_) return IsOnDiscVolume(selection_->location);
  return (selection_->setType & BackupSetFlags::kDisc) != 0;
}

bool RestoreEngine::LocateDiscUnit(CDBBackupRec& record) const {
  std::optional<std::string> folder;
  // Three attempts, the surest first: the location as it stands, then the same place below the
  // disc's new mount point if the old one is known, then each tail of the recorded folder. The
  // descriptor is checked in all of them, and the record changes only on success.
  if (CheckUnitDescriptor(record.location, record)) folder = record.location;
  if (!folder && !discRoot_.empty()) folder = maintenance::LocateDiscUnit(record, discRoot_);
  if (!folder) folder = maintenance::LocateDiscUnit(record, {});
  if (!folder) return false;
  record.location = *folder;
  return true;
}

bool RestoreEngine::AskForDisc(CDBBackupRec& record, QWidget* owner, bool skipAllowed) const {
  // Asks nothing when the disc is already in place.
  if (LocateDiscUnit(record)) return true;
  // The dialog's check works on this copy and puts the found folder into it. The caller's record
  // takes it over only after OK, so a cancel leaves the record untouched.
  CDBBackupRec sought = record;
  CInsertDisc prompt(owner);
  prompt.SetDisc(FormatNumberedName(record.setName, UpdateNumber(record)), record.label,
                 skipAllowed);
  prompt.SetDiscCheck([&] { return LocateDiscUnit(sought); });
  if (prompt.DoModal() != ui::IDOK) return false;
  record = sought;
  return true;
}

bool RestoreEngine::FindBackupDisc(QWidget* owner) {
  // Passes the selection itself, so the folder found becomes its location and the later steps read
  // from there.
  return selection_ && AskForDisc(*selection_, owner, false);
}

bool RestoreEngine::CheckSelection(QWidget* owner) {
  if (!selection_) return false;
  // Kept for the disc prompts that UnitReachable may raise while files are being restored.
  owner_ = owner ? owner->window() : nullptr;
  // The user gave up on the disc: nothing more to say.
  if (IsSelectionOnDisc()) return FindBackupDisc(owner);
  // 0 means the folder holds the backup; another value is the string id of the message shown.
  const unsigned rc = VerifyBackupFolder(*selection_);
  if (rc == 0) return true;
  ui::MessageBox(owner, rc, 0, ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

bool RestoreEngine::UnitReachable(std::string& folder, const CDBBackupRec& unit) const {
  // Units on fixed volumes are only checked, without a prompt. A unit counts as on disc by its
  // flag or by where the folder lies now, which covers a set copied to removable media.
  if (!(unit.setType & BackupSetFlags::kDisc) && !IsOnDiscVolume(folder))
    return CheckUnitDescriptor(folder, unit);
  CDBBackupRec found = unit;
  found.location = folder;
  // A unit whose disc the user skips is logged as unreachable.
  if (!AskForDisc(found, owner_, true)) return false;
  // The folder is handed back because the disc may be mounted elsewhere than recorded.
  folder = found.location;
  return true;
}

std::vector<RestoreListEntry> RestoreEngine::NameEntries(int* selected) const {
  std::vector<RestoreListEntry> entries;
  if (selected) *selected = 0;
  // One entry per set. The list runs newest first, so a set's newest unit supplies the name and is
  // the one tested by IsDefault; its older units are skipped before that test.
  for (const CDBBackupRec& u : backupList_) {
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const RestoreListEntry& e) { return e.id == u.setId; }))
      continue;
    entries.push_back({u.setName, u.setId});
    // The index of the entry just added; if several sets qualify, the last one is preselected.
    if (IsDefault(u) && selected) *selected = int(entries.size()) - 1;
  }
  return entries;
}

std::vector<RestoreListEntry> RestoreEngine::DateEntries(std::int64_t setId) {
  std::vector<RestoreListEntry> entries;
  std::vector<std::int64_t> spans;
  const CDBBackupRec* first = nullptr;
  for (const CDBBackupRec& u : backupList_) {
    if (u.setId != setId) continue;
    if (u.span > 0) {
      // Units that share a positive span are one backup spread over several units and get one
      // entry, that of the first met. With spans 0, 7, 7, 0 the list shows three entries; a span
      // of 0 is never merged.
      if (std::find(spans.begin(), spans.end(), u.span) != spans.end()) continue;
      spans.push_back(u.span);
    }
    std::string text;
    FormatFileTimeText(u.unitDate.ToFileTime(), text);
    entries.push_back({text, u.unitId});
    if (!first) first = &u;
  }
  // A set without units falls back to the newest unit of the whole list. Filling the dates thus
  // also changes the selection, and only an empty list leaves it alone.
  if (!first && !backupList_.empty()) first = &backupList_.front();
  if (first) SetSelection(*first);
  return entries;
}

int RestoreEngine::RowCount() const {
  const std::int32_t flags = selection_ ? selection_->setType : 0;
  // Two rows are always there, unpacking and the catalog swap; thumbnails and files add one each
  // unless flag 0x1 or 0x8 drops them. Flags 0 give 4 rows, 0x1 gives 3, 0x9 gives 2.
  return 2 + ((flags & 0x1) ? 0 : 1) + ((flags & 0x8) ? 0 : 1);
}

void RestoreEngine::ShowError(unsigned id) const {
  // Silent once the run is cancelled, so a caller has to show its message before it sets
  // cancelled_.
  if (id != 0 && !cancelled_) ui::MessageBox(nullptr, id, 0, ui::MB_ICONERROR);
}

unsigned RestoreEngine::Unzip(const std::string& folder, RestoreProgress& progress) {
  progress.SetStepIcon(kRowIcons[0], kIconCurrent);
  plugins::AM_PlugIn* plugIn = nullptr;
  std::uint32_t format = 0;
  if (!FindZipArchivePlugIn(&plugIn, &format)) plugIn = nullptr;
  unsigned rc = UnzipCatalogArchive(plugIn, selection_->location + "/" + kCatalogArchiveName,
                                    folder, &progress, kRowIcons[0], cancelled_);
  // Unpacking without an error is not enough: the result must also open as a catalog. The
  // connection is a temporary that closes at the end of this condition, before later steps open
  // their own on the same folder.
  if (rc == 0 && !cancelled_ && !ExclusiveCatalog(folder + "/").open())
    rc = kStringCatalogNotRestored;
  if (rc == 0 && !cancelled_) {
    progress.SetStepIcon(kRowIcons[0], kIconDone);
    return 0;
  }
  progress.SetStepIcon(kRowIcons[0], kIconFailed);
  return cancelled_ ? kStepCancelled : rc;
}

void RestoreEngine::RebindSpecialFolders(const std::string& folder) {
  // Catalog records do not carry the folders of the machine that made the backup; its
  // descriptor does.
  CDBBackupRec& unit = *selection_;
  // Either of the two folders missing is taken as a sign that the record came from the catalog;
  // all five are then read from the descriptor.
  if (SpecialFolderText(unit, SpecialFolder::kDesktop).empty() ||
      SpecialFolderText(unit, SpecialFolder::kMyDocuments).empty()) {
    CDBBackupRec read;
    if (ReadDescriptorFile(unit.location + "/" + kDescriptorName, read) == 1)
      for (SpecialFolder f :
           {SpecialFolder::kDesktop, SpecialFolder::kMyDocuments, SpecialFolder::kMyPictures,
            SpecialFolder::kMyVideo, SpecialFolder::kMyMusic})
        SetSpecialFolderText(unit, f, SpecialFolderText(read, f));
  }
  const DescriptorFolders here = CurrentDescriptorFolders();
  const std::pair<SpecialFolder, const std::string*> folders[] = {
      {SpecialFolder::kDesktop, &here.desktop},
      {SpecialFolder::kMyDocuments, &here.myDocuments},
      {SpecialFolder::kMyPictures, &here.myPictures},
      {SpecialFolder::kMyVideo, &here.myVideo},
      {SpecialFolder::kMyMusic, &here.myMusic}};
  for (const auto& [which, now] : folders) {
    const std::string& then = SpecialFolderText(unit, which);
    // Nothing to rebind when either side is unknown or both name the same folder, compared without
    // regard to case. "/home/old/Desktop" against "/home/new/Desktop" is rebound.
    if (now->empty() || then.empty() || strcasecmp(now->c_str(), then.c_str()) == 0) continue;
    // One connection for each folder, closed before the next is opened. A folder that cannot be
    // rebound does not stop the restore.
    ExclusiveCatalog restored(folder + "/");
    if (restored.open()) catalog::DBRebindSpecialFolder(restored.db(), now->c_str(), then.c_str());
  }
}

unsigned RestoreEngine::RestoreFiles(const std::string& folder, RestoreProgress& progress) {
  const int row = kRowIcons[FileRow()];
  progress.SetStepIcon(row, kIconCurrent);
  // Marks the row as failed and passes the id through, so each early return leaves the right icon.
  const auto failed = [&](unsigned id) {
    progress.SetStepIcon(row, kIconFailed);
    return id;
  };
  // Without a connection on the unpacked catalog not one file can be put back: that is a
  // failed restore, not an empty one.
  ExclusiveCatalog restored(folder + "/");
  if (!restored.open()) return failed(kStringCatalogNotRestored);
  std::vector<CDBBackupRec> units;
  // The units come from the unpacked catalog, not from backupList_, because the file list read
  // below belongs to that catalog.
  if (catalog::DBGetBackupList(restored.db(), &units) != catalog::kClientOk)
    return failed(kStringNoBackupList);
  SortNewestFirst(units);
  RestoreUnits plan;
  if (PlanRestoreUnits(units, *selection_, plan) != 0) return failed(kStringUnitNotFound);
  catalog::CDBIDVector ids;
  for (std::int64_t id : plan.unitIds) ids.Add(id);
  std::vector<CDBJoinBackupAssetRec> items;
  if (catalog::DBGetRestoreAssets(restored.db(), &ids, &items) != catalog::kClientOk)
    return failed(kStringNoFileList);
  const unsigned rc = RestoreItems(
      std::move(items), units, plan,
      [this](std::string& at, const CDBBackupRec& u) { return UnitReachable(at, u); }, log_,
      &progress, cancelled_);
  // A cancel takes precedence over an error code, so no message follows it.
  if (rc != 0 || cancelled_) return failed(cancelled_ ? kStepCancelled : rc);
  progress.SetStepIcon(row, kIconDone);
  return 0;
}

int RestoreEngine::Abort(const std::string& folder) {
  DeleteRestoreFolder(folder);
  return 0;
}

// Works on an unpacked copy beside the live catalog, which is replaced only by DBRestoreCatalog
// near the end. Each exit before that deletes the copy and answers 0; 1 means the catalog was
// swapped.
int RestoreEngine::Run(RestoreProgress& progress) {
  if (!selection_ || catalogFolder_.empty()) return 0;
  const std::string folder = CreateRestoreFolder(catalogFolder_);
  if (folder.empty()) {
    ShowError(kStringCatalogNotRestored);
    return 0;
  }
  if (const unsigned rc = Unzip(folder, progress); rc != 0) {
    // A failed unpacking ends the run as a cancel does, after its message.
    if (rc != kStepCancelled) ShowError(rc);
    cancelled_ = true;
    return Abort(folder);
  }
  // SetPos answers false when the user has cancelled. The comma expression sets the flag and then
  // returns Abort's 0.
  if (!progress.SetPos(0)) return cancelled_ = true, Abort(folder);
  RebindSpecialFolders(folder);
  if (!progress.SetPos(0)) return cancelled_ = true, Abort(folder);
  const std::int32_t flags = selection_->setType;
  // A thumbnail failure is only logged and the restore goes on; a cancel ends it. A failure of the
  // file step below ends the run.
  if (!(flags & 0x1) && !RestoreThumbnailTables(selection_->location, folder, &progress,
                                                kRowIcons[ThumbnailRow()], cancelled_)) {
    if (cancelled_) return Abort(folder);
    log_.AddThumbnailFailure();
  }
  if (!(flags & 0x8)) {
    const unsigned rc = RestoreFiles(folder, progress);
    if (rc != 0) {
      if (rc != kStepCancelled) ShowError(rc);
      cancelled_ = true;
      return Abort(folder);
    }
  }
  // From here the sheet's cancel is off, since the swap must not be broken off; the check after it
  // catches a cancel made just before.
  progress.DisableSheetCancel();
  if (!progress.SetPos(0)) return cancelled_ = true, Abort(folder);
  const int row = kRowIcons[CatalogRow()];
  progress.SetStepIcon(row, kIconCurrent);
  progress.SetRange(0, 1);
  catalog::CLocalDatabase live(catalogFolder_);
  // The swap is asked of the live catalog's own handle, with the unpacked folder as its source. It
  // runs after the file step, whose connection on that folder is closed by then.
  if (catalog::DBRestoreCatalog(&live, (folder + "/").c_str()) != catalog::kClientOk) {
    ui::MessageBox(nullptr, kStringSwapFailed);
    progress.SetStepIcon(row, kIconFailed);
    return Abort(folder);
  }
  // The log is written only after a successful swap, and errorLogPath_ is set only if something
  // was logged.
  if (log_.HasErrors()) errorLogPath_ = log_.Write();
  restored_ = true;
  progress.SetPos(1);
  progress.SetStepIcon(row, kIconDone);
  return 1;
}

}  // namespace maintenance
