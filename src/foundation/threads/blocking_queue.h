#pragma once
// The base of a blocking queue: pending items, a lock, an items signal, an open flag and the
// number of waiting consumers. Pushing, popping and closing belong to the derived queue.
#include "foundation/threads/ptr_list.h"
#include "foundation/threads/semaphore.h"

namespace foundation {

class BlockingQueue {
 public:
  BlockingQueue() { lock_.Unlock(); }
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
  Semaphore signal_;  // left at 0
  int open_ = 0;
  int waiting_ = 0;
};

}  // namespace foundation
