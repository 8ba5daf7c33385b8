#pragma once
// The three tables that link two others: which assets went to which sync device
// ("JoinSyncDeviceAsset"), which assets carry which category ("JoinCategoryAsset") and
// which fields belong to which field set ("JoinFieldDefn"). Pairs are found through tags
// over both IDs as zero-padded decimals; a pair is added only when it is not there yet,
// and that look and the append are one step under the table lock, so two processes adding
// the same pair leave one row.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

// What was copied to a device belongs to this computer: nothing goes into a dump, nor
// merges into another catalog.
class CDBJoinSyncDeviceAssetTable
    : public NamedTable<CDBJoinSyncDeviceAssetTable, "JoinSyncDeviceAsset", "ID",
                        kNeverMergedOrDumped> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // Asset 0 stands for a copy of no catalogued asset: neither checked nor unique. Otherwise
  // kDbExists for a pair that has a live row, kDbNoReference for an unknown asset; the
  // device must always exist. Fills the record's ID.
  int AddRecord(CDBJoinSyncDeviceAssetRec& rec);
  // The live row of the record's (device, asset) pair: deleted flag, device path and date.
  int EditRecord(const CDBJoinSyncDeviceAssetRec& rec);
  int GetRecord(std::int64_t id, CDBJoinSyncDeviceAssetRec& out);
  void ReadRecord(CDBJoinSyncDeviceAssetRec& out) const;
  int FindByDeviceAndAsset(std::int64_t syncDeviceId, std::int64_t assetId, bool& found);
  // The live rows of a device (with `onlyMarked` those marked for deletion from it).
  int GetListBySyncDevice(std::int64_t syncDeviceId, bool onlyMarked,
                          foundation::CollectionClass<CDBJoinSyncDeviceAssetRec>& out);
  int MarkDeletedByAsset(std::int64_t assetId);
  int DeleteMarkedRecords(std::int64_t syncDeviceId);
  // kDbNotFound when the device has no live row.
  int DeleteBySyncDevice(std::int64_t syncDeviceId);

  // "%017lld%017lld" of device and asset: the key of "SAJ_TAG".
  static std::string PairKey(std::int64_t syncDeviceId, std::int64_t assetId);
};

class CDBJoinCategoryAssetTable
    : public NamedTable<CDBJoinCategoryAssetTable, "JoinCategoryAsset", "ID">,
      public AssetCategoryProbe {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // Another catalog's links: matched by the remapped (category, asset) pair; a link whose
  // asset or category was left out of the import is left out too (kDbRemapExcluded).
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  // kDbExists for a pair that has a live row; asset and category must exist. With `notify`
  // a category change notification follows.
  int AddRecord(CDBJoinCategoryAssetRec& rec, bool notify);
  // Adds each asset not in the category yet (sort order 0); one notification at the end.
  int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, int count);
  int FindByCategoryAndAsset(std::int64_t categoryId, std::int64_t assetId, bool& found);
  // Rows marked deleted count: a category once used keeps counting as used until a pack.
  int IsCategoryUsed(std::int64_t categoryId, bool& used);
  // Whether the asset has a live link.
  int IsAssetCategorized(std::int64_t assetId, bool& found, int seekFirst) override;
  // The categories of the asset's live links, in the tag's order (a repeated link repeats).
  int CategoriesOfAsset(std::int64_t assetId, std::vector<std::int64_t>& categoryIds);
  int GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t& order);
  int SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t order);
  int GetByAsset(std::int64_t assetId, foundation::CollectionClass<CDBJoinCategoryAssetRec>& out);
  // The assets of a category (type, folder, name and sort order read), by asset ID.
  int GetAssetsOfCategory(std::int64_t categoryId, foundation::CollectionClass<CDBAssetRec>& out);
  // Assets without a link to the category are no failure.
  int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, int count);
  int UncategorizeAssets(const std::int64_t* assetIds, int count);
  // kDbNotFound (and no notification) when there is no live row to delete.
  int DeleteByAsset(std::int64_t assetId);
  int DeleteByCategory(std::int64_t categoryId);
  void ReadRecord(CDBJoinCategoryAssetRec& out) const;

  // ----- Exports of the rows of some assets (row_exports.cpp). ExportForAssets copies the
  // rows of the listed assets (every live row for none) to folder + this table's name;
  // ExportRelocated copies the rows of the assets of the catalog's relocation table
  // (kDbNoRelocation without one) with their new asset IDs, under `name` or this table's name;
  // ExportXmlForAssets adds them to an XML dump.
  int ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                      QueueProgress* progress);
  int ExportCopy(const std::string& folder, const char* name, QueueProgress* progress);
  int ExportXmlForAssets(xmlCatalog* catalog, const CDBIDVector& assetIds, int job,
                         QueryResultQueue* queue);
  // With `excludedRootId` the links into that category tree (and to categories that are gone)
  // are left out: the backup's category tables leave that tree out too.
  int ExportRelocated(const std::string& folder, int ignored, std::int64_t excludedRootId,
                      const char* name, QueueProgress* progress);

  // "%010lld%010lld" of category and asset: the key of "CAJ_TAG".
  static std::string PairKey(std::int64_t categoryId, std::int64_t assetId);

 private:
  // The add itself; the caller holds the table lock and releases it.
  int AddLocked(CDBJoinCategoryAssetRec& rec, bool checkCategory);
  int SeekPair(std::int64_t categoryId, std::int64_t assetId);
  // Record numbers of the live rows of `key` in tag `tag` (whose own filter may be none).
  bool Notify();
};

class CDBJoinFieldDefnTable : public NamedTable<CDBJoinFieldDefnTable, "JoinFieldDefn", "ID">,
                              public FieldSetJoinWriter {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int DeleteByID(std::int64_t id) override;
  // Another catalog's joins: its field is this catalog's field of the same display name and
  // data type (field IDs differ between catalogs), its field set the remapped one. A join
  // without a counterpart of either is left out (kDbRemapExcluded).
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;

  // kDbExists for a pair that has a live row; field and field set must exist.
  int AddRecord(std::int64_t fieldId, std::int64_t fieldSetId, std::int64_t& id);
  int AddFieldJoin(std::int64_t fieldId, std::int64_t fieldSetId, std::int64_t) override {
    std::int64_t id = 0;
    return AddRecord(fieldId, fieldSetId, id);
  }
  int FindByFieldAndDefinition(std::int64_t fieldId, std::int64_t fieldSetId, bool& found,
                               std::int64_t& id);
  // The fields of a set in table order, keyed by field ID; kDbNotFound when none matched.
  int GetFieldsOfDefinition(std::int64_t fieldSetId,
                            foundation::CollectionClass<CDBFieldSetFieldRec>& out);
  int GetJoinIDsOfDefinition(std::int64_t fieldSetId, CDBIDVector& out);
  int GetJoinIDsOfField(std::int64_t fieldId, CDBIDVector& out);

  void MarkStale() { cachedCount_ = -1; }

 private:
  int EnsureCache();
  int SetPair(std::int64_t fieldId, std::int64_t fieldSetId);
  // This catalog's field and field set for a source row of another catalog.
  int MapSource(CDBTableBase* source, std::int64_t& fieldId, std::int64_t& fieldSetId);

  std::vector<CDBJoinFieldDefnRec> cache_;  // live rows in table order
  std::int64_t cachedCount_ = -1;           // record count the cache was built at; -1 stale
  std::uint64_t cachedCounter_ = 0;
};

}  // namespace catalog
