#include "catalog/storage/tables/field_set_side_table.h"

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {

namespace {
constexpr const char* kAssetId = "ASSET_ID";
}

int StoreFieldValue(CDBTableBase& table, FieldValue& value, const CDBFieldSetFieldRec& field,
                    CDBIDVector& listFieldIds) {
  const std::string& col = field.columnName;
  switch (value.GetKind()) {
    case kFieldInt:
      return table.SetInt(col, static_cast<FieldValueInt&>(value).GetValue());
    case kFieldInt64:
      return table.SetInt64(col, static_cast<FieldValueInt64&>(value).GetValue());
    case kFieldID:
      return table.SetInt64(col, static_cast<FieldValueID&>(value).GetValue());
    case kFieldDouble:
      return table.SetDouble(col, static_cast<FieldValueDouble&>(value).GetValue());
    case kFieldBool:
      return table.SetInt(col, static_cast<FieldValueBool&>(value).GetValue());
    case kFieldDateTime: {
      auto& v = static_cast<FieldValueDateTime&>(value);
      DBDateTime when = v.Value();
      int rc = table.SetDateTime(when, col);
      if (rc == kDbBadDateTime) {
        // A date the table cannot hold is stored as no date, and the value says so.
        v.SetValue(DBDateTime());
        DBDateTime empty;
        rc = table.SetDateTime(empty, col);
      }
      return rc;
    }
    case kFieldString:
      return table.SetString(col, static_cast<FieldValueString&>(value).GetValue());
    case kFieldMemo:
      return table.SetMemo(col, static_cast<FieldValueMemo&>(value).GetValue());
    case kFieldBinary:
      return table.SetMemo(col, static_cast<FieldValueBinary&>(value).GetValue());
    case kFieldIDList:
      listFieldIds.Add(field.id);
      return kDbOk;
    case kFieldRational: {
      auto& v = static_cast<FieldValueRational&>(value);
      int rc = table.SetDouble(col, v.GetValue());
      if (rc == kDbOk) rc = table.SetInt(col + "-N", v.GetNumerator());
      if (rc == kDbOk) rc = table.SetInt(col + "-D", v.GetDenominator());
      return rc;
    }
    default:
      return kDbInvalidArg;
  }
}

int CDBFieldSetSideTable::CreateTable(const std::string& idColumn, const xbase::FieldList* fields,
                                      const xbase::TagList* tags, const char* name, int flags) {
  if (!name || !*name) return kDbNotSupported;
  return CDBTableBase::CreateTable(idColumn, fields, tags, name, flags | kCreateIdNoAuto);
}

int CDBFieldSetSideTable::GetIdColumn(xbase::TagList& tags, std::string& idColumn,
                                      const std::string& name) {
  idColumn = kAssetId;
  // Every indexed field stored here has a tag named like its column.
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  if (!catalog) return kDbNotOpen;
  auto* fields = static_cast<CDBFieldSetFieldTable*>(catalog->GetTable(TableSlot::kFieldSetField));
  CDBFieldSetTableTable* sides = catalog->GetFieldSetTableTable();
  if (!fields || !sides) return kDbNoTable;
  const std::size_t slash = name.rfind('/');
  std::int64_t sideId = 0;
  const int found =
      sides->FindByName(slash == std::string::npos ? name : name.substr(slash + 1), sideId);
  // A table the dictionary does not list has no field of its own to index.
  if (found == kDbNotFound) return kDbOk;
  if (found != kDbOk) return found;
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  if (const int rc = fields->GetAll(all); rc != kDbOk) return rc;
  for (const CDBFieldSetFieldRec* f = all.GetFirst(); f; f = all.GetNext())
    if (f->indexed == 1 && f->sideTableId == sideId && !f->columnName.empty())
      tags.push_back({f->columnName, f->columnName, "", false, false});
  return kDbOk;
}

int CDBFieldSetSideTable::SeekAsset(std::int64_t assetId, bool& found) {
  found = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (t->RecNo() > 0 && !t->Eof() && !t->Deleted() && GetInt64(kAssetId) == assetId) {
    found = true;
    return kDbOk;
  }
  return FindByID(assetId, found, true);
}

int CDBFieldSetSideTable::AddAssetRow(std::int64_t assetId) {
  return AppendRow([&] { return SetInt64(kAssetId, assetId); });
}

int CDBFieldSetSideTable::WriteValue(std::int64_t assetId, FieldValue& value,
                                     const CDBFieldSetFieldRec& field, CDBIDVector& listFieldIds) {
  return WriteValues(assetId, {{&value, &field}}, listFieldIds);
}

int CDBFieldSetSideTable::WriteValues(std::int64_t assetId,
                                      const std::vector<ValueAndField>& values,
                                      CDBIDVector& listFieldIds) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  bool found = false;
  if (const int rc = SeekAsset(assetId, found); rc != kDbOk) return rc;
  int rc = kDbOk;
  if (found) {
    rc = LockRecord(t->RecNo());
    if (rc != kDbOk) return rc;
  } else {
    // A new row is appended with its values: one write of the record and its keys.
    rc = MapResult(t->AppendStart());
    if (rc != kDbOk) return rc;
    t->Blank();
    rc = SetInt64(kAssetId, assetId);
  }
  for (const auto& [value, field] : values) {
    if (rc != kDbOk) break;
    rc = StoreFieldValue(*this, *value, *field, listFieldIds);
  }
  if (rc == kDbOk && !found) rc = MapResult(t->Append());
  if (rc != kDbOk) return UnlockAll(rc);
  for (const auto& [value, field] : values) {
    if (value->GetKind() != kFieldIDList) value->ClearChanged();
    value->SetStorageState(kValueInStep);
  }
  // Unlocking writes the row: on return the values are in the file.
  return UnlockAll(rc);
}

int CDBFieldSetSideTable::ReadValue(std::int64_t assetId, FieldValue& value,
                                    const CDBFieldSetFieldRec& field) {
  bool found = false;
  if (const int rc = SeekAsset(assetId, found); rc != kDbOk) return rc;
  if (!found) {
    value.SetStorageState(kValueNoRow);
    return kDbOk;
  }
  return LoadFieldValue(*this, assetId, value, field);
}

int LoadFieldValue(CDBTableBase& table, std::int64_t assetId, FieldValue& value,
                   const CDBFieldSetFieldRec& field) {
  const std::string& col = field.columnName;
  switch (value.GetKind()) {
    case kFieldInt:
      static_cast<FieldValueInt&>(value).SetValue(table.GetInt(col));
      break;
    case kFieldInt64:
      static_cast<FieldValueInt64&>(value).SetValue(table.GetInt64(col));
      break;
    case kFieldID:
      static_cast<FieldValueID&>(value).SetValue(table.GetInt64(col));
      break;
    case kFieldDouble:
      static_cast<FieldValueDouble&>(value).SetValue(table.GetDouble(col));
      break;
    case kFieldBool:
      static_cast<FieldValueBool&>(value).SetValue(std::uint8_t(table.GetInt(col)));
      break;
    case kFieldDateTime: {
      DBDateTime when;
      table.GetDateTime(when, col);
      static_cast<FieldValueDateTime&>(value).SetValue(when);
      break;
    }
    case kFieldString:
      static_cast<FieldValueString&>(value).SetValue(std::string_view(table.GetString(col)));
      break;
    case kFieldMemo:
      static_cast<FieldValueMemo&>(value).SetValue(std::string_view(table.GetMemo(col)));
      break;
    case kFieldBinary: {
      const std::string bytes = table.GetMemo(col);
      static_cast<FieldValueBinary&>(value).SetValue(bytes.data(), std::uint32_t(bytes.size()));
      break;
    }
    case kFieldIDList: {
      // The items of a list live in the LookupValueItem table, not in a column.
      CDBCatalog* catalog = table.Core() ? table.Core()->GetCatalog() : nullptr;
      auto* items = catalog ? static_cast<CDBLookupValueItemTable*>(
                                  catalog->GetTable(TableSlot::kLookupValueItem))
                            : nullptr;
      if (!items) return kDbNoTable;
      CDBIDVector ids;
      if (const int rc = items->GetItemIDs(assetId, field.id, ids); rc != kDbOk) return rc;
      static_cast<FieldValueIDList&>(value).SetValue(ids);
      break;
    }
    case kFieldRational: {
      // A stored denominator of 0 is refused by the value, which keeps the one it had.
      auto& v = static_cast<FieldValueRational&>(value);
      v.SetNumerator(table.GetInt(col + "-N"));
      v.SetDenominator(table.GetInt(col + "-D"));
      break;
    }
    default:
      return kDbInvalidArg;
  }
  value.ClearChanged();
  value.SetStorageState(kValueInStep);
  return kDbOk;
}

}  // namespace catalog
