/*
 * Finds, stores, deletes and counts thumbnails, which lie in one table per thumbnail definition.
 * Most methods run a chain in which each step needs kDbOk from the one before: check the
 * arguments, check for write access where they change rows, resolve the table through ThumbTable,
 * then call it. AddThumbnail and SetThumbnailInfo pass through helpers that hold a lock around the
 * existence test and the write. The folder operations first turn folders into asset IDs, then
 * visit the table of each definition for each asset.
 */
#include "catalog/services/thumbnail_interface.h"

#include <mutex>
#include <string>

#include "catalog/services/folder_assets.h"
#include "catalog/storage/table_name_lock.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// GetThumbnailCount selects this index tag by name, so it must match the tag in the thumbnail
// tables; a table without it ends the count with kDbNoTag.
constexpr const char* kLiveAssetTag = "AID_ND_TAG";

// The existence test and the append of a thumbnail, between the connections of this
// process (the engine's table lock covers other processes, not other handles of this one).
std::recursive_mutex& ThumbnailAppendLock() {
  // A function-local static is built on first use, and C++ makes that safe between threads. Being
  // recursive, the mutex can be taken again by a thread that already holds it.
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

int CDBThumbnailInterface::ThumbTable(std::int64_t definitionId, CDBThumbTable*& table) const {
  CDBCatalog* catalog = GetCatalog();
  table = catalog ? catalog->GetThumbTable(definitionId) : nullptr;
  // An absent catalog, an unknown ID and a closed table all give kDbNoTable. For a closed table
  // the pointer is still set, so callers must go by the result and not by the pointer.
  return table && table->IsOpen() ? kDbOk : kDbNoTable;
}

int CDBThumbnailInterface::GetThumbDefnList(foundation::CollectionClass<CDBThumbDefnRec>* out) {
  return ListRows<CDBThumbDefnTable>("CDBThumbnailInterface::GetThumbDefnList",
                                     TableSlot::kThumbDefn, out);
}

int CDBThumbnailInterface::AddThumbDefn(CDBThumbDefnRec*) {
  return kDbNotSupported;
}

int CDBThumbnailInterface::EditThumbDefn(CDBThumbDefnRec*) {
  return kDbNotSupported;
}

int CDBThumbnailInterface::DeleteThumbDefn(std::int64_t) {
  return kDbNotSupported;
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t, CDBThumbnailRec*) {
  return kDbNotSupported;
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId,
                                            CDBThumbnailRec* rec) {
  const FunctionTimer timer =
      MethodTimer("CDBThumbnailInterface::GetThumbnailInfo By DefnAndAssetID, Defn=" +
                  std::to_string(definitionId));
  int rc = CheckPointer(rec);
  CDBThumbTable* thumbs = nullptr;
  // `rec` has been checked before any table is sought, so the dereference in the next step cannot
  // meet a null.
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  if (rc == kDbOk) rc = thumbs->GetByAssetID(assetId, *rec);
  return FinishResult(core_, rc, "GetThumbnailInfo", {kDbNotFound});
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t definitionId, std::int64_t folderId,
                                            const std::string& name, CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::GetThumbnailInfo By FolderID");
  int rc = CheckPointer(rec);
  CDBThumbTable* thumbs = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  std::int64_t assetId = 0;
  // The folder and file name lead to an asset ID, and from there the lookup is the same as the one
  // by asset. A failure in either lookup is returned as it is, so kDbNotFound alone does not tell
  // a missing file from a missing thumbnail.
  if (rc == kDbOk) rc = assets->FindByName(folderId, name, assetId);
  if (rc == kDbOk) rc = thumbs->GetByAssetID(assetId, *rec);
  return FinishResult(core_, rc, "GetThumbnailInfo", {kDbNotFound});
}

int CDBThumbnailInterface::GetThumbnailBatch(std::int64_t definitionId, CDBThumbnailRec* records,
                                             std::int32_t count) {
  const FunctionTimer timer =
      MethodTimer("CDBThumbnailInterface::GetThumbnailBatch (" + std::to_string(count) + " items)");
  // The whole count is served; a negative one names no array the caller has.
  int rc = CheckArgument(count >= 0 && (records || count == 0));
  CDBThumbTable* thumbs = nullptr;
  // An empty batch still resolves the table, so a count of 0 with an unknown definition answers
  // kDbNoTable.
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  for (std::int32_t i = 0; rc == kDbOk && i < count; ++i) {
    CDBThumbnailRec& rec = records[i];
    // The caller puts the asset ID into each record beforehand; the same record is the key of the
    // lookup and the place for its result.
    rc = thumbs->GetByAssetID(rec.assetId, rec);
    // A page of the file list holds many assets without a thumbnail yet: each is an empty
    // record, not a failure of the page.
    if (rc == kDbNotFound) {
      // This clears the asset ID as well, so callers must match results by position. With three
      // records and no thumbnail for the second, records 0 and 2 are filled, record 1 is empty and
      // the batch answers kDbOk.
      rec = CDBThumbnailRec();
      rc = kDbOk;
    }
  }
  return FinishResult(core_, rc, "GetThumbnailBatch");
}

int CDBThumbnailInterface::AppendIfMissing(CDBThumbTable& table, CDBThumbnailRec& rec,
                                           bool& appended) {
  // Set before the first return, so each early exit reports that nothing was appended.
  appended = false;
  TableNameLock hold(ThumbnailAppendLock(), table);
  if (hold.Result() != kDbOk) return hold.Result();
  bool exists = false;
  // The test must run while the lock is held; otherwise two connections could both find no row and
  // both append one.
  int rc = table.FindByAssetID(rec.assetId, exists);
  if (rc == kDbOk && exists) return kDbExists;
  if (rc == kDbOk) rc = table.AddRecord(rec);
  // The row is stored when the hold ends: a failure to store it is the add's.
  const int released = hold.Release();
  // An earlier error is kept over the release's result, which counts only when the add itself
  // succeeded.
  if (rc == kDbOk) rc = released;
  appended = rc == kDbOk;
  return rc;
}

int CDBThumbnailInterface::AppendOrRewrite(CDBThumbTable& table, CDBThumbnailRec& rec) {
  // The test and the write are one step under the name lock, so no other writer adds a row
  // between them; and a row another process holds is waited for within the lock's time
  // limit, where the record lock alone would refuse the write after the engine's few tries.
  TableNameLock hold(ThumbnailAppendLock(), table);
  if (hold.Result() != kDbOk) return hold.Result();
  bool exists = false;
  int rc = table.FindByAssetID(rec.assetId, exists);
  // The branch is taken only when the search itself succeeded. A failed search leaves `exists`
  // false, which must not be read as leave to append.
  if (rc == kDbOk) rc = exists ? table.UpdateRecord(rec) : table.AddRecord(rec);
  // Release is called after a failed write too, but its code is returned only when the write
  // succeeded.
  const int released = hold.Release();
  return rc == kDbOk ? released : rc;
}

int CDBThumbnailInterface::AddThumbnail(CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::AddThumbnail");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  // The record itself names its table, so thumbDefnId must be set before the call; AddThumbnail,
  // EditThumbnail, SetThumbnailInfo and AddThumbnailDirect share this rule.
  if (rc == kDbOk) rc = ThumbTable(rec->thumbDefnId, thumbs);
  bool appended = false;
  if (rc == kDbOk) rc = AppendIfMissing(*thumbs, *rec, appended);
  return FinishResult(core_, rc, "AddThumbnail", {kDbExists});
}

int CDBThumbnailInterface::EditThumbnail(CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::EditThumbnail");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(rec->thumbDefnId, thumbs);
  // No name lock is taken here, unlike in the add: the call rewrites an existing row and so cannot
  // give an asset a second one.
  if (rc == kDbOk) rc = thumbs->EditRecord(*rec);
  return FinishResult(core_, rc, "EditThumbnail", {kDbChanged, kDbNotFound});
}

int CDBThumbnailInterface::SetThumbnailInfo(CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::SetThumbnailInfo");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(rec->thumbDefnId, thumbs);
  if (rc == kDbOk) rc = AppendOrRewrite(*thumbs, *rec);
  return FinishResult(core_, rc, "SetThumbnailInfo");
}

int CDBThumbnailInterface::AddThumbnailDirect(CDBThumbnailRec* rec) {
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(rec->thumbDefnId, thumbs);
  // Neither the existence test nor the name lock is used, so keeping to one row per asset is up to
  // the caller. The result also goes back directly, without FinishResult.
  if (rc == kDbOk) rc = thumbs->AppendRecord(*rec);
  return rc;
}

int CDBThumbnailInterface::DeleteThumbnail(std::int64_t definitionId, std::int64_t thumbnailId) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::DeleteThumbnail");
  int rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  // A thumbnail ID is looked up in one definition's table only, which is why the caller must give
  // both IDs.
  if (rc == kDbOk) rc = thumbs->DeleteByID(thumbnailId);
  return FinishResult(core_, rc, "DeleteThumbnail", {kDbNotFound});
}

int CDBThumbnailInterface::DoesThumbnailExist(std::int64_t definitionId, std::int64_t assetId,
                                              std::int32_t* exists) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::DoesThumbnailExist");
  int rc = CheckPointer(exists);
  // Cleared before the steps that can fail, so with a valid pointer the caller reads 0 after an
  // error. The result, not the 0, tells "none" from "not known".
  if (rc == kDbOk) *exists = 0;
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  bool found = false;
  if (rc == kDbOk) rc = thumbs->FindByAssetID(assetId, found);
  if (rc == kDbOk) *exists = found ? 1 : 0;
  return FinishResult(core_, rc, "DoesThumbnailExist");
}

int CDBThumbnailInterface::AssetsInFolder(std::int64_t folderId, bool withSubfolders,
                                          const char* query, std::vector<std::int64_t>& assetIds) {
  CDBFolderTable* folders = nullptr;
  CDBAssetTable* assets = nullptr;
  int rc = GetTable(TableSlot::kFolder, folders);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  CDBIDVector folderIds;
  // With sub-folders the whole set comes from GetChildren; without them it is the given folder
  // alone. Both cases then share one asset query.
  if (rc == kDbOk && withSubfolders) rc = folders->GetChildren(folderId, folderIds);
  if (rc == kDbOk && !withSubfolders) folderIds.Add(folderId);
  if (rc == kDbOk) rc = AssetIDsInFolders(core_, *assets, folderIds, query, assetIds);
  return rc;
}

int CDBThumbnailInterface::DoAnyThumbnailsExistInFolder(std::int64_t folderId, bool withSubfolders,
                                                        std::int32_t* exists) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::DoAnyThumbnailsExistInFolder");
  int rc = CheckPointer(exists);
  if (rc == kDbOk) *exists = 0;
  std::vector<std::int64_t> assetIds;
  // This query leaves out the entries that stand for sub-folders, while DeleteThumbnailsInFolder
  // uses the wider kLiveAssetsQuery.
  if (rc == kDbOk) rc = AssetsInFolder(folderId, withSubfolders, kLiveFilesQuery, assetIds);
  CDBCatalog* catalog = GetCatalog();
  // rc is tested before `*exists`, so a null pointer refused above is not dereferenced here. The
  // search stops at the first hit: with two tables and a thumbnail of the second asset in the
  // first table, it takes 2 + 1 = 3 lookups.
  for (std::size_t i = 0; rc == kDbOk && *exists == 0 && i < assetIds.size(); ++i) {
    for (const CDBThumbDefnRec& defn : catalog->ThumbDefinitions()) {
      CDBThumbTable* thumbs = catalog->GetThumbTable(defn.id);
      // A definition whose table is absent or closed is passed over, whereas ThumbTable would
      // answer kDbNoTable for it.
      if (!thumbs || !thumbs->IsOpen()) continue;
      bool found = false;
      rc = thumbs->FindByAssetID(assetIds[i], found);
      // The break leaves only the loop over definitions; the outer loop then ends because it tests
      // rc as well.
      if (rc != kDbOk) break;
      if (found) {
        *exists = 1;
        break;
      }
    }
  }
  return FinishResult(core_, rc, "DoAnyThumbnailsExistInFolder");
}

int CDBThumbnailInterface::DeleteThumbnailsInFolder(std::int64_t folderId, bool withSubfolders) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::DeleteThumbnailsInFolder");
  // A delete is a write like any other: a read-only connection deletes nothing.
  int rc = CheckWritable();
  std::vector<std::int64_t> assetIds;
  // The IDs are collected in full before the first delete, so the deletes do not run in the middle
  // of the asset query.
  if (rc == kDbOk) rc = AssetsInFolder(folderId, withSubfolders, kLiveAssetsQuery, assetIds);
  CDBCatalog* catalog = GetCatalog();
  for (std::size_t i = 0; rc == kDbOk && i < assetIds.size(); ++i) {
    for (const CDBThumbDefnRec& defn : catalog->ThumbDefinitions()) {
      CDBThumbTable* thumbs = catalog->GetThumbTable(defn.id);
      if (!thumbs || !thumbs->IsOpen()) continue;
      rc = thumbs->DeleteByAsset(assetIds[i]);
      // An asset need not have a thumbnail in each size, so a table without a row for it is no
      // failure and the next one is tried.
      if (rc == kDbNotFound) rc = kDbOk;
      // The first real error ends both loops. Rows deleted before it are not put back here, so a
      // failed call may have emptied part of the folder.
      if (rc != kDbOk) break;
    }
  }
  return FinishResult(core_, rc, "DeleteThumbnailsInFolder");
}

int CDBThumbnailInterface::GetThumbnailCount(std::int32_t* count, bool byRecordCount) {
  int rc = CheckPointer(count);
  if (rc != kDbOk) return rc;
  *count = 0;
  CDBCatalog* catalog = GetCatalog();
  if (!catalog) return kDbNotOpen;
  std::int64_t sum = 0;
  for (const CDBThumbDefnRec& defn : catalog->ThumbDefinitions()) {
    CDBThumbTable* thumbs = catalog->GetThumbTable(defn.id);
    xbase::Table* t = thumbs ? thumbs->GetDataHandle() : nullptr;
    // A table that cannot be counted ends the call with kDbNoTable; skipping it, as the folder
    // methods do, would give a total that looks complete.
    if (!t) {
      rc = kDbNoTable;
      break;
    }
    // The record count needs no walk, so this path leaves the table's selected tag and current row
    // alone.
    if (byRecordCount) {
      sum += t->RecCount();
      continue;
    }
    // The live rows are the keys of the live-row tag.
    int step = t->SelectTag(kLiveAssetTag);
    if (step == xbase::kNoTag) {
      rc = kDbNoTag;
      break;
    }
    // Walks the keys one at a time, so the cost grows with the number of live rows, and the
    // table's position moves. With three live rows, Top and two Skips each add one and the third
    // Skip reaches the end. An empty table adds nothing.
    for (step = t->Top(); step == 0 && !t->Eof(); step = t->Skip(1)) ++sum;
    // Running off the end is how the walk normally finishes, so kEof is not an error. Other
    // non-zero steps are engine codes, which MapResult turns into catalog codes.
    if (step != 0 && step != xbase::kEof) {
      rc = thumbs->MapResult(step);
      break;
    }
  }
  // A failure ends the sum: the count holds the tables before it.
  *count = std::int32_t(sum);
  return FinishResult(rc);
}

}  // namespace catalog
