#include "catalog/services/file_type_interface.h"

#include <string>

#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/type_tables.h"

namespace catalog {
int CDBFileTypeInterface::GetFileTypeList(foundation::CollectionClass<CDBFileTypeRec>* out,
                                          const std::string& filter) {
  return OnTable<CDBFileTypeTable>(
      "CDBFileTypeInterface::GetFileTypeList", out, kReads, TableSlot::kFileType,
      [&](CDBFileTypeTable& types) { return types.GetRecordList(filter, *out); });
}

int CDBFileTypeInterface::AddFileType(CDBFileTypeRec* rec) {
  return AddRow<CDBFileTypeTable>("CDBFileTypeInterface::AddFileType", TableSlot::kFileType, rec);
}

int CDBFileTypeInterface::EditFileType(CDBFileTypeRec* rec) {
  return EditRow<CDBFileTypeTable>("CDBFileTypeInterface::EditFileType", TableSlot::kFileType, rec);
}

int CDBFileTypeInterface::DeleteWithJoins(const CDBIDVector& joins, CDBTableBase& ownerTable,
                                          std::int64_t ownerId) {
  CDBJoinAssetTypeFileTypeTable* joinTable = nullptr;
  int rc = GetTable(TableSlot::kJoinAssetTypeFileType, joinTable);
  if (rc != kDbOk) return rc;
  for (const std::int64_t join : joins.Ids()) {
    rc = joinTable->DeleteByID(join);
    if (rc != kDbOk) break;
  }
  if (rc == kDbOk) rc = ownerTable.DeleteByID(ownerId);
  // A join row whose delete never ran is live and its recall changes nothing.
  if (rc != kDbOk)
    for (const std::int64_t join : joins.Ids()) joinTable->UndeleteByID(join);
  return rc;
}

int CDBFileTypeInterface::DeleteFileType(std::int64_t fileTypeId) {
  return OnTables<CDBFileTypeTable, CDBAssetTable, CDBJoinFieldSetFileTypeTable,
                  CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::DeleteFileType", true, kWrites,
      {TableSlot::kFileType, TableSlot::kAsset, TableSlot::kJoinFieldSetFileType,
       TableSlot::kJoinAssetTypeFileType},
      [&](CDBFileTypeTable& types, CDBAssetTable& assets, CDBJoinFieldSetFileTypeTable& fieldSets,
          CDBJoinAssetTypeFileTypeTable& joins) {
        foundation::CollectionClass<CDBAssetRec> users;
        CDBIDVector boundSets;
        int rc = assets.GetAssetsOfFileType(fileTypeId, users);
        if (rc == kDbOk) rc = fieldSets.ListFieldSetsOfFileType(fileTypeId, boundSets);
        // A type still in use is refused as such, never reported as deleted.
        if (rc == kDbOk && (users.GetCount() > 0 || boundSets.GetCount() > 0)) rc = kDbReferenced;
        CDBIDVector joinIds;
        if (rc == kDbOk) rc = joins.ListByFileType(fileTypeId, joinIds);
        if (rc == kDbOk) rc = DeleteWithJoins(joinIds, types, fileTypeId);
        return rc;
      },
      {kDbReferenced});
}

int CDBFileTypeInterface::GetAssetTypeList(foundation::CollectionClass<CDBAssetTypeRec>* out) {
  return ListRows<CDBAssetTypeTable>("CDBFileTypeInterface::GetAssetTypeList",
                                     TableSlot::kAssetType, out);
}

int CDBFileTypeInterface::AddAssetType(CDBAssetTypeRec* rec) {
  return AddRow<CDBAssetTypeTable>("CDBFileTypeInterface::AddAssetType", TableSlot::kAssetType,
                                   rec);
}

int CDBFileTypeInterface::EditAssetType(CDBAssetTypeRec* rec) {
  return EditRow<CDBAssetTypeTable>("CDBFileTypeInterface::EditAssetType", TableSlot::kAssetType,
                                    rec);
}

int CDBFileTypeInterface::DeleteAssetType(std::int64_t assetTypeId) {
  return OnTables<CDBAssetTypeTable, CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::DeleteAssetType", true, kWrites,
      {TableSlot::kAssetType, TableSlot::kJoinAssetTypeFileType},
      [&](CDBAssetTypeTable& types, CDBJoinAssetTypeFileTypeTable& joins) {
        CDBIDVector joinIds;
        int rc = joins.ListByAssetType(assetTypeId, joinIds);
        if (rc == kDbOk) rc = DeleteWithJoins(joinIds, types, assetTypeId);
        return rc;
      });
}

int CDBFileTypeInterface::AddFileTypeToAssetType(std::int64_t fileTypeId,
                                                 std::int64_t assetTypeId) {
  return OnTables<CDBFileTypeTable, CDBAssetTypeTable, CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::AddFileTypeToAssetType", true, kWrites,
      {TableSlot::kFileType, TableSlot::kAssetType, TableSlot::kJoinAssetTypeFileType},
      [&](CDBFileTypeTable& fileTypes, CDBAssetTypeTable& assetTypes,
          CDBJoinAssetTypeFileTypeTable& joins) {
        bool found = false;
        int rc = fileTypes.FindByID(fileTypeId, found, false);
        if (rc == kDbOk && !found) rc = kDbNotFound;
        if (rc == kDbOk) rc = assetTypes.FindByID(assetTypeId, found, false);
        if (rc == kDbOk && !found) rc = kDbNotFound;
        std::int64_t joinId = 0;
        if (rc == kDbOk) rc = joins.AddRecord(fileTypeId, assetTypeId, joinId);
        if (rc == kDbExists) rc = kDbOk;
        return rc;
      },
      {kDbNotFound});
}

int CDBFileTypeInterface::RemoveFileTypeFromAssetType(std::int64_t fileTypeId,
                                                      std::int64_t assetTypeId) {
  return OnTable<CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::RemoveFileTypeFromAssetType", true, kWrites,
      TableSlot::kJoinAssetTypeFileType,
      [&](CDBJoinAssetTypeFileTypeTable& joins) {
        // The query holds two numbers and nothing else.
        std::int64_t joinId = 0;
        int rc = joins.FindFirstWhere("FILE_TP_ID = " + std::to_string(fileTypeId) +
                                          " .AND. ASST_TP_ID = " + std::to_string(assetTypeId),
                                      [&] { joinId = joins.GetInt64("ID"); });
        if (rc == kDbOk) rc = joins.DeleteByID(joinId);
        return rc;
      },
      {kDbNotFound});
}

int CDBFileTypeInterface::GetFileTypeListForAssetType(
    std::int64_t assetTypeId, foundation::CollectionClass<CDBFileTypeRec>* out) {
  return OnTable<CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::GetFileTypeListForAssetType", out, kReads,
      TableSlot::kJoinAssetTypeFileType, [&](CDBJoinAssetTypeFileTypeTable& joins) {
        return joins.ListFileTypesOfAssetType(assetTypeId, *out);
      });
}

int CDBFileTypeInterface::AddFileTypeToAssetTypeDirect(std::int64_t fileTypeId,
                                                       std::int64_t assetTypeId) {
  return OnTable<CDBJoinAssetTypeFileTypeTable>(
      "CDBFileTypeInterface::AddFileTypeToAssetTypeDirect", true, kWrites,
      TableSlot::kJoinAssetTypeFileType,
      [&](CDBJoinAssetTypeFileTypeTable& joins) { return joins.AddPair(fileTypeId, assetTypeId); });
}

int CDBFileTypeInterface::DeleteAll(TableSlot slot) {
  CDBTableBase* table = nullptr;
  int rc = GetTable(slot, table);
  if (rc == kDbOk) rc = table->DeleteAllRecords();
  return rc;
}

int CDBFileTypeInterface::DeleteAllFileTypes() {
  return DeleteAll(TableSlot::kFileType);
}

int CDBFileTypeInterface::DeleteAllAssetTypes() {
  return DeleteAll(TableSlot::kAssetType);
}

int CDBFileTypeInterface::DeleteAllAssetTypeJoins() {
  return DeleteAll(TableSlot::kJoinAssetTypeFileType);
}

}  // namespace catalog
