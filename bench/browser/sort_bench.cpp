// Re-sorting a big list from the View menu: a real browser window (offscreen, 1920 x 1080, in
// details view) over a folder of PICORA_BENCH_PICTURES (default 10,000) small JPEGs whose
// modified times are spread in an order unlike their names, sorted by the modified date;
// timed from VIEW_SORTBACKWARD (or VIEW_SORTFORWARD, in turn, so each run sorts anew) to the
// list showing the new order and repainted. The window's cataloguing has ended before each run.
// Peer in the same run: std::stable_sort of the same records (name and modified time) by the
// date, descending. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/column_info.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/view_filter.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "properties/property_framework.h"
#include "support/asset_catalog.h"
#include "support/decoder_manager.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr auto kLimit = std::chrono::seconds(300);

int Count() {
  const char* value = std::getenv("PICORA_BENCH_PICTURES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 10000;
}

// The folder of small JPEGs, each given a modified time of its own: file i is `rank[i]`
// minutes after a fixed day, the ranks a fixed shuffle.
const fs::path& Pictures() {
  static const fs::path folder = [] {
    const fs::path made = bench::PictureFolder("picora-bench-sort-jpegs", Count(),
                                               bench::GradientSeed(32, 24), false);
    std::vector<int> rank(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) rank[std::size_t(i)] = i;
    std::shuffle(rank.begin(), rank.end(), std::mt19937(20261216));
    const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (int i = 0; i < Count(); ++i)
      fs::last_write_time(made / bench::PictureName(i),
                          day + std::chrono::minutes(rank[std::size_t(i)]));
    return made;
  }();
  return folder;
}

bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + kLimit;
  while (!done()) {
    if (Clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// What the peer sorts: one record per file.
struct Record {
  std::string name;
  fs::file_time_type modified;
};

struct Window {
  Window() {
    Pictures();  // below the system's temporary folder, before the run takes it over
    dir = bench::BenchDir("picora-sort");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    // The services the program installs at start; the metadata manager's fields give the
    // modified date its type, without which every item compares equal by the date.
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    for (const auto& entry : fs::directory_iterator(Pictures()))
      records.push_back({entry.path().filename().string(), entry.last_write_time()});
    const auto byDate = [](const Record& a, const Record& b) { return a.modified < b.modified; };
    oldest = std::min_element(records.begin(), records.end(), byDate)->name;
    newest = std::max_element(records.begin(), records.end(), byDate)->name;
    if (catalog::DBClientStartup(&handlers) != 1) return;
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return;
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    options = std::make_unique<app::COptions>(dir + "/options");
    {
      auto list = options->GetFileListOptions();
      list.Access()->listStyle = 1;  // details
      browse::ColumnInfoTable columns;
      columns.ownsItems = 1;
      for (int code : {4, 10}) columns.Add(new browse::ColumnInfo{code, 1, -1});
      list.Access()->SetColumns(columns);
      list.Access()->SetSortField(1, 10);  // the modified date
      list.Access()->sortReverse = 0;
      list.Access()->autoRefresh = 0;
    }
    options->GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
    browser->LoadFrame();
    browser->resize(kWidth, kHeight);
    browser->ShowFirstTime();
    browser->BrowsePath(Pictures().string());
    ready = PumpUntil(
        [&] { return browser->GetFileListController()->GetItemCount(true) == Count() && Idle(); });
  }

  bool Idle() const {
    return !browser->GetViewFilter()->IsBrowseRunning() &&
           !hub->GetBrowseAndScanManager()->HasActiveJobs();
  }

  std::string FirstShown() const {
    DirEntryRefCountPtr item = browser->GetFileListController()->GetItem(0);
    return item ? fs::path(item->GetPath()).filename().string() : std::string();
  }

  // One re-sort, from the command to the repainted list; false when the order never came.
  bool Sort() {
    backward = !backward;
    browser->SendCommand(backward ? VIEW_SORTBACKWARD : VIEW_SORTFORWARD);
    const std::string& first = backward ? newest : oldest;
    if (!PumpUntil([&] { return FirstShown() == first; })) {
      std::fprintf(stderr, "the list begins with %s, not %s\n", FirstShown().c_str(),
                   first.c_str());
      return false;
    }
    browser->GetFileListController()->GetList()->viewport()->repaint();
    return true;
  }

  std::string dir;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<app::COptions> options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  std::vector<Record> records;
  std::string oldest, newest;
  bool backward = false;
  bool ready = false;
};

std::unique_ptr<Window>& WindowSlot() {
  static std::unique_ptr<Window> window;
  return window;
}

Window& TheWindow() {
  if (!WindowSlot()) WindowSlot() = std::make_unique<Window>();
  return *WindowSlot();
}

// The window goes before the application: its jobs end, then the catalog client stops.
void CloseWindow() {
  std::unique_ptr<Window>& w = WindowSlot();
  if (!w) return;
  if (w->browser) {
    w->browser->QuitTotalSizeWorkers();
    if (CBrowseAndScanManager* jobs = w->hub->GetBrowseAndScanManager())
      jobs->CancelAllJobsAndWait();
    w->browser.reset();
  }
  w->hub.reset();
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  w.reset();
}

void BM_SortBackwardFromTheViewMenu(benchmark::State& state) {
  Window& w = TheWindow();
  if (!w.ready) {
    state.SkipWithError("the window did not list the pictures");
    return;
  }
  bench::TimeRuns(
      state, "window", [&] { return w.Sort(); }, [&] { PumpUntil([&] { return w.Idle(); }); });
  state.counters["items"] = Count();
}

void BM_Peer_StableSortOfTheRecords(benchmark::State& state) {
  Window& w = TheWindow();
  std::vector<Record> copy;
  bench::TimeRuns(
      state, "stable_sort",
      [&] {
        std::stable_sort(copy.begin(), copy.end(),
                         [](const Record& a, const Record& b) { return a.modified > b.modified; });
        benchmark::DoNotOptimize(copy.data());
        return true;
      },
      [&] { copy = w.records; });
  state.counters["items"] = double(w.records.size());
}

BENCHMARK(BM_SortBackwardFromTheViewMenu)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Peer_StableSortOfTheRecords)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseWindow();
  auto& seconds = bench::MeanSeconds();
  if (seconds.count("window") && seconds.count("stable_sort") && seconds["stable_sort"] > 0)
    std::printf(
        "\nRe-sort from the View menu to the repainted list / std::stable_sort: %.1fx "
        "(%.1f ms / %.3f ms)\n",
        seconds["window"] / seconds["stable_sort"], seconds["window"] * 1000,
        seconds["stable_sort"] * 1000);
  return 0;
}
