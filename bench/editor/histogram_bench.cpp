// The histogram graph's counting and painting.
//
// Compute24: HistogramData::Compute of a 24 MP (6000 x 4000) 24-bit photograph, beside
// ImageMagick counting the same picture (`convert photo.ppm -format %c histogram:info:`,
// read from a PPM written once per run). Goal: at most a quarter of the convert figure and
// at most 40 ms. Compute64: the same photograph at 16 bits per channel (goal <= 80 ms).
// Repaint: one off-screen paint of a 258 x 110 graph of all four channels, shaded
// (goal <= 2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "editor/controls/histogram_graph.h"
#include "imaging/histogram_data.h"
#include "imaging/photo_source.h"
#include "support/vips_command.h"

namespace {

void Compute24(benchmark::State& state) {
  const imaging::Dib& photo = bench::PhotoSource();
  imaging::HistogramData data;
  for (auto _ : state) benchmark::DoNotOptimize(data.Compute(&photo));
}

void Compute64(benchmark::State& state) {
  static const std::unique_ptr<imaging::Dib> wide(bench::PhotoSource().ConvertRgb24To64());
  imaging::HistogramData data;
  for (auto _ : state) benchmark::DoNotOptimize(data.Compute(wide.get()));
}

void ConvertHistogram(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("picora-histogram-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path ppm = folder / "photo.ppm";
  bench::VipsFiles::WritePpm(ppm, bench::PhotoSource());
  for (auto _ : state) {
    if (bench::VipsFiles::Run({"sh", "-c",
                               "exec convert \"$0\" -format %c histogram:info: >/dev/null",
                               ppm.string()}) != 0) {
      state.SkipWithError("ImageMagick's convert is missing or failed");
      break;
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void Repaint(benchmark::State& state) {
  editor::CHistogramGraph graph;
  graph.resize(258, 110);
  graph.SetImage(&bench::PhotoSource());
  graph.SetChannels(3, 1, 1, 1, 1, nullptr, 1);
  for (auto _ : state) benchmark::DoNotOptimize(graph.Render());
}

BENCHMARK(Compute24)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compute64)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertHistogram)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(Repaint)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
