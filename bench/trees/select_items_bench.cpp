// Showing a folder of 2,000 small JPEGs in the select-items dialog's list of available items,
// from BrowseFolders to the list holding every item (the worker's WM_BROWSE_COMPLETED handled),
// against the browser window's own browse of the same folder to its file list holding every
// item, in the same run over the same catalog. Between runs each side shows an empty folder,
// so every run lists the folder anew. Target: the dialog at most 1.2x the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/view_filter.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller.h"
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
#include "support/pump_events.h"
#include "support/timed_runs.h"
#include "trees/select_items/select_items_dialog.h"
#include "trees/select_items/select_items_file_list.h"

namespace {

namespace fs = std::filesystem;
// Both benchmarks share one World, which holds a hub, a browser window and a select-items dialog
// built on that window. Each run starts a browse that finishes in the background, then pumps
// events until the item count reaches kCount; a second callback shows the empty folder and waits
// for the count to fall to zero. World sets ready only when its whole setup succeeded, and the
// benchmarks check it before touching any pointer. main destroys World while the QApplication
// still exists, then prints the ratio of the two means.
constexpr int kCount = 2000;
constexpr auto kLimit = std::chrono::seconds(120);

const fs::path& Pictures() {
  static const fs::path folder = bench::PictureFolder("picora-bench-select-items-jpegs", kCount,
                                                      bench::GradientSeed(32, 24), true);
  return folder;
}

struct World {
  World() {
    // The result is dropped on purpose: the call makes the JPEGs exist before the services and the
    // window are set up.
    Pictures();
    dir = bench::BenchDir("picora-select-items");
    empty = fs::path(dir) / "empty";
    fs::create_directories(empty);
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    // A failed step returns early and leaves ready false, so the benchmarks are skipped with an
    // error instead of ending the process. The destructor copes with the members that are still
    // null.
    if (catalog::DBClientStartup(&handlers) != 1) return;
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return;
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    options = std::make_unique<app::COptions>(dir + "/options");
    options->GetDisplayOptions().Access()->showTipOfDay = 0;
    // The window gets raw pointers to the hub, the options and the colors, so these members have
    // to outlive it.
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
    browser->LoadFrame();
    browser->resize(1280, 800);
    browser->ShowFirstTime();
    // The window lists and catalogues the folder once before anything is timed.
    browser->BrowsePath(Pictures().string());
    // The count alone is not enough: jobs still active after the last item appears would run on
    // into the first timed run.
    if (!bench::PumpUntil([&] { return Listed() == kCount && Idle(); }, kLimit)) return;
    dialog = std::make_unique<CSelectItemsDialog>(nullptr, browser.get(), browser.get());
    ready = dialog->Create(browser.get()) && dialog->GetAvailableList();
  }
  // The dialog was built on the browser, so it goes first. Workers and jobs are stopped while the
  // window still exists, and only then are the window, the hub and the catalog client taken down.
  // The hub is created before the browser, so it is not null inside this branch.
  ~World() {
    dialog.reset();
    if (browser) {
      browser->QuitTotalSizeWorkers();
      if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager())
        jobs->CancelAllJobsAndWait();
      browser.reset();
    }
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }

  int Listed() const { return browser->GetFileListController()->GetItemCount(true); }
  int Available() const { return dialog->GetAvailableList()->GetItemCount(true); }
  bool Idle() const {
    return !browser->GetViewFilter()->IsBrowseRunning() &&
           !hub->GetBrowseAndScanManager()->HasActiveJobs();
  }
  // Only starts the browse; the caller has to pump events until the list has changed.
  void ShowInDialog(const fs::path& folder) {
    dialog->BrowseFolders(CDirRefTable{hub->LookupItem(folder.string())}, 0);
  }

  std::string dir;
  fs::path empty;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<app::COptions> options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  std::unique_ptr<CSelectItemsDialog> dialog;
  bool ready = false;
};

// The World sits in a resettable slot because its widgets must be destroyed before the
// QApplication, which is local to main. A plain static object would live until after main had
// returned.
std::unique_ptr<World>& WorldSlot() {
  static std::unique_ptr<World> world;
  return world;
}

World& TheWorld() {
  if (!WorldSlot()) WorldSlot() = std::make_unique<World>();
  return *WorldSlot();
}

void BM_DialogShowsTheFolder(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ready) return state.SkipWithError("the window did not list the pictures");
  bench::TimeRuns(
      state, "dialog",
      [&] {
        w.ShowInDialog(Pictures());
        // The completion message is handled on this thread, so waiting means pumping events. A run
        // that passes the time limit returns false.
        return bench::PumpUntil([&] { return w.Available() == kCount; }, kLimit);
      },
      [&] {
        w.ShowInDialog(w.empty);
        // Also waits for the workers to end, so that none left from this browse competes with the
        // next run.
        bench::PumpUntil(
            [&] { return w.Available() == 0 && w.dialog->GetActiveWorkerCount() == 0; }, kLimit);
      });
  state.counters["items"] = kCount;
}

void BM_Peer_WindowBrowsesTheFolder(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ready) return state.SkipWithError("the window did not list the pictures");
  bench::TimeRuns(
      state, "window",
      [&] {
        w.browser->BrowsePath(Pictures().string());
        // Like the dialog's run, this stops at the full count and does not wait for Idle; jobs
        // still active are waited out in the callback below.
        return bench::PumpUntil([&] { return w.Listed() == kCount; }, kLimit);
      },
      [&] {
        w.browser->BrowsePath(w.empty.string());
        bench::PumpUntil([&] { return w.Listed() == 0 && w.Idle(); }, kLimit);
      });
  state.counters["items"] = kCount;
}

BENCHMARK(BM_DialogShowsTheFolder)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Peer_WindowBrowsesTheFolder)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already chosen in the environment. This has to come
  // before the QApplication, which loads its platform plugin on construction.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window and the dialog are destroyed here, while the application object is still alive.
  WorldSlot().reset();
  auto& seconds = bench::MeanSeconds();
  // count comes first because operator[] would insert a missing name. Means of 0.36 s and 0.30 s
  // print 1.20x (360.0 ms / 300.0 ms); if a filter left one side out, no line is printed.
  if (seconds.count("dialog") && seconds.count("window") && seconds["window"] > 0)
    std::printf(
        "\nSelect-items dialog / browser window showing %d JPEGs: %.2fx (%.1f ms / %.1f ms)\n",
        kCount, seconds["dialog"] / seconds["window"], seconds["dialog"] * 1000,
        seconds["window"] * 1000);
  return 0;
}
