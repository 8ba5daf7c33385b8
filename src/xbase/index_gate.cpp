/*
 * Keeps one gate per table path and runs its turns under one mutex and condition variable. Entry
 * waits until the counts and flags admit the caller or the deadline passes; only a successful
 * entry is paired with its matching leave.
 */
#include "xbase/index_gate.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace xbase {

std::shared_ptr<IndexGate> IndexGate::ForTable(const std::string& path) {
  static std::mutex gatesLock;
  static std::map<std::string, std::weak_ptr<IndexGate>> gates;
  std::error_code error;
  std::string key = std::filesystem::weakly_canonical(path, error).string();
  if (error) key = path;
  std::lock_guard guard(gatesLock);
  // This reference outlives the erasing below because map nodes stay put; its own key is spared
  // there, being still expired.
  std::weak_ptr<IndexGate>& slot = gates[key];
  std::shared_ptr<IndexGate> gate = slot.lock();
  if (!gate) {
    // Gates of tables no handle has open any more go as new ones come.
    for (auto it = gates.begin(); it != gates.end();)
      it = it->second.expired() && it->first != key ? gates.erase(it) : std::next(it);
    gate = std::make_shared<IndexGate>();
    slot = gate;
  }
  return gate;
}

bool IndexGate::EnterShared(Deadline deadline) {
  std::unique_lock guard(lock_);
  ++readersWaiting_;
  const bool entered = changed_.wait_until(
      guard, deadline, [&] { return !writer_ && (writersWaiting_ == 0 || readersTurn_); });
  --readersWaiting_;
  if (entered) ++readers_;
  // The last waiter ends the readers' turn even if it timed out, or writers would stay blocked.
  if (readersWaiting_ == 0 && readersTurn_) {
    readersTurn_ = false;
    changed_.notify_all();
  }
  return entered;
}

void IndexGate::LeaveShared() {
  std::lock_guard guard(lock_);
  if (--readers_ == 0) changed_.notify_all();
}

bool IndexGate::EnterAlone(Deadline deadline) {
  std::unique_lock guard(lock_);
  ++writersWaiting_;
  const bool entered = changed_.wait_until(
      guard, deadline, [&] { return !writer_ && readers_ == 0 && !readersTurn_; });
  --writersWaiting_;
  if (entered)
    writer_ = true;
  else
    changed_.notify_all();  // readers held back for this writer may go
  return entered;
}

void IndexGate::LeaveAlone() {
  std::lock_guard guard(lock_);
  writer_ = false;
  // With no reader waiting the flag stays off, since it would shut writers out until some reader
  // came to clear it.
  if (readersWaiting_ > 0) readersTurn_ = true;
  changed_.notify_all();
}

}  // namespace xbase
