#pragma once
// Quit tokens: a worker thread is stopped by asking it, never by killing it. Its owner gives
// it a token, keeps a second reference in a CThreadStore and later sets the token's quit flag;
// the worker polls the flag between units of work and returns early when it is set.
#include <atomic>
#include <list>

#include "foundation/containers/ref_count_ptr.h"
#include "platform/wintypes.h"

namespace foundation {

class CThreadStore {
 public:
  class CQuitThread {
   public:
    CQuitThread() = default;
    CQuitThread(const CQuitThread&) = delete;
    CQuitThread& operator=(const CQuitThread&) = delete;
    virtual ~CQuitThread();

    bool IsQuitRequested() const { return quit_.load(std::memory_order_acquire) != 0; }
    void SetQuit(LONG value) { quit_.exchange(value == 1 ? 1 : 0, std::memory_order_acq_rel); }
    // The worker's last step when it finishes normally: leaves the store and forgets its id.
    void Unregister();
    DWORD GetThreadId() const { return threadId_.load(std::memory_order_acquire); }

   private:
    friend class CThreadStore;
    std::atomic<LONG> quit_{0};
    std::atomic<DWORD> threadId_{0};
    CThreadStore* store_ = nullptr;  // under the stores' lock
  };
  using Token = RefCountPtr<CQuitThread>;

  static constexpr int kPollMs = 20;
  static constexpr int kMaxPolls = 100;

  CThreadStore() = default;
  CThreadStore(const CThreadStore&) = delete;
  CThreadStore& operator=(const CThreadStore&) = delete;
  virtual ~CThreadStore();

  // Ties the token to this store and thread and puts a reference at the head of the list.
  void Add(const Token& token, DWORD threadId);
  // Drops the first token of that thread; nothing when there is none.
  void Remove(DWORD threadId);
  // Tells every worker to quit (raising it so that it gets there soon) and empties the store;
  // with `wait`, waits for each token's worker to unregister, at most 100 polls of 20 ms.
  void QuitAll(bool wait);

  int GetCount() const;

 private:
  Token RemoveLocked(DWORD threadId);
  std::list<Token> tokens_;
};

}  // namespace foundation
