// The asynchronous maintenance requests: each starts its maintenance operation as a query
// of the query manager, on an exclusive connection (its own when the handle holds no
// ticket, closed by the query's completion), then reads the query's messages one at a time
// and hands each to the caller's callback with a status {code, 0, 0, percent}, until the
// last message, a failure or the callback's cancel.
//
// The operation's arguments travel in a packet the query function owns and frees on every
// path. Every query function ends with a final message of the operation's answer: an
// operation that answers at once without posting (one that is not offered) still ends its
// request with one callback instead of leaving the reader waiting. A final message after
// the operation's own last one is never read.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "catalog/client/async_query_manager.h"
#include "catalog/client/local_protocols.h"
#include "catalog/client/maintenance_requests.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"

namespace catalog {
namespace {

using Service = CDBMaintenanceInterface;

// Queue kinds of the requests (what the data of their messages is).
constexpr int kOrphanRowsQueue = 1;
constexpr int kRestoreRowsQueue = 2;
constexpr int kOptimizeQueue = 3;
constexpr int kExportQueue = 4;
constexpr int kImportQueue = 5;
constexpr int kBackupQueue = 6;
constexpr int kRestoreQueue = 7;
constexpr int kConvertQueue = kQueueDataTexts;
constexpr int kImportConnectionQueue = 9;
constexpr int kObjectQueue = 10;

// What a request hands the callback.
enum class Payload { kText, kRows, kStringsAndText, kObject };

struct Packet;
// Runs the request's operation with the packet's fields, posting into the queue; answers
// the operation's code.
using Operation = int (*)(CDBConnection& connection, Service& service, const Packet& packet,
                          QueryResultQueue* queue);

// A request's own copies of its arguments.
struct Packet {
  Operation operation = nullptr;
  std::optional<std::string> text1, text2, text3;
  std::int32_t value1 = 0, value2 = 0;
  std::int16_t options = 0;
  std::int64_t wide = 0;
  std::vector<std::int64_t> ids;
  std::optional<CDBConvertParamsRec> params;

  const char* Text1() const { return text1 ? text1->c_str() : nullptr; }
  const char* Text2() const { return text2 ? text2->c_str() : nullptr; }
  const char* Text3() const { return text3 ? text3->c_str() : nullptr; }
};

std::optional<std::string> TextOf(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// The query function of every request.
int RunMaintenanceQuery(CDBConnection* connection, QueryResultQueue* queue, void* data) {
  std::unique_ptr<Packet> packet(static_cast<Packet*>(data));
  if (!connection || !queue || !packet) return 0;
  Service* service = connection->GetMaintenanceInterface();
  const int code =
      service ? packet->operation(*connection, *service, *packet, queue) : kClientNoHandle;
  queue->Insert(nullptr, code == kDbOk ? kQueryStatusDone : code, 100);
  return 1;
}

// How one request reads its messages.
struct Reading {
  int queueKind = kOptimizeQueue;
  Payload payload = Payload::kText;
  bool typeCheck = true;               // demands an exclusive connection
  bool clearTextOnEmpty = false;       // a message without a text empties the request's text
  QueryDataDeleter deleter = nullptr;  // of the message data when not the kind's own
  // Row requests: the batch turned into a row array (the batch is destroyed by the caller).
  int (*copyRows)(void* batch, void*& rows, std::int32_t& count) = nullptr;
};

// A row array of a collection's records in its order; 615 with count 0 when it cannot be
// made.
template <class Row>
int CopyBatch(void* batch, void*& rows, std::int32_t& count) {
  auto* found = static_cast<foundation::CollectionClass<Row>*>(batch);
  Row* array = nullptr;
  const int code = CopyCollectionOut(*found, &array, &count);
  rows = array;
  return code;
}

template <class Row>
void DeleteBatch(void* batch) {
  delete static_cast<foundation::CollectionClass<Row>*>(batch);
}

// Frees a pass's payload that no callback took.
void FreePayload(Payload payload, int queueKind, void* data) {
  if (!data) return;
  switch (payload) {
    case Payload::kRows:
      if (queueKind == kOrphanRowsQueue)
        delete[] static_cast<CDBOrphanAssetCheckRec*>(data);
      else if (queueKind == kRestoreRowsQueue)
        delete[] static_cast<CDBRestoreRec*>(data);
      else
        delete[] static_cast<CDBBackupAssetRec*>(data);
      break;
    case Payload::kStringsAndText:
      delete[] static_cast<std::string*>(data);
      break;
    case Payload::kObject:
      delete static_cast<QueryResultData*>(data);
      break;
    case Payload::kText:
      break;
  }
}

// What one pass read.
struct Pass {
  int code = kClientOk;
  int percent = 0;
  bool done = false;
  void* payload = nullptr;
  std::int32_t count = 0;
};

// One request in progress: its query, its text and whether it opened its connection.
class MaintenanceRun {
 public:
  MaintenanceRun(CLocalDatabase& db, const Reading& reading) : db_(db), reading_(reading) {}

  // Starts the query on the first pass, then reads one message.
  Pass Step(std::unique_ptr<Packet>& packet) {
    Pass pass;
    if (query_ == 0) {
      pass.code = packet ? Start(packet) : kClientNoCatalogEntry;
      if (pass.code != kClientOk) return pass;
    }
    int code = 0;
    void* data = nullptr;
    if (!CAsyncQueryManager::Instance().GetResults(query_, code, pass.percent, data)) {
      pass.code = kClientBadConnection;
      return pass;
    }
    if (code == kDbOk) code = kQueryStatusDone;
    if (code != 0 && code != kQueryStatusDone) {
      Destroy(data);
      pass.code = code;
      return pass;
    }
    pass.done = code == kQueryStatusDone;
    pass.code = Take(data, pass);
    return pass;
  }

  void Cancel() {
    if (query_) CAsyncQueryManager::Instance().CancelQuery(query_);
  }
  const std::string& Text() const { return text_; }
  // The handle's ticket after the request: the connection it opened is closed by the query's
  // completion, so the ticket names nothing any more.
  void Finish() {
    if (opened_) db_.ClearTicket();
  }

 private:
  int Start(std::unique_ptr<Packet>& packet) {
    const std::string path = db_.GetPath();
    std::int32_t ticket = db_.GetTicket();
    CDBConnection* connection = nullptr;
    Service* service = nullptr;
    int code = 0;
    if (ObtainMaintenanceService(path, ticket, ticket == 0, opened_, connection, service, code)) {
      if (opened_) db_.SetTicket(ticket);
      if (reading_.typeCheck && connection->GetType() != kConnExclusive) {
        code = kDbNeedsExclusive;
      } else {
        code = CAsyncQueryManager::Instance().StartQuery(
            query_, connection, ticket, reading_.queueKind, &RunMaintenanceQuery, packet.get(),
            opened_ ? 1 : 0, reading_.deleter);
        if (code == kClientOk) {
          packet.release();  // the query function's from here on
          return kClientOk;
        }
        query_ = 0;
      }
    } else if (code == kClientOk || code == kDbOk) {
      code = kClientBadConnection;  // no connection came back
    }
    ReleaseMaintenanceConnection(path, ticket, opened_, connection, code);
    Finish();
    opened_ = false;
    return code;
  }

  // The message's data turned into the pass's payload; the data is destroyed here unless
  // it is the payload itself.
  int Take(void* data, Pass& pass) {
    switch (reading_.payload) {
      case Payload::kText:
        TakeText(data ? static_cast<std::string*>(data) : nullptr);
        Destroy(data);
        return kClientOk;
      case Payload::kRows: {
        int code = kClientOk;
        if (data) code = reading_.copyRows(data, pass.payload, pass.count);
        Destroy(data);
        return code;
      }
      case Payload::kStringsAndText:
        return TakeTexts(static_cast<QueryTextsRecord*>(data), pass);
      case Payload::kObject:
        pass.payload = data;
        return kClientOk;
    }
    return kClientOk;
  }

  void TakeText(const std::string* text) {
    if (text)
      text_ = *text;
    else if (reading_.clearTextOnEmpty)
      text_.clear();
  }

  int TakeTexts(QueryTextsRecord* record, Pass& pass) {
    std::unique_ptr<QueryTextsRecord> owned(record);
    if (!owned) return kClientOk;
    text_ = owned->text;
    if (!owned->texts || owned->texts->empty()) return kClientOk;
    const std::size_t n = owned->texts->size();
    auto* strings = FrameFaults::FailNextRowArray().exchange(false) ? nullptr
                                                                    : new (std::nothrow)
                                                                          std::string[n];
    if (!strings) return kClientNoCatalogEntry;
    for (std::size_t i = 0; i < n; ++i) strings[i] = (*owned->texts)[i];
    pass.payload = strings;
    pass.count = std::int32_t(n);
    return kClientOk;
  }

  void Destroy(void* data) const {
    if (!data) return;
    QueryDataDeleter deleter =
        reading_.deleter ? reading_.deleter : DeleterForDataType(reading_.queueKind);
    if (deleter) deleter(data);
  }

  CLocalDatabase& db_;
  const Reading& reading_;
  AsyncQueryId query_ = 0;
  std::string text_;
  bool opened_ = false;
};

// The request loop: a pass per message, each handed to the callback (or, without one,
// freed), until the last message, a failure or a cancel. `drain` says whether the request
// delivers the catalog's change notifications when it ends.
void RunAsyncMaintenance(CLocalDatabase& db, AsyncProgressCallback callback, void* context,
                         const Reading& reading, std::unique_ptr<Packet> packet,
                         bool drain = true) {
  NotificationGuard guard(drain ? GetNotificationHandlers() : nullptr);
  MaintenanceRun run(db, reading);
  const bool withText =
      reading.payload == Payload::kText || reading.payload == Payload::kStringsAndText;
  for (;;) {
    Pass pass = run.Step(packet);
    const bool done = pass.done || pass.code != kClientOk;
    AsyncQueryStatus status;
    status.code = pass.code;
    status.progress = pass.percent;
    if (callback) {
      // The payload is the callback's from here on.
      if (callback(context, &status, pass.payload, pass.count,
                   withText ? run.Text().c_str() : nullptr, done ? 1 : 0) == 1) {
        run.Cancel();
        break;
      }
    } else {
      FreePayload(reading.payload, reading.queueKind, pass.payload);
    }
    if (done) break;
  }
  run.Finish();
}

// The one callback of a conversion without its settings: no query is started.
void RefuseMissingParams(AsyncProgressCallback callback, void* context, bool withText) {
  if (!callback) return;
  AsyncQueryStatus status;
  status.code = kClientMissingArgument;
  status.progress = 100;
  callback(context, &status, nullptr, 0, withText ? "" : nullptr, 1);
}

// The packet of `operation` with the arguments `fill` copies in; null without the memory
// for it (the request then answers 614).
template <class Fill>
std::unique_ptr<Packet> NewPacket(Operation operation, Fill&& fill) {
  try {
    auto packet = std::make_unique<Packet>();
    packet->operation = operation;
    fill(*packet);
    return packet;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<Packet> NewPacket(Operation operation) {
  return NewPacket(operation, [](Packet&) {});
}

const Reading kOrphanReading{kOrphanRowsQueue,
                             Payload::kRows,
                             false,
                             false,
                             &DeleteOrphanAssetCheckMap,
                             &CopyBatch<CDBOrphanAssetCheckRec>};
const Reading kRestoreRowsReading{
    kRestoreRowsQueue,           Payload::kRows,           true, false,
    &DeleteBatch<CDBRestoreRec>, &CopyBatch<CDBRestoreRec>};
const Reading kBackupRowsReading{kObjectQueue,
                                 Payload::kRows,
                                 true,
                                 false,
                                 &DeleteBatch<CDBBackupAssetRec>,
                                 &CopyBatch<CDBBackupAssetRec>};

Reading TextReading(int queueKind, bool clearTextOnEmpty = false) {
  Reading reading;
  reading.queueKind = queueKind;
  reading.clearTextOnEmpty = clearTextOnEmpty;
  return reading;
}

}  // namespace

void CLocalProtocols::AsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db,
                                                     AsyncProgressCallback callback,
                                                     void* context) {
  RunAsyncMaintenance(*db, callback, context, kOrphanReading,
                      NewPacket([](CDBConnection&, Service& s, const Packet&, QueryResultQueue* q) {
                        return s.GetOrphanAssetCheckRecMap(nullptr, q);
                      }));
}

void CLocalProtocols::AsyncRestoreGenerateRestoreRecs(CLocalDatabase* db,
                                                      AsyncProgressCallback callback, void* context,
                                                      const char* path, std::int32_t value) {
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        return s.RestoreGenerateRestoreRecs(p.Text1(), nullptr, nullptr, q);
      },
      [&](Packet& p) {
        p.text1 = TextOf(path);
        p.value1 = value;
      });
  RunAsyncMaintenance(*db, callback, context, kRestoreRowsReading, std::move(packet));
}

void CLocalProtocols::AsyncOptimizeDB(CLocalDatabase* db, AsyncProgressCallback callback,
                                      void* context, std::int32_t options) {
  auto packet = NewPacket([](CDBConnection&, Service& s, const Packet& p,
                             QueryResultQueue* q) { return s.OptimizeDB(p.value1, q); },
                          [&](Packet& p) { p.value1 = options; });
  RunAsyncMaintenance(*db, callback, context, TextReading(kOptimizeQueue), std::move(packet));
}

void CLocalProtocols::AsyncExportCatalog(CLocalDatabase* db, AsyncProgressCallback callback,
                                         void* context, std::int32_t form, std::int32_t value,
                                         std::int16_t options, const char* target,
                                         const std::int64_t* ids, std::int32_t count,
                                         const char* documents, const char* desktop) {
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        return s.ExportCatalog(p.value1, p.value2, p.options, p.Text1(),
                               p.ids.empty() ? nullptr : p.ids.data(), std::int32_t(p.ids.size()),
                               p.Text2(), p.Text3(), q);
      },
      [&](Packet& p) {
        p.value1 = form;
        p.value2 = value;
        p.options = options;
        p.text1 = TextOf(target);
        p.text2 = TextOf(documents);
        p.text3 = TextOf(desktop);
        // The packet's own copy, freed with the packet whichever way the request ends.
        if (ids && count > 0) p.ids.assign(ids, ids + count);
      });
  RunAsyncMaintenance(*db, callback, context, TextReading(kExportQueue, true), std::move(packet));
}

void CLocalProtocols::AsyncImportCatalog(CLocalDatabase* db, AsyncProgressCallback callback,
                                         void* context, std::int32_t form, const char* source,
                                         std::int16_t options, std::int32_t value,
                                         const char* documents, const char* desktop) {
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        return s.ImportCatalog(p.value1, p.Text1(), p.options, p.value2, p.Text2(), p.Text3(), q);
      },
      [&](Packet& p) {
        p.value1 = form;
        p.text1 = TextOf(source);
        p.options = options;
        p.value2 = value;
        p.text2 = TextOf(documents);
        p.text3 = TextOf(desktop);
      });
  RunAsyncMaintenance(*db, callback, context, TextReading(kImportQueue, true), std::move(packet));
}

void CLocalProtocols::AsyncBackupCatalog(CLocalDatabase* db, AsyncProgressCallback callback,
                                         void* context, std::int64_t unitId, const char* folder,
                                         std::int32_t flag) {
  auto packet =
      NewPacket([](CDBConnection&, Service& s, const Packet& p,
                   QueryResultQueue* q) { return s.BackupCatalog(p.wide, p.Text1(), p.value1, q); },
                [&](Packet& p) {
                  p.wide = unitId;
                  p.text1 = TextOf(folder);
                  p.value1 = flag;
                });
  RunAsyncMaintenance(*db, callback, context, TextReading(kBackupQueue), std::move(packet));
}

void CLocalProtocols::AsyncRestoreCatalog(CLocalDatabase* db, AsyncProgressCallback callback,
                                          void* context, const char* path, std::int32_t value) {
  auto packet =
      NewPacket([](CDBConnection&, Service& s, const Packet& p,
                   QueryResultQueue*) { return s.RestoreCatalog(p.Text1(), nullptr, p.value1); },
                [&](Packet& p) {
                  p.text1 = TextOf(path);
                  p.value1 = value;
                });
  RunAsyncMaintenance(*db, callback, context, TextReading(kRestoreQueue), std::move(packet));
}

void CLocalProtocols::AsyncConvertDatabase(CLocalDatabase* db, AsyncProgressCallback callback,
                                           void* context, std::int32_t kind, const char* first,
                                           const char* second, const CDBConvertParamsRec* params) {
  if (!params) return RefuseMissingParams(callback, context, true);
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        CDBConvertRequest request;
        request.kind = p.value1;
        request.sourcePath = p.Text1();
        request.secondSourcePath = p.Text2();
        request.params = &*p.params;
        request.queue = q;
        return s.ConvertDatabase(&request);
      },
      [&](Packet& p) {
        p.value1 = kind;
        p.text1 = TextOf(first);
        p.text2 = TextOf(second);
        p.params = *params;
      });
  Reading reading = TextReading(kConvertQueue);
  reading.payload = Payload::kStringsAndText;
  // A conversion's changes are delivered by the next request that drains.
  RunAsyncMaintenance(*db, callback, context, reading, std::move(packet), false);
}

void CLocalProtocols::AsyncImportCatalogFromConnection(CLocalDatabase* db,
                                                       AsyncProgressCallback callback,
                                                       void* context, std::int16_t options,
                                                       const char* source,
                                                       std::int32_t sourceTicket) {
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        // Only the connection of an open source catalog is merged: without its ticket there is
        // nothing to read from.
        if (p.value1 == 0) return kClientBadTicket;
        CDBConnection* from = nullptr;
        const std::string sourcePath = p.text1 ? *p.text1 : std::string();
        int code = CConnectionManager::Instance().ObtainConnection(sourcePath, from, p.value1);
        if (from && (code == kClientOk || code == kDbOk))
          code = s.ImportCatalogFromConnection(from, p.options, q);
        return ReleaseMaintenanceConnection(sourcePath, 0, false, from, code);
      },
      [&](Packet& p) {
        p.options = options;
        p.text1 = TextOf(source);
        p.value1 = sourceTicket;
      });
  RunAsyncMaintenance(*db, callback, context, TextReading(kImportConnectionQueue),
                      std::move(packet));
}

void CLocalProtocols::AsyncBackupGenerateBackupRecs(CLocalDatabase* db,
                                                    AsyncProgressCallback callback, void* context,
                                                    const char* path, std::int32_t value,
                                                    std::int64_t categoryId) {
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        return s.BackupGenerateBackupRecs(p.Text1(), p.value1, p.wide, nullptr, nullptr, q);
      },
      [&](Packet& p) {
        p.text1 = TextOf(path);
        p.value1 = value;
        p.wide = categoryId;
      });
  RunAsyncMaintenance(*db, callback, context, kBackupRowsReading, std::move(packet));
}

void CLocalProtocols::AsyncConvertPhotoDisc(CLocalDatabase* db, AsyncProgressCallback callback,
                                            void* context, const char* discId, const char* discName,
                                            const char* storePath,
                                            const CDBConvertParamsRec* params) {
  if (!params) return RefuseMissingParams(callback, context, false);
  auto packet = NewPacket(
      [](CDBConnection&, Service& s, const Packet& p, QueryResultQueue* q) {
        return s.ConvertPhotoDisc(p.Text1(), p.Text2(), 0, p.Text3(), &*p.params, q);
      },
      [&](Packet& p) {
        p.text1 = TextOf(discId);
        p.text2 = TextOf(discName);
        p.text3 = TextOf(storePath);
        p.params = *params;
      });
  Reading reading = TextReading(kObjectQueue);
  reading.payload = Payload::kObject;
  RunAsyncMaintenance(*db, callback, context, reading, std::move(packet));
}

}  // namespace catalog
