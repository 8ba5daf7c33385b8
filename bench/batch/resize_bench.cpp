// Resize Images on many camera-sized JPEGs (6000 x 4000, made by ImageMagick once and copied)
// to 25 % at JPEG quality 90 through BatchToolResize with one worker per hardware thread,
// against `mogrify -resize 25% -quality 90` and `vips resize 0.25` each run as that many
// parallel processes (xargs -P) on copies of the same pictures in the same run. Counters:
// files per second, the peak resident memory the run added and its bound (workers x 2
// decoded pictures + 100 MB), and the time from Cancel to the end of a run.
//
// PICORA_RESIZE_BENCH_COUNT and PICORA_RESIZE_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/resize_tool.h"

namespace {

namespace fs = std::filesystem;

batch_bench::CameraJpegs& Set() {
  static batch_bench::CameraJpegs set("RESIZE", PICORA_BENCH_DATA_DIR);
  return set;
}

double DecodedBytes() {
  int w = 0, h = 0;
  std::sscanf(Set().Size().c_str(), "%dx%d", &w, &h);
  return double(w) * double(h) * 3.0;
}

void BM_BatchToolResize(benchmark::State& state) {
  batch_bench::Codecs();
  const fs::path folder = Set().CopiesFolder("tool");
  const std::vector<std::string> paths = Set().CopiesIn(folder);
  double peak = 0;
  for (auto _ : state) {
    std::list<std::string> changed, created, removed;
    batch::BatchToolResize tool(nullptr, &changed, &created, &removed, "");
    tool.Operation = 0, tool.Percent = 25, tool.FileOutput = 2, tool.Overwrite = 2;
    tool.OutputFolder = (folder / "out").string();
    tool.PrepareRunForPaths(paths);
    const auto work = [&tool](int index, batch::BatchRun* run) { tool.ResizeFile(index, run); };
    if (!Set().RunTool(state, tool, int(paths.size()), work, peak)) return;
  }
  Set().SetFilesPerSecond(state);
  state.counters["workers"] = batch_bench::Workers();
  state.counters["peak_rss_mb"] = peak / 1e6;
  state.counters["rss_bound_mb"] = (batch_bench::Workers() * 2 * DecodedBytes() + 100e6) / 1e6;
  fs::remove_all(folder);
}
BENCHMARK(BM_BatchToolResize)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrify(benchmark::State& state) {
  Set().RunPeer(state, "mogrify", "mogrify -limit thread 1 -resize 25% -quality 90 {}");
}
BENCHMARK(BM_PeerMogrify)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerVips(benchmark::State& state) {
  Set().RunPeer(state, "vips", "env VIPS_CONCURRENCY=1 vips resize {} out/{}[Q=90] 0.25");
}
BENCHMARK(BM_PeerVips)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// From Cancel, pressed once three files are done, to the end of the run.
void BM_CancelLatency(benchmark::State& state) {
  batch_bench::Codecs();
  const std::vector<std::string>& sources = Set().Sources();
  const fs::path out = fs::path(PICORA_BENCH_DATA_DIR) / "work-cancel";
  for (auto _ : state) {
    fs::remove_all(out);
    fs::create_directories(out);
    std::list<std::string> changed, created, removed;
    batch::BatchToolResize tool(nullptr, &changed, &created, &removed, "");
    tool.Operation = 0, tool.Percent = 25, tool.FileOutput = 2, tool.Overwrite = 2;
    tool.OutputFolder = out.string();
    tool.PrepareRunForPaths(sources);
    batch::BatchRun run(int(sources.size()), batch_bench::Workers(), batch::DefaultMemoryBudget());
    run.Start([&](int index) { tool.ResizeFile(index, &run); }, nullptr, nullptr);
    while (run.FinishedCount() < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto start = std::chrono::steady_clock::now();
    run.Cancel();
    run.Wait();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove_all(out);
}
BENCHMARK(BM_CancelLatency)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
