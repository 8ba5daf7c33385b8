// Acquiring PICORA_BENCH_FILES (default 300) JPEGs of 4 MiB from a camera card on a tmpfs
// (/dev/shm) into a folder on the disk, catalogued as the window's list catalogues them,
// auto-rotate off: through the card-reader controller (the card listed, every picture copied
// whole under a temporary name, registered, catalogued) and through the bundled camera
// plug-in serving the same card on libgphoto2's "disk:" port, against `cp -r` of the card's
// picture folder in the same run: PICORA_BENCH_ROUNDS rounds (default 6) of the three, in an
// order rotated every round. Each run writes into a new folder; the last one is removed,
// untimed, and the disk's writeback finished (sync) before the next. The ratios by the wall
// clock and by CPU time (the program's whole process against cp's) are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_camera.h"
#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/wizard/acquire_copy_thread.h"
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
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 3
#endif
constexpr std::size_t kFileBytes = std::size_t(4) << 20;

int Count() {
  const char* value = std::getenv("PICORA_BENCH_FILES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 300;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : PICORA_BENCH_ITERATIONS * 2;
}

// Nothing is shown while the engine runs.
class QuietObserver : public acquire::AcquireCopyObserver {
 public:
  bool IsCancelRequested() override { return false; }
};

struct World {
  World() {
    dir = bench::BenchDir("picora-acquire-copy");
    // The card: a tmpfs folder of its own.
    char card[] = "/dev/shm/picora-bench-card-XXXXXX";
    if (!::mkdtemp(card)) {
      std::fprintf(stderr, "no tmpfs at /dev/shm for the card\n");
      std::abort();
    }
    cardRoot = card;
    // The world itself is never destroyed; the card's gigabyte of memory goes with the run.
    static const struct CardRemover {
      const fs::path& root;
      ~CardRemover() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
      }
    } remover{cardRoot};
    pictures = cardRoot / "DCIM" / "100PHOTO";
    fs::create_directories(pictures);
    // One photograph padded to 4 MiB after its end marker, under every camera name.
    const std::string first = (pictures / "PICT0001.JPG").string();
    bench::WritePhotoJpeg(first, 2400, 1800, 1, 16);
    if (fs::file_size(first) < kFileBytes) fs::resize_file(first, kFileBytes);
    for (int i = 2; i <= Count(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "PICT%04d.JPG", i);
      fs::copy_file(first, pictures / name, fs::copy_options::overwrite_existing);
    }
    setenv("PICORA_CAMERA_PORT", ("disk:" + cardRoot.string()).c_str(), 1);

    world.Start(dir + "/catalog/");
    camera = world.manager->FindCameraPlugIn("Directory Browse", &model);
    if (!camera) {
      std::fprintf(stderr, "the camera plug-in is not beside the benchmark\n");
      std::abort();
    }
    options = std::make_unique<app::COptions>("Software\\PicoraBench\\AcquireCopy");
    // Untimed: one run of each, so that no variant pays for the first page faults, the
    // plug-in's driver loading or the catalog's first files.
    Clean();
    if (Card().seconds < 0) Fail("the card's copy");
    Clean();
    if (Camera().seconds < 0) Fail("the camera's copy");
    Clean();
  }
  // A new destination for the next run; the last one goes, and its bytes reach the disk.
  void Clean() {
    std::error_code ec;
    if (!target.empty()) fs::remove_all(target, ec);
    target = fs::path(dir) / ("dest-" + std::to_string(++runs));
    fs::create_directories(target);
    ::sync();
  }
  acquire::AcquireCopyRecord Record(acquire::CAcquireFLController& controller) {
    acquire::AcquireCopyRecord record;
    record.controller = &controller;
    record.hub = world.hub.get();
    record.options = options.get();
    record.destination = target.string();
    record.rotate = false;
    return record;
  }
  bool Whole(const acquire::AcquireCopyOutcome& outcome) {
    const int files = int(std::distance(fs::directory_iterator(target), fs::directory_iterator()));
    if (!outcome.anyFailed && int(outcome.newItems.size()) == Count() && files == Count())
      return true;
    lastError = outcome.failedFiles + " (" + std::to_string(outcome.newItems.size()) +
                " registered, " + std::to_string(files) + " files)";
    return false;
  }
  [[noreturn]] void Fail(const char* what) const {
    std::fprintf(stderr, "%s failed: %s\n", what, lastError.c_str());
    std::error_code ignored;
    fs::remove_all(cardRoot, ignored);
    std::abort();
  }
  // From the card's listing to the last picture catalogued.
  bench::Timing Card() {
    QuietObserver observer;
    bool whole = false;
    bench::Timing timing = bench::TimeInProcess([&] {
      acquire::CAcquireFLControllerMSD controller(world.hub.get(), options.get(),
                                                  cardRoot.string());
      const acquire::AcquireCopyOutcome outcome =
          acquire::RunAcquireCopy(Record(controller), observer);
      whole = Whole(outcome);
      return true;
    });
    if (!whole) timing.seconds = -1;
    return timing;
  }
  // From the camera's connection and listing to the last picture catalogued.
  bench::Timing Camera() {
    QuietObserver observer;
    bool whole = false;
    bench::Timing timing = bench::TimeInProcess([&] {
      acquire::CAcquireFLControllerCamera controller(world.hub.get(), options.get());
      if (!controller.Connect(nullptr, camera, model)) return false;
      const acquire::AcquireCopyOutcome outcome =
          acquire::RunAcquireCopy(Record(controller), observer);
      whole = Whole(outcome);
      return true;
    });
    if (!whole) timing.seconds = -1;
    return timing;
  }

  std::string dir;
  fs::path cardRoot, pictures, target;
  int runs = 0;
  bench::AcquireWorld world;
  plugins::DC_PlugIn* camera = nullptr;
  int model = -1;
  std::unique_ptr<app::COptions> options;
  std::string lastError;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

void BM_AcquireFromACardAndACameraAgainstCp(benchmark::State& state) {
  World& w = TheWorld();
  bench::PairedRuns runs({
      {"card", [&w] { w.Clean(); }, [&w] { return w.Card(); }},
      {"camera", [&w] { w.Clean(); }, [&w] { return w.Camera(); }},
      {"cp -r", [&w] { w.Clean(); },
       [&w] {
         return bench::TimeChild(
             {"/bin/cp", "-r", w.pictures.string(), (w.target / "copy").string()});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a copy failed");
      return;
    }
    state.SetIterationTime(runs.Of("card").back().seconds);
  }
  state.counters["files"] = Count();
  const std::string what = "acquire of " + std::to_string(Count()) + " JPEGs of 4 MiB";
  runs.Report(what + ", card reader / cp -r", "card", "cp -r", "<= 1.3x");
  runs.Report(what + ", camera plug-in / cp -r", "camera", "cp -r", "<= 2x");
}
BENCHMARK(BM_AcquireFromACardAndACameraAgainstCp)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace
