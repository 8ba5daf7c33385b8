// Copying PICORA_BENCH_FILES (default 1,000) JPEGs of 1 MiB into an empty folder through the
// hub: with the progress window (its callback pumps the window's events for every file and
// every chunk), against the same copy with no callback at all, and against `cp -r` of the
// folder in the same run: PICORA_BENCH_ROUNDS rounds (default 6) of the three, in an order
// rotated every round. The source is read and copied once first (warm cache); the target
// folder is emptied before each run, untimed. The ratios by the wall clock and by CPU time
// (the program's whole process against cp's) are printed at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_operation_request.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/paired_runs.h"
#include "support/perf_window.h"
#include "support/photo_jpeg.h"
#include "trees/dialogs/file_operation_progress.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 3
#endif
constexpr std::size_t kFileBytes = std::size_t(1) << 20;

int Count() {
  const char* value = std::getenv("PICORA_BENCH_FILES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 1000;
}

struct World {
  World() {
    dir = bench::BenchDir("picora-trees-copy");
    source = fs::path(dir) / "source";
    target = fs::path(dir) / "target";
    fs::create_directories(source);
    // One photograph padded to 1 MiB after its end marker, written under every name.
    const std::string first = (source / "photo_0000.jpg").string();
    bench::WritePhotoJpeg(first, 1024, 768, 1, 16);
    if (fs::file_size(first) < kFileBytes) fs::resize_file(first, kFileBytes);
    for (int i = 1; i < Count(); ++i) {
      const std::string name = "photo_" + std::to_string(10000 + i).substr(1) + ".jpg";
      fs::copy_file(first, source / name, fs::copy_options::overwrite_existing);
    }
    // Warm: every byte read once before anything is timed.
    std::vector<char> buffer(kFileBytes);
    for (const auto& entry : fs::directory_iterator(source)) {
      FILE* f = std::fopen(entry.path().c_str(), "rb");
      if (!f) std::abort();
      while (std::fread(buffer.data(), 1, buffer.size(), f) > 0) {
      }
      std::fclose(f);
    }
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    trees::RegisterFileOperationProgressDlg();
    owner = std::make_unique<ui::Wnd>();
    owner->resize(400, 300);
    owner->show();
    // The first window of a process loads its style, fonts and platform code: once, untimed.
    EmptyTarget();
    FileOperationRequest warm;
    warm.operation = FileOperationKind::Copy;
    warm.ownerWindow = owner->GetSafeHwnd();
    warm.items.push_back(hub->LookupItem(first));
    warm.targetFolder = hub->GetFolder(target.string(), nullptr, {});
    hub->ExecuteFileOperation(&warm, nullptr, true, nullptr);
    // The first copy of a thousand files after writing the sources pays for the kernel's
    // reclaim of the pages they dirtied; one untimed whole copy keeps that off whichever
    // variant happens to run first.
    EmptyTarget();
    if (Copy(false).seconds < 0) std::abort();
  }
  void EmptyTarget() {
    fs::remove_all(target);
    fs::create_directories(target);
    ::sync();
  }
  // The hub's copy of every source file into the target, with or without the window, timed
  // from the request handed over (its items made first, as the list holds them) to the
  // change notices handled; the target's listing is checked after the clock stops.
  bench::Timing Copy(bool withProgress) {
    FileOperationRequest request;
    request.operation = FileOperationKind::Copy;
    request.ownerWindow = owner->GetSafeHwnd();
    for (const auto& entry : fs::directory_iterator(source))
      request.items.push_back(hub->LookupItem(entry.path().string()));
    request.targetFolder = hub->GetFolder(target.string(), nullptr, {});
    bench::PerfBegin();
    bench::Timing timing = bench::TimeInProcess([&] {
      int result = -1;
      const bool copied = hub->ExecuteFileOperation(&request, nullptr, withProgress, &result);
      // The copy's change notices are handled by the event loop: inside the window's pumps,
      // or afterwards without a window. Both variants pay for them here, not the next run.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      return copied;
    });
    bench::PerfEnd();
    if (int(std::distance(fs::directory_iterator(target), fs::directory_iterator())) != Count())
      timing.seconds = -1;
    return timing;
  }
  std::string dir;
  fs::path source, target;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<ui::Wnd> owner;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : PICORA_BENCH_ITERATIONS * 2;
}

// The copy with the window, the bare copy and cp -r in rounds (see paired_runs.h), the
// target emptied (untimed) before each; the benchmark's own time is the window's.
void BM_CopyWithProgressWindowAgainstBareAndCpR(benchmark::State& state) {
  World& w = TheWorld();
  const std::string into = (w.target / "copy").string();
  auto copy = [&w](bool withProgress) {
    return [&w, withProgress] { return w.Copy(withProgress); };
  };
  bench::PairedRuns runs({
      {"window", [&w] { w.EmptyTarget(); }, copy(true)},
      {"bare", [&w] { w.EmptyTarget(); }, copy(false)},
      {"cp -r", [&w] { w.EmptyTarget(); },
       [&] {
         return bench::TimeChild({"/bin/cp", "-r", w.source.string(), into});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a copy failed");
      return;
    }
    state.SetIterationTime(runs.Of("window").back().seconds);
  }
  state.counters["files"] = Count();
  const std::string what = "copy of " + std::to_string(Count()) + " files";
  runs.Report(what + ", progress window / no callback", "window", "bare", "<= 1.05x");
  runs.Report(what + ", progress window / cp -r", "window", "cp -r", "<= 1.4x");
  runs.Report(what + ", no callback / cp -r", "bare", "cp -r", nullptr);
}
BENCHMARK(BM_CopyWithProgressWindowAgainstBareAndCpR)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace
