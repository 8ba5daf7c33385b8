#pragma once
// "LookupValueItem": the items chosen for a list-valued metadata field of an asset (its
// keywords, say), one row per (asset, field, item). Such a field has no column of its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"

namespace catalog {

// The items of another catalog's assets never merge into this one.
class CDBLookupValueItemTable
    : public NamedTable<CDBLookupValueItemTable, "LookupValueItem", "LV_ITEM_ID", kNeverMerged> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // The field, the asset and the item must exist (kDbNoReference). A pair that has the item
  // already gets a second row. Fills the record's ID and time stamp.
  int AddRecord(CDBLookupValueItemRec& rec);
  // As AddRecord for each, under one lock of the table: the rows and their keys are written
  // once, when it goes. The first failure ends it; the rows added before it stay.
  int AddRecords(std::vector<CDBLookupValueItemRec>& recs);
  // Makes the live rows of (asset, field) hold exactly `items`, in order, reusing rows and
  // deleting those left over. An empty list changes nothing (callers delete instead).
  int ReplaceItems(std::int64_t assetId, std::int64_t fieldId, const CDBIDVector& items);
  // The items of (asset, field) in tag order; none gives an empty list and kDbOk.
  int GetItemIDs(std::int64_t assetId, std::int64_t fieldId, CDBIDVector& out);
  int HasItems(std::int64_t assetId, std::int64_t fieldId, bool& found);
  int Exists(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId, bool& found);
  // The row IDs (not the items) of every live row of the field.
  int GetIDsOfField(std::int64_t fieldId, CDBIDVector& out);
  // kDbNotFound when the asset has no live row.
  int DeleteByAsset(std::int64_t assetId);
  // kDbOk also when there was nothing to delete.
  int DeleteByAssetAndField(std::int64_t assetId, std::int64_t fieldId);
  int DeleteByItem(std::int64_t itemId);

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
  int ExportRelocated(const std::string& folder, int ignored, const char* name,
                      QueueProgress* progress);

  // The live rows of an asset, in tag order.
  int GetRowsOfAsset(std::int64_t assetId, std::vector<CDBLookupValueItemRec>& out);
  // "%010lld%010lld" of asset and field: the key of "AFSFID_TAG".
  static std::string AssetFieldKey(std::int64_t assetId, std::int64_t fieldId);
  // "%017lld%017lld" of field and item: the combined column "FSF_LLI_CB".
  static std::string FieldItemKey(std::int64_t fieldId, std::int64_t itemId);
  // The same text made in `buffer`, without an allocation (a key for every list value).
  using KeyBuffer = std::array<char, 48>;
  static std::string_view FieldItemKey(std::int64_t fieldId, std::int64_t itemId,
                                       KeyBuffer& buffer);

 private:
  // Record numbers of the live rows of (asset, field), in tag order.
  int RowsOf(std::int64_t assetId, std::int64_t fieldId, std::vector<std::int64_t>& recnos);
  int StoreItem(std::int64_t itemId);
  int DeleteRows(const std::vector<std::int64_t>& recnos);

 private:
  // The append of AddRecord, leaving the lock to the caller's UnlockAll.
  // `checked`: the row added just before in the same call, whose references were found.
  int AppendItem(CDBLookupValueItemRec& rec, const CDBLookupValueItemRec* checked = nullptr);
};

}  // namespace catalog
