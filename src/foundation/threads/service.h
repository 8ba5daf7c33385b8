#pragma once
// A component that answers requests from other threads. Clients post a request (a code and
// further pointer-sized arguments) with PostRequest; a front-desk thread receives every
// request through the thread library's synchronous messages and runs it itself or hands it to
// worker threads, after the service's threading model:
//   0 single-threaded: the front desk runs every request and its reply carries the result;
//   1 one new worker per request;
//   2 workers started on demand up to the bound, ending when no request waits;
//   3 a static pool of `bound` workers started with the service;
//   4 pool workers started on demand up to the bound, staying.
// In models 1 to 4 the client stays blocked until the handler answers it with ReplyToClient
// (as soon as it has copied what it needs from the arguments, which live on the client's
// stack). Clients must be threads registered with the thread library.
//
// Workers are paused and stopped cooperatively (see ThreadLib): a paused worker finishes its
// current request first, and a stopped one ends after it, so Stop can return while a handler
// is still running. A derived class therefore calls Stop and then WaitForThreads in its own
// destructor, while its hooks and members still exist; the base destructor waits as well.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "foundation/containers/blob_hash_table.h"
#include "foundation/containers/byte_blob.h"
#include "foundation/threads/ptr_list.h"
#include "platform/wintypes.h"

namespace foundation {

class Service {
 public:
  enum Model {
    kSingleThreaded = 0,
    kMultiUnboundedNonpool = 1,
    kMultiBoundedNonpool = 2,
    kMultiStaticPool = 3,
    kMultiBoundedDynamicPool = 4,
  };
  enum RequestCode { kStartCode = 0, kStopCode = 1, kPauseCode = 2 };
  static constexpr unsigned kDefaultBound = 20;
  static constexpr unsigned kWorkerTableBuckets = 4999;

  // For models 2 to 4 a bound of 0 becomes 20; models 0 and 1 keep 0.
  Service(const char* name, int model, unsigned bound);
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  virtual ~Service();

  // Starts the front desk (and for model 3 the pool) and runs the start order; the result of
  // OnStart becomes the running flag. 0 when running already or the model or bound is invalid.
  int Start();
  // Sends the request {count, args, calling thread} and returns the reply's value; 0 at once for
  // a count of 0, for anything but the stop order while paused, or when it cannot be sent.
  int PostRequest(int argCount, const std::intptr_t* args);
  template <class... Args>
  int Post(Args... args) {
    std::intptr_t argv[] = {ToWord(args)...};
    return PostRequest(int(sizeof...(Args)), argv);
  }
  int Pause();
  int Stop();
  // Waits until every thread of the service has ended (negative: no limit); 1 when they have.
  int WaitForThreads(int timeoutMs = -1);

  int RemoveWorker(const WorkerRecord& worker);
  int PopIdleWorker(WorkerRecord& worker);

  const std::string& GetName() const { return name_; }
  int GetModel() const { return model_; }
  unsigned GetBound() const { return bound_; }
  int IsRunning() const { return running_; }
  int IsPaused() const { return paused_; }
  DWORD GetFrontDeskId() const { return frontDesk_; }
  unsigned GetWorkerCount() const { return workers_ ? workers_->GetCount() : 0; }

 protected:
  virtual int OnStart() { return 1; }
  virtual int OnPause() { return 1; }
  virtual int OnStop() { return 1; }
  virtual void OnFrontDeskBegin() {}
  virtual void OnCleanup() {}
  virtual void OnWorkerBegin() {}
  virtual void OnWorkerEnd() {}
  virtual int HandleRequest(DWORD clientId, int argCount, const std::intptr_t* args) {
    (void)clientId;
    (void)argCount;
    (void)args;
    return 1;
  }
  virtual int PauseWorkers();
  virtual int TerminateWorkers();

  // Answers a blocked client on behalf of the front desk (handlers of models 1 to 4).
  int ReplyToClient(DWORD clientId, int value, void* data = nullptr);

  // For a destructor that may run at the process's end, when the thread library may be down
  // already and a stop order can no longer reach the threads: stops, and waits for the
  // threads at most `timeoutMs`. Threads still there are left to the process's end, which
  // a trace line says; the base destructor then waits no more. True when all ended.
  bool StopWithin(int timeoutMs);

 private:
  template <class T>
  static std::intptr_t ToWord(T value) {
    if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<std::intptr_t>(value);
    } else {
      return static_cast<std::intptr_t>(value);
    }
  }

  static int FrontDeskThread(void* self);
  static int UnboundedWorkerThread(void* self);
  static int BoundedWorkerThread(void* self);
  static int PoolWorkerThread(void* self);

  int RunFrontDesk();
  // Returns true when the front desk is to end.
  bool OnClientMessage(DWORD sender, void* data);
  void OnIdleWorker(DWORD worker);
  void DispatchRequest(DWORD sender, const RequestRecord& request);
  int RunUnboundedWorker();
  int RunQueueWorker();
  DWORD StartWorker(int (*function)(void*), const std::string& name);
  int Reply(DWORD to, int value, void* data = nullptr);
  // Counts a created thread and resumes it; false (uncounted again) when it cannot start.
  bool CountStartedThread(DWORD id);
  void ThreadEnded();

  std::string name_;
  int model_;
  unsigned bound_;
  std::atomic<int> running_{0};
  std::atomic<int> paused_{0};
  std::atomic<DWORD> frontDesk_{0};
  std::unique_ptr<PtrList> pending_;  // request records waiting for a worker (front desk only)
  std::unique_ptr<PtrList> idle_;     // ids of pool workers waiting for work (front desk only)
  std::unique_ptr<BlobHashTable> workers_;

  std::mutex liveLock_;
  std::condition_variable liveChanged_;
  int liveThreads_ = 0;
  bool abandoned_ = false;  // threads left to the process's end by StopWithin
};

}  // namespace foundation
