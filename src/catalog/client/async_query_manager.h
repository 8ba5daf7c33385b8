#pragma once
// Long catalog work run off the caller's thread. A query runs its function on a query
// thread (one left waiting by an earlier query, else a new one: starting a thread costs more
// than a first batch of results), posting results and progress into a result queue that the
// requesting code reads message by message (GetResults). A time-out thread closes the queue of a
// query nobody read for a minute (so its worker stops at its next post), and destroys finished
// queries a minute after their workers ended. When a query's function returns, the completion
// callback gives its connection back.
//
// Queries are named by an ID that is never reused within the process, and a call holds the
// query alive while it uses it: a caller that comes back late to a query that has been
// destroyed meanwhile gets 0, never another request's results.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/threads/semaphore.h"
#include "platform/wintypes.h"

namespace catalog {

class CDBConnection;
class QueryResultQueue;
using QueryDataDeleter = void (*)(void* data);

using AsyncQueryId = std::uint64_t;
// Runs the query, posting into the queue; its result is not read.
using AsyncQueryFunction = int (*)(CDBConnection* connection, QueryResultQueue* queue, void* data);
// Called on the query's thread when its function returned: (connection, ticket, close).
using AsyncQueryCompletion = int (*)(CDBConnection* connection, std::int32_t ticket,
                                     std::int32_t close);

class CAsyncQueryManager {
 public:
  static constexpr int kRunning = 0;
  static constexpr int kClosing = 1;
  static constexpr int kShutDown = 2;

  struct Options {
    int tickMs = 1000;  // negative: the time-out thread never ticks by itself (tests)
    int idleTicks = 60;
    int stopWaitMs = 1000;  // how long UnInit waits for the time-out thread
  };

  CAsyncQueryManager() = default;
  explicit CAsyncQueryManager(Options options) : options_(options) {}
  ~CAsyncQueryManager();
  CAsyncQueryManager(const CAsyncQueryManager&) = delete;
  CAsyncQueryManager& operator=(const CAsyncQueryManager&) = delete;

  static CAsyncQueryManager& Instance();

  // Starts the time-out thread; 1 when it runs, else 0.
  int Init(AsyncQueryCompletion completion);
  // 513 with the query running; 613 for a connection not connected or no function (or a
  // thread that does not start), 614 when the queue, the query or its thread cannot be made.
  // `deleter` frees the messages nobody took when the data is of the caller's own kind
  // (null: the queue kind's own).
  int StartQuery(AsyncQueryId& out, CDBConnection* connection, std::int32_t ticket, int queueKind,
                 AsyncQueryFunction function, void* data, std::int32_t close,
                 QueryDataDeleter deleter = nullptr);
  // 1 with the next message (waiting for one); 0 while closing or shut down, for an unknown
  // query, or when its queue is closed or its producer ended with nothing pending. A message
  // with a code other than 0 is the last: the queue is closed after it.
  int GetResults(AsyncQueryId query, int& code, int& progress, void*& batch);
  // Closes the query's queue: 1, or 0 for a query not (or no longer) known.
  int CancelQuery(AsyncQueryId query);
  // Closes every query's queue, waits for their workers, then stops the time-out thread.
  void UnInit();

  // One tick of the time-out thread.
  void Tick();

  // Inspection.
  int State() const { return state_.load(); }
  int LiveCount();
  int FinishedCount();
  // Query threads waiting for a query.
  int WaitingThreads();
  // The query's countdown; -2 for an unknown query.
  int Countdown(AsyncQueryId query);

 private:
  struct AsyncQuery {
    AsyncQueryId id = 0;
    std::unique_ptr<QueryResultQueue> queue;
    std::atomic<bool> workerEnded{false};
    int countdown = -1;  // guarded by lock
    std::mutex lock;
  };
  struct WorkerStart {
    CDBConnection* connection;
    std::int32_t ticket;
    std::int32_t close;
    std::shared_ptr<AsyncQuery> query;
    AsyncQueryFunction function;
    void* data;
    AsyncQueryCompletion completion;
  };

  // The query threads and the starts they have not taken yet. Shared with the threads, so
  // that a thread ending after its manager still finds them.
  struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<WorkerStart*> starts;
    std::vector<DWORD> threads;
    int idle = 0;  // threads waiting for a start
    bool quit = false;
  };

  std::shared_ptr<AsyncQuery> Find(AsyncQueryId id);
  // Hands the start to a waiting query thread, or to a new one; false (the start still the
  // caller's) when no thread could take it.
  bool RunOnPool(WorkerStart* start);
  // Lets every query thread end once the starts it can take are run, and waits for them.
  void StopPool();
  static int PoolThread(void* pool);
  static void RunWorker(WorkerStart* start);
  static int TimeoutThread(void* self);

  Options options_;
  std::atomic<int> state_{kRunning};
  std::atomic<AsyncQueryCompletion> completion_{nullptr};
  std::atomic<AsyncQueryId> nextId_{1};

  std::mutex tableLock_;
  std::map<AsyncQueryId, std::shared_ptr<AsyncQuery>> live_;
  std::vector<std::shared_ptr<AsyncQuery>> finished_;

  std::shared_ptr<Pool> pool_ = std::make_shared<Pool>();
  DWORD timeoutThread_ = 0;
  foundation::Semaphore stop_{0, 1};
  foundation::Semaphore done_{0, 1};
};

// The completion callback the client start-up registers: gives the connection back and,
// with the close flag, closes the special connection of the ticket (optimized when the
// connection was optimising, else exclusive). Always 1.
int OnAsyncQueryComplete(CDBConnection* connection, std::int32_t ticket, std::int32_t close);

}  // namespace catalog
