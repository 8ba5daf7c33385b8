// Assets, folders and roots in copies of part of a catalog: the selected assets with every
// row that hangs on them, and the folders and roots they need to be found again.
#include <set>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/thumb_table.h"

namespace catalog {
namespace {

using S = TableSlot;
constexpr const char* kFolderColumn = "FOLDER_ID";
constexpr const char* kRootColumn = "FOLD_RT_ID";

}  // namespace

// The meaning of the keys follows `kind`: 1 gives asset IDs, 2 and 3 give folder IDs, so the
// caller must compare them with the matching column. When `all` comes back true the keys are empty
// and must not be used as a filter.
int CDBAssetTable::SelectionKeys(int kind, const std::int64_t* ids, int count,
                                 std::set<std::int64_t>& keys, bool& all) {
  keys.clear();
  // An empty selection stands for the whole table, not for nothing: kind 2 with a count of 0 sets
  // `all`, and so does a kind outside 1 to 3.
  all = !ids || count <= 0 || kind < 1 || kind > 3;
  if (all) return kDbOk;
  if (kind == 1) {
    CDBIDVector expanded;
    if (const int rc = CollectFolderAssetIDsFromArray(ids, count, expanded); rc != kDbOk) return rc;
    keys.insert(expanded.Ids().begin(), expanded.Ids().end());
    return kDbOk;
  }
  if (kind == 2) {
    keys.insert(ids, ids + count);
    return kDbOk;
  }
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  if (!folders) return kDbNoTable;
  const std::set<std::int64_t> roots(ids, ids + count);
  // Roots are turned into the folders on them: root 5 holding folders 10 and 11 gives the keys 10
  // and 11.
  return folders->ForEachWhere("", [&] {
    if (roots.count(folders->GetInt64(kRootColumn))) keys.insert(folders->GetInt64(kFolderColumn));
    return true;
  });
}

int CDBAssetTable::ExportSubset(const std::string& target, int kind, const std::int64_t* ids,
                                int count, QueueProgress* progress) {
  if (!IsOpen()) return kDbNotOpen;
  // Must come before SelectionKeys, which would take kind 0 as the whole table even with IDs
  // given.
  if (kind == 0) kind = 1;
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  CDBTableBase* values = Catalogued(S::kLookupValueItem);
  CDBTableBase* links = Catalogued(S::kJoinCategoryAsset);
  if (!folders || !values || !links) return kDbNoTable;
  std::set<std::int64_t> keys;
  bool all = false;
  if (const int rc = SelectionKeys(kind, ids, count, keys, all); rc != kDbOk) return rc;
  const char* keyColumn = kind == 1 ? kIdColumn : kFolderColumn;
  std::set<std::int64_t> assetIds, folderIds;
  CDBAssetTable copy(Core());
  int rc = copy.CreateTemporaryLike(*this, false);
  if (rc != kDbOk) return rc;
  // `rc` holds the outcome of the copying and `walk` that of the walk itself. A failed copy
  // returns false to stop early, and its code wins over the walk's below. The asset and folder IDs
  // gathered here steer the exports that follow.
  const int walk = ForEachWhere("", [&] {
    if (!all && !keys.count(GetInt64(keyColumn))) return true;
    rc = copy.AppendCopy(this);
    if (rc == kDbOk) rc = copy.UnlockAll(kDbOk);
    assetIds.insert(GetInt64(kIdColumn));
    folderIds.insert(GetInt64(kFolderColumn));
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  if (rc == kDbOk) rc = copy.CopyToFolder(target, kName, progress);
  copy.Close();
  const RowPick ofAssets = KeepOnlyKeys(assetIds);
  // A side row is found by the ID of its asset, so the asset IDs pick it directly. A side table
  // that is not open is passed over without an error.
  for (auto& [id, side] : sideTables_) {
    if (rc != kDbOk) break;
    if (side->IsOpen()) rc = side->ExportPickedRows(target, "", kIdColumn, ofAssets, progress);
  }
  if (rc == kDbOk) rc = values->ExportPickedRows(target, "", kIdColumn, ofAssets, progress);
  if (rc == kDbOk) rc = links->ExportPickedRows(target, "", kIdColumn, ofAssets, progress);
  if (CDBCatalog* catalog = Core()->GetCatalog())
    for (const CDBThumbDefnRec& def : catalog->ThumbDefinitions()) {
      if (rc != kDbOk) break;
      if (CDBThumbTable* thumbs = catalog->GetThumbTable(def.id); thumbs && thumbs->IsOpen())
        rc = thumbs->ExportPickedRows(target, "", kIdColumn, ofAssets, progress);
    }
  if (rc == kDbOk) rc = folders->ExportSubset(target, folderIds, progress);
  return rc;
}

int CDBFolderTable::ExportSubset(const std::string& target, const std::set<std::int64_t>& folderIds,
                                 QueueProgress* progress) {
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(S::kFolderRoot));
  if (!roots) return kDbNoTable;
  // The folders and every ancestor: a folder without its parents could not be found again.
  std::set<std::int64_t> wanted;
  // Each climb ends at parent 0 or at a folder already wanted, so shared ancestors are read once
  // and a loop of parents cannot run forever. With 9 under 4 under 1, folder 9 adds 9, 4 and 1;
  // folder 8 under 4 then adds only itself.
  for (std::int64_t id : folderIds) {
    while (id != 0 && wanted.insert(id).second) {
      CDBFolderRec rec;
      rec.id = id;
      if (const int rc = ReadByID(rec); rc != kDbOk) return rc;
      id = rec.parentId;
    }
  }
  std::set<std::int64_t> rootIds;
  const RowPick keep = KeepOnlyKeys(wanted);
  auto pick = [&](std::int64_t id) {
    // The root is read from this table's current row, so the pick works only while the table
    // stands on the row whose ID it is given.
    std::optional<std::int64_t> kept = keep(id);
    if (kept) rootIds.insert(GetInt64(kRootColumn));
    return kept;
  };
  if (const int rc = ExportPickedRows(target, "", kFolderColumn, pick, progress); rc != kDbOk)
    return rc;
  // Has to follow the folder export, since `rootIds` is filled by the pick while that runs.
  return roots->ExportSubset(target, rootIds, progress);
}

int CDBFolderRootTable::ExportSubset(const std::string& target,
                                     const std::set<std::int64_t>& rootIds,
                                     QueueProgress* progress) {
  return ExportPickedRows(target, "", kIdColumn, KeepOnlyKeys(rootIds), progress);
}

}  // namespace catalog
