// The folder maintenance dialog filling its tree and summary for a catalog of 20,000
// folders (PICORA_BENCH_FOLDERS sets another number) below one local root, 100 years of
// 199 months (each on the disk) holding 100,000 assets, to the last row marked (goal: 2 s),
// beside its peer in the same run: the same catalog walk through the client directly (every
// folder's children, its thumbnails and its place on the disk) without a window. Each round
// runs both once, their order turning every round (PICORA_BENCH_ROUNDS, default 3), timed by
// the wall clock and by CPU time of the process.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backup_world.h"
#include "catalog/client/client_codes.h"
#include "maintenance/tools/folder_maintenance.h"
#include "support/paired_runs.h"
#include "support/pump_events.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::maintenance_world;
using maintenance::CDBFolderMaintenance;

constexpr int kMonthsPerYear = 199;

struct FolderWorld {
  FolderWorld() : work(bench::BenchDir("folder-maintenance-bench")) {
    const int folders = FromEnv("PICORA_BENCH_FOLDERS", 20000);
    catalogFolder = work + "/catalog/";
    const std::string tree = work + "/tree";
    std::vector<std::int64_t> ids;
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(catalogFolder, true, false) != kDbOk) abort();
      CDBCatalog* cat = core.GetCatalog();
      auto* roots = static_cast<CDBFolderRootTable*>(cat->GetTable(TableSlot::kFolderRoot));
      auto* table = static_cast<CDBFolderTable*>(cat->GetTable(TableSlot::kFolder));
      CDBFolderRootRec root;
      root.name = root.systemPath = "/";
      root.rootType = kRootTypeLocal;
      std::int64_t top = 0;
      if (roots->AddRecordWithRootFolder(table, &root, &top) != kDbOk) abort();
      core.StartOptimization(kOptimizeFolders);
      for (int made = 0, year = 0; made < folders; ++year) {
        const std::string yearPath = tree + "/Y" + std::to_string(year);
        for (int m = 0; m < kMonthsPerYear && made < folders; ++m, ++made) {
          const std::string path = yearPath + "/M" + std::to_string(m);
          fs::create_directories(path);
          bool created = false;
          std::int64_t id = 0;
          if (table->FindByPath(root.id, Stored(path), true, false, created, id,
                                bench::AssetTable(core)) != kDbOk)
            abort();
          ids.push_back(id);
        }
      }
      core.EndOptimization();
    }
    bench::AppendAssets(catalogFolder, false, 100000, [&](int i, xbase::Table& t) {
      bench::FillPhotoColumns(i, t);
      t.GetField("NAME")->AssignString(bench::PictureName(i));
      t.GetField("FOLDER_ID")->AssignDouble(double(ids[std::size_t(i) % ids.size()]));
    });
    foundation::ThreadLib::Init();
    if (DBClientStartup(&handlers) != 1) abort();
  }
  ~FolderWorld() {
    DBClientStop();
    DBClientShutdown();
    fs::remove_all(work);
  }

  // The dialog up to its last row marked and its summary shown; the number of rows.
  int Dialog() {
    CDBFolderMaintenance dialog(catalogFolder, {}, nullptr, "Software\\PicoraBench\\DBMaint",
                                nullptr);
    if (!dialog.Create()) return -1;
    if (!bench::PumpUntil([&] { return !dialog.IsBusy() && !dialog.IsWaitTextShown(); },
                          std::chrono::minutes(10)))
      return -1;
    return int(dialog.GetSummary().folderCount);
  }

  // The same walk through the client, without a window.
  int Peer() {
    CLocalDatabase db(catalogFolder);
    CDBFolderRootRec* roots = nullptr;
    std::int32_t count = 0;
    if (DBGetFolderRootList(&db, &roots, &count) != kClientOk) return -1;
    std::unique_ptr<CDBFolderRootRec[]> list(roots);
    int rows = 0;
    for (std::int32_t r = 0; r < count; ++r) {
      std::int32_t created = 0;
      std::int64_t top = 0;
      if (DBGetFolderIDByPath(&db, roots[r].id, "\\", 0, 0, &created, &top) != kClientOk) return -1;
      std::vector<std::pair<std::int64_t, std::string>> pending{{top, "/"}};
      while (!pending.empty()) {
        const auto [id, path] = pending.back();
        pending.pop_back();
        foundation::CollectionClass<CDBFolderRec> children;
        if (DBGetChildList(&db, id, &children) != kClientOk) return -1;
        for (const CDBFolderRec* c = children.GetFirst(); c; c = children.GetNext()) {
          const std::string at = path == "/" ? "/" + c->name : path + "/" + c->name;
          std::int32_t any = 0;
          DBDoAnyThumbnailsExistInFolder(&db, c->id, &any, 0);
          struct stat st {};
          (void)::stat(at.c_str(), &st);
          pending.emplace_back(c->id, at);
          ++rows;
        }
      }
    }
    return rows;
  }

  std::string work, catalogFolder;
  NoHandlers handlers;
};

void BM_FolderMaintenanceFillAgainstClientWalk(benchmark::State& state) {
  static FolderWorld world;
  int dialogRows = 0, peerRows = 0;
  bench::PairedRuns runs({
      {"dialog",
       {},
       [&] { return bench::TimeInProcess([&] { return (dialogRows = world.Dialog()) > 0; }); }},
      {"client walk",
       {},
       [&] { return bench::TimeInProcess([&] { return (peerRows = world.Peer()) > 0; }); }},
  });
  const int rounds = FromEnv("PICORA_BENCH_ROUNDS", 3);
  for (auto _ : state)
    for (int r = 0; r < rounds; ++r)
      if (!runs.Round()) state.SkipWithError("a run failed");
  runs.Report("Folder maintenance fill of " + std::to_string(peerRows) + " folders", "dialog",
              "client walk", "dialog <= 2 s to the last row");
  state.counters["rows"] = dialogRows;
  double fastest = 0;
  for (const bench::Timing& t : runs.Of("dialog"))
    if (fastest == 0 || t.seconds < fastest) fastest = t.seconds;
  state.counters["dialog_fastest_ms"] = fastest * 1e3;
}
BENCHMARK(BM_FolderMaintenanceFillAgainstClientWalk)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
