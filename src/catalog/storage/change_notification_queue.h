#pragma once
// The process-wide queue of catalog change notifications. Posting merges a change into a
// waiting one of the same kind and catalog folder; taking holds back a repeat of the last
// delivered change (same mask, same folder) for half a second, so that a burst of changes
// makes few window updates.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "catalog/storage/client_message.h"

namespace catalog {

class ChangeNotificationQueue {
 public:
  using TickSource = std::function<std::uint32_t()>;
  // The ticks come from the steady clock (milliseconds) unless a source is given.
  explicit ChangeNotificationQueue(TickSource ticks = {});
  ~ChangeNotificationQueue();
  ChangeNotificationQueue(const ChangeNotificationQueue&) = delete;
  ChangeNotificationQueue& operator=(const ChangeNotificationQueue&) = delete;

  // The queue of the process's current owner (see platform/process_state.h).
  static ChangeNotificationQueue& Instance();

  // Takes ownership; always 1.
  int Post(std::unique_ptr<ClientMessage> message);
  // The next message that may be delivered now, or null.
  std::unique_ptr<ClientMessage> Take();
  std::size_t PendingCount() const;
  // Drops what waits and forgets the last delivered change: the client that goes down takes
  // its session's notifications with it, and the next session starts from an empty queue.
  void Clear();

 private:
  static constexpr std::uint32_t kHoldBackMs = 500;

  mutable std::mutex lock_;
  std::vector<std::unique_ptr<ClientMessage>> pending_;
  TickSource ticks_;
  std::uint32_t lastTick_ = 0;
  std::uint32_t lastMask_ = 0;
  std::string lastFolder_;
};

}  // namespace catalog
