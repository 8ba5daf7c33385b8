#pragma once
// The asynchronous asset list: a catalog search run on a query thread of its own, whose
// results reach the caller's callback in batches while the search still runs.
//
// Three threads take part: the request service's worker runs AsyncGetAssetList and calls
// the callback; the query thread runs RunAssetListQuery; the search's result queue hands
// the batches from the second to the first. The callback therefore never runs on the
// user-interface thread: a window that wants the rows posts them to itself.
#include <cstdint>
#include <string>

#include "catalog/client/asset_list_args.h"
#include "catalog/client/async_query_manager.h"
#include "catalog/client/protocols.h"

namespace catalog {

class QueryResultQueue;

// One step of the request's loop. The first step (no query yet) copies the arguments
// (614 when it cannot), obtains a connection for the path and ticket and starts the query;
// every step then waits for the query's next message. The answer is 513 while batches
// come (with `last` set on the last one), 613 when the query can no longer be read, else
// the code that ended the query. `batch` becomes the caller's.
int PostOrPollAssetList(const std::string& path, std::int32_t ticket,
                        const AssetListQueryArgs* args, AsyncQueryId& query,
                        CollectionClass<CDBAssetRec>*& batch, std::int32_t& progress,
                        std::int32_t& last);

// The query thread's routine: runs the search into the queue and frees the request. A
// search that returns without its last batch (an early failure, or nothing to search
// for) gets a final message of its own, so that no reader waits for ever.
int RunAssetListQuery(CDBConnection* connection, QueryResultQueue* queue, void* request);

// The whole request: reports every batch to the callback (null: batches are freed) until
// the last one, a failure, or a callback answering 1, which cancels the query.
void RunAsyncGetAssetList(const CLocalDatabase& db, AssetListCallback callback, void* context,
                          const AssetListQueryArgs& args);

}  // namespace catalog
