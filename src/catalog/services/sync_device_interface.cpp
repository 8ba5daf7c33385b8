/*
 * Serves the devices of a catalog and the join rows that tie a device to the assets taken from it.
 * Each method hands its work to one or two tables. Most go through the inherited helpers ListRows,
 * AddRow, OnTable or OnTables, naming the table slot and passing a lambda that makes the table
 * call. The list of a device's rows spells out its own chain of checks instead. Deleting a device
 * is the one operation that changes two tables, and it depends on their order.
 */
#include "catalog/services/sync_device_interface.h"

#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/small_tables.h"

namespace catalog {

int CDBSyncDeviceInterface::GetSyncDeviceList(foundation::CollectionClass<CDBSyncDeviceRec>* out) {
  return ListRows<CDBSyncDeviceTable>("CDBSyncDeviceInterface::GetSyncDeviceList",
                                      TableSlot::kSyncDevice, out);
}

int CDBSyncDeviceInterface::AddSyncDevice(CDBSyncDeviceRec* rec) {
  return AddRow<CDBSyncDeviceTable>("CDBSyncDeviceInterface::AddSyncDevice", TableSlot::kSyncDevice,
                                    rec);
}

int CDBSyncDeviceInterface::EditSyncDevice(CDBSyncDeviceRec* rec) {
  return OnTable<CDBSyncDeviceTable>(
      "CDBSyncDeviceInterface::EditSyncDevice", rec, kWrites, TableSlot::kSyncDevice,
      [&](CDBSyncDeviceTable& devices) { return devices.EditRecord(*rec); },
      {kDbNotFound, kDbChanged});
}

int CDBSyncDeviceInterface::DeleteSyncDevice(std::int64_t deviceId) {
  // Both tables are requested in one call, so the lambda runs with the two at hand. There is no
  // record pointer to check, so `true` goes where the record methods pass theirs.
  return OnTables<CDBSyncDeviceTable, CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::DeleteSyncDevice", true, kWrites,
      {TableSlot::kSyncDevice, TableSlot::kJoinSyncDeviceAsset},
      [&](CDBSyncDeviceTable& devices, CDBJoinSyncDeviceAssetTable& joins) {
        // The join rows go first, so a failure here cannot leave rows that name a device already
        // gone.
        int rc = joins.DeleteBySyncDevice(deviceId);
        if (rc == kDbNotFound) rc = kDbOk;  // a device without rows
        // For a device without rows, kDbNotFound has become kDbOk by now and the device is still
        // deleted. A kDbNotFound returned after this line therefore speaks of the device itself.
        if (rc == kDbOk) rc = devices.DeleteByID(deviceId);
        return rc;
      },
      {kDbNotFound});
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice(
    std::int64_t deviceId, std::int32_t deletedOnly,
    foundation::CollectionClass<CDBJoinSyncDeviceAssetRec>* out) {
  const FunctionTimer timer =
      MethodTimer("CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice");
  // Each step runs only while rc is kDbOk, so the first failure is the answer. Because this test
  // comes first, a read-only connection is refused even when `out` is null.
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(out);
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  // `joins` is set by now, since GetTable succeeded. Any non-zero flag selects the deleted rows,
  // so 2 or -1 acts as 1.
  if (rc == kDbOk) rc = joins->GetListBySyncDevice(deviceId, deletedOnly != 0, *out);
  return FinishResult(core_, rc, "GetJoinSyncDeviceAssetListBySyncDevice");
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo(std::int64_t rowId,
                                                       CDBJoinSyncDeviceAssetRec* out) {
  return OnTable<CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo", out, kReads,
      TableSlot::kJoinSyncDeviceAsset,
      [&](CDBJoinSyncDeviceAssetTable& joins) { return joins.GetRecord(rowId, *out); },
      {kDbNotFound});
}

int CDBSyncDeviceInterface::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec) {
  return OnTable<CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::AddJoinSyncDeviceAsset", rec, kWrites,
      TableSlot::kJoinSyncDeviceAsset,
      [&](CDBJoinSyncDeviceAssetTable& joins) { return joins.AddRecord(*rec); }, {kDbExists});
}

int CDBSyncDeviceInterface::EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec) {
  return OnTable<CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::EditJoinSyncDeviceAsset", rec, kWrites,
      TableSlot::kJoinSyncDeviceAsset,
      [&](CDBJoinSyncDeviceAssetTable& joins) { return joins.EditRecord(*rec); }, {kDbNotFound});
}

int CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset(std::int64_t rowId) {
  return OnTable<CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset", true, kWrites,
      TableSlot::kJoinSyncDeviceAsset,
      [&](CDBJoinSyncDeviceAssetTable& joins) { return joins.DeleteByID(rowId); }, {kDbNotFound});
}

int CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId) {
  // The device ID, not a row ID, picks the rows here, so one call may remove several.
  return OnTable<CDBJoinSyncDeviceAssetTable>(
      "CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion", true, kWrites,
      TableSlot::kJoinSyncDeviceAsset,
      [&](CDBJoinSyncDeviceAssetTable& joins) { return joins.DeleteMarkedRecords(deviceId); });
}

}  // namespace catalog
