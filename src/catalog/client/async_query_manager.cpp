#include "catalog/client/async_query_manager.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <thread>

#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/services/connection.h"
#include "catalog/storage/query_result_queue.h"
#include "foundation/threads/thread_lib.h"

namespace catalog {

namespace TL = foundation::ThreadLib;

CAsyncQueryManager::~CAsyncQueryManager() {
  // A manager going away with Init never balanced: its threads must not outlive it.
  if (timeoutThread_ && state_.load() != kShutDown) UnInit();
  StopPool();
}

CAsyncQueryManager& CAsyncQueryManager::Instance() {
  static CAsyncQueryManager manager;
  return manager;
}

int CAsyncQueryManager::Init(AsyncQueryCompletion completion) {
  if (timeoutThread_) return 0;
  completion_.store(completion);
  state_.store(kRunning);
  const DWORD id = TL::CreateThread(&CAsyncQueryManager::TimeoutThread, this, 1);
  if (!id) return 0;
  TL::SetThreadName(id, "CAsyncQueryManager TimeoutThreadFunc");
  if (!TL::ResumeThread(id)) {
    TL::TerminateThread(id);
    return 0;
  }
  timeoutThread_ = id;
  return 1;
}

int CAsyncQueryManager::StartQuery(AsyncQueryId& out, CDBConnection* connection,
                                   std::int32_t ticket, int queueKind, AsyncQueryFunction function,
                                   void* data, std::int32_t close, QueryDataDeleter deleter) {
  out = 0;
  if (!connection || !connection->IsConnected() || !function) return kClientBadConnection;
  auto query = std::shared_ptr<AsyncQuery>(new (std::nothrow) AsyncQuery);
  if (!query) return kClientNoCatalogEntry;
  query->queue.reset(new (std::nothrow) QueryResultQueue(queueKind, deleter));
  if (!query->queue) return kClientNoCatalogEntry;
  query->id = nextId_.fetch_add(1);
  auto* start = new (std::nothrow)
      WorkerStart{connection, ticket, close, query, function, data, completion_.load()};
  if (!start) return kClientNoCatalogEntry;
  {
    std::lock_guard lock(tableLock_);
    live_.emplace(query->id, query);
  }
  if (!RunOnPool(start)) {
    std::lock_guard lock(tableLock_);
    live_.erase(query->id);
    delete start;
    return kClientBadConnection;
  }
  out = query->id;
  return kClientOk;
}

bool CAsyncQueryManager::RunOnPool(WorkerStart* start) {
  Pool& pool = *pool_;
  {
    std::lock_guard lock(pool.lock);
    pool.starts.push_back(start);
    // A waiting thread for every start not taken yet: one of them takes this one. A start
    // never waits behind a running query, whose reader may be waiting for this one.
    if (pool.idle >= int(pool.starts.size())) {
      pool.wake.notify_one();
      return true;
    }
  }
  // The thread holds the pool as long as it runs.
  auto* held = new std::shared_ptr<Pool>(pool_);
  const DWORD thread = TL::CreateThread(&CAsyncQueryManager::PoolThread, held, 1);
  bool running = false;
  if (thread) {
    TL::SetThreadName(thread, "CAsyncQueryManager DBThreadFunc");
    {
      std::lock_guard lock(pool.lock);
      pool.threads.push_back(thread);
    }
    running = TL::ResumeThread(thread) != 0;
    if (!running) {
      // The thread never ran its function: it ends at once and the pool link is ours.
      TL::TerminateThread(thread);
      TL::WaitForThreadExit(thread, -1);
      std::lock_guard lock(pool.lock);
      std::erase(pool.threads, thread);
    }
  }
  if (!running) delete held;
  std::lock_guard lock(pool.lock);
  if (running) return true;
  // No new thread: the start is still the caller's unless a thread that came free took it.
  const auto it = std::find(pool.starts.begin(), pool.starts.end(), start);
  if (it == pool.starts.end()) return true;
  pool.starts.erase(it);
  return false;
}

int CAsyncQueryManager::PoolThread(void* raw) {
  const std::shared_ptr<Pool> pool = *static_cast<std::shared_ptr<Pool>*>(raw);
  delete static_cast<std::shared_ptr<Pool>*>(raw);
  std::unique_lock lock(pool->lock);
  for (;;) {
    while (pool->starts.empty() && !pool->quit) {
      ++pool->idle;
      pool->wake.wait(lock);
      --pool->idle;
    }
    if (pool->starts.empty()) return 0;
    WorkerStart* start = pool->starts.front();
    pool->starts.pop_front();
    lock.unlock();
    RunWorker(start);
    lock.lock();
  }
}

void CAsyncQueryManager::StopPool() {
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(pool_->lock);
    pool_->quit = true;
    threads.swap(pool_->threads);
  }
  pool_->wake.notify_all();
  for (const DWORD thread : threads) TL::WaitForThreadExit(thread, -1);
  std::lock_guard lock(pool_->lock);
  pool_->quit = false;
}

void CAsyncQueryManager::RunWorker(WorkerStart* raw) {
  std::unique_ptr<WorkerStart> start(raw);
  start->function(start->connection, start->query->queue.get(), start->data);
  // A function that returned without its final message leaves nothing to wait for.
  start->query->queue->EndProducer();
  if (start->completion) start->completion(start->connection, start->ticket, start->close);
  start->query->workerEnded.store(true);
}

std::shared_ptr<CAsyncQueryManager::AsyncQuery> CAsyncQueryManager::Find(AsyncQueryId id) {
  std::lock_guard lock(tableLock_);
  auto it = live_.find(id);
  return it == live_.end() ? nullptr : it->second;
}

int CAsyncQueryManager::GetResults(AsyncQueryId id, int& code, int& progress, void*& batch) {
  if (state_.load() != kRunning) return 0;
  code = 0;
  progress = 0;
  batch = nullptr;
  std::shared_ptr<AsyncQuery> query = Find(id);
  if (!query || !query->queue) return 0;
  QueryResultQueue& queue = *query->queue;
  // A closed queue is never read again: a read would open it for a producer that stopped.
  if (!queue.IsOpen()) return 0;
  {
    std::lock_guard lock(query->lock);
    query->countdown = -1;  // no countdown while the caller waits
  }
  void* data = nullptr;
  int status = 0;
  int percent = 0;
  if (!queue.Remove(data, status, percent)) {
    // Closed meanwhile, or the worker ended without a last message: nothing more comes.
    queue.Close();
    return 0;
  }
  batch = data;
  code = status;
  progress = percent;
  if (status != 0) queue.Close();
  std::lock_guard lock(query->lock);
  query->countdown = options_.idleTicks;
  return 1;
}

int CAsyncQueryManager::CancelQuery(AsyncQueryId id) {
  std::shared_ptr<AsyncQuery> query = Find(id);
  if (!query || !query->queue) return 0;
  query->queue->Close();
  return 1;
}

void CAsyncQueryManager::Tick() {
  std::vector<std::shared_ptr<AsyncQuery>> doomed;  // destroyed outside the lock
  std::lock_guard lock(tableLock_);
  for (auto it = finished_.begin(); it != finished_.end();) {
    std::lock_guard queryLock((*it)->lock);
    if ((*it)->countdown-- <= 1) {
      doomed.push_back(*it);
      it = finished_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = live_.begin(); it != live_.end();) {
    AsyncQuery& query = *it->second;
    if (query.queue->IsOpen()) {
      std::lock_guard queryLock(query.lock);
      if (query.countdown != -1 && --query.countdown <= 0) query.queue->Close();
    }
    if (!query.queue->IsOpen() && query.workerEnded.load()) {
      {
        std::lock_guard queryLock(query.lock);
        query.countdown = options_.idleTicks;
      }
      finished_.push_back(it->second);
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
}

int CAsyncQueryManager::TimeoutThread(void* raw) {
  auto* self = static_cast<CAsyncQueryManager*>(raw);
  for (;;) {
    const int woken = self->stop_.TryLock(self->options_.tickMs);
    if (woken && self->state_.load() == kShutDown) {
      std::vector<std::shared_ptr<AsyncQuery>> doomed;
      {
        std::lock_guard lock(self->tableLock_);
        doomed.swap(self->finished_);
      }
      doomed.clear();
      self->done_.Unlock();
      return 0;
    }
    if (!woken) self->Tick();
  }
}

void CAsyncQueryManager::UnInit() {
  state_.store(kClosing);
  std::vector<std::shared_ptr<AsyncQuery>> running;
  {
    std::lock_guard lock(tableLock_);
    for (auto& [id, query] : live_) running.push_back(query);
  }
  // Closed queues refuse the workers' next posts, so each worker ends soon; the query
  // threads end once their queries did.
  for (auto& query : running) query->queue->Close();
  StopPool();
  {
    std::lock_guard lock(tableLock_);
    for (auto& [id, query] : live_) finished_.push_back(query);
    live_.clear();
  }
  state_.store(kShutDown);
  if (!timeoutThread_) return;
  stop_.Unlock();
  // A time-out thread that does not end in time is left to the end of the process.
  if (done_.TryLock(options_.stopWaitMs)) TL::WaitForThreadExit(timeoutThread_, -1);
  timeoutThread_ = 0;
}

int CAsyncQueryManager::LiveCount() {
  std::lock_guard lock(tableLock_);
  return int(live_.size());
}

int CAsyncQueryManager::WaitingThreads() {
  std::lock_guard lock(pool_->lock);
  return pool_->idle;
}

int CAsyncQueryManager::FinishedCount() {
  std::lock_guard lock(tableLock_);
  return int(finished_.size());
}

int CAsyncQueryManager::Countdown(AsyncQueryId id) {
  std::lock_guard lock(tableLock_);
  auto it = live_.find(id);
  if (it == live_.end()) return -2;
  std::lock_guard queryLock(it->second->lock);
  return it->second->countdown;
}

int OnAsyncQueryComplete(CDBConnection* connection, std::int32_t ticket, std::int32_t close) {
  if (!connection) return 1;
  const bool optimizing = connection->IsOptimizing();
  const std::string path = connection->GetDBPath();
  CConnectionManager& manager = CConnectionManager::Instance();
  manager.ReleaseConnection(connection);
  if (close) {
    if (optimizing)
      manager.CloseOptimizedConnection(path, ticket);
    else
      manager.CloseExclusiveConnection(path, ticket);
  }
  return 1;
}

}  // namespace catalog
