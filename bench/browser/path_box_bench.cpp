// A folder typed into the path box: a real browser window at 1920 x 1080 (offscreen) over a
// folder of PICORA_BENCH_PICTURES (default 10,000) JPEGs of 1600 x 1200 and a catalog that
// has seen them (warm), timed from Enter in the box to the first screen of thumbnails.
// Peer in the same run: the same browse as the Folders pane starts it (IBrowser::BrowseFolders
// with the folder's item), timed the same way. Between two runs the window browses a small
// folder, so each run lists the big one again. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/path_box.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "properties/property_framework.h"
#include "support/asset_catalog.h"
#include "support/decoder_manager.h"
#include "support/picture_folder.h"
#include "support/pump_events.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr auto kLimit = std::chrono::seconds(180);

int Count() {
  const char* value = std::getenv("PICORA_BENCH_PICTURES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 10000;
}

const fs::path& Pictures() {
  static const fs::path folder =
      bench::PictureFolder("picora-bench-jpegs", Count(), bench::GradientSeed(1600, 1200), false);
  return folder;
}

bool PumpUntil(const std::function<bool()>& done) {
  return bench::PumpUntil(done, kLimit);
}

// One window over one warm catalog for the whole run.
struct Window {
  Window() {
    Pictures();  // below the system's temporary folder, before the run takes it over
    dir = bench::BenchDir("picora-path-box");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    small = fs::path(dir) / "small";
    fs::create_directories(small);
    bench::Shell("convert -size 64x48 xc:red '" + (small / "one.jpg").string() + "'");
    if (catalog::DBClientStartup(&handlers) != 1) return;
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return;
    hub = std::make_unique<DataManager>(catalogFolder);
    options = std::make_unique<app::COptions>(dir + "/options");
    options->GetFileListOptions().Access()->listStyle = 0;  // thumbnails
    options->GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
    browser->LoadFrame();
    browser->resize(kWidth, kHeight);
    browser->ShowFirstTime();
    // The catalog sees the folder once: every later browse finds its records.
    browser->BrowsePath(Pictures().string());
    ready = PumpUntil([&] {
      return FirstScreenShown() && !browser->GetViewFilter()->IsBrowseRunning() &&
             !hub->GetBrowseAndScanManager()->HasActiveJobs();
    });
  }

  // Every cell of the list's first screen shows its thumbnail.
  bool FirstScreenShown() const {
    CFileListController* controller = browser->GetFileListController();
    ui::ListCtrl* list = controller ? controller->GetListCtrl() : nullptr;
    if (!list || controller->GetItemCount(true) != Count()) return false;
    const int last = std::min(list->GetCountPerPage(), controller->GetItemCount(true));
    for (int i = 0; i < last; ++i) {
      imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    return last > 0;
  }

  // The window leaves the big folder for the small one.
  bool Leave() {
    browser->BrowsePath(small.string());
    return PumpUntil([&] {
      return browser->GetFileListController()->GetItemCount(true) == 1 &&
             !browser->GetViewFilter()->IsBrowseRunning();
    });
  }

  // Seconds from `start` to the big folder's first screen; -1 when it never came.
  double Measure(const std::function<void()>& start) {
    if (!Leave()) return -1;
    const auto begin = Clock::now();
    start();
    // Looking at the first screen copies each of its thumbnails: done every event pass, the
    // look took most of the window's thread from the browse it measures. Once a millisecond
    // it costs little and misses the moment by at most that, on both sides alike.
    auto looked = Clock::now();
    const bool shown = PumpUntil([&] {
      if (Clock::now() - looked < std::chrono::milliseconds(1)) return false;
      looked = Clock::now();
      return FirstScreenShown();
    });
    if (!shown) return -1;
    return std::chrono::duration<double>(Clock::now() - begin).count();
  }

  void TypeAndEnter() {
    CPathBox* box = browser->GetViewFilter()->GetStrip()->GetPathBox();
    QLineEdit* edit = box->GetCombo()->lineEdit();
    edit->setFocus();
    edit->setText(QString::fromStdString(Pictures().string()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }

  void FromFoldersPane() { browser->BrowseFolders({hub->GetItem(Pictures().string())}, 0); }

  std::string dir;
  fs::path small;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<app::COptions> options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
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

std::map<std::string, double> g_meanSeconds;

void Run(benchmark::State& state, const std::string& name, void (Window::*start)()) {
  Window& w = TheWindow();
  if (!w.ready) {
    state.SkipWithError("the window did not list the pictures");
    return;
  }
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double seconds = w.Measure([&] { (w.*start)(); });
    if (seconds < 0) {
      state.SkipWithError("no first screen within the time limit");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  g_meanSeconds[name] = total / runs;
  state.counters["items"] = Count();
}

void BM_PathBoxEnter(benchmark::State& state) {
  Run(state, "path box", &Window::TypeAndEnter);
}
void BM_Peer_FoldersPaneBrowse(benchmark::State& state) {
  Run(state, "folders pane", &Window::FromFoldersPane);
}

BENCHMARK(BM_PathBoxEnter)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Peer_FoldersPaneBrowse)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseWindow();
  if (g_meanSeconds.count("path box") && g_meanSeconds["folders pane"] > 0)
    std::printf(
        "\nFirst screen after Enter in the path box / after the Folders pane's browse: %.2fx\n",
        g_meanSeconds["path box"] / g_meanSeconds["folders pane"]);
  return 0;
}
