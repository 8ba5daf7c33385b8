#pragma once
// CThumbLoader and CThumbCache: the comparator list's thumbnails. One loader thread per list
// decodes pictures at their cell's size, most recent request first, and posts each result
// back to the list window as WM_THUMB_LOADED; the list keeps the results in a path-keyed
// cache that holds at most 10 MB of thumbnail pixels and evicts the oldest first.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "imaging/dib.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace plugins {
class Image;
}  // namespace plugins

namespace viewer {

// Posted by the loader to the list window: lParam a ThumbResult the receiver owns.
inline constexpr UINT WM_THUMB_LOADED = platform::WM_APP + 1;

// Names the row a request was made for by its path: the row's index may have changed (rows
// removed meanwhile) by the time the result comes back.
struct ThumbRequestTag {
  std::string path;
};

struct ThumbRequest {
  std::unique_ptr<plugins::Image> image;
  int width = 0, height = 0;
  int bitsPerPixel = 24;
  double gamma = 1.0;
  HWND window = nullptr;
  ThumbRequestTag tag;
};

struct ThumbResult {
  ThumbResult();
  ~ThumbResult();
  // None when the picture did not decode.
  std::unique_ptr<imaging::Dib> thumbnail;
  // Its decoded pages released; it still answers size, depth, format and page count.
  std::unique_ptr<plugins::Image> image;
  ThumbRequestTag tag;
  // Pixel bytes of the thumbnail (0 without one).
  std::int64_t GetPixelBytes() const;
};

class CThumbLoader {
 public:
  CThumbLoader();
  // Waits for the decode in progress (if any), then ends the thread; queued requests go.
  ~CThumbLoader();
  CThumbLoader(const CThumbLoader&) = delete;
  CThumbLoader& operator=(const CThumbLoader&) = delete;

  void Request(ThumbRequest request);
  // True when the queue is empty and no decode runs.
  bool IsIdle();
  std::size_t QueuedCount();

  // Tests hold the thread before it takes the next request (to remove rows while their
  // thumbnails are pending) and let it go again.
  static void HoldForTests(bool hold);

 private:
  void Run();
  void Decode(ThumbRequest& request);

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<ThumbRequest> stack_;
  bool quit_ = false;
  bool busy_ = false;
  std::thread thread_;
};

class CThumbCache {
 public:
  static constexpr std::int64_t kBudgetBytes = 10485760;

  CThumbCache() = default;
  ~CThumbCache() { Clear(); }
  CThumbCache(const CThumbCache&) = delete;
  CThumbCache& operator=(const CThumbCache&) = delete;

  // Whether the path has an entry, and the entry (null for a requested, not yet loaded one).
  bool Lookup(const std::string& path, const ThumbResult** entry) const;
  // Maps the path to the result (null: requested, not yet loaded), making room first.
  void Put(const std::string& path, std::unique_ptr<ThumbResult> result);
  // Evicts oldest entries until `bytes` more fit in the budget.
  void MakeRoom(std::int64_t bytes);
  void Remove(const std::string& path);
  void Clear();

  std::int64_t GetBytesInUse() const { return bytesInUse_; }
  std::size_t GetCount() const { return map_.size(); }

 private:
  struct Entry {
    std::unique_ptr<ThumbResult> result;
    std::uint64_t slot = 0;
  };
  void Erase(std::unordered_map<std::string, Entry>::iterator it);

  std::unordered_map<std::string, Entry> map_;
  // Slots in insertion order: a slot whose entry was replaced or removed is skipped.
  std::deque<std::pair<std::uint64_t, std::string>> order_;
  std::uint64_t nextSlot_ = 1;
  std::int64_t bytesInUse_ = 0;
};

}  // namespace viewer
