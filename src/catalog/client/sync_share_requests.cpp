// The sync-device and photo-share requests of the protocol: each is the common frame
// around one method of the connection's sync-device or photo-share service, with the
// request's arguments passed on unchanged. List requests hand the caller's collection to
// the service, which fills it; no request copies rows itself.
#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/photo_share_interface.h"
#include "catalog/services/sync_device_interface.h"

namespace catalog {
namespace {

// The connection's getter of each service: the requests' first step obtains the
// connection of the handle's ticket and takes this service of it (512 when it has none).
template <class Service>
constexpr Service* (CDBConnection::*kServiceOf)() const = nullptr;
template <>
constexpr auto kServiceOf<CDBSyncDeviceInterface> = &CDBConnection::GetSyncDeviceInterface;
template <>
constexpr auto kServiceOf<CDBPhotoShareInterface> = &CDBConnection::GetPhotoShareInterface;

// One request: the frame around the service method `Method` with the request's arguments.
template <auto Method>
struct ServiceRequest;
template <class Service, class... Args, int (Service::*Method)(Args...)>
struct ServiceRequest<Method> {
  static int Run(const CLocalDatabase& db, Args... args) {
    return RunRequest(db, kServiceOf<Service>,
                      [&](Service& service) { return (service.*Method)(args...); });
  }
};
template <auto Method>
inline constexpr auto& Serve = ServiceRequest<Method>::Run;

using Devices = CDBSyncDeviceInterface;
using Shares = CDBPhotoShareInterface;

}  // namespace

// ----- Sync devices.

int CLocalProtocols::GetSyncDeviceList(CLocalDatabase* db, CollectionClass<CDBSyncDeviceRec>* out) {
  return Serve<&Devices::GetSyncDeviceList>(*db, out);
}

int CLocalProtocols::AddSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) {
  return Serve<&Devices::AddSyncDevice>(*db, record);
}

int CLocalProtocols::EditSyncDevice(CLocalDatabase* db, CDBSyncDeviceRec* record) {
  return Serve<&Devices::EditSyncDevice>(*db, record);
}

int CLocalProtocols::DeleteSyncDevice(CLocalDatabase* db, std::int64_t deviceId) {
  return Serve<&Devices::DeleteSyncDevice>(*db, deviceId);
}

int CLocalProtocols::GetJoinSyncDeviceAssetListBySyncDevice(
    CLocalDatabase* db, std::int64_t deviceId, std::int32_t deletedOnly,
    CollectionClass<CDBJoinSyncDeviceAssetRec>* out) {
  return Serve<&Devices::GetJoinSyncDeviceAssetListBySyncDevice>(*db, deviceId, deletedOnly, out);
}

int CLocalProtocols::GetJoinSyncDeviceAssetInfo(CLocalDatabase* db, std::int64_t rowId,
                                                CDBJoinSyncDeviceAssetRec* record) {
  return Serve<&Devices::GetJoinSyncDeviceAssetInfo>(*db, rowId, record);
}

int CLocalProtocols::AddJoinSyncDeviceAsset(CLocalDatabase* db, CDBJoinSyncDeviceAssetRec* record) {
  return Serve<&Devices::AddJoinSyncDeviceAsset>(*db, record);
}

int CLocalProtocols::EditJoinSyncDeviceAsset(CLocalDatabase* db,
                                             CDBJoinSyncDeviceAssetRec* record) {
  return Serve<&Devices::EditJoinSyncDeviceAsset>(*db, record);
}

int CLocalProtocols::DeleteJoinSyncDeviceAsset(CLocalDatabase* db, std::int64_t rowId) {
  return Serve<&Devices::DeleteJoinSyncDeviceAsset>(*db, rowId);
}

int CLocalProtocols::DeleteJoinRecsMarkedForDeletion(CLocalDatabase* db, std::int64_t deviceId) {
  return Serve<&Devices::DeleteJoinRecsMarkedForDeletion>(*db, deviceId);
}

// ----- Photo shares.

int CLocalProtocols::GetShareDefinitionList(CLocalDatabase* db,
                                            CollectionClass<CDBShareDefinitionRec>* out) {
  return Serve<&Shares::GetShareDefinitionList>(*db, out);
}

int CLocalProtocols::AddShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) {
  return Serve<&Shares::AddShareDefinition>(*db, record);
}

int CLocalProtocols::EditShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* record) {
  return Serve<&Shares::EditShareDefinition>(*db, record);
}

int CLocalProtocols::DeleteShareDefinition(CLocalDatabase* db, std::int64_t shareId) {
  return Serve<&Shares::DeleteShareDefinition>(*db, shareId);
}

int CLocalProtocols::GetShareDefinitionFolderID(CLocalDatabase* db, std::int64_t shareId,
                                                std::int64_t* folderId) {
  return Serve<&Shares::GetShareDefinitionFolderID>(*db, shareId, folderId);
}

int CLocalProtocols::GetShareDefinitionCategoryID(CLocalDatabase* db, std::int64_t shareId,
                                                  std::int64_t* categoryId) {
  return Serve<&Shares::GetShareDefinitionCategoryID>(*db, shareId, categoryId);
}

}  // namespace catalog
