// Copying PICORA_BENCH_FILES (default 1,000) JPEGs of 1 MiB into an empty folder through the
// hub: with the progress window (its callback pumps the window's events for every file and
// every chunk), against the same copy with no callback at all, and against `cp -r` of the
// folder in the same run. The source is read and copied once first (warm cache); the target
// folder is emptied before each run, untimed. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
#include "support/photo_jpeg.h"
#include "support/timed_runs.h"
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
    if (!Copy(false)) std::abort();
  }
  void EmptyTarget() {
    fs::remove_all(target);
    fs::create_directories(target);
    ::sync();
  }
  // The hub's copy of every source file into the target, with or without the window.
  bool Copy(bool withProgress) {
    FileOperationRequest request;
    request.operation = FileOperationKind::Copy;
    request.ownerWindow = owner->GetSafeHwnd();
    for (const auto& entry : fs::directory_iterator(source))
      request.items.push_back(hub->LookupItem(entry.path().string()));
    request.targetFolder = hub->GetFolder(target.string(), nullptr, {});
    int result = -1;
    const bool copied = hub->ExecuteFileOperation(&request, nullptr, withProgress, &result);
    // The copy's change notices are handled by the event loop: inside the window's pumps,
    // or afterwards without a window. Both variants pay for them here, not the next run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return copied &&
           int(std::distance(fs::directory_iterator(target), fs::directory_iterator())) == Count();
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

// CPU time of the whole process, the kernel's copying included: less disturbed by other
// programs' disk traffic than the wall clock.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The copy with the window and the bare copy run in pairs, their order swapped every pair:
// the page cache and the disk's writeback drift over a run by more than the window costs, and
// pairing spreads that drift over both. Each variant's mean is kept for the report; the
// benchmark's own time is the window's.
void BM_CopyWithProgressWindowAgainstBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  World& w = TheWorld();
  double window = 0, bare = 0;
  int pairs = 0;
  double windowCpu = 0, bareCpu = 0;
  auto timed = [&](bool withProgress, double& total) {
    w.EmptyTarget();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    if (!w.Copy(withProgress)) return -1.0;
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    total += s;
    (withProgress ? windowCpu : bareCpu) += ProcessCpuSeconds() - cpuStart;
    return s;
  };
  for (auto _ : state) {
    const bool windowFirst = pairs % 2 == 0;
    double windowSeconds = timed(windowFirst, windowFirst ? window : bare);
    double other = timed(!windowFirst, windowFirst ? bare : window);
    if (!windowFirst) std::swap(windowSeconds, other);
    if (windowSeconds < 0 || other < 0) {
      state.SkipWithError("the copy failed");
      break;
    }
    state.SetIterationTime(windowSeconds);
    ++pairs;
  }
  if (pairs > 0) {
    bench::MeanSeconds()["window"] = window / pairs;
    bench::MeanSeconds()["bare"] = bare / pairs;
    bench::MeanSeconds()["window cpu"] = windowCpu / pairs;
    bench::MeanSeconds()["bare cpu"] = bareCpu / pairs;
  }
  state.counters["files"] = Count();
}
BENCHMARK(BM_CopyWithProgressWindowAgainstBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2 * PICORA_BENCH_ITERATIONS);

void BM_Peer_CpR(benchmark::State& state) {
  World& w = TheWorld();
  const fs::path into = w.target / "copy";
  const std::string command = "cp -r '" + w.source.string() + "' '" + into.string() + "'";
  bench::TimeRuns(
      state, "cp", [&] { return std::system(command.c_str()) == 0; }, [&] { w.EmptyTarget(); });
}
BENCHMARK(BM_Peer_CpR)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

struct Report {
  // The means are made before this report, so they are still there when it prints.
  Report() { bench::MeanSeconds(); }
  ~Report() {
    auto& s = bench::MeanSeconds();
    if (s.count("window") && s.count("bare") && s["bare"] > 0)
      std::printf("copy of %d files, progress window / no callback: %.3f\n", Count(),
                  s["window"] / s["bare"]);
    if (s.count("window cpu") && s.count("bare cpu") && s["bare cpu"] > 0)
      std::printf("copy of %d files, progress window / no callback, by CPU: %.3f\n", Count(),
                  s["window cpu"] / s["bare cpu"]);
    if (s.count("window") && s.count("cp") && s["cp"] > 0)
      std::printf("copy of %d files, progress window / cp -r: %.3f\n", Count(),
                  s["window"] / s["cp"]);
  }
} g_report;

}  // namespace
