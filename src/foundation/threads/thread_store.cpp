#include "foundation/threads/thread_store.h"

#include <mutex>
#include <vector>

#include "foundation/threads/thread_lib.h"
#include "platform/thread.h"

namespace foundation {

namespace {
// One lock for every store and token: a worker unregistering its token touches its owner's
// store from another thread, and the owner may be walking or clearing that store right then.
std::mutex g_storesLock;
constexpr int kAboveNormal = 3;
}  // namespace

CThreadStore::CQuitThread::~CQuitThread() {
  Token dropped;
  std::lock_guard lock(g_storesLock);
  if (store_) dropped = store_->RemoveLocked(threadId_);
}

void CThreadStore::CQuitThread::Unregister() {
  Token dropped;  // released after the lock: it may be the last reference to another token
  std::lock_guard lock(g_storesLock);
  if (store_) dropped = store_->RemoveLocked(threadId_);
  store_ = nullptr;
  threadId_ = 0;
}

CThreadStore::~CThreadStore() {
  QuitAll(true);
}

void CThreadStore::Add(const Token& token, DWORD threadId) {
  if (!token) return;
  std::lock_guard lock(g_storesLock);
  token->threadId_ = threadId;
  token->store_ = this;
  tokens_.push_front(token);
}

CThreadStore::Token CThreadStore::RemoveLocked(DWORD threadId) {
  for (auto it = tokens_.begin(); it != tokens_.end(); ++it) {
    if ((*it)->threadId_ == threadId) {
      Token taken = std::move(*it);
      tokens_.erase(it);
      taken->store_ = nullptr;  // out of the store: its destruction must not come back here
      return taken;
    }
  }
  return {};
}

void CThreadStore::Remove(DWORD threadId) {
  Token dropped;
  std::lock_guard lock(g_storesLock);
  dropped = RemoveLocked(threadId);
}

void CThreadStore::QuitAll(bool wait) {
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(g_storesLock);
    for (const Token& t : tokens_) {
      t->SetQuit(1);
      threads.push_back(t->threadId_);
    }
  }
  for (DWORD id : threads) ThreadLib::SetPriority(id, kAboveNormal);

  for (;;) {
    Token taken;
    {
      std::lock_guard lock(g_storesLock);
      if (tokens_.empty()) break;
      taken = std::move(tokens_.front());
      tokens_.pop_front();
    }
    // The worker's Unregister sets the token's id to 0; it still finds the store meanwhile.
    for (int poll = 0; wait && poll < kMaxPolls && taken->GetThreadId() != 0; ++poll)
      platform::Sleep(kPollMs);
    std::lock_guard lock(g_storesLock);
    taken->store_ = nullptr;
  }
}

int CThreadStore::GetCount() const {
  std::lock_guard lock(g_storesLock);
  return int(tokens_.size());
}

}  // namespace foundation
