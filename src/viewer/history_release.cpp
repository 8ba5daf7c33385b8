#include "viewer/history_release.h"

#include <system_error>
#include <utility>

namespace viewer {

BitmapReleaser::~BitmapReleaser() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  queue_.clear();
}

void BitmapReleaser::Release(std::shared_ptr<const void> object) {
  if (!object) return;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !stop_) {
      try {
        thread_ = std::thread([this] { Loop(); });
      } catch (const std::system_error&) {
        // No thread to be had: the object is let go of here, as it would have been anyway.
      }
    }
    if (thread_.joinable()) queue_.push_back(std::move(object));
  }
  if (object) {
    object.reset();
    return;
  }
  wake_.notify_one();
}

void BitmapReleaser::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (queue_.empty() && !freeing_) || !thread_.joinable(); });
}

void BitmapReleaser::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty() && stop_) return;
    std::vector<std::shared_ptr<const void>> batch = std::move(queue_);
    queue_.clear();
    freeing_ = true;
    lock.unlock();
    batch.clear();
    lock.lock();
    freeing_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace viewer
