// The hub handing out the items of a listed folder of 10,000 files: the first time (each
// item made and entered) and again (each found and refreshed from its listing), beside a
// plain hash map of the same normalised paths doing the same inserts and finds. Also the heap
// bytes a listed item holds (the item, its record, the hub's entry and the handle's count),
// beside the same map's bytes per path: what a folder of a million files costs per file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/data_manager.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

class ListedFolder : public CVirtualFolder {
 public:
  explicit ListedFolder(std::string path) : path_(std::move(path)) {}
  int GetKind() const override { return kFileSystemFolder; }
  int GetDriveType() const override { return kDriveFixed; }
  bool GetFolderRecord(FolderRecord&) const override { return false; }
  std::string GetPath() const override { return path_; }

 private:
  std::string path_;
};

// The folder of 10,000 files and its listing, made once.
struct Listing {
  Listing() {
    folder = fs::temp_directory_path() / ("picora-hub-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) std::ofstream(folder / ("IMG_" + std::to_string(i) + ".jpg"));
    platform::FileFinder finder;
    for (bool more = finder.FindFirst((folder / "*.*").string()); more; more = finder.FindNext())
      if (finder.Data().name != "." && finder.Data().name != "..") entries.push_back(finder.Data());
    for (const auto& entry : entries) paths.push_back(NormalizeItemPath(folder / entry.name));
  }
  ~Listing() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path folder;
  std::vector<platform::FindData> entries;
  std::vector<std::string> paths;
};

Listing& TheListing() {
  static Listing listing;
  return listing;
}

void BM_HubFirst(benchmark::State& state) {
  Listing& listing = TheListing();
  auto folder = std::make_shared<ListedFolder>(listing.folder.string());
  for (auto _ : state) {
    DataManager hub("");
    CDirRefTable items;
    items.reserve(listing.entries.size());
    for (const auto& entry : listing.entries)
      items.push_back(hub.GetItemForFindData(entry, nullptr, folder));
    benchmark::DoNotOptimize(items.data());
    state.PauseTiming();
    items.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(listing.entries.size()));
}
BENCHMARK(BM_HubFirst)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_HubAgain(benchmark::State& state) {
  Listing& listing = TheListing();
  auto folder = std::make_shared<ListedFolder>(listing.folder.string());
  DataManager hub("");
  CDirRefTable held;
  for (const auto& entry : listing.entries)
    held.push_back(hub.GetItemForFindData(entry, nullptr, folder));
  for (auto _ : state)
    for (const auto& entry : listing.entries)
      benchmark::DoNotOptimize(hub.GetItemForFindData(entry, nullptr, folder));
  state.SetItemsProcessed(state.iterations() * std::int64_t(listing.entries.size()));
}
BENCHMARK(BM_HubAgain)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer: a hash map of the same keys holding a small shared object per path.
void BM_MapFirst(benchmark::State& state) {
  Listing& listing = TheListing();
  for (auto _ : state) {
    std::unordered_map<std::string, std::shared_ptr<int>> map;
    for (const auto& entry : listing.entries) {
      std::string key = NormalizeItemPath(listing.folder.string() + "/" + entry.name);
      auto& slot = map[std::move(key)];
      if (!slot) slot = std::make_shared<int>(0);
    }
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(listing.entries.size()));
}
BENCHMARK(BM_MapFirst)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_MapAgain(benchmark::State& state) {
  Listing& listing = TheListing();
  std::unordered_map<std::string, std::shared_ptr<int>> map;
  for (const auto& path : listing.paths) map[path] = std::make_shared<int>(0);
  for (auto _ : state)
    for (const auto& entry : listing.entries) {
      auto it = map.find(NormalizeItemPath(listing.folder.string() + "/" + entry.name));
      benchmark::DoNotOptimize(it->second);
    }
  state.SetItemsProcessed(state.iterations() * std::int64_t(listing.entries.size()));
}
BENCHMARK(BM_MapAgain)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The heap in use, as the C library's allocator counts it.
double HeapInUse() {
  return double(mallinfo2().uordblks);
}

// Heap bytes per item of one listing held, made through `make`, less `own` bytes of the
// holder's own table.
template <class Make>
void HeapBytesPerItem(benchmark::State& state, Make make) {
  Listing& listing = TheListing();
  double bytes = 0;
  for (auto _ : state) {
    const double before = HeapInUse();
    double own = 0;
    auto held = make(listing, own);
    bytes = (HeapInUse() - before - own) / double(listing.entries.size());
    state.PauseTiming();
    held = {};
    state.ResumeTiming();
  }
  state.counters["bytes/item"] = bytes;
}

void BM_HubItemBytes(benchmark::State& state) {
  auto folder = std::make_shared<ListedFolder>(TheListing().folder.string());
  DataManager hub("");
  HeapBytesPerItem(state, [&](Listing& listing, double& own) {
    CDirRefTable items;
    items.reserve(listing.entries.size());
    own = double(items.capacity() * sizeof(DirEntryRefCountPtr));
    for (const auto& entry : listing.entries)
      items.push_back(hub.GetItemForFindData(entry, nullptr, folder));
    return items;
  });
}
BENCHMARK(BM_HubItemBytes)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_MapItemBytes(benchmark::State& state) {
  HeapBytesPerItem(state, [](Listing& listing, double&) {
    std::unordered_map<std::string, std::shared_ptr<int>> map;
    for (const auto& path : listing.paths) map[path] = std::make_shared<int>(0);
    return map;
  });
}
BENCHMARK(BM_MapItemBytes)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
