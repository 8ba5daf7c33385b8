#pragma once
// A metadata side table ("AssetExif", say): one row per asset keyed by "ASSET_ID", one
// column per field stored there. Its columns are given by whoever creates it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"

namespace catalog {

// Stores `value` into the current row of `table`, in the column the field names (rationals
// also in its "-N" and "-D" companions). A date the column cannot hold is stored as no date,
// and the value says so. A list value (kind 9) stores nothing: its field ID goes to
// `listFieldIds`.
int StoreFieldValue(CDBTableBase& table, FieldValue& value, const CDBFieldSetFieldRec& field,
                    CDBIDVector& listFieldIds);

// Reads the column(s) of the field from the current row of `table` into `value` (a list
// value from the asset's LookupValueItem rows), marking it read and unchanged.
int LoadFieldValue(CDBTableBase& table, std::int64_t assetId, FieldValue& value,
                   const CDBFieldSetFieldRec& field);

class CDBFieldSetSideTable : public CDBTableBase {
 public:
  using CDBTableBase::CDBTableBase;

  // A side table has no fixed name: only the named forms make or open one.
  int Create() override { return kDbNotSupported; }
  int Open(bool) override { return kDbNotSupported; }
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;
  // The ID column never numbers itself: it holds the asset's ID.
  virtual int CreateTable(const std::string& idColumn, const xbase::FieldList* fields,
                          const xbase::TagList* tags, const char* name, int flags);

  // The rows of the listed assets (every row for none) copied to folder + this table's name;
  // with `idMap` each copy's ASSET_ID is the mapped one (0 when the map has none).
  int ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                      const std::map<std::int64_t, std::int64_t>* idMap, QueueProgress* progress);
  int AddAssetRow(std::int64_t assetId);
  // Stores `value` in the column `field.columnName` of the asset's row (made when missing).
  // A list value (kind 9) is not stored here: its field ID is added to `listFieldIds`.
  int WriteValue(std::int64_t assetId, FieldValue& value, const CDBFieldSetFieldRec& field,
                 CDBIDVector& listFieldIds);
  // As WriteValue for several values of the asset's row at once: the row is locked and
  // written once. The first failure is the answer.
  using ValueAndField = std::pair<FieldValue*, const CDBFieldSetFieldRec*>;
  int WriteValues(std::int64_t assetId, const std::vector<ValueAndField>& values,
                  CDBIDVector& listFieldIds);
  // Reads the column into `value`; an asset without a row leaves it unset, marked kValueNoRow.
  int ReadValue(std::int64_t assetId, FieldValue& value, const CDBFieldSetFieldRec& field);

 private:
  int SeekAsset(std::int64_t assetId, bool& found);
};

}  // namespace catalog
