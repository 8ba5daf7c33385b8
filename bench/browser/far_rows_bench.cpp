// The far rows of a big folder: a real browser window at 1920 x 1080 (offscreen) over a
// folder of PICORA_BENCH_PICTURES (default 10,000) JPEGs of 1600 x 1200 and a fresh catalog,
// timed from the browse to its first screen of thumbnails, then from End to every cell of the
// last screen showing its thumbnail. The window catalogues in the background, the cells in
// view first; the last screen must come as fast as the first one did.
// Peer in the same run: `djpeg -scale 1/8` over each screen's files, one after another. The
// ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr auto kLimit = std::chrono::seconds(120);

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

// The program's services for a window, made once: threads, decoders, folders, the hub's
// service table and the catalog client.
struct World {
  World() {
    Pictures();  // below the system's temporary folder, before the run takes it over
    dir = bench::BenchDir("picora-far-rows");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
  }
  std::string dir;
  CDBNotificationHandlers handlers;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

// The cells of the list's screen, once every picture among them shows its thumbnail.
bool ScreenShown(CBrowser& browser, std::vector<int>& cells) {
  CFileListController* controller = browser.GetFileListController();
  ui::ListCtrl* list = controller ? controller->GetListCtrl() : nullptr;
  if (!list || controller->GetItemCount(true) == 0) return false;
  cells.clear();
  const int first = list->GetTopIndex();
  const int last = std::min(first + list->GetCountPerPage(), controller->GetItemCount(true));
  for (int i = first; i < last; ++i) {
    imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
    if (!thumbnail) return false;
    thumbnail->Release();
    cells.push_back(i);
  }
  return !cells.empty();
}

bool PumpUntil(const std::function<bool()>& done) {
  return bench::PumpUntil(done, kLimit);
}

struct Screens {
  double first = 0, last = 0;  // seconds
  std::vector<int> firstCells, lastCells;
};
std::map<std::string, double> g_meanSeconds;
Screens g_screens;

// One window from a fresh catalog: its first screen, then End and its last screen.
bool Measure(int run, Screens& out) {
  World& w = TheWorld();
  // The catalog client serves one catalog at a time: each run starts it over its own catalog
  // and stops it afterwards, as the program does when it switches catalogs.
  if (catalog::DBClientStartup(&w.handlers) != 1) return false;
  const std::string catalogFolder = w.dir + "/catalog-" + std::to_string(run) + "/";
  catalog::CLocalDatabase db(catalogFolder);
  if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return false;
  auto hub = std::make_unique<DataManager>(catalogFolder);
  app::COptions options(w.dir + "/options-" + std::to_string(run));
  options.GetFileListOptions().Access()->listStyle = 0;  // thumbnails
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  app::CPicoraColorManager colors;
  auto browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  browser->LoadFrame();
  browser->resize(kWidth, kHeight);
  browser->ShowFirstTime();
  const auto start = Clock::now();
  browser->BrowsePath(Pictures().string());
  bool ok = PumpUntil([&] { return ScreenShown(*browser, out.firstCells); });
  out.first = std::chrono::duration<double>(Clock::now() - start).count();
  if (ok) {
    ui::ListCtrl* list = browser->GetFileListController()->GetListCtrl();
    list->setFocus();
    const auto end = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
    ok = PumpUntil([&] {
      return ScreenShown(*browser, out.lastCells) && out.lastCells.front() > out.firstCells.back();
    });
    out.last = std::chrono::duration<double>(Clock::now() - end).count();
  }
  browser->QuitTotalSizeWorkers();
  if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager()) jobs->CancelAllJobsAndWait();
  browser.reset();
  hub.reset();
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  // Folders remember their catalog ids; the next run's catalog gives others.
  FolderFactory::Exit();
  FolderFactory::Init();
  return ok;
}

void BM_FirstScreenThenEnd(benchmark::State& state) {
  double first = 0, last = 0;
  int runs = 0;
  for (auto _ : state) {
    Screens screens;
    if (!Measure(runs, screens)) {
      state.SkipWithError("a screen did not show within the time limit");
      return;
    }
    state.SetIterationTime(screens.last);
    first += screens.first;
    last += screens.last;
    g_screens = screens;
    ++runs;
  }
  g_meanSeconds["first"] = first / runs;
  g_meanSeconds["last"] = last / runs;
  state.counters["first_screen_ms"] = 1000 * first / runs;
  state.counters["after_end_ms"] = 1000 * last / runs;
  state.counters["cells"] = double(g_screens.lastCells.size());
}

// djpeg's 1/8 decode of the cells' files, one after another.
double DjpegSeconds(const std::vector<int>& cells) {
  const auto start = Clock::now();
  for (int i : cells) {
    const std::string file = (Pictures() / bench::PictureName(i)).string();
    const char* argv[] = {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", file.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/usr/bin/djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) ==
        0) {
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Peer_DjpegScreens(benchmark::State& state) {
  double first = 0, last = 0;
  int runs = 0;
  for (auto _ : state) {
    const double a = DjpegSeconds(g_screens.firstCells);
    const double b = DjpegSeconds(g_screens.lastCells);
    state.SetIterationTime(b);
    first += a;
    last += b;
    ++runs;
  }
  if (runs == 0) return;
  g_meanSeconds["djpeg first"] = first / runs;
  g_meanSeconds["djpeg last"] = last / runs;
  state.counters["first_screen_ms"] = 1000 * first / runs;
  state.counters["last_screen_ms"] = 1000 * last / runs;
}

BENCHMARK(BM_FirstScreenThenEnd)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Peer_DjpegScreens)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void PrintRatio(const char* what, const std::string& ours, const std::string& peer) {
  if (!g_meanSeconds.count(ours) || !g_meanSeconds.count(peer) || g_meanSeconds[peer] <= 0) return;
  std::printf("%-50s %6.2fx\n", what, g_meanSeconds[ours] / g_meanSeconds[peer]);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nScreens of thumbnails against djpeg -scale 1/8 of their files:\n");
  PrintRatio("first screen / djpeg", "first", "djpeg first");
  PrintRatio("last screen after End / djpeg", "last", "djpeg last");
  PrintRatio("last screen after End / first screen", "last", "first");
  return 0;
}
