// 5,000 items added to the image basket in one AddItems (the items exist already, the basket
// window and its list are made), beside std::unordered_set insertion of the same items'
// serial numbers timed in the same iterations (counter "ratio"). Target: at most 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "panes/image_basket.h"

namespace {

namespace fs = std::filesystem;
// Times one AddItems call over a table of items made beforehand, then the insertion of the same
// items' serial numbers into a set. Hub, folder and items serve all iterations, while each
// iteration gets a basket of its own, so AddItems starts on a new one. The AddItems span is
// reported as the iteration's time; the set's time goes into the counters.
constexpr int kItems = 5000;

class Hub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string&) override { return {}; }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
};

void BM_AddItemsOf5000(benchmark::State& state) {
  FolderFactory::Init();
  Hub hub;
  // The items are built from path strings alone, and the benchmark writes no picture files.
  const fs::path dir =
      fs::temp_directory_path() / ("picora-basket-bench-" + std::to_string(::getpid()));
  FolderPtr folder = FolderFactory::GetFolder(dir.string(), nullptr, nullptr, {});
  CDirRefTable items;
  for (int i = 0; i < kItems; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo %05d.jpg", i);
    items.push_back(std::make_shared<CDirEntry>((dir / name).string(), &hub, folder));
  }
  double oursTotal = 0, setTotal = 0;
  for (auto _ : state) {
    // The pauses affect the CPU time, which then covers AddItems and the set but not making or
    // destroying the basket. The manual time comes from the clock readings alone.
    state.PauseTiming();
    auto basket = std::make_unique<CImageBasket>(nullptr);
    basket->Create(nullptr, 10, "ImageBasket");
    basket->resize(300, 600);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    basket->AddItems(items);
    const auto middle = std::chrono::steady_clock::now();
    // Nothing is reserved, so the set's time includes its rehashing as it grows.
    std::unordered_set<std::int32_t> serials;
    for (const DirEntryRefCountPtr& item : items) serials.insert(item->GetSerial());
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(serials.size() + std::size_t(basket->GetItemCount(true)));
    const double ours = std::chrono::duration<double>(middle - start).count();
    oursTotal += ours;
    setTotal += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(ours);
    state.PauseTiming();
    basket.reset();
    state.ResumeTiming();
  }
  state.counters["set_ms"] = setTotal * 1000 / double(state.iterations());
  // A ratio of totals, not a mean of ratios: 30 ms against 2 ms gives 15.
  state.counters["ratio"] = setTotal > 0 ? oursTotal / setTotal : 0;
  // Items and folder are let go before the factory shuts down, and the hub whose address the items
  // were given lives until the function returns.
  items.clear();
  folder.reset();
  FolderFactory::Exit();
}
BENCHMARK(BM_AddItemsOf5000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
