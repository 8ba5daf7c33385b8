#pragma once
// The sync-device service: the devices the catalog is kept in step with (cameras, card
// readers), and for each file taken from a device the asset it became, its path and date
// on the device and whether it was deleted there (the JoinSyncDeviceAsset rows).
//
// Every change answers 1060 on a read-only connection; so does the list of a device's
// rows, although it only reads.
#include <cstdint>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBSyncDeviceInterface : public CDBInterfaceBase {
 public:
  explicit CDBSyncDeviceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  int GetSyncDeviceList(foundation::CollectionClass<CDBSyncDeviceRec>* out);
  // The record receives its new ID and time stamp.
  int AddSyncDevice(CDBSyncDeviceRec* rec);
  // 1017 without the row, 1031 when the row changed since the record was read.
  int EditSyncDevice(CDBSyncDeviceRec* rec);
  // The device's rows first, then the device (1017 when absent); a failure deleting the
  // rows is the answer and the device stays.
  int DeleteSyncDevice(std::int64_t deviceId);
  // The device's live rows (with `deletedOnly` those marked deleted on the device), added
  // under their row IDs unless the collection holds them; a device without rows adds
  // nothing and answers 1013.
  int GetJoinSyncDeviceAssetListBySyncDevice(
      std::int64_t deviceId, std::int32_t deletedOnly,
      foundation::CollectionClass<CDBJoinSyncDeviceAssetRec>* out);
  // 1017 without the row.
  int GetJoinSyncDeviceAssetInfo(std::int64_t rowId, CDBJoinSyncDeviceAssetRec* out);
  // 1016 for a second live row of the same device and non-zero asset; the asset (when not
  // 0) and the device must exist (1057). The record receives its new row ID.
  int AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec);
  // The live row of the record's device and asset: its deleted flag, device path and date.
  int EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* rec);
  int DeleteJoinSyncDeviceAsset(std::int64_t rowId);
  // Deletes the device's live rows whose deleted flag is 1, and only those.
  int DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId);
};

}  // namespace catalog
