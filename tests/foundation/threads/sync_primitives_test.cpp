/*
 * Checks the building blocks of the thread library one at a time and on a single thread:
 * semaphore, pointer list, blocking queue and observer list. With no second thread to help, a lock
 * that is wrongly held would hang the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "foundation/threads/blocking_queue.h"
#include "foundation/threads/observer.h"
#include "foundation/threads/ptr_list.h"
#include "foundation/threads/semaphore.h"

namespace foundation {
namespace {

TEST(Semaphore, BinaryCreatedTakenAndReleasedOnce) {
  Semaphore s;
  EXPECT_EQ(s.TryLock(0), 0);
  EXPECT_EQ(s.Unlock(), 1);
  EXPECT_EQ(s.Unlock(), 0);  // beyond the maximum of 1
  EXPECT_EQ(s.Lock(), 1);
  EXPECT_EQ(s.TryLock(1), 0);
  // A unit is free again before Close, so the 0 from the last Lock comes from closing and not from
  // a missing unit.
  s.Unlock();
  s.Close();
  EXPECT_EQ(s.Lock(), 0);
}

TEST(PtrList, LinksBothWays) {
  // The list stores addresses, so these variables need no values.
  int a, b, c;
  PtrList l;
  EXPECT_EQ(l.PopHead(), nullptr);
  l.Append(&b);
  l.Prepend(&a);
  l.Append(&c);
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_EQ(l.Remove(&b), 1);
  EXPECT_EQ(l.Remove(&b), 0);
  // Removing the middle node has to join its neighbours in both directions.
  EXPECT_EQ(l.GetHead()->next, l.GetTail());
  EXPECT_EQ(l.GetTail()->prev, l.GetHead());
  EXPECT_EQ(l.PopTail(), &c);
  EXPECT_EQ(l.PopHead(), &a);
  EXPECT_EQ(l.GetHead(), nullptr);
  EXPECT_EQ(l.GetTail(), nullptr);
  EXPECT_EQ(l.RemoveNode(nullptr), 0);
}

TEST(BlockingQueue, StartsClosedWithFreeLock) {
  // A derived type reaches the protected lock and flag. Open would block for ever if the
  // constructor had left the lock taken.
  struct Queue : BlockingQueue {
    void Open() {
      lock_.Lock();
      open_ = 1;
      lock_.Unlock();
    }
  } q;
  EXPECT_EQ(q.IsOpen(), 0);
  q.Open();
  EXPECT_EQ(q.IsOpen(), 1);
}

struct CodeEvent : ObserverEvent {
  int extra;
};

class Recorder : public Observer {
 public:
  Recorder(char name, std::vector<std::pair<char, int>>* log) : name_(name), log_(log) {}
  int OnNotify(Observable*, ObserverEvent* event) override {
    // The cast holds because these tests send CodeEvent objects only; code 1 and extra 10 are
    // logged as 11.
    log_->emplace_back(name_, event->code + static_cast<CodeEvent*>(event)->extra);
    return 0;
  }

 private:
  char name_;
  std::vector<std::pair<char, int>>* log_;
};

TEST(Observable, NotifiesInOrderOfRegistration) {
  std::vector<std::pair<char, int>> log;
  Recorder a('A', &log), b('B', &log), c('C', &log);
  Observable source;
  CodeEvent event;
  event.code = 1;
  event.extra = 10;
  EXPECT_EQ(source.NotifyObservers(&event), 1);  // nobody: nothing called
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(source.RemoveObserver(&a), 0);
  source.AddObserver(&a);
  source.AddObserver(&b);
  source.AddObserver(&c);
  // An observer may be registered twice. Removing it takes out the earlier entry, so A, B, C, B
  // becomes A, C, B.
  source.AddObserver(&b);
  EXPECT_EQ(source.RemoveObserver(&b), 1);  // the first entry of b
  source.NotifyObservers(&event);
  EXPECT_EQ(log, (std::vector<std::pair<char, int>>{{'A', 11}, {'C', 11}, {'B', 11}}));
  source.RemoveAllObservers();
  log.clear();
  source.NotifyObservers(&event);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace foundation
