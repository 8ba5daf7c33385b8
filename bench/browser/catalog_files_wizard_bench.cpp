// The Catalog Files wizard cataloguing PICORA_BENCH_PICTURES (default 1,000) JPEGs of
// 4000 x 3000 in three folders into a fresh catalog, driven through its pages in a real
// browser window (offscreen) and timed from Next into the progress page to the end of the last
// folder. Peer in the same run: the browse-and-scan manager's own catalogue of the same three
// folders, one after the other, into another fresh catalog with the switches the wizard used.
// The wizard adds pages and a progress display, not work: its images/s over the peer's is
// printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <array>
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
#include "browse/catalog_jobs.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "browser/wizards/catalog_files_wizard.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/item_id_list.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "properties/property_framework.h"
#include "support/decoder_manager.h"
#include "support/picture_folder.h"
#include "support/pump_events.h"
#include "ui/cmd_ui.h"
#include "ui/property_sheet.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = std::chrono::minutes(30);

int Count() {
  const char* value = std::getenv("PICORA_BENCH_PICTURES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 1000;
}

// The three folders, the first taking what does not divide evenly.
const std::array<fs::path, 3>& Folders() {
  static const std::array<fs::path, 3> folders = [] {
    std::array<fs::path, 3> made;
    const int each = Count() / 3;
    for (int i = 0; i < 3; ++i)
      made[std::size_t(i)] = bench::PictureFolder("picora-wizard-bench-" + std::to_string(i),
                                                  i == 0 ? Count() - 2 * each : each,
                                                  bench::GradientSeed(4000, 3000), false);
    return made;
  }();
  return folders;
}

bool PumpUntil(const std::function<bool()>& done) {
  return bench::PumpUntil(done, kLimit);
}

// The process's catalog client, started once.
struct Client {
  Client() {
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FileTypeRegistry::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    started = catalog::DBClientStartup(&handlers) == 1;
  }
  ~Client() {
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  CDBNotificationHandlers handlers;
  bool started = false;
};

Client& TheClient() {
  static Client client;
  return client;
}

// A fresh catalog and its hub; the folder factory's folders belong to one hub at a time.
struct Catalog {
  explicit Catalog(const std::string& name) {
    FolderFactory::Init();
    folder = (fs::temp_directory_path() / ("picora-wizard-bench-catalog-" + name)).string() + "/";
    fs::remove_all(folder);
    catalog::CLocalDatabase db(folder);
    if (catalog::DBCreateCatalog(&db) == catalog::kClientOk)
      hub = std::make_unique<DataManager>(folder);
  }
  ~Catalog() {
    if (hub)
      if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager())
        jobs->CancelAllJobsAndWait();
    hub.reset();
    FolderFactory::Exit();
    fs::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<DataManager> hub;
};

// The switches the wizard ran with, for the peer.
struct Switches {
  bool known = false;
  int importExif = 1, buildThumbnails = 1, imagesOnly = 1, dateMode = 0;
} g_switches;

double g_wizardRate = 0, g_peerRate = 0;

// Seconds of the wizard's cataloguing; -1 when it failed.
double RunWizard() {
  Catalog catalog("wizard");
  if (!catalog.hub) return -1;
  app::COptions options((fs::temp_directory_path() / "picora-wizard-bench-options").string());
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  app::CPicoraColorManager colors;
  auto browser =
      std::make_unique<CBrowser>(WindowParts{catalog.hub.get(), nullptr, &options, &colors});
  if (!browser->LoadFrame()) return -1;
  browser->resize(1024, 700);
  browser->ShowFirstTime();

  double seconds = -1;
  int count = 0;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* sheet = dynamic_cast<CScanWizard*>(QApplication::activeModalWidget());
    if (!sheet) return;
    answer.stop();
    sheet->GetPage1()->CheckRadioButton(CScanPage1::kMyPicturesId, CScanPage1::kFolderSetId,
                                        CScanPage1::kFolderSetId);
    sheet->PressButton(ui::PSBTN_NEXT);
    CScanWiz2Tab1Dlg* tab = sheet->GetPage2()->GetFoldersTab();
    while (tab->GetList()->GetItemCount() > 0) {
      tab->GetList()->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
      tab->OnRemove();
    }
    for (const fs::path& folder : Folders()) {
      std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> pidl(
          foundation::PathToPidl(folder.string()));
      tab->AddFolderEntry(pidl.get(), 0, 0);
    }
    const ScanWizardData& data = sheet->GetData();
    g_switches = {true, data.importExif, data.buildThumbnails, data.imagesOnly, data.dateMode};
    sheet->PressButton(ui::PSBTN_NEXT);  // to the database information page
    CScanPage3* progress = sheet->GetProgressPage();
    const auto start = Clock::now();
    sheet->PressButton(ui::PSBTN_NEXT);
    if (sheet->GetActivePage() != progress) {
      sheet->PressButton(ui::PSBTN_CANCEL);
      return;
    }
    if (PumpUntil([&] { return progress->GetState() == CScanPage3::State::kDone; }))
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    count = progress->GetCataloguedCount();
    sheet->PressButton(ui::PSBTN_FINISH);
  });
  answer.start();
  ui::ExecuteCommand(browser.get(), DATABASE_CATALOGFILES);
  browser->QuitTotalSizeWorkers();
  browser.reset();
  return count == Count() ? seconds : -1;
}

// Seconds of the manager's catalogue of the three folders with the wizard's switches.
double RunPeer() {
  Catalog catalog("peer");
  if (!catalog.hub) return -1;
  CBrowseAndScanManager* manager = catalog.hub->GetBrowseAndScanManager();
  CScanParam scan;
  scan.useEmbeddedThumbnails = true;
  scan.folderThumbnails = false;
  scan.readMetadata = g_switches.importExif != 0;
  scan.makeThumbnails = g_switches.buildThumbnails != 0;
  scan.dateMode = g_switches.dateMode;
  const auto start = Clock::now();
  for (const fs::path& folder : Folders()) {
    CBrowseParam request;
    request.kind = CBrowseParam::kCatalogFolders;
    request.ignoreFolderTypeFlag = true;
    request.imagesOnly = g_switches.imagesOnly != 0;
    request.items.push_back(catalog.hub->LookupItem(folder.string()));
    if (!manager->CatalogFoldersNow(request, scan, nullptr)) return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Measure(benchmark::State& state, double (*run)(), double& rate) {
  for (const fs::path& folder : Folders())
    if (folder.empty()) {
      state.SkipWithError("ImageMagick could not make the pictures");
      return;
    }
  if (!TheClient().started) {
    state.SkipWithError("the catalog client did not start");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double seconds = run();
    if (seconds <= 0) {
      state.SkipWithError("the cataloguing did not finish with every picture");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  rate = double(Count()) * double(state.iterations()) / total;
  state.counters["images"] = Count();
  state.counters["images/s"] = rate;
}

void BM_CatalogFilesWizard(benchmark::State& state) {
  Measure(state, &RunWizard, g_wizardRate);
}
void BM_Peer_ManagerCatalogue(benchmark::State& state) {
  if (!g_switches.known) {
    state.SkipWithError("the wizard did not run first");
    return;
  }
  Measure(state, &RunPeer, g_peerRate);
}

BENCHMARK(BM_CatalogFilesWizard)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Peer_ManagerCatalogue)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_wizardRate > 0 && g_peerRate > 0)
    std::printf("\nWizard images/s over the manager's own catalogue: %.2fx\n",
                g_wizardRate / g_peerRate);
  return 0;
}
