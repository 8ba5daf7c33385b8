// Rotate/Flip on many camera-sized JPEGs (made by ImageMagick once and copied) through
// BatchToolRotate with one worker per hardware thread: a quarter turn on pictures of whole
// blocks (the lossless route) against `jpegtran -rotate 90 -perfect`, and on pictures with
// partial blocks (written again) against `mogrify -rotate 90`, each peer run as that many
// parallel processes (xargs -P) on copies of the same pictures in the same run.
// Counter: files per second.
//
// PICORA_ROTATE_BENCH_COUNT makes the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/rotate_tool.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWholeBlocks = "4000x3008";
constexpr const char* kPartialBlocks = "3999x2999";

using batch_bench::Codecs;
using batch_bench::Workers;

// The source pictures of one size, made once.
const std::vector<std::string>& Sources(const std::string& size) {
  static batch_bench::CameraJpegs whole("ROTATE", PICORA_BENCH_DATA_DIR, kWholeBlocks);
  static batch_bench::CameraJpegs partial("ROTATE", PICORA_BENCH_DATA_DIR, kPartialBlocks);
  return (size == kWholeBlocks ? whole : partial).Sources();
}

int Count() {
  return int(Sources(kWholeBlocks).size());
}

void RunTool(benchmark::State& state, const std::string& size) {
  Codecs();
  const std::vector<std::string>& sources = Sources(size);
  const fs::path out = fs::path(PICORA_BENCH_DATA_DIR) / "work-tool";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    std::list<std::string> changed, created, removed;
    batch::BatchToolRotate tool(nullptr, &changed, &created, &removed, "");
    tool.ApplyToAll = 1, tool.CurrentOperation = 3, tool.ForceLossless = 0;
    tool.FileOutput = 2, tool.Overwrite = batch::kOverwriteReplace, tool.SaveLastModified = 0;
    tool.OutputFolder = out.string();
    tool.PrepareRunForPaths(sources);
    batch::BatchRun run(int(sources.size()), Workers(), batch::DefaultMemoryBudget());
    run.Start([&](int index) { tool.RotateFile(index, &run); }, nullptr, nullptr);
    run.Wait();
    tool.CollectResultLines();
    if (!tool.ResultLines.empty() || int(created.size() + changed.size()) != Count()) {
      state.SkipWithError(tool.ResultLines.empty() ? "files missing" : tool.ResultLines[0].c_str());
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["workers"] = Workers();
  fs::remove_all(out);
}

// A peer command run over copies of the pictures as N parallel processes.
void RunPeer(benchmark::State& state, const std::string& size, const std::string& name,
             const std::string& perFile) {
  const std::vector<std::string>& sources = Sources(size);
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / ("rotate-work-" + name);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    for (const std::string& source : sources)
      fs::copy_file(source, folder / fs::path(source).filename());
    state.ResumeTiming();
    const std::string command = "cd '" + folder.string() + "' && ls *.jpg | xargs -P " +
                                std::to_string(Workers()) + " -I{} " + perFile;
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("the " + name + " command failed").c_str());
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(folder);
}

void BM_RotateLossless(benchmark::State& state) {
  RunTool(state, kWholeBlocks);
}
BENCHMARK(BM_RotateLossless)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerJpegtran(benchmark::State& state) {
  RunPeer(state, kWholeBlocks, "jpegtran",
          "jpegtran -rotate 90 -perfect -copy all -outfile out/{} {}");
}
BENCHMARK(BM_PeerJpegtran)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_RotateReencoded(benchmark::State& state) {
  RunTool(state, kPartialBlocks);
}
BENCHMARK(BM_RotateReencoded)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrify(benchmark::State& state) {
  RunPeer(state, kPartialBlocks, "mogrify", "mogrify -limit thread 1 -rotate 90 {}");
}
BENCHMARK(BM_PeerMogrify)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
