// A backup to a disc as the wizard's run makes it: the catalog and pictures of the folder
// backup's benchmark (2,000 catalogued JPEGs, 1 GB, of a 20,000-asset catalog) recorded
// through the disc-recording layer to a libburn pseudo-drive on a file standing for a DVD,
// with the catalog's tables copied by the catalog, packed into the catalog archive and put
// on the disc with the descriptor, beside its peer in the same run: `xorriso -as mkisofs` of
// the same files into an image followed by `zip -r` of the same catalog tables (goal:
// <= 1.5x). Each round runs both once, their order turning every round (PICORA_BENCH_ROUNDS,
// default 3), timed by the wall clock and by CPU time (the peer's as a child process).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backup_world.h"
#include "disc/recording/recorder_devices.h"
#include "maintenance/backup/backup_disc_dialogs.h"
#include "maintenance/backup/backup_engine.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/perf_window.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::maintenance_world;

constexpr DWORD kDvdSectors = 2295104;

World* g_world = nullptr;

World& TheWorld() {
  static World world("backup-disc-bench");
  g_world = &world;
  return world;
}

// One backup to the pseudo-drive's disc, its write page prepared as the wizard does.
bool BackupToDisc(World& w, const std::string& disc, int round) {
  fs::remove(disc);
  disc::SetRecorderScanner([disc] {
    return std::vector<disc::RecorderAddress>{{"stdio:" + disc, "Bench", kDvdSectors}};
  });
  maintenance::BackupEngine engine;
  if (!w.NewSet(engine, true)) return false;
  const std::vector<maintenance::BackupLocationEntry> places = engine.FillLocationList();
  const auto writer =
      std::find_if(places.begin(), places.end(), [](const auto& e) { return e.data != 0; });
  if (writer == places.end() || engine.ApplyLocation(&*writer, "Bench " + std::to_string(round)))
    return false;
  maintenance::BackupWriteOptions options;
  if (!engine.InitWritePage(options)) return false;
  engine.ReadWriteOptions(options.speeds.empty() ? 0 : options.speeds.front().data, false);
  NoProgress progress;
  return engine.RunBackup(progress) == 1 && engine.FailedFiles().empty();
}

void BM_BackupToDiscAgainstMkisofsAndZip(benchmark::State& state) {
  World& w = TheWorld();
  const std::string disc = w.work + "/disc.iso", peer = w.work + "/peer";
  // The name to write on the finished disc is acknowledged at once.
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* d =
            dynamic_cast<maintenance::CNameDiscReminderDlg*>(QApplication::activeModalWidget()))
      d->EndDialog(1);
  });
  answer.start();
  int round = 0;
  bench::PairedRuns runs({
      {"backup",
       [&] {
         fs::remove(disc);
         ::sync();
       },
       [&] {
         bench::PerfBegin();
         const bench::Timing t =
             bench::TimeInProcess([&] { return BackupToDisc(w, disc, round++); });
         bench::PerfEnd();
         return t;
       }},
      {"xorriso -as mkisofs + zip -r",
       [&] {
         fs::remove_all(peer);
         fs::create_directories(peer);
         ::sync();
       },
       [&] {
         std::string line = "xorriso -as mkisofs -quiet -J -R -o '" + peer + "/disc.iso' '" +
                            w.photos + "' 2>/dev/null && cd '" + w.catalogFolder +
                            "' && zip -qr '" + peer + "/PicoraDB.zip'";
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
  runs.Report("disc backup of " + std::to_string(w.pictures) + " JPEGs with a " +
                  std::to_string(kAssets) + "-asset catalog / xorriso -as mkisofs + zip -r",
              "backup", "xorriso -as mkisofs + zip -r", "<= 1.5x");
  disc::SetRecorderScanner({});
  fs::remove(disc);
  fs::remove_all(peer);
}
BENCHMARK(BM_BackupToDiscAgainstMkisofsAndZip)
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
