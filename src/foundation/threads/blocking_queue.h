#pragma once
// The base of a blocking queue: pending items, a lock, an items signal, an open flag and the
// number of waiting consumers. Pushing, popping and closing belong to the derived queue.
// The items signal counts up to `maxWaiters` releases, so that one release per counted
// waiter is never refused while those waiters have not yet woken.
#include "foundation/threads/ptr_list.h"
#include "foundation/threads/semaphore.h"

namespace foundation {

class BlockingQueue {
 public:
  explicit BlockingQueue(int maxWaiters = 1) : signal_(0, maxWaiters) { lock_.Unlock(); }
  BlockingQueue(const BlockingQueue&) = delete;
  BlockingQueue& operator=(const BlockingQueue&) = delete;
  virtual ~BlockingQueue() {
    signal_.Close();
    lock_.Close();
  }

  int IsOpen() {
    lock_.Lock();
    const int open = open_;
    lock_.Unlock();
    return open;
  }

 protected:
  PtrList items_;
  Semaphore lock_;    // free after construction
  Semaphore signal_;  // starts at 0
  int open_ = 0;
  int waiting_ = 0;
};

}  // namespace foundation
