#pragma once
// The request queue between a file list and its thumbnail fetch thread. The list tells it
// which index range is on screen; the thread takes only the newest range, so the positions
// a scroll passes through are never fetched. The lock is held for a few assignments only,
// never while fetching.
#include <atomic>
#include <mutex>

#include "foundation/threads/semaphore.h"

// One index range of the list with the layout it was seen in. Empty: all four are -1.
struct ThumbnailRequest {
  int first = -1;
  int last = -1;  // inclusive; may pass the item count (the thread clamps it)
  int perRow = -1;
  int rowsPerPage = -1;

  // Set unless both ends are -1.
  bool IsSet() const { return !(first == -1 && last == -1); }
  void Unset() { *this = ThumbnailRequest{}; }
  // Only the range counts: the same range in another layout is the same request.
  friend bool operator==(const ThumbnailRequest& a, const ThumbnailRequest& b) {
    return a.first == b.first && a.last == b.last;
  }
};

class ThumbnailRequestQueue {
 public:
  // The scroll direction of the newest request against the one before it.
  static constexpr int kNoDirection = 0;
  static constexpr int kBackward = 1;  // the new range starts before the older one
  static constexpr int kForward = 2;   // it starts at or after it

  ThumbnailRequestQueue() = default;
  ThumbnailRequestQueue(const ThumbnailRequestQueue&) = delete;
  ThumbnailRequestQueue& operator=(const ThumbnailRequestQueue&) = delete;
  // Sets quit, waking a thread that still waits.
  ~ThumbnailRequestQueue();

  // A range equal to the pending one, or (with none pending) to the one taken last, is
  // ignored; otherwise it replaces the pending one and wakes the thread.
  void Post(int first, int last, int perRow, int rowsPerPage);
  // Waits for a request; false when the thread must end. A request pending when quit is
  // set is still handed out once.
  bool Wait(ThumbnailRequest& request, int& direction);
  bool HasPending() const;
  // Forgets every request and clears quit.
  void Reset();
  // Tells the thread to end; only the first call wakes it.
  void Quit();
  bool IsQuitting() const { return quit_.load(std::memory_order_acquire) != 0; }

 private:
  mutable std::mutex lock_;
  foundation::Semaphore wake_;  // binary: several posts wake the thread once
  std::atomic<int> quit_{0};
  ThumbnailRequest pending_;
  ThumbnailRequest lastTaken_;
  int direction_ = kNoDirection;
};
