// Convert File Format on many camera-sized JPEGs (6000 x 4000, made by ImageMagick once and
// copied) to PNG and to WebP through BatchToolConvert with one worker per hardware thread,
// against `mogrify -format png|webp` and `vips copy x.jpg x.png|x.webp` each run as that
// many parallel processes (xargs -P) on copies of the same pictures in the same run.
// Counters: files per second and the peak resident memory the run added.
//
// PICORA_CONVERT_BENCH_COUNT and PICORA_CONVERT_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/convert_tool.h"
#include "plugins/plugin_abi.h"

namespace {

namespace fs = std::filesystem;

batch_bench::CameraJpegs& Set() {
  static batch_bench::CameraJpegs set("CONVERT", PICORA_BENCH_DATA_DIR);
  return set;
}

constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

void RunTool(benchmark::State& state, uint32_t formatId) {
  batch_bench::Codecs();
  const std::vector<std::string>& sources = Set().Sources();
  const fs::path out = fs::path(PICORA_BENCH_DATA_DIR) / "work-tool";
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    std::list<std::string> changed, created, removed;
    batch::BatchToolConvert tool(nullptr, &changed, &created, &removed, "");
    tool.ApplyFormat(formatId);
    tool.UseOutputFolder = 1, tool.Overwrite = 2, tool.PreserveTimeStamps = 0;
    tool.OutputFolder = out.string();
    tool.PrepareRunForPaths(sources);
    const auto work = [&tool](int index, batch::BatchRun* run) { tool.ConvertFile(index, run); };
    if (!Set().RunTool(state, tool, int(sources.size()), work, peak)) return;
  }
  Set().SetFilesPerSecond(state);
  state.counters["workers"] = batch_bench::Workers();
  state.counters["peak_rss_mb"] = peak / 1e6;
  fs::remove_all(out);
}

void BM_ConvertToPng(benchmark::State& state) {
  RunTool(state, kPng);
}
BENCHMARK(BM_ConvertToPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ConvertToWebp(benchmark::State& state) {
  RunTool(state, kWebp);
}
BENCHMARK(BM_ConvertToWebp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrifyPng(benchmark::State& state) {
  Set().RunPeer(state, "mogrify-png", "mogrify -limit thread 1 -format png {}");
}
BENCHMARK(BM_PeerMogrifyPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerVipsPng(benchmark::State& state) {
  Set().RunPeer(state, "vips-png",
                "sh -c 'VIPS_CONCURRENCY=1 vips copy {} out/$(basename {} .jpg).png'");
}
BENCHMARK(BM_PeerVipsPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrifyWebp(benchmark::State& state) {
  Set().RunPeer(state, "mogrify-webp", "mogrify -limit thread 1 -format webp {}");
}
BENCHMARK(BM_PeerMogrifyWebp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerVipsWebp(benchmark::State& state) {
  Set().RunPeer(state, "vips-webp",
                "sh -c 'VIPS_CONCURRENCY=1 vips copy {} out/$(basename {} .jpg).webp'");
}
BENCHMARK(BM_PeerVipsWebp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
