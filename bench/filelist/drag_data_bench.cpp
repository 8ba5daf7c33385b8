// The data of a 10,000-item drag out of a list: DirEntriesDataObject::Build (each item's
// folder asked whether it may be moved and copied) and the text/uri-list bytes a target
// reads, over real files of a real file-system folder; beside QMimeData::setUrls of the same
// paths with the bytes Qt makes of them, timed in the same iterations (counter "ratio").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "model/folder_factory.h"

namespace {

namespace fs = std::filesystem;
constexpr int kItems = 10000;

class Hub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string&) override { return {}; }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
};

struct Folder {
  Folder() {
    dir = fs::temp_directory_path() / ("picora-drag-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FolderFactory::Init();
    folder = FolderFactory::GetFolder(dir.string(), nullptr, nullptr, {});
    for (int i = 0; i < kItems; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo %05d.jpg", i);
      const fs::path p = dir / name;
      std::ofstream(p) << "x";
      paths.push_back(p.string());
      items.push_back(std::make_shared<CDirEntry>(p.string(), &hub, folder));
    }
  }
  ~Folder() {
    items.clear();
    folder.reset();
    FolderFactory::Exit();
    std::error_code error;
    fs::remove_all(dir, error);
  }
  fs::path dir;
  Hub hub;
  FolderPtr folder;
  std::vector<std::string> paths;
  CDirRefTable items;
};

void BM_DragDataOf10000Items(benchmark::State& state) {
  Folder f;
  double oursTotal = 0, qtTotal = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    DirEntriesDataObject data;
    benchmark::DoNotOptimize(data.Build(f.items));
    const QByteArray ours = data.data(dropformats::kUriList);
    const auto middle = std::chrono::steady_clock::now();
    QMimeData qt;
    QList<QUrl> urls;
    urls.reserve(kItems);
    for (const std::string& p : f.paths)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    qt.setUrls(urls);
    const QByteArray theirs = qt.data(dropformats::kUriList);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ours.size() + theirs.size());
    const double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    qtTotal += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(oursSeconds);
  }
  state.counters["qt_ms"] = qtTotal * 1000 / double(state.iterations());
  state.counters["ratio"] = qtTotal > 0 ? oursTotal / qtTotal : 0;
}
BENCHMARK(BM_DragDataOf10000Items)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The two halves alone: Build, and the bytes of an object built once.
void BM_BuildOnly(benchmark::State& state) {
  Folder f;
  for (auto _ : state) {
    DirEntriesDataObject data;
    benchmark::DoNotOptimize(data.Build(f.items));
  }
}
BENCHMARK(BM_BuildOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_UriListBytesOnly(benchmark::State& state) {
  Folder f;
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<DirEntriesDataObject>();
    data->Build(f.items);
    state.ResumeTiming();
    benchmark::DoNotOptimize(data->data(dropformats::kUriList).size());
  }
}
BENCHMARK(BM_UriListBytesOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
