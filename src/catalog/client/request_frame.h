#pragma once
// The frame every catalog request of the protocol runs in: a notification guard drains the
// catalog's change notifications when the request ends; a connection for the handle's
// catalog and ticket comes from the connection manager; the connection's service object
// runs one method; a connection that met an engine error (1015) is disconnected before it
// goes back, so the pool never hands out a broken one; the catalog's 1013 becomes 513.
//
// List requests give the connection back before they copy rows, so the copy never holds a
// connection another request may be waiting for. Row arrays are made with array new and
// belong to the caller; when one cannot be made the count becomes 0 and the answer 615.
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/local_database.h"
#include "catalog/client/notifications.h"
#include "catalog/services/connection.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"

namespace catalog {

// The catalog's success becomes the client's; every other code passes unchanged.
inline int ToClientCode(int rc) {
  return rc == kDbOk ? kClientOk : rc;
}

// Faults the tests inject into the frame: the next service call's answer replaced by a
// code, and the next row array failing to allocate.
struct FrameFaults {
  static std::atomic<int>& NextServiceCode();
  static std::atomic<bool>& FailNextRowArray();
};

// The connection a request holds, given back when it goes out of scope.
class RequestConnection {
 public:
  explicit RequestConnection(CConnectionManager& manager) : manager_(manager) {}
  ~RequestConnection() { Release(0); }
  RequestConnection(const RequestConnection&) = delete;
  RequestConnection& operator=(const RequestConnection&) = delete;

  // The manager's code; a connection is held when one came back.
  int Obtain(const CLocalDatabase& database);
  CDBConnection* Get() const { return connection_; }
  // Disconnects first after an engine error; nothing when none is held.
  void Release(int code);

 private:
  CConnectionManager& manager_;
  CDBConnection* connection_ = nullptr;
};

// Obtains the connection and its service object (`getter`): true with the service when the
// connection came back ready; else false with the code (512 when the connection has none).
template <class Service>
bool ObtainService(RequestConnection& holder, const CLocalDatabase& database,
                   Service* (CDBConnection::*getter)() const, Service*& service, int& code) {
  service = nullptr;
  code = holder.Obtain(database);
  if (!holder.Get() || (code != kClientOk && code != kDbOk)) return false;
  service = (holder.Get()->*getter)();
  if (!service) {
    code = kClientNoHandle;
    return false;
  }
  return true;
}

// The service call's code, or the injected one when a test set it.
inline int ServiceCode(int code) {
  const int injected = FrameFaults::NextServiceCode().exchange(0);
  return injected ? injected : code;
}

// The common frame: `call(service)` answers the service's code; after a 1013 the connection
// goes back and `after()` runs without it (copying rows) and answers the request's code.
template <class Service, class Call, class After>
int RunRequest(const CLocalDatabase& database, Service* (CDBConnection::*getter)() const,
               Call&& call, After&& after) {
  NotificationGuard guard(GetNotificationHandlers());
  RequestConnection holder(CConnectionManager::Instance());
  Service* service = nullptr;
  int code = 0;
  if (ObtainService(holder, database, getter, service, code)) code = ServiceCode(call(*service));
  holder.Release(code);
  if (code == kDbOk) return after();
  return ToClientCode(code);
}

template <class Service, class Call>
int RunRequest(const CLocalDatabase& database, Service* (CDBConnection::*getter)() const,
               Call&& call) {
  return RunRequest(database, getter, std::forward<Call>(call), [] { return kClientOk; });
}

// A request that hands its arguments on as they stand: the common frame around the service's
// `method`.
template <class Service, class Method, class... Args>
int ForwardRequest(const CLocalDatabase& database, Service* (CDBConnection::*getter)() const,
                   Method method, Args&&... args) {
  return RunRequest(database, getter, [&](Service& service) {
    return (service.*method)(std::forward<Args>(args)...);
  });
}

// A row array of `count` default rows; null when it cannot be made.
template <class Row>
Row* NewRows(int count) {
  if (count <= 0 || FrameFaults::FailNextRowArray().exchange(false)) return nullptr;
  return new (std::nothrow) Row[std::size_t(count)];
}

// Writes the count and, above 0, a new row array filled by `fill(rows)`; 615 with count 0
// and no array when the array cannot be made. The caller's row pointer is left alone for
// no rows and cleared before an array is made, so a failed allocation never leaves an old
// pointer that looks like rows.
template <class Row, class Fill>
int CopyRowsOut(int count, Row** rows, std::int32_t* rowCount, Fill&& fill) {
  if (rowCount) *rowCount = count;
  if (count <= 0) return kClientOk;
  if (rows) *rows = nullptr;
  Row* array = NewRows<Row>(count);
  if (!array) {
    if (rowCount) *rowCount = 0;
    return kClientNoResultMemory;
  }
  fill(array);
  if (rows) {
    *rows = array;
  } else {
    delete[] array;
  }
  return kClientOk;
}

// The records of a collection, whole and in its order, as rows of an array the caller owns.
template <class Row>
int CopyCollectionOut(foundation::CollectionClass<Row>& found, Row** rows, std::int32_t* rowCount) {
  return CopyRowsOut(found.GetCount(), rows, rowCount, [&](Row* out) {
    int i = 0;
    for (Row* rec = found.GetFirst(); rec; rec = found.GetNext()) out[i++] = *rec;
  });
}

// A list request: `fill(service, collection)` fills a collection of the service's records,
// which then go to the caller's row array (CopyCollectionOut).
template <class Row, class Service, class Fill>
int RunListRequest(const CLocalDatabase& database, Service* (CDBConnection::*getter)() const,
                   Row** rows, std::int32_t* rowCount, Fill&& fill) {
  foundation::CollectionClass<Row> found;
  return RunRequest(
      database, getter, [&](Service& service) { return fill(service, &found); },
      [&] { return CopyCollectionOut(found, rows, rowCount); });
}

// The basic asset records as rows of an array the caller owns (CopyRowsOut); the full path
// only `withPath`.
int CopyBasicRowsOut(const RecordPtrVector<CDBAssetBasicRec>& found, CDBAssetBasicRec** rows,
                     std::int32_t* rowCount, bool withPath);

}  // namespace catalog
