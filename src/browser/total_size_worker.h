#pragma once
// The total size of a browser's listed items, summed off the user-interface thread. Each
// browse starts a new worker on its own copy of the items; the previous one is told to quit
// and ends at its next item without posting. The window hears WM_TOTAL_SIZE_TEXT with a heap
// TotalSizeText it takes over.
//
// The workers only read item references they hold themselves, never the window's list, so
// the window may change its list while they run. They must still end before the items' data
// hub goes: the window's close calls QuitAndJoin.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/thread_store.h"
#include "model/dir_entry.h"
#include "platform/messages.h"

// wParam 0, lParam a heap TotalSizeText (the receiver frees it).
inline constexpr UINT WM_TOTAL_SIZE_TEXT = platform::WM_USER + 26;

struct TotalSizeText {
  std::string text;              // the formatted total ("1.5 MB")
  std::uint64_t generation = 0;  // which Start made it; older ones are stale
};

class TotalSizeWorkers {
 public:
  // The workers' quit tokens go into `store` (the window's), else into one of their own.
  TotalSizeWorkers() : store_(ownStore_) {}
  explicit TotalSizeWorkers(foundation::CThreadStore& store) : store_(store) {}
  ~TotalSizeWorkers() { QuitAndJoin(); }
  TotalSizeWorkers(const TotalSizeWorkers&) = delete;
  TotalSizeWorkers& operator=(const TotalSizeWorkers&) = delete;

  // Tells every earlier worker to quit (without waiting) and starts one summing `items`
  // for `window` at below-normal priority. Answers the new worker's generation, 0 when no
  // thread could be made.
  std::uint64_t Start(HWND window, CDirRefTable items);
  // Whether a message's text comes from the latest Start (a quit worker may have passed
  // its last check just before its token was set).
  bool IsCurrent(const TotalSizeText& text) const;
  // Tells every worker to quit and waits until each has returned. Called on close, before
  // the data hub of the items goes.
  void QuitAndJoin();
  // The workers started and not yet joined (ended ones included until the next Start).
  std::size_t ThreadCount() const;

  // Called by a worker before each item with its index; tests slow the sum down with it.
  // Set it only while no worker runs.
  static std::function<void(std::size_t index)>& ItemHookForTests();

 private:
  static int Run(void* context);

  foundation::CThreadStore ownStore_;
  foundation::CThreadStore& store_;
  mutable std::mutex lock_;
  std::vector<DWORD> threads_;
  std::uint64_t generation_ = 0;
};
