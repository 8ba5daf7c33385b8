/*
 * Queues client messages, merging new ones into waiting ones where possible, and hands them out
 * from the front. Repeats of the last delivery are held back for a while. One lock guards the
 * queue and the record of that delivery.
 */
#include "catalog/storage/change_notification_queue.h"

#include <chrono>

#include "platform/process_state.h"

namespace catalog {
namespace {

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days.
std::uint32_t SteadyTicks() {
  using namespace std::chrono;
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Delivered {
  std::uint32_t mask = 0;
  std::string folder;
};

Delivered Describe(const ClientMessage& m) {
  if (const auto* c = dynamic_cast<const ChangeNotification*>(&m)) return {c->Mask(), c->Folder()};
  return {0, m.Text()};
}

}  // namespace

ChangeNotificationQueue::ChangeNotificationQueue(TickSource ticks)
    : ticks_(ticks ? std::move(ticks) : TickSource(SteadyTicks)) {}

ChangeNotificationQueue::~ChangeNotificationQueue() = default;

ChangeNotificationQueue& ChangeNotificationQueue::Instance() {
  return platform::ProcessState::Current().Get<ChangeNotificationQueue>();
}

int ChangeNotificationQueue::Post(std::unique_ptr<ClientMessage> message) {
  if (!message) return 1;
  std::lock_guard guard(lock_);
  for (auto& waiting : pending_) {
    // A merged message keeps the waiting one's place, and the new object is dropped.
    if (waiting->Kind() == message->Kind() && waiting->Merge(*message)) return 1;
  }
  pending_.push_back(std::move(message));
  return 1;
}

std::unique_ptr<ClientMessage> ChangeNotificationQueue::Take() {
  std::lock_guard guard(lock_);
  if (pending_.empty()) return nullptr;
  const std::uint32_t now = ticks_();
  const Delivered first = Describe(*pending_.front());
  // Unsigned difference: the tick counter's wrap-around is harmless.
  const bool longAgo = std::uint32_t(now - lastTick_) >= kHoldBackMs;
  // A held-back message stays at the front, so those behind it wait too, even if they differ.
  if (!longAgo && first.mask == lastMask_ && first.folder == lastFolder_) return nullptr;
  lastTick_ = now;
  lastMask_ = first.mask;
  lastFolder_ = first.folder;
  std::unique_ptr<ClientMessage> out = std::move(pending_.front());
  pending_.erase(pending_.begin());
  return out;
}

std::size_t ChangeNotificationQueue::PendingCount() const {
  std::lock_guard guard(lock_);
  return pending_.size();
}

void ChangeNotificationQueue::Clear() {
  // Declared before the guard, so the messages are destroyed after the lock is released.
  std::vector<std::unique_ptr<ClientMessage>> dropped;
  std::lock_guard guard(lock_);
  dropped.swap(pending_);
  lastTick_ = 0;
  lastMask_ = 0;
  lastFolder_.clear();
}

}  // namespace catalog
