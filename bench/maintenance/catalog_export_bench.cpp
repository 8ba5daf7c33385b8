// The maintenance wizard's export of a 100,000-asset catalog as a compressed copy, run as the
// progress page runs it (its worker thread: the room check, the copy written beside the target
// and moved into place), beside its peer in the same run: the same export asked of the catalog
// client directly (an exclusive connection, the user's folders and the export request into the
// target), goal <= 1.1x. Before each side's turn its target is gone. Each round runs both once,
// their order turning every round (PICORA_BENCH_ROUNDS, default 3), timed by the wall clock and by
// the process's CPU time; PICORA_BENCH_EXPORT_ASSETS sets another number of assets.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <semaphore>
#include <string>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "foundation/threads/thread_lib.h"
#include "maintenance/maintenance_utilities.h"
#include "maintenance/tools/export_catalog_worker.h"
#include "support/asset_catalog.h"
#include "support/load_average.h"
#include "support/paired_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

int FromEnv(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int n = value ? std::atoi(value) : 0;
  return n > 0 ? n : fallback;
}

struct NoHandlers : CNotificationHandlers {
  int Notify(CDBNotification&) override { return 1; }
};

// The page the wizard's worker reports to: shown nowhere, waited for.
class EndWaiter : public maintenance::MaintenanceProgressTarget {
 public:
  void Post(maintenance::ProgressEvent event) override {
    if (event.kind != maintenance::ProgressEvent::kOperationEnded &&
        event.kind != maintenance::ProgressEvent::kStayWithBack)
      return;
    std::lock_guard guard(lock_);
    ended_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return ended_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool ended_ = false;
};

struct World {
  World() : work(bench::BenchDir("catalog-export-bench")) {
    assets = FromEnv("PICORA_BENCH_EXPORT_ASSETS", 100000);
    catalogFolder = work + "/catalog/";
    std::int64_t folder = 0;
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(catalogFolder, true, false) != kDbOk) abort();
      CDBCatalog* cat = core.GetCatalog();
      auto* roots = static_cast<CDBFolderRootTable*>(cat->GetTable(TableSlot::kFolderRoot));
      auto* table = static_cast<CDBFolderTable*>(cat->GetTable(TableSlot::kFolder));
      CDBFolderRootRec root;
      root.name = "/";
      root.rootType = kRootTypeLocal;
      std::int64_t top = 0;
      if (roots->AddRecordWithRootFolder(table, &root, &top) != kDbOk) abort();
      bool created = false;
      if (table->FindByPath(root.id, "\\photos\\", true, false, created, folder,
                            bench::AssetTable(core)) != kDbOk)
        abort();
    }
    bench::AppendAssets(catalogFolder, false, assets, [&](int i, xbase::Table& t) {
      bench::FillPhotoColumns(i, t);
      t.GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t.GetField("FOLDER_ID")->AssignDouble(double(folder));
    });
    foundation::ThreadLib::Init();
    if (DBClientStartup(&handlers) != 1) abort();
  }
  void Close() {
    DBClientStop();
    DBClientShutdown();
    fs::remove_all(work);
  }

  std::string work, catalogFolder;
  int assets = 0;
  NoHandlers handlers;
};

World* g_world = nullptr;

World& TheWorld() {
  static World world;
  g_world = &world;
  return world;
}

bool WizardExport(World& w, const std::string& target) {
  maintenance::MaintenanceWizardData data;
  data.operation = maintenance::kOperationExport;
  data.catalogFolder = w.catalogFolder;
  data.registryKey = "Software\\PicoraBench\\DBMaint";
  data.path = target;
  EndWaiter page;
  maintenance::DBMaintenanceWorkerThread worker(data, page, &maintenance::ExportCatalogWorker);
  worker.Start();
  page.Wait();
  worker.Join();
  return data.status == maintenance::kMaintenanceSucceeded && fs::exists(target + "/Config.dbf");
}

struct Ended {
  std::binary_semaphore done{0};
  int code = kClientOk;
};

std::int32_t OnExport(void* context, const AsyncQueryStatus* status, void*, std::int32_t,
                      const char*, std::int32_t last) {
  auto& ended = *static_cast<Ended*>(context);
  if (status->code != kClientOk) ended.code = status->code;
  if (last || status->code != kClientOk) ended.done.release();
  return 0;
}

bool ClientExport(World& w, const std::string& target) {
  fs::create_directories(target);
  CLocalDatabase db(w.catalogFolder);
  std::int32_t ticket = 0;
  if (DBOpenExclusiveConnection(&db, &ticket) != kClientOk) return false;
  db.SetTicket(ticket);
  // The user's folders the export stores the copy's paths against, as any caller reads them.
  std::string documents, desktop;
  maintenance::GetSpecialFolderPath(documents, maintenance::CSIDL_PERSONAL);
  maintenance::GetSpecialFolderPath(desktop, maintenance::CSIDL_DESKTOPDIRECTORY);
  Ended ended;
  const std::string folder = target + "/";
  const int sent =
      DBAsyncExportCatalog(new CLocalDatabase(db), &OnExport, &ended, 1, 0, 0, folder.c_str(),
                           nullptr, 0, documents.c_str(), desktop.c_str());
  if (sent == kClientOk) ended.done.acquire();
  DBCloseExclusiveConnection(&db);
  return sent == kClientOk && ended.code == kClientOk && fs::exists(folder + "Config.dbf");
}

void BM_WizardExportAgainstTheClientsOwn(benchmark::State& state) {
  World& w = TheWorld();
  const std::string wizardTarget = w.work + "/wizard", clientTarget = w.work + "/client";
  const auto gone = [&] {
    fs::remove_all(wizardTarget);
    fs::remove_all(clientTarget);
  };
  bench::PairedRuns runs({
      {"wizard", gone,
       [&] { return bench::TimeInProcess([&] { return WizardExport(w, wizardTarget); }); }},
      {"client", gone,
       [&] { return bench::TimeInProcess([&] { return ClientExport(w, clientTarget); }); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(runs.Of("wizard").back().seconds);
  }
  std::printf("load average %.1f\n", bench::LoadAverage());
  runs.Report(
      "compressed export of a " + std::to_string(w.assets) + "-asset catalog: wizard / client",
      "wizard", "client", "<= 1.1x");
  gone();
}
BENCHMARK(BM_WizardExportAgainstTheClientsOwn)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FromEnv("PICORA_BENCH_ROUNDS", 3));

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_world) g_world->Close();
  return 0;
}
