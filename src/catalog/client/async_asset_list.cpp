#include "catalog/client/async_asset_list.h"

#include <memory>
#include <new>

#include "catalog/client/connection_manager.h"
#include "catalog/client/local_database.h"
#include "catalog/client/local_protocols.h"
#include "catalog/client/notifications.h"
#include "catalog/services/connection.h"
#include "catalog/services/query_interface.h"
#include "catalog/services/search.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"

namespace catalog {
namespace {

// The batch a message carries, as the search posted it.
CollectionClass<CDBAssetRec>* BatchOf(void* data) {
  return static_cast<CollectionClass<CDBAssetRec>*>(data);
}

}  // namespace

int RunAssetListQuery(CDBConnection* connection, QueryResultQueue* queue, void* data) {
  std::unique_ptr<AssetListRequest> request(static_cast<AssetListRequest*>(data));
  if (!connection || !queue || !request) return 0;
  CDBQueryInterface* queries = connection->GetQueryInterface();
  int code = kClientNoHandle;
  if (queries) {
    const AssetListQueryArgs v = request->Views();
    code = queries->GetAssetList(
        v.fileMask, v.folders, v.folderCount, v.categories, v.categoryCount, v.ranges, v.rangeCount,
        v.dateFieldId, v.phrases, v.phraseCount, v.words, v.wordCount, v.textFields,
        v.textFieldCount, v.lookupFieldId, std::uint16_t(v.searchFlags), v.resultFields,
        v.resultFieldCount, &request->recordMask, nullptr, queue);
  }
  // The search posts its last batch itself; one that returned without it (a failure before
  // the search started, or nothing to search for) would leave the reader waiting. A
  // message after the last batch is never read, so this one is harmless then.
  queue->Insert(nullptr, code == kDbOk ? kQueryStatusDone : code, 100);
  return queries ? 1 : 0;
}

int PostOrPollAssetList(const std::string& path, std::int32_t ticket,
                        const AssetListQueryArgs* args, AsyncQueryId& query,
                        CollectionClass<CDBAssetRec>*& batch, std::int32_t& progress,
                        std::int32_t& last) {
  last = 0;
  progress = 0;
  batch = nullptr;
  CAsyncQueryManager& queries = CAsyncQueryManager::Instance();
  if (query == 0) {
    if (!args) return kClientBadConnection;
    std::unique_ptr<AssetListRequest> request(AssetListRequest::Copy(*args));
    if (!request) return kClientNoCatalogEntry;
    CConnectionManager& manager = CConnectionManager::Instance();
    CDBConnection* connection = nullptr;
    const int rc = manager.ObtainConnection(path, connection, ticket);
    if (!connection) return rc == kClientOk || rc == kDbOk ? kClientBadConnection : rc;
    if (rc != kClientOk && rc != kDbOk) {
      manager.ReleaseConnection(connection);
      return rc;
    }
    const int started =
        queries.StartQuery(query, connection, ticket, kQueueDataObject, &RunAssetListQuery,
                           request.get(), 0, &DeleteAssetRecList);
    if (started != kClientOk) {
      query = 0;
      manager.ReleaseConnection(connection);
      return started;
    }
    // The query thread owns the request and the connection from here on.
    request.release();
  }
  int code = 0;
  int percent = 0;
  void* data = nullptr;
  if (!queries.GetResults(query, code, percent, data)) return kClientBadConnection;
  batch = BatchOf(data);
  progress = percent;
  if (code == 0) return kClientOk;
  if (code == kQueryStatusDone || code == kDbOk) {
    last = 1;
    return kClientOk;
  }
  return code;
}

void RunAsyncGetAssetList(const CLocalDatabase& db, AssetListCallback callback, void* context,
                          const AssetListQueryArgs& args) {
  NotificationGuard guard(GetNotificationHandlers());
  AsyncQueryId query = 0;
  const std::string path = db.GetPath();
  bool first = true;
  for (;;) {
    CollectionClass<CDBAssetRec>* batch = nullptr;
    std::int32_t progress = 0;
    std::int32_t last = 0;
    const int code = PostOrPollAssetList(path, db.GetTicket(), first ? &args : nullptr, query,
                                         batch, progress, last);
    first = false;
    if (code != kClientOk) last = 1;
    AsyncQueryStatus status;
    status.code = code;
    status.progress = progress;
    if (callback) {
      // The batch is the callback's from here on.
      if (callback(context, &status, batch, last) == 1) {
        if (query) CAsyncQueryManager::Instance().CancelQuery(query);
        break;
      }
    } else {
      delete batch;
    }
    if (last) break;
  }
}

void CLocalProtocols::AsyncGetAssetList(CLocalDatabase* db, AssetListCallback callback,
                                        void* context, const AssetListQueryArgs& query) {
  if (db) RunAsyncGetAssetList(*db, callback, context, query);
}

}  // namespace catalog
