// The file-type and asset-type requests of the protocol: each runs the common frame with the
// connection's file-type service; the list requests copy the service's records whole, in
// the order of its collection, into row arrays the caller owns.
#include <string>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/file_type_interface.h"

namespace catalog {
namespace {

constexpr auto kFileTypes = &CDBConnection::GetFileTypeInterface;

}  // namespace

int CLocalProtocols::GetFileTypeList(CLocalDatabase* db, const char* filter, CDBFileTypeRec** rows,
                                     std::int32_t* rowCount) {
  return RunListRequest(*db, kFileTypes, rows, rowCount,
                        [&](CDBFileTypeInterface& types, auto* found) {
                          return types.GetFileTypeList(found, filter ? filter : "");
                        });
}

int CLocalProtocols::AddFileType(CLocalDatabase* db, CDBFileTypeRec* record) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::AddFileType, record);
}

int CLocalProtocols::EditFileType(CLocalDatabase* db, CDBFileTypeRec* record) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::EditFileType, record);
}

int CLocalProtocols::DeleteFileType(CLocalDatabase* db, std::int64_t fileTypeId) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::DeleteFileType, fileTypeId);
}

int CLocalProtocols::GetAssetTypeList(CLocalDatabase* db, CDBAssetTypeRec** rows,
                                      std::int32_t* rowCount) {
  return RunListRequest(
      *db, kFileTypes, rows, rowCount,
      [&](CDBFileTypeInterface& types, auto* found) { return types.GetAssetTypeList(found); });
}

int CLocalProtocols::AddAssetType(CLocalDatabase* db, CDBAssetTypeRec* record) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::AddAssetType, record);
}

int CLocalProtocols::EditAssetType(CLocalDatabase* db, CDBAssetTypeRec* record) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::EditAssetType, record);
}

int CLocalProtocols::DeleteAssetType(CLocalDatabase* db, std::int64_t assetTypeId) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::DeleteAssetType, assetTypeId);
}

int CLocalProtocols::AddFileTypeToAssetType(CLocalDatabase* db, std::int64_t fileTypeId,
                                            std::int64_t assetTypeId) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::AddFileTypeToAssetType, fileTypeId,
                        assetTypeId);
}

int CLocalProtocols::RemoveFileTypeFromAssetType(CLocalDatabase* db, std::int64_t fileTypeId,
                                                 std::int64_t assetTypeId) {
  return ForwardRequest(*db, kFileTypes, &CDBFileTypeInterface::RemoveFileTypeFromAssetType,
                        fileTypeId, assetTypeId);
}

int CLocalProtocols::GetFileTypeListForAssetType(CLocalDatabase* db, std::int64_t assetTypeId,
                                                 CDBFileTypeRec** rows, std::int32_t* rowCount) {
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  return RunListRequest(*db, kFileTypes, rows, rowCount,
                        [&](CDBFileTypeInterface& types, auto* found) {
                          return types.GetFileTypeListForAssetType(assetTypeId, found);
                        });
}

}  // namespace catalog
