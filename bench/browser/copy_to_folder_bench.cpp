// Copy to folder as a user meets it: a real browser window (offscreen, active, the list
// focused) over a folder of PICORA_BENCH_COPY_PICTURES (default 1,000) JPEGs of about 2 MB
// each and a fresh catalog, all selected, EDIT_COPYTOFOLDER with its destination dialog
// answered (the target typed into its box, then OK), timed from that OK until the command
// returns with the files on disk (the folder watchers stand aside, the list is told of the
// new items). The dialog's own opening is the user's time, not the copy's. Peer in the same
// run: `cp -r` of the same folder, run in pairs with the program's copy, their order swapped
// every pair (PICORA_BENCH_ROUNDS pairs, default 4): on a shared machine the page cache, the
// disk's writeback and the other programs' load drift over a run by more than the two differ,
// and pairing spreads that drift over both. The ratios, by the wall clock and by CPU time (the
// kernel's copying included), are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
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
#include "support/paired_runs.h"
#include "support/perf_window.h"
#include "support/picture_folder.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/move_copy_dialog.h"
#include "ui/cmd_ui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Count() {
  const char* value = std::getenv("PICORA_BENCH_COPY_PICTURES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 1000;
}

// Noise keeps the JPEG near 2 MB: 2000 x 1500 at quality 95.
const fs::path& Pictures() {
  static const fs::path folder = bench::PictureFolder(
      "picora-bench-copy-jpegs", Count(),
      [](const fs::path& seed) {
        return bench::Shell("convert -size 2000x1500 plasma:fractal -quality 95 '" + seed.string() +
                            "'");
      },
      false);
  return folder;
}

struct World {
  World() {
    Pictures();
    dir = bench::BenchDir("picora-copy-to-folder");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    // The services the program installs at start: the destination dialog's folder tree
    // is made through them.
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    RegisterBrowserDialogs();
  }
  std::string dir;
  CDBNotificationHandlers handlers;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(300);
  while (!done()) {
    if (Clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

using bench::ProcessCpuSeconds;
using bench::Timing;

// One copy into a fresh target from a window over a fresh catalog; seconds -1 on failure.
Timing Measure(int run) {
  World& w = TheWorld();
  if (catalog::DBClientStartup(&w.handlers) != 1) return {};
  const std::string catalogFolder = w.dir + "/catalog-" + std::to_string(run) + "/";
  catalog::CLocalDatabase db(catalogFolder);
  if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return {};
  auto hub = std::make_unique<DataManager>(catalogFolder);
  FolderFactory::LoadCatalogIds(hub.get());
  app::COptions options(w.dir + "/options-" + std::to_string(run));
  options.GetFileListOptions().Access()->listStyle = 2;  // a list: no thumbnails to make
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  app::CPicoraColorManager colors;
  auto browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  browser->LoadFrame();
  browser->resize(1280, 800);
  browser->ShowFirstTime();
  browser->BrowsePath(Pictures().string());
  CFileListController* list = browser->GetFileListController();
  double seconds = -1, cpuStart = 0, cpu = 0, userStart = 0, user = 0;
  const fs::path target = w.dir + "/target-" + std::to_string(run);
  fs::create_directories(target);
  browser->activateWindow();
  const bool listed = PumpUntil([&] {
    return QApplication::activeWindow() == browser.get() && list->GetItemCount(true) == Count() &&
           !hub->GetBrowseAndScanManager()->HasActiveJobs();
  });
  if (listed) {
    if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager()) jobs->CancelAllJobsAndWait();
    list->GetList()->setFocus();
    PumpUntil([&] { return list->GetList()->hasFocus(); });
    list->SelectAll();
    list->ComputeSelectionProperties();
    // The destination dialog is answered as a user answers it; the clock starts at its OK.
    Clock::time_point start{};
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CMoveCopyFilesToDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      dialog->SetDlgItemText(CMoveCopyFilesToDlg::kDestinationId, target.string());
      cpuStart = ProcessCpuSeconds();
      userStart = bench::UserSeconds(RUSAGE_SELF);
      start = Clock::now();
      bench::PerfBegin();
      dialog->OnOK();
      if (dialog->isVisible()) dialog->OnCancel();  // a refused target: the run fails
    });
    // The previous run's writes are on disk before the clock can start, as for the peer.
    ::sync();
    answer.start(10);
    const bool ran = ui::ExecuteCommand(QApplication::focusWidget(), EDIT_COPYTOFOLDER);
    const auto end = Clock::now();
    bench::PerfEnd();
    cpu = ProcessCpuSeconds() - cpuStart;
    user = bench::UserSeconds(RUSAGE_SELF) - userStart;
    answer.stop();
    if (!ran) std::fprintf(stderr, "EDIT_COPYTOFOLDER is not enabled\n");
    if (ran && start == Clock::time_point{}) std::fprintf(stderr, "no destination dialog\n");
    if (ran && start != Clock::time_point{})
      seconds = std::chrono::duration<double>(end - start).count();
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(target)) (void)entry, ++copied;
    if (copied != Count()) {
      std::fprintf(stderr, "%d of %d files copied\n", copied, Count());
      seconds = -1;
    }
  }
  browser->QuitTotalSizeWorkers();
  if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager()) jobs->CancelAllJobsAndWait();
  browser.reset();
  hub.reset();
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  FolderFactory::ForgetCatalogIds();
  FolderFactory::Exit();
  FolderFactory::Init();
  fs::remove_all(target);
  return {seconds, cpu, user};
}

// `cp -r` of the pictures into a fresh folder.
Timing CopyWithCp() {
  const std::string target = TheWorld().dir + "/cp-target";
  std::filesystem::remove_all(target);
  // The previous run's writes are on disk before the clock starts, as for the program.
  ::sync();
  const Timing timing = bench::TimeChild({"/bin/cp", "-r", Pictures().string(), target});
  std::filesystem::remove_all(target);
  return timing;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : 4;
}

// The program's copy and cp's in rounds (see paired_runs.h); the benchmark's own time is the
// program's.
void BM_CopyToFolderAgainstCpR(benchmark::State& state) {
  int run = 0;
  bench::PairedRuns runs({{"picora", nullptr, [&run] { return Measure(run++); }},
                          {"cp -r", nullptr, [] { return CopyWithCp(); }}});
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a copy did not complete");
      return;
    }
    state.SetIterationTime(runs.Of("picora").back().seconds);
  }
  runs.Report("copy to folder of " + std::to_string(Count()) + " files / cp -r", "picora", "cp -r",
              "<= 1.5x");
}

BENCHMARK(BM_CopyToFolderAgainstCpR)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
