#include "foundation/threads/thread_lib.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/threads/ptr_list.h"
#include "platform/thread.h"

namespace foundation::ThreadLib {
namespace {

struct Record {
  std::shared_ptr<platform::Thread> thread;  // null for attached threads
  DWORD id = 0;
  int state = kRunning;
  std::string name;
  int guarded = 1;
  ThreadFunction function = nullptr;
  void* userData = nullptr;

  std::condition_variable wake;  // waits on the registry lock
  bool woken = false;
  bool peerEnded = false;  // woken because the thread it waited on ended
  PtrList incoming;        // senders queued for this thread
  PtrList awaitingReply;   // senders received and not yet answered
  ThreadMessage* message = nullptr;
  Record* partner = nullptr;
  bool handedOver = false;  // a sender already filled the receive buffer directly

  bool suspendRequested = false;
  bool terminated = false;
};

using RecordPtr = std::shared_ptr<Record>;

// The registry. It is never destroyed: a detached thread still ending while the process
// exits removes itself from it after static destructors have run.
struct Registry {
  // The registry lock: every public operation runs under it, except its waits.
  std::mutex lock;
  bool ready = false;
  bool shuttingDown = false;
  std::vector<std::vector<RecordPtr>> buckets;
  int count = 0;
  std::map<DWORD, std::shared_ptr<platform::Thread>> alive;  // created, function not returned
  // A resumed thread's record, held until its function returned: a thread stopped between
  // its resumption and its first step must still find its record and run its function.
  std::unordered_map<DWORD, RecordPtr> started;
};
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}
std::mutex& g_lock = TheRegistry().lock;
bool& g_ready = TheRegistry().ready;
bool& g_shuttingDown = TheRegistry().shuttingDown;
std::vector<std::vector<RecordPtr>>& g_buckets = TheRegistry().buckets;
int& g_count = TheRegistry().count;
std::map<DWORD, std::shared_ptr<platform::Thread>>& g_alive = TheRegistry().alive;
std::unordered_map<DWORD, RecordPtr>& g_started = TheRegistry().started;
// Negative while the program runs; the bound of a wait without limit once it ends.
std::atomic<int> g_endingBoundMs{-1};

RecordPtr Find(DWORD id) {
  if (!g_ready) return nullptr;
  for (const RecordPtr& r : g_buckets[BucketOf(id)]) {
    if (r->id == id) return r;
  }
  return nullptr;
}

bool IsRegistered(const Record* rec) {
  if (!g_ready) return false;
  const auto& bucket = g_buckets[BucketOf(rec->id)];
  return std::any_of(bucket.begin(), bucket.end(),
                     [&](const RecordPtr& r) { return r.get() == rec; });
}

void Register(const RecordPtr& rec) {
  g_buckets[BucketOf(rec->id)].push_back(rec);
  ++g_count;
}

void Wake(Record* rec, bool peerEnded) {
  rec->woken = true;
  if (peerEnded) rec->peerEnded = true;
  rec->wake.notify_all();
}

void WakeAll(PtrList& list) {
  while (!list.IsEmpty()) Wake(static_cast<Record*>(list.PopHead()), true);
}

// Takes a record out of the registry and wakes everyone waiting on it, with failure.
void Unregister(const RecordPtr& rec) {
  auto& bucket = g_buckets[BucketOf(rec->id)];
  auto it = std::find(bucket.begin(), bucket.end(), rec);
  if (it == bucket.end()) return;
  bucket.erase(it);
  --g_count;
  rec->state = kEnded;
  WakeAll(rec->incoming);
  WakeAll(rec->awaitingReply);
  if (rec->partner) {
    rec->partner->incoming.Remove(rec.get());
    rec->partner->awaitingReply.Remove(rec.get());
  }
}

void ReportException(const std::string& name) {
  std::string text = "ThreadLib::Thread Exception::" + name;
  if (text.size() > 1023) text.resize(1023);
  std::fprintf(stderr, "ThreadLib: %s\n", text.c_str());
}

// The cooperative pause point of SuspendThread: a thread stops here on its next call.
void WaitWhileSuspended(Record* self, std::unique_lock<std::mutex>& lock) {
  self->wake.wait(lock, [&] { return !self->suspendRequested || self->terminated; });
}

int RunFunction(Record* rec) {
  if (!rec->guarded) return rec->function(rec->userData);
  try {
    return rec->function(rec->userData);
  } catch (...) {
    std::string name;
    {
      std::lock_guard lock(g_lock);
      name = rec->name;
    }
    ReportException(name);
    return 0;
  }
}

// Runs on every created thread once its creator resumed it. A thread that was stopped after
// it was resumed still runs its function: it finds every later call into the library failing
// and ends (its owner may count on the function running to its end).
void ThreadEntry(const RecordPtr& rec) {
  RunFunction(rec.get());
  std::lock_guard lock(g_lock);
  if (!g_shuttingDown && IsRegistered(rec.get())) Unregister(rec);
  g_alive.erase(rec->id);
  g_started.erase(rec->id);
}

RecordPtr Self() {
  return Find(CurrentThreadId());
}

// Fills a sender's buffer with a reply on behalf of `replier` and wakes the sender.
int ReplyLocked(DWORD senderId, Record* replier, ThreadMessage* reply) {
  reply->peer = CurrentThreadId();
  RecordPtr sender = Find(senderId);
  if (!sender || !replier || sender->partner != replier) return 0;
  if (!replier->awaitingReply.Remove(sender.get())) return 0;
  if (sender->state != kAwaitingReply || !sender->message) return 0;
  sender->message->peer = reply->peer;
  sender->message->value = reply->value;
  sender->message->data = reply->data;
  Wake(sender.get(), false);
  return 1;
}

}  // namespace

DWORD CurrentThreadId() {
  return platform::GetCurrentThreadId();
}

unsigned BucketOf(DWORD id) {
  return unsigned(DWORD((id >> 3) * 0x9E3779B1u) % kBucketCount);
}

DWORD Init() {
  std::lock_guard lock(g_lock);
  g_buckets.assign(kBucketCount, {});
  g_count = 0;
  g_shuttingDown = false;
  g_ready = true;
  g_endingBoundMs.store(-1);
  auto main = std::make_shared<Record>();
  main->id = CurrentThreadId();
  Register(main);
  return main->id;
}

int Exit() {
  std::lock_guard lock(g_lock);
  g_shuttingDown = true;
  g_ready = false;
  g_buckets.clear();
  g_count = 0;
  return 1;
}

DWORD CreateThread(ThreadFunction function, void* userData, int guarded) {
  return CreateThreadEx(function, userData, 0, guarded);
}

DWORD CreateThreadEx(ThreadFunction function, void* userData, unsigned stackKb, int guarded) {
  if (!function) return 0;
  auto rec = std::make_shared<Record>();
  rec->state = kCreated;
  rec->function = function;
  rec->userData = userData;
  rec->guarded = guarded;
  // The thread reaches its record through a weak link (the record holds the thread), and
  // holds it firmly only while it runs.
  const std::size_t stackBytes = std::size_t(stackKb & 0xFFFFFFu) * 1024u;
  std::weak_ptr<Record> link = rec;
  auto thread = platform::Thread::Create(
      [link] {
        if (RecordPtr r = link.lock()) ThreadEntry(r);
        return DWORD(0);
      },
      true, stackBytes);
  if (!thread) return 0;
  std::lock_guard lock(g_lock);
  rec->id = thread->Id();
  rec->thread = thread;
  if (!g_ready) {
    thread->CancelBeforeStart();
    return 0;
  }
  Register(rec);
  g_alive.emplace(rec->id, thread);
  return rec->id;
}

int ResumeThread(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec || !rec->thread || rec->state != kCreated) return 0;
  if (rec->thread->Resume() != 1) return 0;
  rec->state = kRunning;
  g_started.emplace(id, rec);
  return 1;
}

int ResumeSuspended(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec || !rec->thread) return 0;
  if (rec->thread->Resume() == 1) g_started.emplace(id, rec);
  rec->suspendRequested = false;
  rec->wake.notify_all();
  return 1;
}

int SuspendThread(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec || !rec->thread) return 0;
  rec->suspendRequested = true;
  return 1;
}

int TerminateThread(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec || !rec->thread) return 0;
  Unregister(rec);
  rec->terminated = true;
  if (rec->thread->CancelBeforeStart()) g_alive.erase(id);
  Wake(rec.get(), true);  // out of any send, receive or pause, with failure
  return 1;
}

int SetThreadName(DWORD id, const char* name) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec) return 0;
  rec->name = name ? name : "";
  if (rec->thread) rec->thread->SetName(rec->name);
  return 1;
}

int SetPriority(DWORD id, int level) {
  static constexpr int kLevels[5] = {
      platform::THREAD_PRIORITY_LOWEST, platform::THREAD_PRIORITY_BELOW_NORMAL,
      platform::THREAD_PRIORITY_NORMAL, platform::THREAD_PRIORITY_ABOVE_NORMAL,
      platform::THREAD_PRIORITY_HIGHEST};
  if (level < 0 || level > 4) return 0;
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  if (!rec) return 0;
  if (rec->thread) return rec->thread->SetPriority(kLevels[level]) ? 1 : 0;
  return id == CurrentThreadId() && platform::SetCurrentThreadPriority(kLevels[level]) ? 1 : 0;
}

int AttachCurrentThread() {
  std::lock_guard lock(g_lock);
  if (!g_ready || Find(CurrentThreadId())) return 0;
  auto rec = std::make_shared<Record>();
  rec->id = CurrentThreadId();
  Register(rec);
  return 1;
}

int DetachCurrentThread() {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Self();
  if (!rec) return 0;
  Unregister(rec);
  return 1;
}

DWORD SendMessage(DWORD target, ThreadMessage* buffer) {
  std::unique_lock lock(g_lock);
  if (!buffer) return 0;
  buffer->peer = CurrentThreadId();
  RecordPtr self = Self();
  RecordPtr to = Find(target);
  if (!self || !to || to->state == kEnded || to == self) return 0;
  WaitWhileSuspended(self.get(), lock);
  if (self->terminated || !IsRegistered(to.get())) return 0;

  self->message = buffer;
  self->partner = to.get();
  self->woken = false;
  self->peerEnded = false;
  if (to->state == kWaitingReceiver && !to->handedOver) {
    if (!to->message) return 0;
    *to->message = *buffer;
    if (!to->awaitingReply.Append(self.get())) return 0;
    to->handedOver = true;
    self->state = kAwaitingReply;
    Wake(to.get(), false);
  } else {
    if (!to->incoming.Append(self.get())) return 0;
    self->state = kQueuedSender;
  }
  self->wake.wait(lock, [&] { return self->woken; });
  self->woken = false;
  if (self->state != kEnded) self->state = kRunning;
  self->partner = nullptr;
  self->message = nullptr;
  // Woken because the target ended: the buffer still holds what was sent; that is no reply.
  if (self->peerEnded) return 0;
  return buffer->peer;
}

DWORD ReceiveMessage(ThreadMessage* buffer) {
  std::unique_lock lock(g_lock);
  RecordPtr self = Self();
  if (!self || !buffer) return 0;
  WaitWhileSuspended(self.get(), lock);
  if (self->terminated) return 0;
  *buffer = ThreadMessage{};
  self->message = buffer;
  if (!self->incoming.IsEmpty()) {
    auto* sender = static_cast<Record*>(self->incoming.PopHead());
    if (sender->state != kQueuedSender || sender->partner != self.get() || !sender->message)
      return 0;
    *buffer = *sender->message;
    if (!self->awaitingReply.Append(sender)) return 0;
    sender->state = kAwaitingReply;
  } else {
    self->state = kWaitingReceiver;
    self->handedOver = false;
    self->woken = false;
    self->peerEnded = false;
    self->wake.wait(lock, [&] { return self->woken; });
    self->woken = false;
    self->handedOver = false;
    if (self->peerEnded) {
      if (self->state != kEnded) self->state = kRunning;
      return 0;
    }
  }
  if (self->state != kEnded) self->state = kRunning;
  return buffer->peer;
}

int ReplyMessage(DWORD sender, ThreadMessage* reply) {
  std::lock_guard lock(g_lock);
  if (!reply) return 0;
  RecordPtr self = Self();
  return ReplyLocked(sender, self.get(), reply);
}

int ReplyMessageTo(DWORD sender, DWORD replier, ThreadMessage* reply) {
  std::lock_guard lock(g_lock);
  if (!reply) return 0;
  RecordPtr on = Find(replier);
  return ReplyLocked(sender, on.get(), reply);
}

void SetEndingBound(int boundMs) {
  g_endingBoundMs.store(boundMs);
}

int WaitForThreadExit(DWORD id, int timeoutMs) {
  std::shared_ptr<platform::Thread> thread;
  std::string name;
  {
    std::lock_guard lock(g_lock);
    auto it = g_alive.find(id);
    if (it == g_alive.end()) return 1;
    thread = it->second;
    if (RecordPtr rec = Find(id)) name = rec->name;
  }
  // The record's unregistration is the entry's last step; the thread object ends after it.
  const int bound = g_endingBoundMs.load();
  if (timeoutMs >= 0 || bound < 0)
    return thread->Join(timeoutMs < 0 ? platform::INFINITE : DWORD(timeoutMs)) ? 1 : 0;
  if (thread->Join(DWORD(bound))) return 1;
  // Nothing more can be done for it: the quit the user asked for ends the process here.
  std::fprintf(stderr,
               "picora: thread %u \"%s\" has not ended %d ms into the quit (blocked in the "
               "kernel?); the process ends without it\n",
               unsigned(id), name.c_str(), bound);
  std::fflush(stderr);
  ::_exit(0);
}

int GetThreadState(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  return rec ? rec->state : -1;
}

std::string GetThreadName(DWORD id) {
  std::lock_guard lock(g_lock);
  RecordPtr rec = Find(id);
  return rec ? rec->name : std::string();
}

int GetThreadCount() {
  std::lock_guard lock(g_lock);
  return g_count;
}

int CountThreadsNamed(std::initializer_list<std::string_view> names) {
  std::lock_guard lock(g_lock);
  if (!g_ready) return 0;
  int count = 0;
  for (const auto& bucket : g_buckets)
    for (const RecordPtr& rec : bucket)
      if (std::find(names.begin(), names.end(), rec->name) != names.end()) ++count;
  return count;
}

}  // namespace foundation::ThreadLib
