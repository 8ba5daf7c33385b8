// The maintenance service's backup sets: their units and the assets each unit holds, what a
// full or incremental backup of a set copies and how many bytes that is, what a restore
// copies back, and the folder roots a restore on another machine needs.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/services/catalog_files.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/services/thumbnail_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/tables/backup_tables.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/temp_id_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "platform/text_case.h"
#include "platform/volumes.h"
#include "xbase/codes.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using RootList = foundation::CollectionClass<CDBFolderRootRec>;

// The asset types a set's type word selects, by their names.
struct SelectedType {
  std::int32_t bit;
  const char* name;
};
// BackupFileTypes takes an asset type when its name equals one of these, ignoring case, and the
// bit beside that name is set in the type word. An asset type with another name is never selected,
// so a new kind needs a row here.
constexpr SelectedType kSelectedTypes[] = {
    {kBackupImages, "Image"}, {kBackupMedia, "Media"}, {kBackupArchives, "Archive"}};

// `sorted` must be in ascending order, or the binary search may miss an ID that is there.
// Duplicates do no harm.
bool Contains(const std::vector<std::int64_t>& sorted, std::int64_t id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

// The live roots of the list that `keep` takes.
template <class Keep>
std::vector<const CDBFolderRootRec*> RootsWhere(RootList& roots, Keep keep) {
  // The pointers lead into `roots`, so the list must outlive the result and stay unchanged. The
  // walk uses the list's own GetFirst and GetNext position, so `keep` must not walk the same list;
  // callers can loop over the result without disturbing that position.
  std::vector<const CDBFolderRootRec*> out;
  for (const CDBFolderRootRec* r = roots.GetFirst(); r; r = roots.GetNext())
    if (keep(*r)) out.push_back(r);
  return out;
}

// A match on either the name or the system path is enough, ignoring case. When several roots
// match, the first in list order wins; null means none does.
const CDBFolderRootRec* RootNamed(RootList& roots, const std::string& name) {
  const auto found = RootsWhere(roots, [&](const CDBFolderRootRec& r) {
    return platform::EqualsNoCase(r.name, name) || platform::EqualsNoCase(r.systemPath, name);
  });
  return found.empty() ? nullptr : found.front();
}

// The stored path of a native path below its volume's root ("\" for the root itself).
std::string StoredBelowVolume(const std::string& path, const platform::Volume& volume) {
  // The path starts with the volume's share path, followed by what lies below the mount point.
  // With share path "photos", mount point "/mnt/nas" and path "/mnt/nas/a/b", `rest` becomes
  // "photos/a/b" and the parts are photos, a and b. A mount point of "/" takes the whole path,
  // since cutting one character would lose the slash and run the share path into the first folder
  // name. A path equal to the mount point adds nothing.
  std::string rest = volume.sharePath;
  if (volume.mountPoint == "/")
    rest += path;
  else if (path.size() > volume.mountPoint.size())
    rest += path.substr(volume.mountPoint.size());
  std::vector<std::string> parts;
  folder_path::SplitNative("/" + rest, parts);
  return folder_path::StoredFromParts(parts);
}

// Where the catalog keeps a native absolute path: the root and the stored path below it.
// A path on a network volume belongs to its server's root; any other to the catalog root
// whose name is the longest whole-component prefix of it ("/media/a" never takes
// "/media/ab"). kDbNotFound when no root holds it.
int LocateNativePath(const std::string& path, RootList& roots, std::int64_t& rootId,
                     std::string& stored) {
  platform::Volume volume;
  // Only a volume that is both found and remote takes this branch. A path whose volume cannot be
  // determined goes on to the search by root name below.
  if (platform::VolumeOfPath(path, platform::ListMountPoints(), volume) &&
      volume.type == platform::kVolumeRemote) {
    const CDBFolderRootRec* root = RootNamed(roots, volume.systemPath);
    if (!root) return kDbNotFound;
    rootId = root->id;
    stored = StoredBelowVolume(path, volume);
    return kDbOk;
  }
  std::vector<std::string> parts;
  if (!folder_path::SplitNative(path, parts)) return kDbBackupState;
  // Only roots named by an absolute native path can be a prefix of `path`. `names` is filled in
  // the order of `local`, so the index `best` is valid in both.
  const auto local = RootsWhere(
      roots, [](const CDBFolderRootRec& r) { return !r.name.empty() && r.name.front() == '/'; });
  std::vector<std::string> names;
  for (const CDBFolderRootRec* r : local) names.push_back(r->name);
  const int best = folder_path::LongestRoot(parts, names);
  if (best < 0) return kDbNotFound;
  std::vector<std::string> rootParts;
  folder_path::SplitNative(names[std::size_t(best)], rootParts);
  rootId = local[std::size_t(best)]->id;
  // The components of the root are skipped and the rest is stored. For "/media/a/pics/x" under the
  // root "/media/a", `rootParts` has two entries, so the stored path is made of pics and x.
  stored = folder_path::StoredFromParts(parts, rootParts.size());
  return kDbOk;
}

// The folder of a stored path below a root: its root folder for "\".
int FolderOfStoredPath(CDBFolderTable& folders, std::int64_t rootId, const std::string& stored,
                       std::int64_t& folderId) {
  // The root folder has no components to look up, so it is sought by the ID of its root. Other
  // paths are resolved component-wise by the folder table's own search, whose `created` answer is
  // not needed here.
  if (stored == folder_path::kRootFolderName) return folders.SeekParent(rootId, folderId);
  bool created = false;
  return folders.FindByPath(rootId, stored, false, false, created, folderId, nullptr);
}

// The IDs of the live assets related to both ID sets, with each one's "FTMODIFIED".
int AssetsOfFoldersAndTypes(CDBConnectionCore* core, CDBAssetTable& assets,
                            const CDBIDVector& folders, const CDBIDVector& fileTypes,
                            std::vector<std::pair<std::int64_t, DBDateTime>>& out) {
  // Both ID lists are loaded into temporary tables so that the asset table can be related to them.
  // They are declared before the relation and so destroyed after it, which keeps the tables it
  // refers to alive for its whole life.
  CDBTempIDTable folderSet(core), typeSet(core);
  int rc = folderSet.Create();
  if (rc == kDbOk) rc = folderSet.AddIDs(folders);
  if (rc == kDbOk) rc = typeSet.Create();
  if (rc == kDbOk) rc = typeSet.AddIDs(fileTypes);
  if (rc != kDbOk) return rc;
  xbase::Table* a = assets.GetDataHandle();
  if (!a || !folderSet.GetDataHandle() || !typeSet.GetDataHandle()) return kDbNotOpen;
  if (const int m = assets.MapResult(a->SelectTag(kIdNdTag)); m != kDbOk) return m;
  xbase::Relation relation(*a);
  // An asset must match exactly in both tables: kSkip drops a row that has no partner. With
  // folders {3, 4} and file types {7}, an asset in folder 3 of type 8 is left out. A negative
  // slave number is an error code, so it goes through MapResult.
  for (auto [table, column] : {std::pair{&folderSet, "FOLDER_ID"}, {&typeSet, "FILE_TP_ID"}}) {
    const int slave = relation.AddSlave(-1, *table->GetDataHandle(), column, CDBTempIDTable::kTag,
                                        xbase::RelationType::kExact, xbase::RelationMissing::kSkip);
    if (slave < 0) return assets.MapResult(slave);
  }
  if (const int m = assets.MapResult(relation.SetQuery(".NOT. DELETED()")); m != kDbOk) return m;
  // Top and Skip give 0 while they stand on a row. Reaching the end is the normal way out, even at
  // once when no row matches; any other code is an error, and `out` then keeps the rows read
  // before it.
  int step = relation.Top();
  for (; step == 0; step = relation.Skip(1)) {
    DBDateTime modified;
    assets.GetDateTime(modified, "FTMODIFIED");
    out.emplace_back(assets.GetInt64(CDBAssetTable::kIdColumn), modified);
  }
  return step == xbase::kEof ? kDbOk : assets.MapResult(step);
}

// The volume as a new folder root of the catalog; its ID into `rootId`.
int AddVolumeRoot(CDBFolderInterface& folders, const platform::Volume& volume,
                  std::int64_t& rootId) {
  CDBFolderRootRec rec;
  // The name and the system path get the same text, so RootNamed finds this root again by the
  // `systemPath` of the volume.
  rec.name = rec.systemPath = volume.systemPath;
  rec.discId = volume.serialText;
  rec.rootType = volume.type;
  rec.catalogRootPath = volume.catalogRootPath;
  std::int64_t rootFolder = 0;
  const int rc = folders.AddFolderRoot(&rec, &rootFolder);
  // AddFolderRoot fills in `rec.id`, so it is read only after success; on failure `rootId` keeps
  // its old value.
  if (rc == kDbOk) rootId = rec.id;
  return rc;
}

}  // namespace

// ---------------------------------------------------------------- sets and units

int CDBMaintenanceInterface::GetBackupList(std::vector<CDBBackupRec>* out) {
  return OnTable<CDBBackupUnitTable>("CDBMaintenanceInterface::GetBackupList", out, kReads,
                                     TableSlot::kBackupUnit, [&](CDBBackupUnitTable& units) {
                                       // The callback returns false to end the walk at the first
                                       // unreadable row. Its code is kept in `read`, because the
                                       // walk reports only its own failures; an error of the walk
                                       // takes precedence. Records read before a failure stay in
                                       // `out`.
                                       int read = kDbOk;
                                       const int walked = units.ForEachWhere("", [&] {
                                         CDBBackupRec rec;
                                         read = units.ReadRecord(rec);
                                         if (read == kDbOk) out->push_back(rec);
                                         return read == kDbOk;
                                       });
                                       return walked != kDbOk ? walked : read;
                                     });
}

int CDBMaintenanceInterface::AddBackupUnit(std::int64_t unitId, CDBBackupRec* rec) {
  return OnTable<CDBBackupUnitTable>(
      "CDBMaintenanceInterface::AddBackupUnit", rec, kWrites, TableSlot::kBackupUnit,
      [&](CDBBackupUnitTable& units) { return units.AddRecord(unitId, *rec); }, {kDbNotFound});
}

int CDBMaintenanceInterface::RemoveBackupUnit(std::int64_t unitId) {
  return OnTables<CDBBackupUnitTable, CDBJoinBackupAssetTable, CDBBackupRootTable>(
      "CDBMaintenanceInterface::RemoveBackupUnit", true, kWrites,
      {TableSlot::kBackupUnit, TableSlot::kJoinBackupAsset, TableSlot::kBackupRoot},
      [&](CDBBackupUnitTable& units, CDBJoinBackupAssetTable& joins, CDBBackupRootTable& sets) {
        // RemoveUnit also reports the set the unit belonged to, which the later steps need once
        // the unit is gone.
        std::int64_t setId = 0;
        int rc = units.RemoveUnit(unitId, setId);
        if (rc == kDbOk) rc = joins.RemoveUnitRows(unitId);
        if (rc == kDbOk && setId > 0) {
          // The remaining units are counted after the removal, so the set goes with its last unit.
          // If set 7 has units 11 and 12, removing 11 leaves one and keeps the set; removing 12
          // then leaves none and deletes it.
          CDBIDVector others;
          rc = units.GetUnitIDsOfRoot(setId, &others);
          if (rc == kDbOk && others.GetCount() == 0) {
            rc = sets.DeleteByID(setId);
            if (rc == kDbOk) rc = sets.Flush();
          }
        }
        return rc;
      },
      {kDbNotFound});
}

int CDBMaintenanceInterface::AddBackupAssetInfo(std::int64_t unitId,
                                                const std::vector<CDBJoinBackupAssetRec>* assets) {
  return OnTable<CDBJoinBackupAssetTable>("CDBMaintenanceInterface::AddBackupAssetInfo", assets,
                                          kWrites, TableSlot::kJoinBackupAsset,
                                          [&](CDBJoinBackupAssetTable& joins) {
                                            // The flush runs only after a successful append, and
                                            // its code becomes the result, so a failed write
                                            // reaches the caller.
                                            const int rc = joins.AddRecords(unitId, *assets);
                                            return rc == kDbOk ? joins.Flush() : rc;
                                          });
}

int CDBMaintenanceInterface::AddBackupSpanDiscID(std::int64_t unitId, std::int64_t span) {
  return OnTable<CDBBackupUnitTable>("CDBMaintenanceInterface::AddBackupSpanDiscID", true, kWrites,
                                     TableSlot::kBackupUnit, [&](CDBBackupUnitTable& units) {
                                       const int rc = units.SetSpan(unitId, span);
                                       // A missing unit is an error here and not an ordinary
                                       // outcome, because a span can only be given to a unit that
                                       // was added before. SetBackupUnitSerial translates the code
                                       // in the same way.
                                       return rc == kDbNotFound ? kDbBackupState : rc;
                                     });
}

int CDBMaintenanceInterface::SetBackupUnitSerial(std::int64_t unitId, std::int32_t serial) {
  return OnTable<CDBBackupUnitTable>("CDBMaintenanceInterface::SetBackupUnitSerial", true, kWrites,
                                     TableSlot::kBackupUnit, [&](CDBBackupUnitTable& units) {
                                       const int rc = units.SetSerial(unitId, serial);
                                       return rc == kDbNotFound ? kDbBackupState : rc;
                                     });
}

// ---------------------------------------------------------------- asset selection

int CDBMaintenanceInterface::BackupScopeFolders(CDBBackupRec& rec, CDBIDVector& scope) {
  // Works in two stages: first the top folders are collected in `tops`, either from the folder
  // roots or from the one folder in `rec.setFolder`, then GetChildren expands each of them into
  // `scope`. The root bits take precedence, so `setFolder` is not looked at when one of them is
  // set.
  CDBFolderRootTable* rootTable = nullptr;
  CDBFolderTable* folders = nullptr;
  int rc = GetTable(TableSlot::kFolderRoot, rootTable);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  RootList roots;
  if (rc == kDbOk) rc = rootTable->GetRootList(&roots, false);
  if (rc != kDbOk) return rc;

  std::vector<std::int64_t> tops;
  if (rec.setType & (kBackupLocalRoots | kBackupLocalAndRemoteRoots)) {
    // Local roots are taken in both cases; the second bit adds the remote ones. When both bits are
    // set, the wider choice applies.
    const bool remoteToo = (rec.setType & kBackupLocalAndRemoteRoots) != 0;
    for (const CDBFolderRootRec* r : RootsWhere(roots, [&](const CDBFolderRootRec& root) {
           return platform::EqualsNoCase(root.rootType, kRootTypeLocal) ||
                  (remoteToo && platform::EqualsNoCase(root.rootType, kRootTypeRemote));
         })) {
      std::int64_t top = 0;
      rc = folders->SeekParent(r->id, top);
      if (rc == kDbOk) tops.push_back(top);
    }
  } else {
    // One folder tree, named by an absolute path; a mount point is the whole volume.
    rec.rootFolderId = 0;
    if (rec.setFolder.empty() || rec.setFolder.front() != '/') return kDbBackupState;
    std::int64_t rootId = 0, folderId = 0;
    std::string stored;
    rc = LocateNativePath(rec.setFolder, roots, rootId, stored);
    if (rc == kDbOk) rc = FolderOfStoredPath(*folders, rootId, stored, folderId);
    if (rc != kDbOk) return rc;
    rec.rootFolderId = folderId;
    tops.push_back(folderId);
  }
  // A failure in any tree ends the method at once, with `scope` holding what was gathered so far.
  for (const std::int64_t top : tops) {
    CDBIDVector below;
    if (const int got = folders->GetChildren(top, below); got != kDbOk) return got;
    scope.AddArray(below.Ids().data(), int(below.Ids().size()));
  }
  return rc;
}

int CDBMaintenanceInterface::BackupFileTypes(std::int32_t setType, CDBIDVector& fileTypes) {
  CDBAssetTypeTable* assetTypes = nullptr;
  CDBJoinAssetTypeFileTypeTable* joins = nullptr;
  int rc = GetTable(TableSlot::kAssetType, assetTypes);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinAssetTypeFileType, joins);
  foundation::CollectionClass<CDBAssetTypeRec> types;
  if (rc == kDbOk) rc = assetTypes->GetList(types);
  for (const CDBAssetTypeRec* t = types.GetFirst(); rc == kDbOk && t; t = types.GetNext()) {
    // A type is taken when at least one row of the table has its bit set and its name matching.
    // With only kBackupImages set, "image" is taken and "Media" is passed over.
    const bool selected = std::any_of(
        std::begin(kSelectedTypes), std::end(kSelectedTypes), [&](const SelectedType& s) {
          return (setType & s.bit) && platform::EqualsNoCase(t->name, s.name);
        });
    if (!selected) continue;
    foundation::CollectionClass<CDBFileTypeRec> files;
    rc = joins->ListFileTypesOfAssetType(t->id, files);
    for (const CDBFileTypeRec* f = files.GetFirst(); rc == kDbOk && f; f = files.GetNext())
      fileTypes.Add(f->id);
  }
  // A selection without any file type could never match an asset, so it is reported as an error
  // and not as an empty backup.
  if (rc == kDbOk && fileTypes.GetCount() == 0) rc = kDbBackupState;
  return rc;
}

int CDBMaintenanceInterface::GetBackupAssetIDs(CDBBackupRec* rec, const DBDateTime& since,
                                               std::vector<std::int64_t>* ids,
                                               std::vector<std::int64_t>* removed) {
  // Folders and file types are worked out first and joined against the asset table; the result is
  // then either returned whole or compared with what the set already stores. `ids` and `removed`
  // are appended to and never cleared, so callers pass them empty.
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::GetBackupAssetIDs");
  int rc = CheckArgument(rec && ids && removed);
  CDBIDVector scope;
  if (rc == kDbOk) rc = BackupScopeFolders(*rec, scope);
  // An empty scope ends here with the code so far, before file types or assets are looked at.
  // kDbNotFound is an ordinary outcome at this point.
  if (scope.GetCount() == 0) return FinishResult(core_, rc, "GetBackupAssetIDs", {kDbNotFound});

  CDBIDVector fileTypes;
  CDBAssetTable* assets = nullptr;
  rc = BackupFileTypes(rec->setType, fileTypes);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  std::vector<std::pair<std::int64_t, DBDateTime>> found;
  if (rc == kDbOk) rc = AssetsOfFoldersAndTypes(core_, *assets, scope, fileTypes, found);
  // An empty `since` means a full backup: the IDs found are handed over without a look at the
  // backup tables, and `removed` is left alone.
  if (rc != kDbOk || found.empty() || since.IsEmpty()) {
    for (const auto& [id, modified] : found) ids->push_back(id);
    return FinishResult(core_, rc, "GetBackupAssetIDs");
  }

  // Incremental: what changed since, and what the set never stored.
  CDBBackupUnitTable* units = nullptr;
  CDBJoinBackupAssetTable* joins = nullptr;
  rc = GetTable(TableSlot::kBackupUnit, units);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinBackupAsset, joins);
  CDBIDVector unitIds;
  if (rc == kDbOk) rc = units->GetUnitIDsOfRoot(rec->setId, &unitIds);
  // A date to compare with implies an earlier backup, so a set without units contradicts itself.
  if (rc == kDbOk && unitIds.GetCount() == 0) rc = kDbSystemError;
  std::map<std::int64_t, std::int64_t> backedUp;
  if (rc == kDbOk) rc = joins->CollectBackedUpAssets(unitIds, backedUp);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetBackupAssetIDs");

  std::vector<std::int64_t> candidates;
  std::set<std::int64_t> taken;
  // Say `since` is 12:00, the set holds 5, 6 and 9, and the scope has 5 changed at 13:00 and 6 and
  // 7 changed at 11:00. Then 5 is copied as changed, 7 as never stored, 6 is left out and 9 is
  // reported removed below. The comparison is strict, so a time equal to `since` counts as
  // unchanged.
  for (const auto& [id, modified] : found) {
    candidates.push_back(id);
    // An ID that the relation yields twice is judged once. Its repeat in `candidates` does not
    // disturb the search.
    if (!taken.insert(id).second) continue;
    if (modified > since || !backedUp.count(id)) ids->push_back(id);
  }
  // Only what the set holds and the scope no longer has is gone; an unchanged asset that
  // stays in the scope is neither copied again nor reported removed.
  std::sort(candidates.begin(), candidates.end());
  for (const auto& [id, same] : backedUp)
    if (!Contains(candidates, id)) removed->push_back(id);
  return FinishResult(core_, rc, "GetBackupAssetIDs");
}

// ---------------------------------------------------------------- sizes

int CDBMaintenanceInterface::PhotoDiscThumbnailBytes(double thumbnailBytes, double& amount,
                                                     CDBIDVector* discAssets) {
  // Estimates by proportion, as no sizes per asset are read. With 3 definitions and 100 assets on
  // photo discs, 300 thumbnails are expected; if the catalog has 1200 in 8,000,000 bytes, the
  // amount is 300 / 1200 of that, 2,000,000. It stays 0 on failure or when either number is 0,
  // which also rules out a division by zero.
  amount = 0;
  std::map<std::int64_t, std::int64_t> disc;
  int rc = GetPhotoDiscAssetIDs(&disc);
  CDBThumbnailInterface* thumbs = core_->GetThumbnailInterface();
  if (rc == kDbOk && !thumbs) rc = kDbNotOpen;
  foundation::CollectionClass<CDBThumbDefnRec> definitions;
  if (rc == kDbOk) rc = thumbs->GetThumbDefnList(&definitions);
  const double expected = double(definitions.GetCount()) * double(disc.size());
  std::int32_t total = 0;
  if (rc == kDbOk && expected > 0) rc = thumbs->GetThumbnailCount(&total, true);
  if (rc == kDbOk && total > 0) amount = expected / total * thumbnailBytes;
  // The optional list is filled even when the estimate failed, with whatever disc assets were
  // collected.
  if (discAssets)
    for (const auto& [id, same] : disc) discAssets->Add(id);
  return rc;
}

int CDBMaintenanceInterface::GetBackupSize(const CDBBackupRec* rec, double* catalogBytes,
                                           double* thumbnailBytes, double* assetBytes,
                                           std::int32_t* assetCount) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::GetBackupSize");
  int rc = CheckArgument(rec && catalogBytes && thumbnailBytes && assetBytes && assetCount);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetBackupSize");
  *catalogBytes = *thumbnailBytes = *assetBytes = 0;
  *assetCount = 0;
  // A set of the catalog alone selects no assets, so the count and the asset bytes stay 0.
  if (!(rec->setType & kBackupCatalogOnly)) {
    CDBBackupUnitTable* units = nullptr;
    CDBAssetTable* assets = nullptr;
    rc = GetTable(TableSlot::kBackupUnit, units);
    if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
    // Stays empty for a set without an ID yet, which makes the selection below a full backup.
    DBDateTime last;
    if (rc == kDbOk && rec->setId > 0) rc = units->GetLastBackupDate(last, rec);
    // GetBackupAssetIDs writes `rootFolderId` into its record, so it works on a copy and the
    // caller's const record stays as it was.
    CDBBackupRec set = *rec;
    std::vector<std::int64_t> ids, removed;
    if (rc == kDbOk) rc = GetBackupAssetIDs(&set, last, &ids, &removed);
    // Finding nothing to back up is a valid size of 0. Other errors stay in `rc` while the file
    // sizes are still gathered.
    if (rc == kDbNotFound) rc = kDbOk;
    *assetCount = std::int32_t(ids.size());
    // SeekAsset puts the table on the row that GetDouble then reads, so the two must stay
    // together. An asset that cannot be found adds no bytes but is still counted.
    for (const std::int64_t id : ids)
      if (rc == kDbOk && assets->SeekAsset(id) == kDbOk) *assetBytes += assets->GetDouble("SIZE");
  }
  std::vector<CatalogFile> files;
  double catalogSum = 0, thumbSum = 0;
  const bool listed = ListCatalogFiles(core_->GetFolder(), files) == kDbOk;
  // Each file goes into one of two sums, so thumbnails are not counted in the catalog bytes.
  for (const CatalogFile& f : files) (f.thumbnail ? thumbSum : catalogSum) += f.size;
  // The backup engine tells the user; the service only answers.
  if (!listed || catalogSum == 0 || thumbSum == 0)
    return FinishResult(core_, kDbNoCatalog, "GetBackupSize");
  *catalogBytes = catalogSum;
  // The full thumbnail size wins when both thumbnail bits are set; the estimate is made only for
  // the disc bit alone.
  if (rec->setType & kBackupAllThumbnails) {
    *thumbnailBytes = thumbSum;
  } else if (rec->setType & kBackupDiscThumbnails) {
    double amount = 0;
    const int estimated = PhotoDiscThumbnailBytes(thumbSum, amount, nullptr);
    *thumbnailBytes = amount;
    // An earlier error is kept; the estimate's code is used only when there was none.
    if (rc == kDbOk) rc = estimated;
  }
  return FinishResult(core_, rc, "GetBackupSize");
}

// ---------------------------------------------------------------- backup and restore lists

int CDBMaintenanceInterface::GetBackupAssets(std::int64_t unitId,
                                             std::vector<CDBJoinBackupAssetRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::GetBackupAssets");
  int rc = CheckPointer(out);
  CDBBackupUnitTable* units = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kBackupUnit, units);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  CDBBackupRec unit;
  if (rc == kDbOk) rc = units->ReadUnit(unitId, unit);
  // A unit of a catalog-only set has no asset list to give.
  if (rc == kDbOk && (unit.setType & kBackupCatalogOnly)) rc = kDbBackupState;
  DBDateTime last;
  // The date decides between the two kinds of list: GetBackupAssetIDs treats an empty one as a
  // full backup and any other as incremental.
  if (rc == kDbOk) rc = units->GetLastBackupDate(last, &unit);
  std::vector<std::int64_t> ids, removed;
  if (rc == kDbOk) rc = GetBackupAssetIDs(&unit, last, &ids, &removed);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetBackupAssets", {kDbNotFound});

  // One cache serves the whole loop, since many assets can share a folder.
  FolderPathCache paths(core_);
  std::set<std::int64_t> taken;
  for (const std::int64_t id : ids) {
    // Each asset gets one record, even if the selection names it twice. One whose row or folder
    // path cannot be read is passed over, and the rest of the list goes on.
    if (!taken.insert(id).second) continue;
    CDBAssetRec asset;
    if (assets->GetRecord(id, asset_column::kFolder | asset_column::kName, nullptr, asset, true) !=
        kDbOk)
      continue;
    CDBJoinBackupAssetRec rec;
    rec.assetId = id;
    if (paths.GetPath(asset.folderId, rec.location) != kDbOk) continue;
    // The folder path is joined to the name as it is, so GetPath has to supply the separator at
    // its end.
    rec.location += asset.name;
    out->push_back(std::move(rec));
  }
  // These records carry only the asset ID. With no location set, they differ from the records of
  // assets to copy.
  for (const std::int64_t id : removed) {
    CDBJoinBackupAssetRec rec;
    rec.assetId = id;
    out->push_back(std::move(rec));
  }
  return FinishResult(core_, rc, "GetBackupAssets");
}

int CDBMaintenanceInterface::GetRestoreAssets(const CDBIDVector* unitIds,
                                              std::vector<CDBJoinBackupAssetRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::GetRestoreAssets");
  int rc = CheckArgument(unitIds && out);
  CDBJoinBackupAssetTable* joins = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinBackupAsset, joins);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  // `out` may already hold records, and only those added from here on are completed. The null test
  // is needed because a failed argument check has not returned yet.
  const std::size_t first = out ? out->size() : 0;
  std::map<std::int64_t, std::int64_t> unitOf;
  if (rc == kDbOk) rc = joins->GetRestoreAssets(*unitIds, *out, unitOf);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetRestoreAssets");

  FolderPathCache paths(core_);
  constexpr std::uint32_t kMask =
      asset_column::kFolder | asset_column::kName | asset_column::kReadOnly | asset_column::kHidden;
  for (std::size_t i = first; i < out->size(); ++i) {
    CDBJoinBackupAssetRec& rec = (*out)[i];
    CDBAssetRec asset;
    if (assets->GetRecord(rec.assetId, kMask, nullptr, asset, true) != kDbOk) {
      rec.assetId = 0;  // gone from the catalog
      continue;
    }
    std::string place;
    // `restoreTarget` is set only when the folder path is known; otherwise the record keeps what
    // the join table gave it.
    if (paths.GetPath(asset.folderId, place) == kDbOk) rec.restoreTarget = place + asset.name;
    // The field changes its meaning here: it held the asset's ID for the lookup above and leaves
    // with the value `unitOf` keeps for that asset. Steps that need the asset's ID must come
    // before this line.
    rec.assetId = unitOf[rec.assetId];
    // Bit 1 stands for read-only and bit 2 for hidden, so an asset that is both gets 3.
    rec.attributes = (asset.isReadOnly == 1 ? 1 : 0) | (asset.isHidden == 1 ? 2 : 0);
  }
  return FinishResult(core_, rc, "GetRestoreAssets");
}

// ---------------------------------------------------------------- folder roots

int CDBMaintenanceInterface::AddFolderRoot(const char* path, std::int64_t* rootId) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::AddFolderRoot");
  // The path must be absolute. It only serves to find its volume: the new root is that whole
  // volume and not the folder named by `path`.
  int rc = CheckArgument(path && *path == '/' && rootId);
  platform::Volume volume;
  if (rc == kDbOk && !platform::VolumeOfPath(path, platform::ListMountPoints(), volume))
    rc = kDbNotFound;
  CDBFolderInterface* folders = core_->GetFolderInterface();
  if (rc == kDbOk && !folders) rc = kDbNotOpen;
  if (rc != kDbOk) return FinishResult(core_, rc, "AddFolderRoot");
  rc = AddVolumeRoot(*folders, volume, *rootId);
  return FinishResult(core_, rc, "AddFolderRoot");
}

// Resolves the old place to a folder of the catalog, finds or adds the root for the new volume,
// and has the folder service move the folder there.
int CDBMaintenanceInterface::RebindSpecialFolder(const char* newPath, const char* oldPath) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::RebindSpecialFolder");
  int rc = CheckArgument(newPath && *newPath == '/' && oldPath && *oldPath == '/');
  CDBFolderRootTable* rootTable = nullptr;
  CDBFolderTable* folders = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolderRoot, rootTable);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolder, folders);
  CDBFolderInterface* folderService = core_->GetFolderInterface();
  if (rc == kDbOk && !folderService) rc = kDbNotOpen;
  RootList roots;
  if (rc == kDbOk) rc = rootTable->GetRootList(&roots, false);
  if (rc != kDbOk) return FinishResult(core_, rc, "RebindSpecialFolder");

  // The catalog's folder of the old place: none means nothing to move.
  std::int64_t oldRoot = 0, oldFolder = 0;
  std::string oldStored;
  // The old folder is resolved before anything is written, so no root is added when there is
  // nothing to move. A path that is itself a root also ends here, since only a folder below a root
  // is rebound.
  if (LocateNativePath(oldPath, roots, oldRoot, oldStored) != kDbOk ||
      oldStored == folder_path::kRootFolderName ||
      FolderOfStoredPath(*folders, oldRoot, oldStored, oldFolder) != kDbOk)
    return FinishResult(core_, kDbOk, "RebindSpecialFolder");

  platform::Volume volume;
  if (!platform::VolumeOfPath(newPath, platform::ListMountPoints(), volume))
    return FinishResult(core_, kDbNotFound, "RebindSpecialFolder");
  std::int64_t newRoot = 0;
  // An existing root for the volume is reused, which avoids a second root with the same name.
  // `newRoot` is filled on either way, or `rc` holds the error.
  if (const CDBFolderRootRec* root = RootNamed(roots, volume.systemPath))
    newRoot = root->id;
  else
    rc = AddVolumeRoot(*folderService, volume, newRoot);
  // The new path is stored relative to its volume, because `newRoot` was chosen by volume and not
  // by the longest matching root name.
  if (rc == kDbOk)
    rc = folderService->RebindFolder(oldFolder, newRoot, StoredBelowVolume(newPath, volume));
  return FinishResult(core_, rc, "RebindSpecialFolder");
}

int CDBMaintenanceInterface::GetLastFullBackupInfo(std::int64_t*) {
  return kDbNotSupported;
}

int CDBMaintenanceInterface::GetLastIncrementalBackupInfo(std::int64_t*) {
  return kDbNotSupported;
}

}  // namespace catalog
