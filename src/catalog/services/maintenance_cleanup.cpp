// The maintenance service's upkeep of a catalog: the optimisation run, the orphan check with
// the removal of what it found, the clean-up of folder trees and the assets on photo discs.
#include <memory>
#include <string>
#include <vector>

#include "catalog/services/asset_interface.h"
#include "catalog/services/folder_assets.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "platform/text_case.h"
#include "resources/strings.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// Step numbers of the optimisation run.
enum Step : int { kStepPack = 1, kStepPackMemos, kStepCompactThumbnails, kStepReindex };

// The live assets under "Local" roots, in asset ID order, each with its native full path.
// Folders are looked up once each: many assets share one.
class LocalAssetWalk {
 public:
  // The table objects are kept by reference and must outlive the walk. One object serves Count and
  // Run in turn, so the paths and root answers cached in the first pass serve the second as well.
  LocalAssetWalk(CDBConnectionCore* core, CDBAssetTable& assets, CDBFolderTable& folders)
      : assets_(assets), folders_(folders), paths_(core) {}

  // How many assets the walk gives.
  int Count(std::int64_t& total) {
    // Counting goes through the same filter as Run, so the total leaves out deleted records and
    // folders outside the local roots.
    total = 0;
    return Walk([&](std::int64_t) {
      ++total;
      return kDbOk;
    });
  }

  // Each asset's entry handed to `take`, which answers a code; the first failure ends it.
  template <class Take>
  int Run(Take take) {
    // Walk calls this with the asset table standing on the current record, which is why the ID,
    // type and name can be read straight from it. `take` must not move that table, because the
    // next Skip goes on from its position.
    return Walk([&](std::int64_t folderId) {
      auto entry = std::make_unique<CDBOrphanAssetCheckRec>();
      if (const int rc = paths_.GetPath(folderId, entry->fullPath); rc != kDbOk) return rc;
      entry->assetId = assets_.GetInt64(CDBAssetTable::kIdColumn);
      entry->isFolder = assets_.GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType;
      // A folder entry is named like its folder row, in the stored form.
      const std::string name = assets_.GetString("NAME");
      // An entry with the root folder's name adds nothing, so its path stays that of the folder.
      // Other names are appended directly to the folder path, with no separator put in here.
      if (name != folder_path::kRootFolderName)
        entry->fullPath += entry->isFolder
                               ? folder_path::UnescapeName(folder_path::NativeFileName(name))
                               : folder_path::NativeFileName(name);
      return take(std::move(entry));
    });
  }

 private:
  template <class Each>
  int Walk(Each each) {
    xbase::Table* t = assets_.GetDataHandle();
    if (!t) return kDbNotOpen;
    if (const int m = assets_.MapResult(t->SelectTag(kIdNdTag)); m != kDbOk) return m;
    int rc = t->Top();
    for (; rc == 0 && !t->Eof(); rc = t->Skip()) {
      // `continue` still runs the Skip in the loop header, so a deleted record is passed over
      // without ending the walk.
      if (t->Deleted()) continue;
      const std::int64_t folderId = assets_.GetInt64("FOLDER_ID");
      if (!IsLocal(folderId)) continue;
      if (const int r = each(folderId); r != kDbOk) return r;
    }
    // Reaching the end of the table, or finding it empty at Top, is the normal way out and counts
    // as success. Other table codes are translated to the catalog's own by MapResult.
    return rc == 0 || rc == xbase::kEof ? kDbOk : assets_.MapResult(rc);
  }

  bool IsLocal(std::int64_t folderId) {
    auto it = local_.find(folderId);
    // The answer is remembered for false as well as true, so a folder off the local roots is not
    // looked up again for its next asset.
    if (it == local_.end()) it = local_.emplace(folderId, folders_.IsOnLocalRoot(folderId)).first;
    return it->second;
  }

  CDBAssetTable& assets_;
  CDBFolderTable& folders_;
  FolderPathCache paths_;
  std::map<std::int64_t, bool> local_;
};

// An entry into `map` unless the map holds its asset already.
void AddEntry(OrphanAssetCheckMap& map, std::unique_ptr<CDBOrphanAssetCheckRec> entry) {
  const std::int64_t id = entry->assetId;
  // Ownership passes to the map only when Add accepts the entry. A refused duplicate stays with
  // the unique_ptr and is freed on return.
  if (map.Add(id, entry.get())) entry.release();
}

}  // namespace

void DeleteOrphanAssetCheckMap(void* map) {
  // A queue carries its payload as void*, so the cast has to name exactly the type the orphan
  // check posts. Deleting the map frees its entries too.
  delete static_cast<OrphanAssetCheckMap*>(map);
}

// ---------------------------------------------------------------- optimisation

int CDBMaintenanceInterface::OptimizeDB(std::int32_t flags, QueryResultQueue* queue) {
  // One reporter for the whole run: its steps carry "<step>,<text>", and it posts the final
  // message as it goes out of scope.
  ResultQueueProgress report(queue);
  // Compaction is accepted only together with a pack: flags 0x4 alone give kDbInvalidArg, while
  // 0x6 runs steps 1, 2 and 3. This is tested before any table is touched.
  int rc = (flags & kOptimizeCompact) && !(flags & kOptimizePack) ? kDbInvalidArg : kDbOk;
  if (rc == kDbOk) rc = CheckExclusive();
  CDBCatalog* catalog = GetCatalog();
  if (rc == kDbOk && !catalog) rc = kDbNotOpen;
  if (rc == kDbOk && (flags & kOptimizePack)) rc = catalog->PackAllTables(kStepPack, &report);
  if (rc == kDbOk && (flags & kOptimizeCompact))
    rc = catalog->PackAllMemos(kStepPackMemos, &report);
  if (rc == kDbOk && (flags & kOptimizeCompact))
    rc = catalog->CompressThumbnails(kStepCompactThumbnails, &report);
  if (rc == kDbOk) {
    // Flags 0x1 reindex here. Flags 0x3 have packed already and take the other branch, as do flags
    // 0, which do no table work and just report the step.
    if ((flags & kOptimizeReindex) && !(flags & kOptimizePack)) {
      rc = catalog->ReindexAllTables(kStepReindex, &report);
    } else {
      // A pack rebuilt the indexes already: the step is only reported.
      if (!report.SetText(JobText(kStepReindex, resources::LoadString(kTextDone))))
        rc = kDbCancelled;
      report.Finish();
    }
  }
  // The status has to be set before the function returns, since the reporter posts its final
  // message when it is destroyed, after the return value has been worked out.
  if (rc != kDbOk) report.SetFinalStatus(rc);
  return FinishResult(core_, rc, "OptimizeDB");
}

// ---------------------------------------------------------------- orphans

int CDBMaintenanceInterface::GetOrphanAssetCheckRecMap(OrphanAssetCheckMap* map,
                                                       QueryResultQueue* queue) {
  // Either destination is enough. If both are given the queue wins and the caller's map is left
  // untouched.
  int rc = CheckArgument(map || queue);
  CDBAssetTable* assets = nullptr;
  CDBFolderTable* folders = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  if (rc != kDbOk) {
    // A reader waiting on the queue gets its final message even when the check fails before the
    // walk begins.
    if (queue) queue->Insert(nullptr, rc, 100);
    return FinishResult(core_, rc, "GetOrphanAssetCheckRecMap");
  }
  LocalAssetWalk walk(core_, *assets, *folders);
  if (!queue) {
    rc = walk.Run([&](std::unique_ptr<CDBOrphanAssetCheckRec> entry) {
      AddEntry(*map, std::move(entry));
      return kDbOk;
    });
    return FinishResult(core_, rc, "GetOrphanAssetCheckRecMap");
  }

  // Asynchronous: maps of their own, posted as they fill; each posted map is the reader's.
  std::int64_t total = 0;
  // This first full pass only supplies the divisor for the percentages; the second pass builds the
  // entries.
  rc = walk.Count(total);
  auto batch = std::make_unique<OrphanAssetCheckMap>();
  std::int64_t walked = 0;
  if (rc == kDbOk) {
    rc = walk.Run([&](std::unique_ptr<CDBOrphanAssetCheckRec> entry) {
      ++walked;
      AddEntry(*batch, std::move(entry));
      if (batch->GetCount() < kOrphanBatchSize) return kDbOk;
      // With 120 assets the first full batch posts 5000 / 120 = 41 percent and the second 10000 /
      // 120 = 83. Should the second pass meet more assets than were counted, `walked` becomes the
      // divisor and the result stays at 100 or below.
      const auto percent =
          int(std::uint64_t(walked) * 100 / std::uint64_t(total > walked ? total : walked));
      // Zero means the queue refused the map, which therefore still belongs to `batch` and is
      // freed here. After an accepted post, release() merely forgets the pointer and does not
      // touch the map, which the reader may already be using.
      if (queue->Insert(batch.get(), 0, percent) == 0) return kDbCancelled;
      batch.release();
      batch = std::make_unique<OrphanAssetCheckMap>();
      return kDbOk;
    });
  }
  if (rc == kDbOk) {
    // The last map is posted even if it is empty, because it carries the done status. Exactly 100
    // distinct assets give two full maps and then an empty one.
    if (queue->Insert(batch.get(), kQueryStatusDone, 100) == 0)
      rc = kDbCancelled;
    else
      batch.release();
  } else if (rc != kDbCancelled) {
    // The final failure message has no map, and a partly filled batch is dropped. After a cancel
    // nothing more is posted.
    queue->Insert(nullptr, rc, 100);
  }
  return FinishResult(core_, rc, "GetOrphanAssetCheckRecMap");
}

int CDBMaintenanceInterface::FolderOfEntry(std::int64_t entryId, std::int64_t& folderId) {
  folderId = 0;
  CDBAssetTable* assets = nullptr;
  CDBFolderTable* folders = nullptr;
  int rc = GetTable(TableSlot::kAsset, assets);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  CDBAssetRec entry;
  if (rc == kDbOk)
    rc = assets->GetRecord(entryId, asset_column::kFolder | asset_column::kName, nullptr, entry,
                           true);
  // A folder entry and its folder row are linked by parent and name: an entry "Trip" in folder 7
  // leads to the child of folder 7 called "Trip".
  if (rc == kDbOk) rc = folders->FindChild(entry.folderId, entry.name, folderId);
  // Not found becomes success, so callers must test the folder ID for 0 before using it.
  return rc == kDbNotFound ? kDbOk : rc;
}

int CDBMaintenanceInterface::RemoveFolderEntries(const std::int64_t* ids, std::int32_t count) {
  CDBAssetInterface* assetService = core_->GetAssetInterface();
  CDBFolderInterface* folderService = core_->GetFolderInterface();
  if (!assetService || !folderService) return kDbNotOpen;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t folderId = 0;
    if (const int rc = FolderOfEntry(ids[i], folderId); rc != kDbOk) return rc;
    if (folderId == 0) continue;  // the entry or its folder is gone: the entry stays
    // The folder goes before its entry because the entry is what leads to the folder. If this
    // delete fails, the entry is still there for another attempt.
    int rc = folderService->DeleteFolder(folderId, true);
    if (rc == kDbOk) rc = assetService->DeleteAsset(ids[i]);
    if (rc != kDbOk && rc != kDbNotFound) return rc;
  }
  return kDbOk;
}

int CDBMaintenanceInterface::RemoveOrphans(const std::int64_t* folderEntryIds,
                                           std::int32_t folderEntryCount,
                                           const std::int64_t* assetIds, std::int32_t assetCount) {
  int rc = CheckExclusive();
  // A null asset array is accepted when the count is 0, which allows a call that removes only
  // folder entries.
  if (rc == kDbOk && assetCount > 0) rc = CheckPointer(assetIds);
  CDBAssetInterface* assetService = core_ ? core_->GetAssetInterface() : nullptr;
  if (rc == kDbOk && !assetService) rc = kDbNotOpen;
  for (std::int32_t i = 0; rc == kDbOk && i < assetCount; ++i) {
    rc = assetService->DeleteAsset(assetIds[i]);
    // Resetting the code keeps the loop going, since its condition stops at anything but kDbOk.
    if (rc == kDbNotFound) rc = kDbOk;
  }
  if (rc == kDbOk && folderEntryIds) rc = RemoveFolderEntries(folderEntryIds, folderEntryCount);
  if (rc == kDbOk) Notify(kChangedOrphansRemoved);
  return FinishResult(core_, rc, "RemoveOrphans");
}

int CDBMaintenanceInterface::RemoveFolderContents(const std::int64_t* folderEntryIds,
                                                  std::int32_t count) {
  int rc = CheckExclusive();
  CDBAssetTable* assets = nullptr;
  CDBFolderTable* folders = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  for (std::int32_t i = 0; rc == kDbOk && folderEntryIds && i < count; ++i) {
    std::int64_t folderId = 0;
    rc = FolderOfEntry(folderEntryIds[i], folderId);
    // On a failure `continue` leaves the loop through its condition, while a missing folder just
    // moves on to the next entry.
    if (rc != kDbOk || folderId == 0) continue;
    foundation::CollectionClass<CDBFolderRec> tree;
    rc = folders->GetDescendants(folderId, tree);
    // A folder whose assets could not all go is a failure too, never reported as done.
    for (CDBFolderRec* f = tree.GetFirst(); rc == kDbOk && f; f = tree.GetNext())
      rc = assets->RemoveFolderContents(f->id, true, true);
  }
  // A null or empty list also ends here with kDbOk, so the change is announced even though nothing
  // was emptied.
  if (rc == kDbOk) Notify(kChangedOrphansRemoved);
  return FinishResult(core_, rc, "RemoveFolderContents");
}

// ---------------------------------------------------------------- photo discs

int CDBMaintenanceInterface::GetPhotoDiscAssetIDs(std::map<std::int64_t, std::int64_t>* out) {
  int rc = CheckPointer(out);
  CDBAssetTable* assets = nullptr;
  CDBFolderTable* folders = nullptr;
  CDBFolderRootTable* roots = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolderRoot, roots);
  foundation::CollectionClass<CDBFolderRootRec> list;
  if (rc == kDbOk) rc = roots->GetRootList(&list, false);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetPhotoDiscAssetIDs");

  std::vector<std::int64_t> tops;
  for (const CDBFolderRootRec* r = list.GetFirst(); r; r = list.GetNext()) {
    // The root type is compared without regard to case, and roots of other types are skipped.
    if (!platform::EqualsNoCase(r->rootType, kRootTypePhotoDisc)) continue;
    std::int64_t top = 0;
    rc = folders->SeekParent(r->id, top);
    if (rc == kDbOk) tops.push_back(top);
  }
  CDBIDVector tree;
  for (std::int64_t top : tops) {
    CDBIDVector below;
    rc = folders->GetChildren(top, below);
    if (rc == kDbOk) tree.AddArray(below.Ids().data(), int(below.Ids().size()));
  }
  // With no folders gathered there is nothing to query, and `out` keeps what it held.
  if (tree.GetCount() == 0) return FinishResult(core_, rc, "GetPhotoDiscAssetIDs");
  std::vector<std::int64_t> ids;
  rc = AssetIDsInFolders(core_, *assets, tree, kLiveAssetsQuery, ids);
  // Results are added to the caller's map without clearing it first; asset 42 becomes the pair 42,
  // 42, and a key already present keeps its old value.
  for (std::int64_t id : ids) out->emplace(id, id);
  return FinishResult(core_, rc, "GetPhotoDiscAssetIDs");
}

}  // namespace catalog
