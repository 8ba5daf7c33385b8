// The folder tree against the disk it shows: listing a folder of 5,000 sub-folders into
// nodes (event 2) beside a bare listing of the same folder, revealing a path 20 levels deep
// beside listing those 20 folders, and how long window-thread calls take while a large
// population runs (p99 and max, in microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/thread_lib.h"
#include "model/folder_tree.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Drives a CFolderTree over real folders in the temporary directory and times it from a request to
// the event that answers it. A World joins the map of items, the folder source and an observer;
// the bench thread names the event it wants with Expect, asks the tree for work and blocks in Wait
// until OnNotify sees a match. Expect has to come before the request, or a quick answer could pass
// unseen. The peers list the same folders through CountEntries, with no tree involved.
class Items {
 public:
  // Gives the same item object for the same path for as long as the map lives, creating it on
  // first request. The lock is held from lookup to creation, so two threads asking for a new path
  // cannot make two items.
  DirEntryRefCountPtr Get(const std::string& path) {
    std::lock_guard lock(lock_);
    DirEntryRefCountPtr& item = items_[path];
    if (!item) item = std::make_shared<CDirEntry>(path, nullptr);
    return item;
  }

 private:
  std::mutex lock_;
  std::map<std::string, DirEntryRefCountPtr> items_;
};

// Waits for one event code (and node) on the bench thread.
class Waiter : public foundation::Observer {
 public:
  // The cast relies on the waiter being attached only to a CFolderTree. A match is latched in
  // seen_, so later events that do not match leave it set.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    const auto* e = static_cast<FolderTreeEvent*>(event);
    std::lock_guard lock(lock_);
    if (e->code == code_ && (!node_ || e->nodeA == node_ || e->nodeB == node_)) {
      seen_ = true;
      changed_.notify_all();
    }
    return 1;
  }
  // A node of 0 accepts the event for any node. Clearing seen_ drops a match left from an earlier
  // wait.
  void Expect(int code, FolderTreeNodeId node) {
    std::lock_guard lock(lock_);
    code_ = code;
    node_ = node;
    seen_ = false;
  }
  bool Wait() {
    std::unique_lock lock(lock_);
    // The predicate is tested before sleeping, so an event that arrived between Expect and Wait
    // returns at once. The result is false if 30 seconds pass without a match.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return seen_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int code_ = 0;
  FolderTreeNodeId node_ = 0;
  bool seen_ = false;
};

const fs::path& Root() {
  static const fs::path root = [] {
    foundation::ThreadLib::Init();
    const fs::path r = fs::temp_directory_path() / "picora-tree-bench";
    // The "ready" folder is created last and marks a finished build; without it, whatever an
    // interrupted run left is removed and built again. A finished tree is reused by later runs, so
    // a change to the layout takes effect only once the old folder is deleted.
    if (!fs::exists(r / "ready")) {
      fs::remove_all(r);
      for (int i = 0; i < 5000; ++i) fs::create_directories(r / "wide" / ("f" + std::to_string(i)));
      fs::path deep = r / "deep";
      for (int i = 1; i <= 20; ++i) deep /= "l" + std::to_string(i);
      fs::create_directories(deep);
      fs::create_directories(r / "ready");
    }
    return r;
  }();
  return root;
}

// Has to build the same names as the loop in Root: deep/l1/l2 and so on down to l20.
fs::path DeepPath() {
  fs::path deep = Root() / "deep";
  for (int i = 1; i <= 20; ++i) deep /= "l" + std::to_string(i);
  return deep;
}

struct World {
  Items items;
  // The callback holds this World's address, so a World must stay where it was constructed.
  FileSystemFolderSource source{[this](const std::string& p) { return items.Get(p); }};
  Waiter waiter;
  std::unique_ptr<CFolderTree> tree;
  World() {
    tree =
        std::make_unique<CFolderTree>(items.Get(Root().string()), source, CFolderTree::Settings{});
    tree->AddObserver(&waiter);
  }
  // The tree may already be gone, as some benchmarks reset it themselves while timing is paused.
  // Otherwise the observer is detached and the tree destroyed before the waiter, source and items
  // it uses.
  ~World() {
    if (tree) tree->RemoveObserver(&waiter);
    tree.reset();
  }
  FolderTreeNodeId Expand(FolderTreeNodeId node) {
    waiter.Expect(kFolderTreePopulated, node);
    tree->QueueExpand(node);
    waiter.Wait();
    return node;
  }
};

int CountEntries(const std::string& folder) {
  platform::FileFinder finder;
  int n = 0;
  for (bool more = finder.FindFirst(folder + "/*"); more; more = finder.FindNext())
    if (finder.Data().IsDirectory()) ++n;
  return n;
}

// Goal: within 0.5 s.
void BM_PopulateWideFolder(benchmark::State& state) {
  const std::string wide = (Root() / "wide").string();
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    // The root is expanded untimed, so that the wide folder already has a node to look up and only
    // its own listing is measured.
    w.Expand(w.tree->GetRootId());
    const FolderTreeNodeId node = w.tree->FindNode(w.items.Get(wide));
    w.waiter.Expect(kFolderTreeChildrenListed, node);
    state.ResumeTiming();
    w.tree->QueueExpand(node);
    w.waiter.Wait();
    state.PauseTiming();
    if (w.tree->GetChildren(node).size() != 5000) state.SkipWithError("children missing");
    // Destroyed while the timer is paused to keep the tree's teardown out of the result. Timing
    // must then be resumed, because the next iteration starts by pausing it.
    w.tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PopulateWideFolder)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Peer: the same folder listed bare.
void BM_PeerListWideFolder(benchmark::State& state) {
  const std::string wide = (Root() / "wide").string();
  for (auto _ : state) benchmark::DoNotOptimize(CountEntries(wide));
}
BENCHMARK(BM_PeerListWideFolder)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Goal: within 100 ms.
void BM_RevealDeepPath(benchmark::State& state) {
  const std::string deep = DeepPath().string();
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    // Accepts any node, because the fresh tree has not been expanded down to the deep folder and
    // its node id is not known yet.
    w.waiter.Expect(kFolderTreeReveal, 0);
    state.ResumeTiming();
    w.tree->RevealItem(w.items.Get(deep), 1);
    w.waiter.Wait();
    state.PauseTiming();
    w.tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RevealDeepPath)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: listing the 21 folders of the path bare.
void BM_PeerListDeepPath(benchmark::State& state) {
  for (auto _ : state) {
    fs::path p = Root();
    int n = CountEntries(p.string());
    p /= "deep";
    // The step raises i first and then appends the previous number: i = 1 lists deep, i = 2 lists
    // deep/l1, and i = 20 lists the folder ending in l19. With the root that makes 21 listings;
    // l20 is seen only as an entry of its parent.
    for (int i = 1; i <= 20; ++i, p /= "l" + std::to_string(i - 1)) n += CountEntries(p.string());
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PeerListDeepPath)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Goal: p99 at most 1 ms. The calls a view makes while the expand worker lists and attaches
// 5,000 nodes and a refresh pass walks the tree.
void BM_WindowCallsDuringPopulation(benchmark::State& state) {
  const std::string wide = (Root() / "wide").string();
  std::vector<double> micros;
  for (auto _ : state) {
    World w;
    w.Expand(w.tree->GetRootId());
    const FolderTreeNodeId node = w.tree->FindNode(w.items.Get(wide));
    const FolderTreeNodeId deep = w.tree->FindNode(w.items.Get((Root() / "deep").string()));
    // Tied to the wide node, so that an event about the deep folder, which is also expanded below,
    // does not end the wait.
    w.waiter.Expect(kFolderTreePopulated, node);
    w.tree->QueueExpand(node);
    for (int i = 0; i < 200; ++i) {
      const auto start = std::chrono::steady_clock::now();
      // Takes the four calls in turn, 50 of each per iteration.
      switch (i % 4) {
        case 0:
          w.tree->QueueExpand(deep);
          break;
        case 1:
          w.tree->Refresh(false, false);
          break;
        case 2:
          w.tree->SelectItems({w.items.Get(wide)}, 1);
          break;
        default:
          benchmark::DoNotOptimize(w.tree->GetHasChildren(node));
          break;
      }
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    // Returns at once if the population finished during the calls; otherwise it keeps the World
    // alive until the event comes.
    w.waiter.Wait();
  }
  std::sort(micros.begin(), micros.end());
  // Five iterations of 200 calls give 1,000 sorted samples, so the index is 990 and nine samples
  // lie above it. At least one sample is needed, since size() - 1 would wrap on an empty vector.
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["max_us"] = micros.back();
}
// The fixed iteration count keeps the percentile on the same number of samples in each run. The
// reported time also covers building each World, so the call latencies are in the counters.
BENCHMARK(BM_WindowCallsDuringPopulation)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
