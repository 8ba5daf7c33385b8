// Copies and moves of 1,000 JPEGs of about 2 MB through a file-system folder, with a real
// catalog following every file (each source is catalogued, so each copy copies its record
// and each move re-parents it), beside the command-line peers in the same run:
// - copying them into another folder against `cp -r` of the same files (goal: <= 1.3x);
// - moving them to another folder of the same file system against `mv` (goal: no more than
//   20 ms per 100 items beyond the peer).
// Each runs in rounds with its peer (PICORA_BENCH_ROUNDS, default 5 and 4), their order
// swapped every round, timed by the wall clock and by CPU time (the peers' as child
// processes); the ratios are printed at the end. The pictures are hard links of one
// ImageMagick picture, the copies real bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../tests/model/catalog_session_hub.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "foundation/threads/thread_lib.h"
#include "model/file_operation_request.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/paired_runs.h"
#include "support/perf_window.h"
#include "support/picture_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 1000;

struct NoHandlers : catalog::CNotificationHandlers {
  int Notify(catalog::CDBNotification&) override { return 1; }
};

// The started client, a new catalog, its hub, and the catalogued pictures; made once.
struct World {
  World() : work(bench::BenchDir("file-operations-bench")) {
    foundation::ThreadLib::Init();
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = work + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    FolderFactory::Init();
    hub = std::make_unique<model_test::CatalogHub>(catalogFolder);
    pictures = bench::PictureFolder(
        "picora-bench-2mb-jpegs", kPictures,
        [](const fs::path& seed) {
          return bench::Shell("convert -size 1280x960 xc: +noise Random -quality 92 '" +
                              seed.string() + "'");
        },
        true);
    if (pictures.empty()) abort();
    source = work + "/source";
    bench::Shell("cp -r '" + pictures.string() + "' '" + source + "'");
    // mv's own files (links to the pictures: a move takes no bytes along), so that the hub's
    // and mv's moves do not take each other's files away.
    mvSource = work + "/mv-source";
    bench::Shell("cp -al '" + pictures.string() + "' '" + mvSource + "'");
    for (const auto& entry : fs::directory_iterator(source))
      if (hub->LookupItem(entry.path().string())->GetAssetId(2) <= 0) abort();
    // The first 2 GB written make the system find free pages for them (reclaim, migration);
    // a copy made and removed once here spares that to whichever side is timed first.
    bench::Shell("cp -r '" + source + "' '" + work + "/warm' && rm -rf '" + work +
                 "/warm' && sync");
  }
  // The items of a folder's pictures, as the file list would hand them over.
  CDirRefTable Items(const std::string& folder) {
    CDirRefTable items;
    for (const auto& entry : fs::directory_iterator(folder))
      items.push_back(hub->LookupItem(entry.path().string()));
    return items;
  }
  int Run(FileOperationKind kind, const std::string& from, const std::string& to) {
    fs::create_directories(to);
    FileOperationRequest request;
    request.operation = kind;
    request.targetFolder = hub->GetFolder(to, nullptr, {});
    request.items = Items(from);
    return request.targetFolder->DoFileOperation(&request, hub.get());
  }

  // The hub goes before the client stops; the work folder with it.
  void Close() {
    hub.reset();
    FolderFactory::Exit();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    fs::remove_all(work);
  }

  NoHandlers handlers;
  std::string work;
  std::unique_ptr<model_test::CatalogHub> hub;
  fs::path pictures;
  std::string source, mvSource;
};

World* g_world = nullptr;  // made by the first benchmark that runs

World& TheWorld() {
  static World world;
  g_world = &world;
  return world;
}

// The copy of the last run removed, and its pages written out, before the next is timed.
void FreshTarget(const std::string& target) {
  fs::remove_all(target);
  ::sync();
}

int Rounds(int fallback) {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : fallback;
}

// The hub's copy and cp -r in rounds (see paired_runs.h).
void BM_CopyWithCatalogAgainstCpR(benchmark::State& state) {
  World& w = TheWorld();
  const std::string target = w.work + "/copy", cpTarget = w.work + "/cp";
  bench::PairedRuns runs({
      {"copy", [&] { FreshTarget(target); },
       [&] {
         bench::PerfBegin();
         const bench::Timing t = bench::TimeInProcess(
             [&] { return w.Run(FileOperationKind::Copy, w.source, target) == 0; });
         bench::PerfEnd();
         return t;
       }},
      {"cp -r", [&] { FreshTarget(cpTarget); },
       [&] {
         return bench::TimeChild({"/bin/cp", "-r", w.source, cpTarget});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a copy failed");
      break;
    }
    state.SetIterationTime(runs.Of("copy").back().seconds);
  }
  runs.Report("copy of " + std::to_string(kPictures) + " with the catalog / cp -r", "copy", "cp -r",
              "<= 1.3x");
  fs::remove_all(target);
  fs::remove_all(cpTarget);
}
BENCHMARK(BM_CopyWithCatalogAgainstCpR)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(5));

// `mv` of every file of `from` into `to`, its arguments listed before the clock starts.
bench::Timing MoveWithMv(const std::string& from, const std::string& to) {
  std::vector<std::string> argv{"/bin/mv"};
  for (const auto& entry : fs::directory_iterator(from)) argv.push_back(entry.path().string());
  argv.push_back(to + "/");
  return bench::TimeChild(argv);
}

// Moves go there and back: every timed run moves all 1,000 one way; the hub's and mv's in
// rounds.
void BM_MoveWithCatalogAgainstMv(benchmark::State& state) {
  World& w = TheWorld();
  const std::string there = w.work + "/moved", mvThere = w.work + "/mv";
  fs::create_directories(mvThere);
  bool out = true, mvOut = true;
  bench::PairedRuns runs({
      {"move", nullptr,
       [&] {
         const bool forth = std::exchange(out, !out);
         bench::PerfBegin();
         const bench::Timing t = bench::TimeInProcess([&] {
           return w.Run(FileOperationKind::Move, forth ? w.source : there,
                        forth ? there : w.source) == 0;
         });
         bench::PerfEnd();
         return t;
       }},
      {"mv", nullptr,
       [&] {
         const bool forth = std::exchange(mvOut, !mvOut);
         return MoveWithMv(forth ? w.mvSource : mvThere, forth ? mvThere : w.mvSource);
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a move failed");
      break;
    }
    state.SetIterationTime(runs.Of("move").back().seconds);
  }
  if (!out) w.Run(FileOperationKind::Move, there, w.source);
  if (!mvOut) MoveWithMv(mvThere, w.mvSource);
  runs.Report("move of " + std::to_string(kPictures) + " with the catalog / mv", "move", "mv",
              nullptr);
  if (runs.Rounds() > 0) {
    double beyond = 0;
    for (int i = 0; i < runs.Rounds(); ++i)
      beyond += runs.Of("move")[std::size_t(i)].seconds - runs.Of("mv")[std::size_t(i)].seconds;
    std::printf("  %.1f ms per 100 items beyond mv (goal <= 20)\n",
                beyond / runs.Rounds() * 1e3 * 100 / kPictures);
  }
}
BENCHMARK(BM_MoveWithCatalogAgainstMv)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(4));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_world) g_world->Close();
  return 0;
}
