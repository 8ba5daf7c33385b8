/*
 * Runs a front-desk thread that receives messages in a loop and answers, queues or hands on each
 * request according to the model. PostRequest sends a record from the caller's stack and blocks
 * until the reply. Queue and pool workers pull their work: they send the front desk an idle
 * message, and the reply to it carries a request or the order to end. Each thread is counted from
 * before its resumption until its function is left, and WaitForThreads waits for that count to
 * reach zero.
 */
#include "foundation/threads/service.h"

#include <chrono>

#include "foundation/threads/thread_lib.h"
#include "platform/trace.h"

namespace foundation {

namespace {

constexpr int kRequestMessage = 1;
constexpr int kIdleOrEndMessage = 2;

// Indexed by model_, so the order must follow the Model enumerators; Start checks the range 0 to 4
// before using it.
const char* const kFrontDeskNames[] = {
    "Service::FrontDesk_SingleThreaded_ThreadFunc()",
    "Service::FrontDesk_MultiUnboundedNonpool_ThreadFunc()",
    "Service::FrontDesk_MultiBoundedNonpool_ThreadFunc()",
    "Service::FrontDesk_MultiStaticPool_ThreadFunc",
    "Service::FrontDesk_MultiBoundedDynamicPool_ThreadFunc",
};

// The id itself is stored in the list's pointer slot, so nothing is allocated or freed for it.
void* IdToValue(DWORD id) {
  return reinterpret_cast<void*>(std::uintptr_t(id));
}
DWORD ValueToId(void* value) {
  return DWORD(reinterpret_cast<std::uintptr_t>(value));
}

}  // namespace

Service::Service(const char* name, int model, unsigned bound)
    : name_(name ? name : ""), model_(model), bound_(bound) {
  if (bound_ == 0 && model_ >= kMultiBoundedNonpool && model_ <= kMultiBoundedDynamicPool)
    bound_ = kDefaultBound;
}

Service::~Service() {
  if (running_) Stop();
  if (!abandoned_) WaitForThreads();
}

bool Service::StopWithin(int timeoutMs) {
  if (running_) Stop();
  if (WaitForThreads(timeoutMs)) return true;
  abandoned_ = true;
  int left = 0;
  {
    std::lock_guard lock(liveLock_);
    left = liveThreads_;
  }
  platform::DebugTrace(
      "%s: %d threads did not end within %d ms of the stop; the process ends "
      "without them\n",
      name_.c_str(), left, timeoutMs);
  return false;
}

// Must not be called on one of the service's own threads: the caller would be counted in
// liveThreads_ and wait for itself.
int Service::WaitForThreads(int timeoutMs) {
  std::unique_lock lock(liveLock_);
  auto ended = [&] { return liveThreads_ == 0; };
  if (timeoutMs < 0) {
    liveChanged_.wait(lock, ended);
    return 1;
  }
  return liveChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended) ? 1 : 0;
}

int Service::Start() {
  if (running_) return 0;
  if (model_ < kSingleThreaded || model_ > kMultiBoundedDynamicPool) return 0;
  if (model_ >= kMultiBoundedNonpool && bound_ == 0) return 0;
  // The containers exist before the front desk runs, as its handlers dereference them unchecked; a
  // later Start reuses them. Model 1 gets only workers_, model 2 also pending_, models 3 and 4 all
  // three, model 0 none.
  if (model_ >= kMultiUnboundedNonpool && !workers_)
    workers_ = std::make_unique<BlobHashTable>(4, kWorkerTableBuckets);
  if (model_ >= kMultiStaticPool && !idle_) idle_ = std::make_unique<PtrList>();
  if (model_ >= kMultiBoundedNonpool && !pending_) pending_ = std::make_unique<PtrList>();

  const DWORD desk = ThreadLib::CreateThread(&Service::FrontDeskThread, this, 1);
  if (!desk) return 0;
  // Stored before any thread is resumed, because workers read frontDesk_ to know where to send and
  // whose message to accept.
  frontDesk_ = desk;
  ThreadLib::SetThreadName(desk, kFrontDeskNames[model_]);
  CountStartedThread(desk);
  if (model_ == kMultiStaticPool) {
    for (unsigned i = 0; i < bound_; ++i)
      StartWorker(&Service::PoolWorkerThread, "Service::Worker_MultiPool_ThreadFunc");
  }
  // Blocks until the front desk has run OnStart. When that hook returns 0, the front desk has
  // cleaned up and leaves its loop, and pool workers then end because their sends fail.
  running_ = Post(kStartCode);
  return running_;
}

int Service::PostRequest(int argCount, const std::intptr_t* args) {
  if (argCount <= 0 || !args) return 0;
  if (paused_ && args[0] != kStopCode) return 0;
  // Workers receive a pointer to this record, not a copy. It and `args` last only while the client
  // is blocked here, so a handler must not touch them after answering.
  RequestRecord request;
  request.SetArgCount(DWORD(argCount));
  request.SetArgs(args);
  request.SetClientId(ThreadLib::CurrentThreadId());
  ThreadMessage message{0, kRequestMessage, &request};
  if (!ThreadLib::SendMessage(frontDesk_, &message)) return 0;
  // The reply has overwritten `value`, which no longer holds kRequestMessage.
  return message.value;
}

int Service::Pause() {
  if (paused_) return 0;
  return Post(kPauseCode) ? 1 : 0;
}

int Service::Stop() {
  if (Post(kStopCode)) {
    frontDesk_ = 0;
    running_ = 0;
    paused_ = 0;
    return 1;
  }
  // Reached when the order could not be delivered or the front desk answered 0; the workers are
  // then terminated from the calling thread.
  TerminateWorkers();
  return 0;
}

int Service::RemoveWorker(const WorkerRecord& worker) {
  if (!workers_) return 0;
  return workers_->RemoveRow(0, worker.GetAt(0)).IsEmpty() ? 0 : 1;
}

int Service::PopIdleWorker(WorkerRecord& worker) {
  if (!idle_ || idle_->IsEmpty()) return 0;
  worker.SetWorkerId(ValueToId(idle_->PopHead()));
  return 1;
}

int Service::ReplyToClient(DWORD clientId, int value, void* data) {
  ThreadMessage reply{0, value, data};
  // The client is blocked on the front desk, not on the worker calling this, and the library
  // rejects a reply made in the name of any other thread.
  return ThreadLib::ReplyMessageTo(clientId, frontDesk_, &reply);
}

int Service::Reply(DWORD to, int value, void* data) {
  ThreadMessage reply{0, value, data};
  return ThreadLib::ReplyMessage(to, &reply);
}

bool Service::CountStartedThread(DWORD id) {
  {
    std::lock_guard lock(liveLock_);
    // Counted before the resume: a quick thread could otherwise report its end first and take the
    // count from 0 to -1.
    ++liveThreads_;
  }
  if (ThreadLib::ResumeThread(id)) return true;
  ThreadLib::TerminateThread(id);  // never runs, so never reports its end
  ThreadEnded();
  return false;
}

void Service::ThreadEnded() {
  std::lock_guard lock(liveLock_);
  --liveThreads_;
  liveChanged_.notify_all();  // under the lock: the service may be destroyed right after
}

DWORD Service::StartWorker(int (*function)(void*), const std::string& name) {
  const DWORD id = ThreadLib::CreateThread(function, this, 1);
  if (!id) return 0;
  ThreadLib::SetThreadName(id, name.c_str());
  // Added while the thread is still suspended. An unbounded worker removes its own row when it
  // finishes, and could otherwise do so before the row exists, leaving a stale one.
  workers_->AddRow(WorkerRecord(id));
  return CountStartedThread(id) ? id : 0;
}

// Every thread of the service tells it when it is done, also when the function throws.
namespace {
// The guard's destructor runs after the body, on return and during unwinding alike, so a throwing
// hook still lowers the count. ThreadEnded is private, so the static members pass its address in.
// The service must not be touched after that call.
template <class F>
int RunCounted(Service* service, F&& body, void (Service::*done)()) {
  struct Done {
    Service* s;
    void (Service::*f)();
    ~Done() { (s->*f)(); }
  } guard{service, done};
  return body();
}
}  // namespace

int Service::FrontDeskThread(void* self) {
  auto* s = static_cast<Service*>(self);
  return RunCounted(
      s, [s] { return s->RunFrontDesk(); }, &Service::ThreadEnded);
}
int Service::UnboundedWorkerThread(void* self) {
  auto* s = static_cast<Service*>(self);
  return RunCounted(
      s, [s] { return s->RunUnboundedWorker(); }, &Service::ThreadEnded);
}
int Service::BoundedWorkerThread(void* self) {
  auto* s = static_cast<Service*>(self);
  return RunCounted(
      s, [s] { return s->RunQueueWorker(); }, &Service::ThreadEnded);
}
int Service::PoolWorkerThread(void* self) {
  auto* s = static_cast<Service*>(self);
  return RunCounted(
      s,
      [s] {
        s->RunQueueWorker();
        return 0;  // pool workers always end with 0
      },
      &Service::ThreadEnded);
}

int Service::RunFrontDesk() {
  OnFrontDeskBegin();
  const DWORD me = ThreadLib::CurrentThreadId();
  for (;;) {
    ThreadMessage message;
    const DWORD sender = ThreadLib::ReceiveMessage(&message);
    if (!sender) {
      if (ThreadLib::GetThreadState(me) < 0) break;  // taken out of the registry
      continue;
    }
    if (message.value == kRequestMessage) {
      if (OnClientMessage(sender, message.data)) break;
    } else if (message.value == kIdleOrEndMessage && model_ >= kMultiBoundedNonpool) {
      OnIdleWorker(sender);
    } else {
      // Even an unexpected message needs an answer, since its sender stays blocked until one
      // comes.
      Reply(sender, 0);
    }
  }
  return 0;
}

bool Service::OnClientMessage(DWORD sender, void* data) {
  const auto* request = static_cast<const RequestRecord*>(data);
  // In models 0 and 1 the recorded client must be the thread that actually sent the message. A
  // refusal answers 0 and keeps the front desk running.
  if (!request || !request->GetArgs() ||
      (model_ <= kMultiUnboundedNonpool && request->GetClientId() != sender)) {
    Reply(sender, 0);
    return false;
  }
  switch (request->GetArgs()[0]) {
    case kStartCode: {
      paused_ = 0;
      if (model_ <= kMultiUnboundedNonpool)
        ThreadLib::SetThreadName(ThreadLib::CurrentThreadId(), name_.c_str());
      const int started = OnStart();
      if (!started) OnCleanup();
      Reply(sender, started);
      return started == 0;
    }
    case kStopCode: {
      int result;
      if (model_ == kSingleThreaded) {
        result = OnStop();
        OnCleanup();
      } else {
        // Termination does not wait for the workers, so OnStop and OnCleanup can overlap a handler
        // that is finishing its request.
        const int terminated = TerminateWorkers();
        const int stopped = OnStop();
        OnCleanup();
        result = terminated && stopped ? 1 : 0;
      }
      // The reply must precede the return: once the front desk ends and is unregistered, clients
      // still blocked on it are woken with failure.
      Reply(sender, result);
      return true;
    }
    case kPauseCode: {
      // From here PostRequest refuses everything but the stop order on the client's side; requests
      // already sent are still dispatched.
      paused_ = 1;
      int result = 1;
      if (model_ == kSingleThreaded) {
        OnPause();
      } else {
        const int workersPaused = PauseWorkers();
        const int paused = OnPause();
        result = workersPaused && paused ? 1 : 0;
      }
      Reply(sender, result);
      return false;
    }
    default:
      DispatchRequest(sender, *request);
      return false;
  }
}

void Service::DispatchRequest(DWORD sender, const RequestRecord& request) {
  const int count = int(request.GetArgCount());
  const std::intptr_t* args = request.GetArgs();
  switch (model_) {
    case kSingleThreaded:
      Reply(sender, HandleRequest(request.GetClientId(), count, args));
      return;
    case kMultiUnboundedNonpool: {
      const DWORD worker = StartWorker(&Service::UnboundedWorkerThread,
                                       name_ + "::Worker_MultiUnBoundedNonPool_ThreadFunc()");
      if (!worker) {
        Reply(sender, 0);
        return;
      }
      RequestRecord handed;
      handed.SetArgCount(DWORD(count));
      handed.SetArgs(args);
      handed.SetClientId(request.GetClientId());
      ThreadMessage message{0, kRequestMessage, &handed};
      // Blocks the front desk until the worker has read the record, so `handed` can live on this
      // stack. The worker replies 1 before it runs the handler; a failed send or a 0 becomes a 0
      // for the client.
      if (!ThreadLib::SendMessage(worker, &message) || message.value == 0) Reply(sender, 0);
      return;
    }
    case kMultiBoundedNonpool:
      if (!pending_->Append(const_cast<RequestRecord*>(&request))) {
        Reply(sender, 0);
        return;
      }
      // Busy workers count too: with a bound of 20, a worker is started at 19 rows, while at 20
      // the request waits for the next idle message.
      if (workers_->GetCount() < bound_)
        StartWorker(&Service::BoundedWorkerThread,
                    "Service::Worker_MultiBoundedNonPool_ThreadFunc");
      return;
    default: {  // the pools
      WorkerRecord idle;
      if (PopIdleWorker(idle)) {
        // The idle worker is blocked in its own send to the front desk, so this reply completes
        // that call and delivers the request.
        Reply(idle.GetWorkerId(), kRequestMessage, const_cast<RequestRecord*>(&request));
        return;
      }
      if (!pending_->Append(const_cast<RequestRecord*>(&request))) {
        Reply(sender, 0);
        return;
      }
      if (model_ == kMultiBoundedDynamicPool && workers_->GetCount() < bound_) {
        StartWorker(&Service::PoolWorkerThread, "Service::Worker_MultiPool_ThreadFunc");
      }
      return;
    }
  }
}

void Service::OnIdleWorker(DWORD worker) {
  if (!pending_->IsEmpty()) {
    Reply(worker, kRequestMessage, pending_->PopHead());
  } else if (model_ == kMultiBoundedNonpool) {
    // Removed here and not by the ending worker, so the next dispatch no longer counts it. With a
    // bound of 1, a request could otherwise be queued at a full bound with no worker left to ask
    // for it.
    RemoveWorker(WorkerRecord(worker));
    Reply(worker, kIdleOrEndMessage);
  } else {
    // Workers are parked only when nothing is pending, and requests are queued only when no worker
    // is idle.
    idle_->Append(IdToValue(worker));  // no reply: it waits until work arrives
  }
}

int Service::RunUnboundedWorker() {
  OnWorkerBegin();
  const DWORD me = ThreadLib::CurrentThreadId();
  ThreadMessage message;
  const DWORD from = ThreadLib::ReceiveMessage(&message);
  const auto* request = static_cast<const RequestRecord*>(message.data);
  if (from && from == frontDesk_ && message.value == kRequestMessage && request) {
    // The record lives on the front desk's stack: copy it before releasing the front desk.
    const DWORD client = request->GetClientId();
    const int count = int(request->GetArgCount());
    const std::intptr_t* args = request->GetArgs();
    Reply(from, 1);
    const int result = HandleRequest(client, count, args);
    RemoveWorker(WorkerRecord(me));
    OnWorkerEnd();
    return result;
  }
  RemoveWorker(WorkerRecord(me));
  // A `from` of 0 means the receive failed, for example after termination, and nobody waits for an
  // answer.
  if (from) Reply(from, 0);
  OnWorkerEnd();
  return 0;
}

int Service::RunQueueWorker() {
  OnWorkerBegin();
  // Kept locally because Stop clears frontDesk_ while this loop may still be running.
  const DWORD desk = frontDesk_;
  int toldToEnd = 0;
  for (;;) {
    ThreadMessage message{0, kIdleOrEndMessage, nullptr};
    // Fails once this worker was terminated or the front desk has ended, which is how a stop ends
    // the loop after the current request.
    if (!ThreadLib::SendMessage(desk, &message)) break;
    if (message.value == kIdleOrEndMessage) {
      toldToEnd = 1;
      break;
    }
    const auto* request = static_cast<const RequestRecord*>(message.data);
    if (message.value == kRequestMessage && request) {
      // The result is dropped: in these models the client's answer comes from ReplyToClient.
      HandleRequest(request->GetClientId(), int(request->GetArgCount()), request->GetArgs());
    }
  }
  OnWorkerEnd();
  return toldToEnd;
}

int Service::PauseWorkers() {
  int result = 1;
  if (model_ >= kMultiStaticPool) {
    WorkerRecord idle;
    while (PopIdleWorker(idle)) {
      // Idle pool workers are ended for good, not suspended; only the workers left in the table
      // are suspended below.
      Reply(idle.GetWorkerId(), kIdleOrEndMessage);
      result = RemoveWorker(idle);
    }
  }
  if (!result) return 0;
  // A busy worker stops inside its next send, before its idle message is queued, so it takes no
  // further request while suspended.
  for (const ByteBlobArray& row : workers_->Snapshot())
    ThreadLib::SuspendThread(row.GetAt(0).AsU32());
  return 1;
}

int Service::TerminateWorkers() {
  if (workers_) {
    // Termination wakes a worker blocked in the library, so an idle one leaves its loop at once
    // and a busy one at its next send.
    for (const ByteBlobArray& row : workers_->TakeAll())
      ThreadLib::TerminateThread(row.GetAt(0).AsU32());
  }
  // During a stop order, the clients of dropped requests stay blocked until the front desk ends;
  // their PostRequest then returns 0.
  if (pending_) pending_->RemoveAll();  // the records belong to their clients
  if (idle_) idle_->RemoveAll();        // those workers were terminated above
  return 1;
}

}  // namespace foundation
