// The restore of a folder backup as the wizard's run makes it: the backup of 2,000 catalogued
// JPEGs of about 512 KB (1 GB) with a 20,000-asset catalog (the backup benchmark's), its
// catalog archive unpacked beside the catalog and checked, the files put back at the places
// the unpacked catalog records, and the unpacked catalog swapped in for the open one, beside
// its peer in the same run: `unzip` of the same catalog archive followed by `cp -r` of the
// same files to the same places (goal: <= 1.5x). Before each side's turn the pictures are
// gone, so both write every file anew. Each round runs both once, their order turning every
// round (PICORA_BENCH_ROUNDS, default 3), timed by the wall clock and by CPU time (the peer's
// as a child process); PICORA_BENCH_BACKUP_FILES sets another number of pictures.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "backup_world.h"
#include "maintenance/restore/restore_engine.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/perf_window.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::maintenance_world;

// What a run does not time: its progress shown nowhere.
class NoRestoreProgress : public maintenance::RestoreProgress {
 public:
  void SetRange(int, int) override {}
  bool SetPos(int) override { return true; }
  void DisableSheetCancel() override {}
  void SetStepIcon(int, int) override {}
};

World* g_world = nullptr;

World& TheWorld() {
  static World world("restore-folder-bench");
  g_world = &world;
  return world;
}

// The catalog's backup of the pictures, made once.
const CDBBackupRec& TheBackup() {
  static bool made = false;
  World& w = TheWorld();
  if (!made) {
    fs::create_directories(w.work + "/backup");
    if (!w.Backup(w.work + "/backup", 0)) abort();
    made = true;
  }
  return w.lastUnit;
}

bool Restore(World& w, const CDBBackupRec& unit) {
  maintenance::RestoreEngine engine(w.catalogFolder);
  engine.LoadBackupList();
  engine.SelectUnit(unit.unitId);
  if (!engine.Selection()) return false;
  NoRestoreProgress progress;
  return engine.Run(progress) == 1 && !engine.HasErrors();
}

void BM_RestoreFromFolderAgainstUnzipAndCp(benchmark::State& state) {
  World& w = TheWorld();
  const CDBBackupRec unit = TheBackup();
  const std::string peer = w.work + "/peer";
  // The copies of the set's one folder tree lie below the unit's folder under its name.
  const std::string copies = unit.location + "/" + fs::path(w.photos).filename().string();
  const auto gone = [&] {
    fs::remove_all(w.photos);
    fs::remove_all(peer);
    fs::create_directories(peer);
    ::sync();
  };
  bench::PairedRuns runs({
      {"restore", gone,
       [&] {
         bench::PerfBegin();
         const bench::Timing t = bench::TimeInProcess([&] { return Restore(w, unit); });
         bench::PerfEnd();
         return t;
       }},
      {"unzip + cp -r", gone,
       [&] {
         const std::string line = "unzip -qo '" + unit.location + "/PicoraDB.zip' -d '" + peer +
                                  "/Restore' && cp -r '" + copies + "' '" + w.photos + "'";
         return bench::TimeChild({"/bin/sh", "-c", line});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(runs.Of("restore").back().seconds);
  }
  std::printf("load average %.1f\n", bench::LoadAverage());
  runs.Report("restore of " + std::to_string(w.pictures) + " JPEGs with a " +
                  std::to_string(kAssets) + "-asset catalog / unzip + cp -r",
              "restore", "unzip + cp -r", "<= 1.5x");
  fs::remove_all(peer);
}
BENCHMARK(BM_RestoreFromFolderAgainstUnzipAndCp)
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
