// Convert File Format on many camera-sized JPEGs (6000 x 4000, made by ImageMagick once and
// copied) to PNG and to WebP through BatchToolConvert with one worker per hardware thread,
// against `mogrify -format png|webp` and `vips copy x.jpg x.png|x.webp` each run as that
// many parallel processes (xargs -P) on copies of the same pictures in the same run.
// Every tool does the same work: PNG at zlib level 6 with libpng's adaptive row filters (ours
// always filters so; vips's default is no filter, and ImageMagick's -quality 65 is level 6
// with adaptive filtering), WebP lossy at quality 80.
// Counters: files per second, CPU seconds of the whole run (getrusage of this process, every
// thread, and of the children it waited for: for ours the process, for the peers xargs and
// every process it started) and the peak resident memory: ours what the run added to this
// process, the peers' that of all their processes at once (sampled) and of the largest one.
// The pictures and the peers' copies are made outside the timed region.
//
// PICORA_CONVERT_BENCH_COUNT and PICORA_CONVERT_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/convert_tool.h"
#include "plugins/image/encoder_options.h"
#include "plugins/plugin_abi.h"
#include "support/load_average.h"
#include "support/process_cpu.h"

namespace {

namespace fs = std::filesystem;

batch_bench::CameraJpegs& Set() {
  static batch_bench::CameraJpegs set("CONVERT", PICORA_BENCH_DATA_DIR);
  return set;
}

constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

// The codec's options block of the format with the level the peers are given: {size, flags,
// compression, ...} for PNG, {size, flags, lossless, quality} for WebP.
plugins::EncoderOptions BenchOptions(uint32_t formatId) {
  plugins::EncoderOptions block = plugins::GetDefaultEncoderOptions(formatId);
  const std::size_t at = formatId == kPng ? 8 : 12;
  const int32_t value = formatId == kPng ? 6 : 80;
  if (block.size() >= at + sizeof value) std::memcpy(block.data() + at, &value, sizeof value);
  return block;
}

void CpuCounters(benchmark::State& state, double cpu) {
  state.counters["cpu_s"] = cpu / double(state.iterations());
  state.counters["load"] = bench::LoadAverage();
}

void RunTool(benchmark::State& state, uint32_t formatId) {
  batch_bench::Codecs();
  const std::vector<std::string>& sources = Set().Sources();
  const fs::path out = fs::path(PICORA_BENCH_DATA_DIR) / "work-tool";
  double peak = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    std::list<std::string> changed, created, removed;
    batch::BatchToolConvert tool(nullptr, &changed, &created, &removed, "");
    tool.ApplyFormat(formatId);
    tool.EncoderOptions = BenchOptions(formatId);
    tool.UseOutputFolder = 1, tool.Overwrite = 2, tool.PreserveTimeStamps = 0;
    tool.OutputFolder = out.string();
    tool.PrepareRunForPaths(sources);
    const auto work = [&tool](int index, batch::BatchRun* run) { tool.ConvertFile(index, run); };
    const double before = bench::WholeCpuSeconds();
    if (!Set().RunTool(state, tool, int(sources.size()), work, peak)) return;
    cpu += bench::WholeCpuSeconds() - before;
  }
  CpuCounters(state, cpu);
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

// A peer's run; its CPU time is its children's (the copies it works on are made in this
// process, outside that time).
void RunPeer(benchmark::State& state, const std::string& name, const std::string& perFile) {
  const double before = bench::ChildrenCpuSeconds();
  Set().RunPeer(state, name, perFile);
  CpuCounters(state, bench::ChildrenCpuSeconds() - before);
}

void BM_PeerMogrifyPng(benchmark::State& state) {
  RunPeer(state, "mogrify-png", "mogrify -limit thread 1 -quality 65 -format png {}");
}
BENCHMARK(BM_PeerMogrifyPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerVipsPng(benchmark::State& state) {
  RunPeer(state, "vips-png",
          "sh -c 'VIPS_CONCURRENCY=1 vips copy {} "
          "out/$(basename {} .jpg).png[compression=6,filter=all]'");
}
BENCHMARK(BM_PeerVipsPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrifyWebp(benchmark::State& state) {
  RunPeer(state, "mogrify-webp", "mogrify -limit thread 1 -quality 80 -format webp {}");
}
BENCHMARK(BM_PeerMogrifyWebp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerVipsWebp(benchmark::State& state) {
  RunPeer(state, "vips-webp",
          "sh -c 'VIPS_CONCURRENCY=1 vips copy {} out/$(basename {} .jpg).webp[Q=80]'");
}
BENCHMARK(BM_PeerVipsWebp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
