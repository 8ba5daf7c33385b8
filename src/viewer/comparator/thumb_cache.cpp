/*
 * Decodes thumbnails on a worker thread and keeps the results within a byte budget. A request goes
 * onto a stack under lock_, Run takes the newest and Decode posts the outcome to the request's
 * window. The cache has no lock of its own, so its calls must stay on one thread; it numbers its
 * entries to find the oldest when room is needed.
 */
#include "viewer/comparator/thumb_cache.h"

#include <atomic>

#include "plugins/image/image.h"
#include "ui/window.h"

namespace viewer {

namespace {

std::atomic<bool> g_hold{false};
// Run takes lock_ while holding this one, so nothing may take this one while holding lock_; the
// destructor therefore releases lock_ first.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;

}  // namespace

ThumbResult::ThumbResult() = default;
ThumbResult::~ThumbResult() = default;

std::int64_t ThumbResult::GetPixelBytes() const {
  return thumbnail ? thumbnail->GetImageSize() : 0;
}

// ---------------------------------------------------------------- loader

CThumbLoader::CThumbLoader() : thread_([this] { Run(); }) {}

CThumbLoader::~CThumbLoader() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
    stack_.clear();
  }
  wake_.notify_all();
  {
    // A held thread would never see the quit.
    std::lock_guard<std::mutex> guard(g_holdLock);
  }
  g_holdChanged.notify_all();
  thread_.join();
}

void CThumbLoader::HoldForTests(bool hold) {
  {
    std::lock_guard<std::mutex> guard(g_holdLock);
    g_hold = hold;
  }
  g_holdChanged.notify_all();
}

void CThumbLoader::Request(ThumbRequest request) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stack_.push_back(std::move(request));
  }
  wake_.notify_one();
}

bool CThumbLoader::IsIdle() {
  std::lock_guard<std::mutex> guard(lock_);
  return stack_.empty() && !busy_;
}

std::size_t CThumbLoader::QueuedCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return stack_.size();
}

void CThumbLoader::Run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return quit_ || !stack_.empty(); });
      if (quit_) return;
    }
    // Checked before a request is taken, so held requests stay on the stack and in QueuedCount().
    if (g_hold) {
      std::unique_lock<std::mutex> guard(g_holdLock);
      g_holdChanged.wait(guard, [this] {
        std::lock_guard<std::mutex> inner(lock_);
        return !g_hold.load() || quit_;
      });
    }
    ThumbRequest request;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (quit_) return;
      if (stack_.empty()) continue;
      request = std::move(stack_.back());
      stack_.pop_back();
      // Set under the same lock as the pop, so IsIdle() cannot see an empty stack while a request
      // is in hand.
      busy_ = true;
    }
    Decode(request);
    // By now Decode has posted its result, so idle means that nothing is left to post.
    std::lock_guard<std::mutex> guard(lock_);
    busy_ = false;
  }
}

// Posts a result in every case, even without a picture or after a failed decode, so the window
// hears back about each request decoded.
void CThumbLoader::Decode(ThumbRequest& request) {
  auto result = std::make_unique<ThumbResult>();
  result->tag = std::move(request.tag);
  if (request.image) {
    plugins::DecodeParams params;
    params.width = request.width;
    params.height = request.height;
    params.bitsPerPixel = request.bitsPerPixel;
    params.gamma = request.gamma;
    if (request.image->DecodePage(params)) {
      if (imaging::HBITMAP bitmap = request.image->GetPageBitmap()) {
        auto dib = std::make_unique<imaging::Dib>();
        dib->FromBitmap(bitmap);
        if (!dib->IsEmpty()) result->thumbnail = std::move(dib);
      }
    }
    // Only the thumbnail stays: the picture keeps its information, not its pixels.
    request.image->Reset(false);
  }
  result->image = std::move(request.image);
  ui::PostOwned(request.window, WM_THUMB_LOADED, 0, std::move(result));
}

// ---------------------------------------------------------------- cache

bool CThumbCache::Lookup(const std::string& path, const ThumbResult** entry) const {
  const auto it = map_.find(path);
  if (it == map_.end()) return false;
  if (entry) *entry = it->second.result.get();
  return true;
}

// Leaves the slot in order_ behind; MakeRoom recognises it as stale.
void CThumbCache::Erase(std::unordered_map<std::string, Entry>::iterator it) {
  if (it->second.result) bytesInUse_ -= it->second.result->GetPixelBytes();
  map_.erase(it);
}

void CThumbCache::Put(const std::string& path, std::unique_ptr<ThumbResult> result) {
  const std::int64_t bytes = result ? result->GetPixelBytes() : 0;
  // The path's earlier entry goes first, so its bytes neither count twice nor get evicted
  // in the new entry's place.
  if (auto it = map_.find(path); it != map_.end()) Erase(it);
  MakeRoom(bytes);
  bytesInUse_ += bytes;
  const std::uint64_t slot = nextSlot_++;
  map_[path] = Entry{std::move(result), slot};
  order_.emplace_back(slot, path);
}

void CThumbCache::MakeRoom(std::int64_t bytes) {
  // A thumbnail larger than the whole budget empties the cache and is kept alone.
  while (bytesInUse_ + bytes > kBudgetBytes && !order_.empty()) {
    const auto [slot, path] = order_.front();
    order_.pop_front();
    const auto it = map_.find(path);
    // A path put twice has slots 1 and 2 in order_ but only slot 2 in the map, so popping slot 1
    // must not evict the newer entry.
    if (it != map_.end() && it->second.slot == slot) Erase(it);
  }
}

void CThumbCache::Remove(const std::string& path) {
  // A pending entry goes too: a row listed again later asks for its thumbnail anew.
  const auto it = map_.find(path);
  if (it != map_.end()) Erase(it);
}

void CThumbCache::Clear() {
  map_.clear();
  order_.clear();
  bytesInUse_ = 0;
}

}  // namespace viewer
