// From a posted request to the first WM_THUMBNAIL_READY the list window receives, with the
// thumbnails already in the cache (the cache answers "stored" at once): the fetch thread's
// own latency, wake-up and post included.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>

// The tests' smallest controller: the base class alone cannot be made.
#include "../tests/filelist/controller_doubles.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/thumbnail_cache.h"

namespace {

class ReadyCache : public CThumbnailCache {
 public:
  bool GetThumbnail(const std::shared_ptr<CDirEntry>&, imaging::SharedDib&, int, int) override {
    return false;
  }
  bool Put(const std::shared_ptr<CDirEntry>&, const imaging::SharedDib&, int, int) override {
    return false;
  }
  void Remove(const std::shared_ptr<CDirEntry>&) override {}
  int FetchThumbnail(const std::shared_ptr<CDirEntry>&, int, int, bool, imaging::DibProgressProc,
                     imaging::DibProgressContext) override {
    return 2;
  }
};

class Hub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string&) override { return {}; }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  CThumbnailCache* GetThumbnailCache() override { return &cache; }
  ReadyCache cache;
};

// Stands for the window thread: counts the posts and wakes the benchmark at the first.
class Dispatcher : public platform::MessageDispatcher {
 public:
  bool IsDispatchThread() const override { return false; }
  bool Post(const platform::MSG&) override {
    std::lock_guard guard(lock);
    ++posts;
    changed.notify_all();
    return true;
  }
  void Arm() {
    std::lock_guard guard(lock);
    posts = 0;
  }
  LRESULT Send(const platform::MSG&) override { return 0; }
  void WaitForFirst() {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return posts > 0; });
  }
  std::mutex lock;
  std::condition_variable changed;
  int posts = 0;
};

struct Window : platform::MessageTarget {
  LRESULT HandleMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

void BM_RequestToFirstReady(benchmark::State& state) {
  foundation::ThreadLib::Init();
  Dispatcher dispatcher;
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&dispatcher);
  Window window;
  HWND hwnd = platform::CreateWindowHandle(&window);
  Hub hub;
  CDirRefTable items;
  for (int i = 0; i < 500; ++i)
    items.push_back(std::make_shared<CDirEntry>("/p/img" + std::to_string(i) + ".jpg", nullptr));
  for (auto _ : state) {
    // A fresh controller and thread each time, so no walk of an earlier round posts late.
    state.PauseTiming();
    auto controller = std::make_unique<filelist_test::TestController>(&hub, nullptr);
    controller->SetItems(items);
    controller->SetListCtrl(nullptr, hwnd);
    dispatcher.Arm();
    state.ResumeTiming();
    controller->QueueThumbnailRequest(100, 120, 5, 4);
    dispatcher.WaitForFirst();
    state.PauseTiming();
    controller.reset();
    state.ResumeTiming();
  }
  platform::DestroyWindowHandle(hwnd);
  platform::SetMessageDispatcher(previous);
}
BENCHMARK(BM_RequestToFirstReady)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
