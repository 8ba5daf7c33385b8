#include "catalog/services/sync_device_interface.h"

#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/small_tables.h"

namespace catalog {

int CDBSyncDeviceInterface::GetSyncDeviceList(foundation::CollectionClass<CDBSyncDeviceRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::GetSyncDeviceList");
  int rc = CheckPointer(out);
  CDBSyncDeviceTable* devices = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kSyncDevice, devices);
  if (rc == kDbOk) rc = devices->GetList(*out);
  return FinishResult(core_, rc, "GetSyncDeviceList");
}

int CDBSyncDeviceInterface::AddSyncDevice(CDBSyncDeviceRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::AddSyncDevice");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBSyncDeviceTable* devices = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kSyncDevice, devices);
  if (rc == kDbOk) rc = devices->AddRecord(*rec);
  return FinishResult(core_, rc, "AddSyncDevice");
}

int CDBSyncDeviceInterface::EditSyncDevice(CDBSyncDeviceRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::EditSyncDevice");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBSyncDeviceTable* devices = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kSyncDevice, devices);
  if (rc == kDbOk) rc = devices->EditRecord(*rec);
  return FinishResult(core_, rc, "EditSyncDevice", {kDbNotFound, kDbChanged});
}

int CDBSyncDeviceInterface::DeleteSyncDevice(std::int64_t deviceId) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::DeleteSyncDevice");
  int rc = CheckWritable();
  CDBSyncDeviceTable* devices = nullptr;
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kSyncDevice, devices);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) {
    rc = joins->DeleteBySyncDevice(deviceId);
    if (rc == kDbNotFound) rc = kDbOk;  // a device without rows
  }
  if (rc == kDbOk) rc = devices->DeleteByID(deviceId);
  return FinishResult(core_, rc, "DeleteSyncDevice", {kDbNotFound});
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice(
    std::int64_t deviceId, std::int32_t deletedOnly,
    foundation::CollectionClass<CDBJoinSyncDeviceAssetRec>* out) {
  const FunctionTimer timer =
      MethodTimer("CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice");
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(out);
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->GetListBySyncDevice(deviceId, deletedOnly != 0, *out);
  return FinishResult(core_, rc, "GetJoinSyncDeviceAssetListBySyncDevice");
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo(std::int64_t rowId,
                                                       CDBJoinSyncDeviceAssetRec* out) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo");
  int rc = CheckPointer(out);
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->GetRecord(rowId, *out);
  return FinishResult(core_, rc, "GetJoinSyncDeviceAssetInfo", {kDbNotFound});
}

int CDBSyncDeviceInterface::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::AddJoinSyncDeviceAsset");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->AddRecord(*rec);
  return FinishResult(core_, rc, "AddJoinSyncDeviceAsset", {kDbExists});
}

int CDBSyncDeviceInterface::EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::EditJoinSyncDeviceAsset");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->EditRecord(*rec);
  return FinishResult(core_, rc, "EditJoinSyncDeviceAsset", {kDbNotFound});
}

int CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset(std::int64_t rowId) {
  const FunctionTimer timer = MethodTimer("CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset");
  int rc = CheckWritable();
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->DeleteByID(rowId);
  return FinishResult(core_, rc, "DeleteJoinSyncDeviceAsset", {kDbNotFound});
}

int CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId) {
  const FunctionTimer timer =
      MethodTimer("CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion");
  int rc = CheckWritable();
  CDBJoinSyncDeviceAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinSyncDeviceAsset, joins);
  if (rc == kDbOk) rc = joins->DeleteMarkedRecords(deviceId);
  return FinishResult(core_, rc, "DeleteJoinRecsMarkedForDeletion");
}

}  // namespace catalog
