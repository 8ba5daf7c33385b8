// The thumbnail requests of the protocol: each runs the common frame with the connection's
// thumbnail service on the connection of the handle's ticket (none opens an exclusive one).
#include <string>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/thumbnail_interface.h"
#include "platform/trace.h"

namespace catalog {
namespace {

// Turns each client call into one call on the connection's thumbnail service, with this getter
// telling the frame which service to take. Arguments that already fit go through ForwardRequest; a
// lambda stands in where a flag becomes a bool, a null name becomes text or an overload must be
// chosen. The definition list alone brings rows back: its collection is filled while the
// connection is held and copied once the connection is returned. Each request dereferences the
// handle at once, so `db` must not be null.
constexpr auto kThumbnails = &CDBConnection::GetThumbnailInterface;

// The definitions whole, in the order of the collection.
int CopyDefinitions(CollectionClass<CDBThumbDefnRec>& found, CDBThumbDefnRec** rows,
                    std::uint32_t* rowCount) {
  // The count is taken before the walk and sizes the array, so it also bounds the loop below.
  const int count = found.GetCount();
  if (rowCount) *rowCount = std::uint32_t(count);
  // An empty list is a success that leaves `*rows` as it was, so the caller must go by the count
  // and not by the pointer.
  if (count <= 0) return kClientOk;
  if (rows) *rows = nullptr;
  CDBThumbDefnRec* array = NewRows<CDBThumbDefnRec>(count);
  if (!array) {
    if (rowCount) *rowCount = 0;
    return kClientNoResultMemory;
  }
  int i = 0;
  for (CDBThumbDefnRec* rec = found.GetFirst(); rec; rec = found.GetNext()) {
    // Keeps the copy inside the array if the walk yields more records than GetCount told: with a
    // count of 3, a fourth record arrives at i = 3, is traced and dropped, and the call still
    // succeeds with 3 rows.
    if (i >= count) {
      platform::OutputDebugString("GetThumbDefnList=internal error\r\n");
      break;
    }
    array[i++] = *rec;
  }
  // Ownership passes to the caller here. Without a `rows` pointer the array is freed, and the call
  // has served only to report the count.
  if (rows)
    *rows = array;
  else
    delete[] array;
  return kClientOk;
}

}  // namespace

int CLocalProtocols::GetThumbDefnList(CLocalDatabase* db, CDBThumbDefnRec** rows,
                                      std::uint32_t* rowCount) {
  CollectionClass<CDBThumbDefnRec> found;
  // `found` is captured by reference in both lambdas and so has to outlive the frame. The second
  // lambda runs only after 1013; on another code neither `rows` nor `rowCount` is written.
  return RunRequest(
      *db, kThumbnails,
      [&](CDBThumbnailInterface& thumbs) { return thumbs.GetThumbDefnList(&found); },
      [&] { return CopyDefinitions(found, rows, rowCount); });
}

int CLocalProtocols::AddThumbDefn(CLocalDatabase* db, CDBThumbDefnRec* record) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::AddThumbDefn, record);
}

int CLocalProtocols::EditThumbDefn(CLocalDatabase* db, CDBThumbDefnRec* record) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::EditThumbDefn, record);
}

int CLocalProtocols::DeleteThumbDefn(CLocalDatabase* db, std::int64_t defnId) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::DeleteThumbDefn, defnId);
}

int CLocalProtocols::GetThumbnailInfoByFolder(CLocalDatabase* db, std::int64_t defnId,
                                              std::int64_t folderId, const char* name,
                                              CDBThumbnailRec* record) {
  // GetThumbnailInfo is overloaded, so its address alone would not tell ForwardRequest which one
  // is meant; the lambda picks the overload by its arguments.
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    // Building a std::string from a null pointer is undefined, so a null name is passed on as an
    // empty one.
    return thumbs.GetThumbnailInfo(defnId, folderId, std::string(name ? name : ""), record);
  });
}

int CLocalProtocols::GetThumbnailInfo(CLocalDatabase* db, std::int64_t defnId, std::int64_t assetId,
                                      CDBThumbnailRec* record) {
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    return thumbs.GetThumbnailInfo(defnId, assetId, record);
  });
}

int CLocalProtocols::GetThumbnailInfoUnsupported(CLocalDatabase* db, std::int64_t thumbnailId,
                                                 CDBThumbnailRec* record) {
  // The ID goes into the record before the connection is obtained, so the caller finds it changed
  // even when the request fails.
  if (record) record->id = thumbnailId;
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    return thumbs.GetThumbnailInfo(thumbnailId, record);
  });
}

int CLocalProtocols::AddThumbnail(CLocalDatabase* db, CDBThumbnailRec* record) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::AddThumbnail, record);
}

int CLocalProtocols::EditThumbnail(CLocalDatabase* db, CDBThumbnailRec* record) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::EditThumbnail, record);
}

int CLocalProtocols::DeleteThumbnail(CLocalDatabase* db, std::int64_t defnId,
                                     std::int64_t thumbnailId) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::DeleteThumbnail, defnId,
                        thumbnailId);
}

int CLocalProtocols::DoesThumbnailExist(CLocalDatabase* db, std::int64_t defnId,
                                        std::int64_t assetId, std::int32_t* exists) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::DoesThumbnailExist, defnId,
                        assetId, exists);
}

int CLocalProtocols::GetThumbnailBatch(CLocalDatabase* db, std::int64_t defnId,
                                       CDBThumbnailRec* records, std::int32_t count) {
  // An empty page is not worth a connection.
  if (count == 0) return kClientNoHandle;
  // A count of 0 has already been answered with 512 outside the frame, so that path drains no
  // notifications either.
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::GetThumbnailBatch, defnId,
                        records, count);
}

int CLocalProtocols::SetThumbnailInfo(CLocalDatabase* db, CDBThumbnailRec* record) {
  return ForwardRequest(*db, kThumbnails, &CDBThumbnailInterface::SetThumbnailInfo, record);
}

int CLocalProtocols::DoAnyThumbnailsExistInFolder(CLocalDatabase* db, std::int64_t folderId,
                                                  std::int32_t* exists,
                                                  std::int32_t withSubfolders) {
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    // The service takes the flag before the result pointer, the reverse of this method's order.
    // Any nonzero flag, 1 or -1 alike, means true.
    return thumbs.DoAnyThumbnailsExistInFolder(folderId, withSubfolders != 0, exists);
  });
}

int CLocalProtocols::DeleteThumbnailsInFolder(CLocalDatabase* db, std::int64_t folderId,
                                              std::int32_t withSubfolders) {
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    return thumbs.DeleteThumbnailsInFolder(folderId, withSubfolders != 0);
  });
}

int CLocalProtocols::GetThumbnailCount(CLocalDatabase* db, std::int32_t* count,
                                       std::int32_t byRecordCount) {
  return RunRequest(*db, kThumbnails, [&](CDBThumbnailInterface& thumbs) {
    return thumbs.GetThumbnailCount(count, byRecordCount != 0);
  });
}

}  // namespace catalog
