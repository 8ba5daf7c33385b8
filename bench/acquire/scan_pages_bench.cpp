// Scanning PICORA_BENCH_PAGES (default 20) pages of 2480 x 3508 colour (A4 at 300 dpi) from
// SANE's "test" device to JPEG files named by a template in a folder on the disk, through the
// scanner connection (each page read on its worker thread, encoded by the bundled JPEG
// encoder, named and moved into place on the window's thread), against
// `scanimage --batch --format=jpeg` of the same pages and settings in the same run:
// PICORA_BENCH_ROUNDS rounds (default 6) of the two, in an order rotated every round. Each run
// writes into a new folder, emptied untimed before the next. The ratios by the wall clock and
// by CPU time (the program's whole process against scanimage's) are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquire/twain/twain_connection.h"
#include "acquire_world.h"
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
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "support/asset_catalog.h"
#include "support/paired_runs.h"
#include "support/pump_events.h"

namespace {

namespace fs = std::filesystem;
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 3
#endif
constexpr uint32_t kJpeg = PI_FORMAT_ID('J', 'P', 'G', 0);

int Pages() {
  const char* value = std::getenv("PICORA_BENCH_PAGES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 20;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : PICORA_BENCH_ITERATIONS * 2;
}

void WriteText(const fs::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

struct World {
  World() {
    dir = bench::BenchDir("picora-scan-pages");
    // SANE's test device alone, an A4 page in colour.
    const fs::path sane = fs::path(dir) / "sane";
    fs::create_directories(sane);
    WriteText(sane / "dll.conf", "test\n");
    WriteText(sane / "test.conf",
              "number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n"
              "geometry_max 300.0\nresolution 300.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\n"
              "br_y 297.0\n");
    setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
    world.Start(dir + "/catalog/");
    connection = std::make_unique<acquire::TwainConnection>(world.hub.get());
    std::vector<std::string> names;
    if (!connection->OpenSourceManager(nullptr)) std::abort();
    connection->GetSourceNames(names);
    if (names.empty() || !connection->OpenSource(0)) std::abort();
    connection->SetFormat(kJpeg);
    connection->SetNameTemplate("page_###");
  }

  // A new, empty folder for one run.
  std::string Fresh(const char* side) {
    const fs::path folder = fs::path(dir) / side;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
  }

  bench::Timing Scan() {
    const std::string folder = Fresh("scanned");
    std::size_t placed = 0;
    bench::Timing timing = bench::TimeInProcess([&] {
      connection->SetTargetFolder(folder);
      connection->SetPageCounter(1);
      for (int i = 0; i < Pages(); ++i) {
        if (!connection->StartTransfer()) return false;
        if (!bench::PumpUntil([&] { return !connection->IsTransferring(); },
                              std::chrono::minutes(5)))
          return false;
      }
      std::vector<std::string> files;
      connection->TakeFiles(files);
      placed = files.size();
      return connection->GetLastError().empty();
    });
    if (placed != std::size_t(Pages())) timing.seconds = -1;
    return timing;
  }

  bench::Timing Scanimage() {
    const std::string folder = Fresh("scanimage");
    return bench::TimeChild({"/usr/bin/scanimage", "-d", "test:0", "--format=jpeg",
                             "--batch=" + folder + "/page_%03d.jpg",
                             "--batch-count=" + std::to_string(Pages())});
  }

  std::string dir;
  bench::AcquireWorld world;
  std::unique_ptr<acquire::TwainConnection> connection;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

void BM_ScanPagesAgainstScanimage(benchmark::State& state) {
  World& w = TheWorld();
  bench::PairedRuns runs({
      {"scan", [] {}, [&w] { return w.Scan(); }},
      {"scanimage", [] {}, [&w] { return w.Scanimage(); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a scan failed");
      return;
    }
    state.SetIterationTime(runs.Of("scan").back().seconds);
  }
  state.counters["pages"] = Pages();
  runs.Report(std::to_string(Pages()) + " A4 colour pages at 300 dpi to JPEG / scanimage --batch",
              "scan", "scanimage", "<= 1.3x");
}
BENCHMARK(BM_ScanPagesAgainstScanimage)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace
