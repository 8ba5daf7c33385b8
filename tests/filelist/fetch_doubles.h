#pragma once
// A hub whose thumbnail cache records the order in which the fetch thread asks for items,
// answers a chosen result, and can hold a decode until its progress callback says stop.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/data_manager.h"
#include "model/thumbnail_cache.h"

namespace filelist_test {

class RecordingCache : public CThumbnailCache {
 public:
  bool GetThumbnail(const std::shared_ptr<CDirEntry>&, imaging::SharedDib&, int, int) override {
    return false;
  }
  bool Put(const std::shared_ptr<CDirEntry>&, const imaging::SharedDib&, int, int) override {
    return false;
  }
  void Remove(const std::shared_ptr<CDirEntry>&) override {}

  int FetchThumbnail(const std::shared_ptr<CDirEntry>& item, int width, int height,
                     bool allowDecode, imaging::DibProgressProc progress,
                     imaging::DibProgressContext context) override {
    std::function<void(int)> hook;
    int fetched = 0;
    {
      std::lock_guard guard(lock);
      const auto known = indexOf.find(item->GetSerial());
      order.push_back(known != indexOf.end() ? known->second : -1);
      fetched = int(order.size());
      lastWidth = width;
      lastHeight = height;
      lastDecode = allowDecode;
      hook = onFetch;
    }
    changed.notify_all();
    if (blockUntilCancelled) {
      blocking = true;
      // A decode that only stops when told to.
      while (progress && progress(context, 0, 100)) std::this_thread::yield();
      return 0;
    }
    if (hook) hook(fetched);
    return result;
  }

  void SetHook(std::function<void(int)> hook) {
    std::lock_guard guard(lock);
    onFetch = std::move(hook);
  }
  // Waits until `count` items were asked for (or a second passes).
  bool WaitFor(std::size_t count) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(1), [&] { return order.size() >= count; });
  }
  std::vector<int> Order() {
    std::lock_guard guard(lock);
    return order;
  }
  void Clear() {
    std::lock_guard guard(lock);
    order.clear();
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> order;
  std::unordered_map<std::int32_t, int> indexOf;  // serial -> list index at the start
  std::atomic<int> lastWidth{0}, lastHeight{0};
  std::atomic<bool> lastDecode{false};
  std::atomic<int> result{1};
  std::atomic<bool> blockUntilCancelled{false};
  std::atomic<bool> blocking{false};
  std::function<void(int)> onFetch;  // called with the number of fetches so far
};

class FakeHub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string&) override { return {}; }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  CThumbnailCache* GetThumbnailCache() override { return &cache; }

  RecordingCache cache;
};

// `n` items whose serials the cache maps back to their indexes.
inline CDirRefTable MakeItems(int n, RecordingCache& cache) {
  CDirRefTable items;
  for (int i = 0; i < n; ++i) {
    items.push_back(
        std::make_shared<CDirEntry>("/pictures/img" + std::to_string(i) + ".jpg", nullptr));
    cache.indexOf[items.back()->GetSerial()] = i;
  }
  return items;
}

}  // namespace filelist_test
