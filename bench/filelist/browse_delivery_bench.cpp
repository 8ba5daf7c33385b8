// The browser's file list as a browse delivers to it: 10,000 items arriving in batches of
// 500 to a shown list (1280 x 800, thumbnails), timed from the first batch to its paint and
// from the first batch to the paint of the complete list; and one thumbnails page painted
// with every overlay icon shown, beside the same page without overlays in the same run.
// Goals: the first batch shows within 30 ms, the whole list within 0.3 s, and the page with
// overlays costs at most 1.2 times the page without.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/settings/options.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kBatch = 500;
constexpr int kWidth = 1280, kHeight = 800;

class Hub : public DataManager {
 public:
  Hub() : DataManager(std::string()) {}
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override {
    PidlHolder copy;
    if (list) copy = *list;
    return FolderFactory::GetFolder(path, &copy, this, parent);
  }
};

class Host : public IBrowser {
 public:
  Host(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }

 private:
  DataManager* hub_;
  app::COptions* options_;
};

// 10,000 empty files, made once below the temporary folder; their items.
struct World {
  World() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    const fs::path folder = fs::temp_directory_path() / "picora-browse-delivery-bench";
    const fs::path marker = folder / ".complete";
    if (!fs::exists(marker)) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      for (int i = 0; i < kItems; ++i)
        std::ofstream(folder / ("f" + std::to_string(100000 + i) + ".txt")) << i;
      std::ofstream(marker) << "ok";
    }
    hub = std::make_unique<Hub>();
    for (int i = 0; i < kItems; ++i) {
      items.push_back(
          hub->LookupItem((folder / ("f" + std::to_string(100000 + i) + ".txt")).string()));
      if (!items.back()) std::abort();
    }
    options =
        std::make_unique<app::COptions>(bench::BenchDir("picora-browse-delivery") + "/options");
    options->GetFileListOptions().Access()->listStyle = 0;
  }
  std::unique_ptr<Hub> hub;
  CDirRefTable items;
  std::unique_ptr<app::COptions> options;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

struct Area {
  explicit Area(World& w) : host(w.hub.get(), w.options.get()), controller(&host) {
    window.resize(kWidth, kHeight);
    if (!controller.CreateFileListArea(&window)) std::abort();
    controller.GetList()->setGeometry(0, 0, kWidth, kHeight);
    window.show();
    QApplication::processEvents();
  }
  void Deliver(int code, const CDirRefTable& items) {
    BrowserItemsEvent event;
    event.code = code;
    event.items = items;
    controller.OnNotify(nullptr, &event);
    controller.GetList()->viewport()->repaint();
  }
  Host host;
  QWidget window;
  CFileListController controller;
};

void BM_BrowseDelivery(benchmark::State& state) {
  World& w = TheWorld();
  double first = 0, whole = 0;
  for (auto _ : state) {
    Area area(w);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kItems; i += kBatch) {
      const CDirRefTable batch(w.items.begin() + i, w.items.begin() + i + kBatch);
      area.Deliver(
          i + kBatch < kItems ? kBrowserEventBrowseResultsPartial : kBrowserEventBrowseResults,
          batch);
      if (i == 0) first += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (area.controller.GetItemCount(true) != kItems) std::abort();
    whole += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["first_batch_ms"] = first * 1000 / double(state.iterations());
  state.counters["whole_list_ms"] = whole * 1000 / double(state.iterations());
}
BENCHMARK(BM_BrowseDelivery)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PaintPage(Area& area, QImage& target) {
  QPainter p(&target);
  area.controller.GetList()->viewport()->render(&p);
}

void BM_PageWithOverlays(benchmark::State& state) {
  World& w = TheWorld();
  Area area(w);
  area.Deliver(kBrowserEventBrowseResults, CDirRefTable(w.items.begin(), w.items.begin() + 400));
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  auto setOverlays = [&](bool on) {
    auto thumbs = w.options->GetThumbnailOptions();
    for (int k = 1; k < app::CThumbnailOptions::kOverlayCount; ++k)
      thumbs.Access()->SetOverlayShown(k, on ? 1 : 0);
    // The metadata overlay keeps the cell layout the same in both runs and draws nothing
    // alone.
    thumbs.Access()->SetOverlayShown(0, 1);
  };
  double with = 0, without = 0;
  for (auto _ : state) {
    setOverlays(false);
    Clock::time_point start = Clock::now();
    PaintPage(area, target);
    without += std::chrono::duration<double>(Clock::now() - start).count();
    setOverlays(true);
    start = Clock::now();
    PaintPage(area, target);
    with += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["with_overlays_ms"] = with * 1000 / double(state.iterations());
  state.counters["without_overlays_ms"] = without * 1000 / double(state.iterations());
  state.counters["ratio"] = without > 0 ? with / without : 0;
}
BENCHMARK(BM_PageWithOverlays)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
