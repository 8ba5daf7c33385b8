// Which files of a memory card are new: a card folder of PICORA_BENCH_FILES (default 10,000)
// pictures, of which nine in ten were taken before and recorded in the catalog, is listed by
// the card-reader controller and its items checked by name and last-write time against the
// card's records, as the sync wizard does before a copy; against `find -printf '%f %T@\n'`
// listing the same folder with each file's time, in the same run, PICORA_BENCH_ROUNDS rounds
// (default 6) in an order rotated every round. The ratios by the wall clock and by CPU time
// (the program's whole process against find's) are printed at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/sync/card_records.h"
#include "acquire/sync/card_removal.h"
#include "acquire_world.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/asset_catalog.h"
#include "support/paired_runs.h"

namespace {

namespace fs = std::filesystem;
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 3
#endif

int Count() {
  const char* value = std::getenv("PICORA_BENCH_FILES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 10000;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : PICORA_BENCH_ITERATIONS * 2;
}

struct World {
  World() {
    dir = bench::BenchDir("picora-card-sync");
    card = fs::path(dir) / "card";
    // A camera keeps at most 9,999 pictures in a folder: the card's are spread over folders.
    for (int i = 0; i < Count(); ++i) {
      const fs::path folder = card / "DCIM" / (std::to_string(100 + i / 9000) + "PHOTO");
      if (i % 9000 == 0) fs::create_directories(folder);
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.JPG", i % 9000 + 1);
      FILE* f = std::fopen((folder / name).c_str(), "w");
      if (!f) std::abort();
      std::fputs("picture", f);
      std::fclose(f);
    }
    world.Start(dir + "/catalog/");
    options = std::make_unique<app::COptions>("Software\\PicoraBench\\CardSync");
    session = world.hub->GetDatabase();
    const std::optional<std::int64_t> id =
        acquire::AddSyncDevice(session, "card", 0x1A2B3C4D, acquire::SyncRules{});
    if (!id) std::abort();
    cardId = *id;
    // Nine files in ten were taken before.
    acquire::CAcquireFLControllerMSD controller(world.hub.get(), options.get(), card.string());
    const std::vector<acquire::CardFile> files = acquire::ReadCardFiles(controller);
    if (int(files.size()) != Count()) {
      std::fprintf(stderr, "the controller lists %zu of %d files\n", files.size(), Count());
      std::abort();
    }
    for (std::size_t i = 0; i < files.size(); ++i)
      if (i % 10 != 0) acquire::RecordTakenFile(session, cardId, files[i]);
  }

  // From the card's listing to its new items checked.
  bench::Timing Select() {
    int fresh = -1;
    bench::Timing timing = bench::TimeInProcess([&] {
      acquire::CAcquireFLControllerMSD controller(world.hub.get(), options.get(), card.string());
      fresh = acquire::SelectNewCardFiles(controller, session, cardId);
      return true;
    });
    if (fresh != (Count() + 9) / 10) timing.seconds = -1;
    return timing;
  }

  std::string dir;
  fs::path card;
  bench::AcquireWorld world;
  std::unique_ptr<app::COptions> options;
  CDatabaseSession* session = nullptr;
  std::int64_t cardId = 0;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

void BM_CardSyncSelectAgainstFind(benchmark::State& state) {
  World& w = TheWorld();
  // Untimed: one of each, so that neither pays for the first page faults.
  w.Select();
  bench::PairedRuns runs({
      {"select", [] {}, [&w] { return w.Select(); }},
      {"find", [] {},
       [&w] {
         return bench::TimeChild({"/usr/bin/find", w.card.string(), "-type", "f", "-fprintf",
                                  "/dev/null", "%f %T@\\n"});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a selection failed");
      return;
    }
    state.SetIterationTime(runs.Of("select").back().seconds);
  }
  state.counters["files"] = Count();
  runs.Report("new files of a card of " + std::to_string(Count()) +
                  " pictures, 9 in 10 taken before / find -printf",
              "select", "find", "<= 3x");
}
BENCHMARK(BM_CardSyncSelectAgainstFind)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace
