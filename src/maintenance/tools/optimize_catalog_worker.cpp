// The optimise: with orphan removal, the orphan check read on an optimized connection, then the
// removal on an exclusive one; with optimise, the compaction in its three steps.
#include "maintenance/tools/optimize_catalog_worker.h"

#include <filesystem>
#include <system_error>

#include "catalog/client/db_entry_points.h"
#include "maintenance/exclusive_catalog.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"

namespace maintenance {

namespace {

namespace fs = std::filesystem;

constexpr unsigned kStepFileList = 6152, kStepChecking = 6147, kStepRemoving = 6148;
constexpr std::uint32_t kOptimizedReading = 3;
constexpr int kOptimizeAll = 7;

void PostStep(RequestMeeting& meeting, unsigned stringId, StepState state) {
  const int row = meeting.StepRow(stringId);
  if (row >= 0) meeting.Target().Post(ProgressEvent::Step(row, state));
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Whether `path` is `prefix` or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& prefix) {
  if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

// The root whose path holds the record's path: its mount point at the time it was catalogued.
const catalog::CDBFolderRootRec* RootOf(const OrphanCheck& check, const std::string& path) {
  const catalog::CDBFolderRootRec* found = nullptr;
  for (const auto& root : check.roots)
    if (IsAtOrBelow(path, root.name) && (!found || root.name.size() > found->name.size()))
      found = &root;
  return found;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The volume the folder lies on now is the one its root stands for; else the root's volume
// is not mounted (or another volume is mounted in its place) and its files are offline.
bool RootIsMounted(const catalog::CDBFolderRootRec& root, const std::string& folder) {
  catalog_ids::Volume volume;
  if (!catalog_ids::VolumeForPath(folder, volume)) return false;
  const std::string key = catalog_ids::RootKey(root);
  return !key.empty() && key == volume.key;
}

// The folder that held the file exists and is no archive: a file missing from an archive's
// listing, or from a folder that is itself gone, is left to the folder's own removal.
bool ParentFolderHolds(const OrphanCheck& check, const std::string& path,
                       const std::string& folder) {
  if (!IsDirectory(folder)) return false;
  if (!check.hub) return true;
  DirEntryRefCountPtr item = check.hub->GetItem(path);
  if (!item) return true;
  const FolderPtr parent = item->GetParentFolder();
  return !parent || !parent->IsArchiveFolder();
}

}  // namespace

bool IsOrphanedRecord(const OrphanCheck& check, const catalog::CDBOrphanAssetCheckRec& record) {
  const std::string& path = record.fullPath;
  if (path.empty() || path.front() != '/' || Exists(path)) return false;
  const catalog::CDBFolderRootRec* root = RootOf(check, path);
  if (!root) return false;
  const std::string folder = ParentOf(path);
  if (folder.empty() || !RootIsMounted(*root, folder)) return false;
  return ParentFolderHolds(check, path, folder);
}

std::int32_t OrphanCheckCallback(void* context, const catalog::AsyncQueryStatus* status,
                                 void* payload, std::int32_t count, const char* /*text*/,
                                 std::int32_t done) {
  auto& check = *static_cast<OrphanCheck*>(context);
  auto* rows = static_cast<catalog::CDBOrphanAssetCheckRec*>(payload);
  RequestMeeting& meeting = check.meeting;
  if (status->code == catalog::kClientOk) {
    for (std::int32_t i = 0; rows && i < count; ++i) {
      const catalog::CDBOrphanAssetCheckRec& record = rows[i];
      if (IsOrphanedRecord(check, record))
        (record.isFolder ? check.folderEntries : check.assets).push_back(record.assetId);
      meeting.Target().Post(ProgressEvent::Text(record.fullPath));
    }
    meeting.Target().Post(ProgressEvent::Text({}, status->progress));
  } else {
    meeting.Store(status->code);
  }
  delete[] rows;
  if (done || status->code != catalog::kClientOk) meeting.End();
  return 0;
}

namespace {

// Reads the orphan check on an optimized connection; false when that connection could not be
// opened.
bool ReadOrphans(const std::string& folder, OrphanCheck& check, int& result) {
  catalog::CLocalDatabase db(folder);
  std::int32_t ticket = 0;
  if (catalog::DBOpenOptimizedConnection(&db, kOptimizedReading, &ticket) != catalog::kClientOk)
    return false;
  db.SetTicket(ticket);
  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t rootCount = 0;
  result = catalog::DBGetFolderRootList(&db, &roots, &rootCount);
  for (std::int32_t i = 0; roots && i < rootCount; ++i) check.roots.push_back(roots[i]);
  delete[] roots;
  if (result == catalog::kClientOk) {
    RequestMeeting& meeting = check.meeting;
    meeting.Begin();
    result = meeting.WaitFor(catalog::DBAsyncGetOrphanAssetCheckRecMap(
        new catalog::CLocalDatabase(db), &OrphanCheckCallback, &check));
  }
  catalog::DBCloseOptimizedConnection(&db);
  return true;
}

}  // namespace

std::vector<unsigned> OptimizeStepRows(MaintenanceWizardData& data) {
  static constexpr unsigned kOrphanRows[] = {kStepFileList, kStepChecking, kStepRemoving};
  static constexpr unsigned kOptimizeRows[] = {6150, 6151, 6321};
  // Built from whole arrays: an insertion into an empty vector makes the optimiser of a
  // release build warn of an overflow that cannot happen.
  std::vector<unsigned> rows;
  rows.reserve(6);
  if (data.removeOrphans) rows.assign(std::begin(kOrphanRows), std::end(kOrphanRows));
  if (data.optimize)
    for (unsigned row : kOptimizeRows) rows.push_back(row);
  data.stepRows.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) data.stepRows[rows[i]] = int(i);
  return rows;
}

int OptimizeCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting) {
  MaintenanceProgressTarget& page = meeting.Target();
  std::string folder = data.catalogFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  int result = catalog::kClientOk;

  OrphanCheck check{meeting, data.hub, {}, {}, {}};
  if (StepStopped(data, meeting)) return 1;
  if (data.removeOrphans) {
    page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
    page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));
    PostStep(meeting, kStepFileList, StepState::kRunning);
    if (!ReadOrphans(folder, check, result)) {
      data.status = kMaintenanceFailed;
      return 1;
    }
  }
  ExclusiveCatalog exclusive(folder);
  if (data.removeOrphans) {
    page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
    page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
  }
  if (!exclusive.open()) {
    if (data.removeOrphans) PostStep(meeting, kStepFileList, StepState::kFailed);
    data.status = kMaintenanceFailed;
    return 1;
  }
  if (data.removeOrphans) {
    // A check that failed or was cancelled removes nothing: its lists are not whole.
    PostStep(meeting, kStepFileList,
             result == catalog::kClientOk ? StepState::kDone : StepState::kFailed);
    if (result == catalog::kClientOk && !StepStopped(data, meeting)) {
      PostStep(meeting, kStepChecking, StepState::kRunning);
      PostStep(meeting, kStepChecking, StepState::kDone);
      PostStep(meeting, kStepRemoving, StepState::kRunning);
      if (!check.folderEntries.empty() || !check.assets.empty())
        result = catalog::DBRemoveOrphans(exclusive.db(), check.folderEntries.data(),
                                          std::int32_t(check.folderEntries.size()),
                                          check.assets.data(), std::int32_t(check.assets.size()));
      PostStep(meeting, kStepRemoving,
               result == catalog::kClientOk ? StepState::kDone : StepState::kFailed);
    }
  }
  if (result == catalog::kClientOk && data.optimize && !StepStopped(data, meeting)) {
    meeting.Begin();
    meeting.phaseText.clear();
    result = meeting.WaitFor(catalog::DBAsyncOptimizeDB(
        exclusive.NewRequestHandle(), &OptimizeStepCallback, &meeting, kOptimizeAll));
  }
  if (result != catalog::kClientOk) data.status = kMaintenanceFailed;
  return 1;
}

}  // namespace maintenance
