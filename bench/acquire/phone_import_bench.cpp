// The phone-folder import: PICORA_BENCH_FILES (default 1,000) JPEGs of about 3 MB copied by
// the import job (listing, copies under temporary names, size checks, the record of every
// file in the registry) from a phone folder into an empty destination, against `cp -r` of the
// same folder in the same run; then a second import of a folder of PICORA_BENCH_KNOWN
// (default 10,000) pictures taken before, where nothing is new (goal: at most 1 s), against
// `find -printf` listing that folder with each file's time and size. PICORA_BENCH_ROUNDS
// rounds (default 6) in an order rotated every round; wall time and CPU time (this whole
// process against the child's) are printed at the end. The inputs are made before the timing.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "acquire/phone/mobile_phone_job.h"
#include "acquire_world.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/registry/reg_key.h"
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

int EnvCount(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : fallback;
}
int Files() {
  return EnvCount("PICORA_BENCH_FILES", 1000);
}
int Known() {
  return EnvCount("PICORA_BENCH_KNOWN", 10000);
}
int Rounds() {
  return EnvCount("PICORA_BENCH_ROUNDS", PICORA_BENCH_ITERATIONS * 2);
}

constexpr const char* kAppKey = "Software\\PicoraBench\\Phone";
constexpr const char* kKnownKey = "Software\\PicoraBench\\PhoneKnown";

struct PassSink : acquire::MobilePhoneCopySink {
  std::mutex lock;
  std::condition_variable done;
  bool passed = false;
  void ItemCopied(int) override {}
  void PassDone() override {
    std::lock_guard guard(lock);
    passed = true;
    done.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock);
    done.wait(guard, [&] { return passed; });
  }
};

struct World {
  World() {
    dir = bench::BenchDir("picora-phone-import");
    photos = fs::path(dir) / "photos";
    known = fs::path(dir) / "known";
    // One photograph-like JPEG of about 3 MB; every file is that picture with a comment of
    // its own after the start marker, so each has its own bytes.
    const fs::path base = fs::path(dir) / "base.jpg";
    bench::WritePhotoJpeg(base.string(), 3600, 2700, 1, 8);
    std::ifstream in(base, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    baseSize = bytes.size();
    fs::create_directories(photos / "DCIM" / "Camera");
    for (int i = 0; i < Files(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "DCIM/Camera/IMG_%05d.JPG", i);
      std::ofstream out(photos / name, std::ios::binary);
      const std::string comment = "picture " + std::to_string(i);
      out.write(bytes.data(), 2);
      const unsigned length = unsigned(comment.size() + 2);
      out.put(char(0xFF)).put(char(0xFE)).put(char(length >> 8)).put(char(length & 0xFF));
      out.write(comment.data(), std::streamsize(comment.size()));
      out.write(bytes.data() + 2, std::streamsize(bytes.size() - 2));
    }
    // The folder of many small pictures, as a phone's camera folder holds them.
    fs::create_directories(known / "DCIM" / "Camera");
    for (int i = 0; i < Known(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "DCIM/Camera/IMG_%05d.JPG", i);
      std::ofstream(known / name, std::ios::binary).write(bytes.data(), 4096);
    }

    world.Start(dir + "/catalog/");

    // The known folder's files are taken once, untimed.
    const fs::path taken = fs::path(dir) / "taken";
    fs::create_directories(taken);
    if (Import(known, taken, kKnownKey) != Known()) {
      std::fprintf(stderr, "the first import of the known folder did not take every file\n");
      std::abort();
    }
    fs::remove_all(taken);
  }

  // One import as the wizard runs it, the record committed: the number of files copied.
  int Import(const fs::path& source, const fs::path& destination, const char* key = kAppKey) {
    PassSink sink;
    int copied = -1;
    {
      acquire::MobilePhoneImportJob job(key, world.hub.get());
      job.Settings().sourceFolder = source.string();
      job.Settings().destinationFolder = destination.string();
      job.Settings().removePhotos = 0;
      job.PrepareTarget(false);
      job.ScanAll();
      job.StartCopy(&sink);
      sink.Wait();
      job.Pause();
      copied = job.GetCopiedCount();
      if (!job.GetFailedItems().empty()) copied = -1;
    }
    return copied;
  }

  void Forget() {
    foundation::DeleteRegistryTree(
        platform::HKEY_CURRENT_USER,
        (std::string(kAppKey) + "\\" + acquire::kMobilePhoneKey).c_str());
  }
  void EmptyDestination() {
    fs::remove_all(destination);
    fs::create_directories(destination);
  }

  std::string dir;
  fs::path photos, known;
  fs::path destination = fs::path(bench::BenchDir("picora-phone-import")) / "dest";
  fs::path cpDestination = fs::path(bench::BenchDir("picora-phone-import")) / "cp";
  std::size_t baseSize = 0;
  bench::AcquireWorld world;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

void BM_PhoneImportAgainstCp(benchmark::State& state) {
  World& w = TheWorld();
  bench::PairedRuns runs({
      {"import",
       [&w] {
         // Nothing taken before: every file is new.
         w.Forget();
         w.EmptyDestination();
       },
       [&w] {
         int copied = -1;
         bench::Timing t = bench::TimeInProcess([&] {
           copied = w.Import(w.photos, w.destination);
           return copied == Files();
         });
         return t;
       }},
      {"cp", [&w] { fs::remove_all(w.cpDestination); },
       [&w] {
         return bench::TimeChild({"/bin/cp", "-r", w.photos.string(), w.cpDestination.string()});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(runs.Of("import").back().seconds);
  }
  state.counters["files"] = Files();
  runs.Report("import of " + std::to_string(Files()) + " JPEGs of " +
                  std::to_string(w.baseSize / 1024) + " KB / cp -r",
              "import", "cp", "<= 1.3x");
}
BENCHMARK(BM_PhoneImportAgainstCp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

void BM_PhoneImportNothingNew(benchmark::State& state) {
  World& w = TheWorld();
  const fs::path destination = fs::path(w.dir) / "nothing-new";
  bench::PairedRuns runs({
      {"import", [&] { fs::create_directories(destination); },
       [&] {
         return bench::TimeInProcess(
             [&] { return w.Import(w.known, destination, kKnownKey) == 0; });
       }},
      {"find", [] {},
       [&w] {
         return bench::TimeChild({"/usr/bin/find", w.known.string(), "-type", "f", "-fprintf",
                                  "/dev/null", "%P %T@ %s\\n"});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(runs.Of("import").back().seconds);
  }
  state.counters["files"] = Known();
  runs.Report("second import of " + std::to_string(Known()) +
                  " pictures with nothing new (goal <= 1 s) / find -printf",
              "import", "find", nullptr);
}
BENCHMARK(BM_PhoneImportNothingNew)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace
