// Copies and moves of 1,000 JPEGs of about 2 MB through a file-system folder, with a real
// catalog following every file (each source is catalogued, so each copy copies its record
// and each move re-parents it), beside the command-line peers in the same run:
// - copying them into another folder against `cp -r` of the same files (goal: <= 1.3x);
// - moving them to another folder of the same file system against `mv` (goal: no more than
//   20 ms per 100 items beyond the peer).
// The ratios are printed at the end. Times are wall-clock times (the peers are child
// processes); the pictures are hard links of one ImageMagick picture, the copies real bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../../tests/model/catalog_session_hub.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "foundation/threads/thread_lib.h"
#include "model/file_operation_request.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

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
  std::string source;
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
  bench::Shell("sync");
}

void BM_CopyWithCatalog(benchmark::State& state) {
  World& w = TheWorld();
  const std::string target = w.work + "/copy";
  bench::TimeRuns(
      state, "copy", [&] { return w.Run(FileOperationKind::Copy, w.source, target) == 0; },
      [&] { FreshTarget(target); });
  fs::remove_all(target);
}
BENCHMARK(BM_CopyWithCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CpPeer(benchmark::State& state) {
  World& w = TheWorld();
  const std::string target = w.work + "/cp";
  bench::TimeRuns(
      state, "cp -r", [&] { return bench::Shell("cp -r '" + w.source + "' '" + target + "'"); },
      [&] { FreshTarget(target); });
  fs::remove_all(target);
}
BENCHMARK(BM_CpPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Moves go there and back: every timed run moves all 1,000 one way.
void BM_MoveWithCatalog(benchmark::State& state) {
  World& w = TheWorld();
  const std::string there = w.work + "/moved";
  bool out = true;
  bench::TimeRuns(state, "move", [&] {
    const bool ok = out ? w.Run(FileOperationKind::Move, w.source, there) == 0
                        : w.Run(FileOperationKind::Move, there, w.source) == 0;
    out = !out;
    return ok;
  });
  if (!out) w.Run(FileOperationKind::Move, there, w.source);
}
BENCHMARK(BM_MoveWithCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_MvPeer(benchmark::State& state) {
  World& w = TheWorld();
  const std::string there = w.work + "/mv";
  fs::create_directories(there);
  bool out = true;
  bench::TimeRuns(state, "mv", [&] {
    const std::string from = out ? w.source : there, to = out ? there : w.source;
    out = !out;
    return bench::Shell("mv '" + from + "'/* '" + to + "'/");
  });
  if (!out) bench::Shell("mv '" + there + "'/* '" + w.source + "'/");
}
BENCHMARK(BM_MvPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& g_seconds = bench::MeanSeconds();
  if (g_seconds.count("copy") && g_seconds.count("cp -r"))
    std::printf(
        "copy of %d with the catalog / cp -r: %.0f ms against %.0f ms, ratio %.2f "
        "(goal <= 1.3)\n",
        kPictures, g_seconds["copy"] * 1e3, g_seconds["cp -r"] * 1e3,
        g_seconds["copy"] / g_seconds["cp -r"]);
  if (g_seconds.count("move") && g_seconds.count("mv"))
    std::printf(
        "move of %d with the catalog / mv: %.0f ms against %.0f ms, ratio %.2f, "
        "%.1f ms per 100 items beyond mv (goal <= 20)\n",
        kPictures, g_seconds["move"] * 1e3, g_seconds["mv"] * 1e3,
        g_seconds["move"] / g_seconds["mv"],
        (g_seconds["move"] - g_seconds["mv"]) * 1e3 * 100 / kPictures);
  benchmark::Shutdown();
  if (g_world) g_world->Close();
  return 0;
}
