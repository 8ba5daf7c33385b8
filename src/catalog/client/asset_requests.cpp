// The asset requests of the protocol: each runs the common frame with the connection's asset
// service; list requests copy the service's records into row arrays the caller owns.
#include <memory>
#include <new>
#include <vector>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/asset_interface.h"

namespace catalog {
namespace {

constexpr auto kAssets = &CDBConnection::GetAssetInterface;

// A deep copy of a value set through its packed form; the plain copy when the packed form
// cannot be made, so that no value is lost.
std::unique_ptr<FieldValueSet> CopyValues(const FieldValueSet& from) {
  auto copy = std::make_unique<FieldValueSet>();
  const std::int64_t size = from.GetPackedSize();
  std::vector<std::uint8_t> buffer;
  if (size > 0) buffer.resize(std::size_t(size));
  if (from.Pack(buffer.data(), size) && copy->Unpack(buffer.data(), size)) return copy;
  return std::make_unique<FieldValueSet>(from);
}

// The columns a list row carries; every other field keeps its default.
void CopyListRow(const CDBAssetRec& from, CDBAssetRec& row, bool alwaysValues) {
  row.id = from.id;
  row.fileTypeId = from.fileTypeId;
  row.folderId = from.folderId;
  row.name = from.name;
  row.crc = from.crc;
  row.sortOrder = from.sortOrder;
  row.ts = from.ts;
  if (from.fieldValues)
    row.fieldValues = CopyValues(*from.fieldValues);
  else if (alwaysValues)
    row.fieldValues = std::make_unique<FieldValueSet>();
}

// Rows of a filled collection, in the order the service added the records.
int CopyCollection(AssetCollection& found, CDBAssetRec** rows, std::int32_t* rowCount,
                   bool alwaysValues) {
  return CopyRowsOut(found.GetCount(), rows, rowCount, [&](CDBAssetRec* out) {
    int i = 0;
    for (CDBAssetRec* rec = found.GetFirst(); rec; rec = found.GetNext())
      CopyListRow(*rec, out[i++], alwaysValues);
  });
}

}  // namespace

int CLocalProtocols::GetAssetInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records,
                                  std::uint32_t* mask, CDBIDVector* fieldIds) {
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    if (!records) return kDbInvalidArg;
    return assets.GetAssetInfo(*records, mask ? *mask : 0, fieldIds);
  });
}

int CLocalProtocols::GetAssetInfoListByFieldSet(CLocalDatabase* db, const std::int64_t* ids,
                                                std::int32_t count, std::int64_t defnId,
                                                std::int32_t longValues, std::int32_t,
                                                CDBAssetRec** rows, std::int32_t* rowCount) {
  AssetCollection found;
  return RunRequest(
      *db, kAssets,
      [&](CDBAssetInterface& assets) {
        return assets.GetAssetInfo(ids, count, defnId, longValues != 0, &found);
      },
      [&] { return CopyCollection(found, rows, rowCount, true); });
}

int CLocalProtocols::GetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids,
                                          std::int32_t count, const std::int64_t* fieldIds,
                                          std::int32_t fieldCount, std::int32_t, CDBAssetRec** rows,
                                          std::int32_t* rowCount) {
  AssetCollection found;
  return RunRequest(
      *db, kAssets,
      [&](CDBAssetInterface& assets) {
        return assets.GetAssetInfo(ids, count, fieldIds, fieldCount, &found);
      },
      [&] { return CopyCollection(found, rows, rowCount, false); });
}

int CLocalProtocols::GetAssetInfoListByFields(CLocalDatabase* db, const std::int64_t* ids,
                                              std::int32_t count, const std::int64_t* fieldIds,
                                              std::int32_t fieldCount, std::uint32_t* mask,
                                              CollectionClass<CDBAssetRec>* out) {
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.GetAssetInfo(ids, count, fieldIds, fieldCount, mask ? *mask : 0, out);
  });
}

int CLocalProtocols::GetAssetInfoByID(CLocalDatabase* db, std::int64_t id,
                                      const std::int64_t* fieldIds, std::int32_t fieldCount,
                                      CDBAssetRec* record, std::uint32_t* mask) {
  CDBIDVector fields;
  fields.AddArray(fieldIds, fieldCount);
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.GetAssetInfo(id, mask ? *mask : 0, &fields, record);
  });
}

int CLocalProtocols::GetAssetBasicInfo(CLocalDatabase* db, const std::int64_t* ids,
                                       std::int32_t count, const std::int64_t* fieldIds,
                                       std::int32_t fieldCount, CDBAssetBasicRec** rows,
                                       std::int32_t* rowCount) {
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  RecordPtrVector<CDBAssetBasicRec> found;
  found.ownsRecords = true;
  return RunRequest(
      *db, kAssets,
      [&](CDBAssetInterface& assets) {
        return assets.GetAssetBasicInfo(ids, count, fieldIds, fieldCount, &found);
      },
      [&] { return CopyBasicRowsOut(found, rows, rowCount, true); });
}

int CLocalProtocols::AddAsset(CLocalDatabase* db, CDBAssetRec* record) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::AddAsset, record);
}

int CLocalProtocols::EditAsset(CLocalDatabase* db, CDBAssetRec* record) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::EditAsset, record);
}

int CLocalProtocols::UpdateAssetsByIDs(CLocalDatabase* db, std::int32_t, std::int32_t,
                                       const std::int64_t* ids, const std::int32_t* sortOrders,
                                       std::int32_t count) {
  if (count > 0 && (!ids || !sortOrders)) return kDbInvalidArg;
  std::unique_ptr<CDBAssetRec[]> records;
  if (count > 0) {
    records.reset(new (std::nothrow) CDBAssetRec[std::size_t(count)]);
    if (!records) return kClientNoCatalogEntry;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    records[std::size_t(i)].id = ids[i];
    records[std::size_t(i)].sortOrder = sortOrders[i];
    // The sort order is what this request writes: without its column selected the update
    // would write nothing.
    records[std::size_t(i)].columnMask = kAssetMaskSortOrder;
  }
  int missing = 0;
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.UpdateAssets(records.get(), count, &missing, false);
  });
}

int CLocalProtocols::UpdateAssets(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count,
                                  std::int32_t* missing, std::int32_t addMissing) {
  int notFound = 0;
  const int rc = RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.UpdateAssets(records, count, &notFound, addMissing != 0);
  });
  if (missing) *missing = notFound;
  return rc;
}

int CLocalProtocols::DeleteAsset(CLocalDatabase* db, std::int64_t assetId) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::DeleteAsset, assetId);
}

int CLocalProtocols::SetAssetFolder(CLocalDatabase* db, std::int64_t assetId,
                                    std::int64_t folderId) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::SetAssetFolder, assetId, folderId);
}

int CLocalProtocols::InitFieldsByFieldSet(CLocalDatabase* db, std::int64_t defnId,
                                          std::int32_t longValues, FieldValueSet* values) {
  CDBIDVector fields;  // filled by the service and not wanted here
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.InitFields(values, &fields, defnId, longValues != 0);
  });
}

int CLocalProtocols::InitFieldsByFieldArray(CLocalDatabase* db, const std::int64_t* fieldIds,
                                            std::int32_t count, FieldValueSet* values) {
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.InitFields(values, fieldIds, count);
  });
}

int CLocalProtocols::CopyAsset(CLocalDatabase* db, std::int64_t sourceId, std::int64_t folderId,
                               const char* name, CDBAssetRec* copy) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::CopyAsset, sourceId, folderId, name,
                        copy);
}

int CLocalProtocols::UpdateAssetsAndNotify(CLocalDatabase* db, const std::int64_t* ids,
                                           std::int32_t count, CDBAssetRec* pattern) {
  if (!ids || count <= 0) return kClientOk;
  if (!pattern) return kDbInvalidArg;
  // The service marks a missing asset's record for adding; every asset gets the columns
  // the caller selected, not what an earlier one left in the pattern.
  const std::uint32_t columns = pattern->columnMask;
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    int rc = kDbOk;
    for (std::int32_t i = 0; i < count && rc == kDbOk; ++i) {
      pattern->id = ids[i];
      pattern->columnMask = columns;
      int missing = 0;
      rc = assets.UpdateAssets(pattern, 1, &missing, false);
      // The next asset gets the same values: a write leaves them unchanged otherwise.
      if (rc == kDbOk && pattern->fieldValues)
        for (FieldValue* value : pattern->fieldValues->Values()) value->MarkChanged();
    }
    // One notification for the batch, however far it came.
    assets.FireUpdateAssetsNotification();
    return rc;
  });
}

int CLocalProtocols::GetScanInfo(CLocalDatabase* db, RecordPtrVector<CDBAssetRec>* records,
                                 std::uint32_t* mask, CDBIDVector* fieldIds,
                                 std::int32_t checkThumbnail, std::int32_t thumbnailSize,
                                 std::int32_t thumbnailFormat, std::int32_t width,
                                 std::int32_t height) {
  if (!records || !mask) return kDbInvalidArg;
  // The status bytes land in the caller's own records, so they are handed over as they are.
  std::vector<CDBAssetRec*> list;
  list.reserve(std::size_t(records->GetCount()));
  for (int i = 0; i < records->GetCount(); ++i) list.push_back(records->GetAt(i));
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    return assets.GetScanInfo(list, *mask, fieldIds, checkThumbnail != 0, thumbnailSize != 0,
                              std::uint32_t(width), std::uint32_t(height), thumbnailFormat);
  });
}

int CLocalProtocols::GetRatingStatusList(CLocalDatabase* db, const std::int64_t* ids,
                                         std::int32_t count, RatingStatusMap* out) {
  return ForwardRequest(*db, kAssets, &CDBAssetInterface::GetRatingStatusList, ids, count, out);
}

int CLocalProtocols::UpdateFileAndImageTypes(CLocalDatabase* db, const FileTypeChangeMap* changes) {
  return RunRequest(*db, kAssets, [&](CDBAssetInterface& assets) {
    if (!changes) return kDbInvalidArg;
    return assets.UpdateFileAndImageTypes(*changes);
  });
}

}  // namespace catalog
