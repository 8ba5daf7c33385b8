// A folder of 10,000 small JPEGs browsed until the window hears WM_BROWSE_COMPLETED with
// every item in the view filter, next to `find -printf '%s %T@'` listing the same folder
// (its sizes and times, what the browse reads of each file) in the same run. The folder is
// read once before timing, so both run warm.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "browse/browse_and_scan_manager.h"
#include "foundation/threads/thread_lib.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "test_view_filter.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / ("picora-browse-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(qRgb(180, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
      std::ofstream(dir / name, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    return dir;
  }();
  return folder;
}

class CompletionWindow : public ui::Wnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_BROWSE_COMPLETED) return ui::Wnd::WindowProc(msg, wParam, lParam);
    std::unique_ptr<std::shared_ptr<ScanJob>> job(
        reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam));
    items = (*job)->GetItemCount();
    done = true;
    return 0;
  }
  bool done = false;
  std::size_t items = 0;
};

// One browse of the folder, from the request to the window's message.
void BrowseOnce(CBrowseAndScanManager& manager, TestViewFilter& filter, DataManager& hub,
                CompletionWindow& window, benchmark::State& state) {
  CBrowseParam request;
  request.viewFilter = &filter;
  request.resetMasterList = true;
  request.items.push_back(hub.LookupItem(Folder().string()));
  window.done = false;
  manager.Browse(request, window.GetSafeHwnd());
  while (!window.done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  if (window.items != std::size_t(kFiles) || filter.Items().size() != std::size_t(kFiles))
    state.SkipWithError("the browse did not list every file");
}

// Every browse makes its items anew (the view let go of the last list).
void BM_BrowseFolderNewItems(benchmark::State& state) {
  DataManager hub("");
  TestViewFilter filter(&hub);
  CompletionWindow window;
  CBrowseAndScanManager manager(&hub);
  for (auto _ : state) {
    state.PauseTiming();
    filter.SetItems({});
    state.ResumeTiming();
    BrowseOnce(manager, filter, hub, window, state);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BrowseFolderNewItems)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// A refresh: the view still shows the folder, so the hub hands out the items it has.
void BM_BrowseFolderShownItems(benchmark::State& state) {
  DataManager hub("");
  TestViewFilter filter(&hub);
  CompletionWindow window;
  CBrowseAndScanManager manager(&hub);
  for (auto _ : state) BrowseOnce(manager, filter, hub, window, state);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BrowseFolderShownItems)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The peer: the sizes and modification times of the same folder, as find prints them.
void BM_FindPrintf(benchmark::State& state) {
  const std::string command =
      "find '" + Folder().string() + "' -mindepth 1 -maxdepth 1 -printf '%s %T@\\n' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FindPrintf)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  foundation::ThreadLib::Init();
  FolderFactory::Init();
  // Warm: the folder exists and has been read once before anything is timed.
  std::system(("find '" + Folder().string() + "' > /dev/null").c_str());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
