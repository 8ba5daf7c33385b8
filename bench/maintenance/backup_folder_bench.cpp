// A backup to a folder as the wizard's run makes it: 2,000 catalogued JPEGs of about 512 KB
// (1 GB) in 20 folders of a catalog of 20,000 assets (the other 18,000 outside the set), the
// files copied below the backup folder, the catalog's tables copied by the catalog and packed
// into the catalog archive, the descriptor written and the unit recorded, beside its peer in
// the same run: `cp -r` of the same files followed by `zip -r` of the same catalog tables
// (goal: <= 1.5x). Each round runs both once, their order turning every round
// (PICORA_BENCH_ROUNDS, default 3), timed by the wall clock and by CPU time (the peer's as a
// child process); PICORA_BENCH_BACKUP_FILES sets another number of pictures. The pictures are
// hard links of one ImageMagick picture, their copies real bytes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "backup_world.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/perf_window.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::maintenance_world;

World* g_world = nullptr;

World& TheWorld() {
  static World world("backup-folder-bench");
  g_world = &world;
  return world;
}

void Fresh(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  ::sync();
}

void BM_BackupToFolderAgainstCpAndZip(benchmark::State& state) {
  World& w = TheWorld();
  const std::string target = w.work + "/backup", peer = w.work + "/peer";
  int round = 0;
  bench::PairedRuns runs({
      {"backup", [&] { Fresh(target); },
       [&] {
         bench::PerfBegin();
         const bench::Timing t = bench::TimeInProcess([&] { return w.Backup(target, round++); });
         bench::PerfEnd();
         return t;
       }},
      {"cp -r + zip -r", [&] { Fresh(peer); },
       [&] {
         // The same files and the same tables, at the catalog's state of this round.
         std::string line = "cp -r '" + w.photos + "' '" + peer + "/photos' && cd '" +
                            w.catalogFolder + "' && zip -qr '" + peer + "/PicoraDB.zip'";
         for (const std::string& name : w.TableFiles()) line += " '" + name + "'";
         return bench::TimeChild({"/bin/sh", "-c", line});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(runs.Of("backup").back().seconds);
  }
  std::printf("load average %.1f\n", bench::LoadAverage());
  runs.Report("backup of " + std::to_string(w.pictures) + " JPEGs with a " +
                  std::to_string(kAssets) + "-asset catalog / cp -r + zip -r",
              "backup", "cp -r + zip -r", "<= 1.5x");
  fs::remove_all(target);
  fs::remove_all(peer);
}
BENCHMARK(BM_BackupToFolderAgainstCpAndZip)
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
