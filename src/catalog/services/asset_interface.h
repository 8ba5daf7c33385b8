#pragma once
// The asset service: adding, changing, copying, deleting and reading assets, and preparing
// the field values a read fills.
//
// An asset is its Asset row plus the rows that hang on it: thumbnails, list values, category
// and sync-device links and the metadata side rows. The Asset table writes the columns named
// by a record's column mask; the service sets that mask where a method writes every column.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/asset_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

// Status bytes of the list reads and of UpdateAssets (kept in a record's `found`).
inline constexpr std::uint8_t kAssetStatusFound = 1;
inline constexpr std::uint8_t kAssetStatusMissing = 3;
inline constexpr std::uint8_t kAssetStatusCannotAdd = 4;
inline constexpr std::uint8_t kAssetStatusAdded = 5;

using AssetCollection = foundation::CollectionClass<CDBAssetRec>;

class CDBAssetInterface : public CDBInterfaceBase {
 public:
  explicit CDBAssetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // ----- Changes.
  // Every column is written; the table refuses a missing folder or file type (1057) and a
  // name the folder has (1016).
  int AddAsset(CDBAssetRec* rec);
  // 1026 for a file type that does not exist; 1031 when the row changed since it was read.
  int EditAsset(CDBAssetRec* rec);
  // Writes each record over its row (found by ID, or by folder and name when the ID is 0)
  // and sets its status byte; `missing` counts the records without a row. With `addMissing`
  // such a record is added when it names a folder, a file type and a name (status 5), else
  // the loop ends with 1017 (status 4). Records after the one that ended the loop keep
  // their status bytes.
  int UpdateAssets(CDBAssetRec* records, int count, int* missing, bool addMissing);
  int SetAssetFolder(std::int64_t assetId, std::int64_t folderId);
  int DeleteAsset(std::int64_t assetId);
  // The asset with everything that refers to it. The row is found and locked first: an
  // asset another user holds (1027) keeps all its rows. An asset without a row still loses
  // its leftover thumbnails, list values and category links, and the answer is 1017.
  int DeleteAssetNoFolderCheck(std::int64_t assetId);
  // Every asset of the folder, folder placeholders included, stopping at the first failure.
  int DeleteAssetsByFolderID(std::int64_t folderId);
  // A new asset named `name` in `folderId` with the source's columns, field values, list
  // values, category links and thumbnails; raises no change notification. A copy that
  // fails after its row was added is deleted again.
  int CopyAsset(std::int64_t sourceId, std::int64_t folderId, const char* name, CDBAssetRec* out);
  // Tells every window that anything may have changed (mask 255). Always 1013.
  int FireUpdateAssetsNotification();
  // The caller's map stays in use until ClearImageTypeMap.
  int SetImageTypeMap(const ImageTypeMap* map);
  void ClearImageTypeMap();
  int UpdateFileAndImageTypes(const std::map<std::int64_t, CDBAssetTable::FileTypeChange>& changes);
  bool AssetExists(std::int64_t folderId, const std::string& name);

  // ----- Reads. Records that are not there get status 3 where a form sets statuses.
  // Records form: each record is read by its ID, or by folder and name when the ID is 0,
  // up to the first null pointer; a mask with the full-path bit fills the found ones' paths.
  int GetAssetInfo(RecordPtrVector<CDBAssetRec>& records, std::uint32_t mask,
                   const CDBIDVector* fieldIds);
  // Field-set form: every column and the list fields of one field-set definition. A row
  // that is not there yet is waited for (another process may be writing it): up to five
  // more reads 300 ms apart for a missing row, five 200 ms apart for an engine error.
  int GetAssetInfo(const std::int64_t* assetIds, int count, std::int64_t fieldSetDefnId,
                   bool withLongValues, AssetCollection* out);
  // Single form: one asset into `rec`, with the listed fields (made empty first).
  int GetAssetInfo(std::int64_t assetId, std::uint32_t mask, const CDBIDVector* fieldIds,
                   CDBAssetRec* rec);
  // Vector form: new records keyed by asset ID; an ID listed twice is read once.
  int GetAssetInfo(const std::int64_t* assetIds, int count, std::uint32_t mask,
                   const CDBIDVector* fieldIds, AssetCollection* out);
  // Field-ID form: as the vector form with the field IDs as an array.
  int GetAssetInfo(const std::int64_t* assetIds, int count, const std::int64_t* fieldIds,
                   int fieldCount, std::uint32_t mask, AssetCollection* out);
  // All-columns form.
  int GetAssetInfo(const std::int64_t* assetIds, int count, const std::int64_t* fieldIds,
                   int fieldCount, AssetCollection* out);
  // The browse rows of the assets, with up to eleven fields named by ID (0 leaves a slot
  // empty) as the row's extra columns. Fields of kinds 7 to 10 have no such column: 1030.
  int GetAssetBasicInfo(const std::int64_t* assetIds, int count, const std::int64_t* fieldIds,
                        int fieldCount, RecordPtrVector<CDBAssetBasicRec>* out);
  // Definition form: the list fields (a lookup list or kind 9) of a field-set definition (of
  // every field for 0) into `fieldIds`, each with an empty value in the set unless it holds
  // one.
  int InitFields(FieldValueSet* values, CDBIDVector* fieldIds, std::int64_t fieldSetDefnId,
                 bool withLongValues);
  // Array form: an empty value for each listed field the set does not hold.
  int InitFields(FieldValueSet* values, const std::int64_t* fieldIds, int count);
  // Vector form.
  int InitFields(FieldValueSet* values, const CDBIDVector& fieldIds);
  // The scan status of each record up to the first null one, looked up by folder and name
  // and compared by the file time it carries (see CDBAssetTable::GetScanInfo).
  int GetScanInfo(const std::vector<CDBAssetRec*>& records, std::uint32_t mask,
                  const CDBIDVector* fieldIds, bool checkThumbnails, bool checkSize,
                  std::uint32_t thumbWidth, std::uint32_t thumbHeight,
                  std::int32_t thumbnailFormat = 0);
  // Rating (0 to 5) → 2 when every listed asset has it, 1 when only some do; 1017 when an
  // asset is missing.
  int GetRatingStatusList(const std::int64_t* assetIds, int count, std::map<int, int>* out);

  // An empty value of `kind` under `fieldId` unless the set holds one; memo and binary
  // values only with `withLongValues`, unknown kinds never.
  static void AddEmptyFieldValue(int kind, std::int64_t fieldId, FieldValueSet& values,
                                 bool withLongValues);

 private:
  int AssetTable(CDBAssetTable*& table) const { return GetTable(TableSlot::kAsset, table); }
  // The fields CopyAsset carries as separate values: ID lists and the list fields the
  // source has values of.
  int CopiedFieldIds(std::int64_t sourceId, CDBIDVector& out);
  // The dictionary's fields that may be carried (ID lists and fields with a lookup list),
  // read once and again only when the dictionary table changed: a copy of many files reads
  // the dictionary once instead of once a file.
  int CopyCandidates(const std::vector<std::pair<std::int64_t, bool>>*& out);
  int CopyLinks(std::int64_t sourceId, std::int64_t newId);
  int CopyThumbnails(std::int64_t sourceId, std::int64_t newId);
  // The rows that refer to an asset, in every thumbnail table, the list values and the
  // category links; "none there" is no failure.
  int DeleteDependants(std::int64_t assetId);
  // Reads one asset, again after a pause when the engine failed: a read can meet another
  // connection's write half done. `retryMissing` also waits for a row not there yet.
  int ReadWithRetries(CDBAssetTable* assets, std::int64_t assetId, std::uint32_t mask,
                      const CDBIDVector* fieldIds, CDBAssetRec& rec, bool retryMissing);

  // CopyCandidates' list, (field ID, is an ID list) in dictionary order, and the state of
  // the dictionary table it was read from: its handle, row count and index change counter
  // (the test the dictionary's own record cache makes: rows added, removed or renamed here
  // or by another process change one of them).
  std::vector<std::pair<std::int64_t, bool>> copyCandidates_;
  const void* candidatesHandle_ = nullptr;
  std::int64_t candidatesCount_ = -1;
  std::uint64_t candidatesCounter_ = 0;
};

}  // namespace catalog
