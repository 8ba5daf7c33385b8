// The editor's preview copies and settings documents.
//
// GetScaledMiss: a 24 MP (6000 x 4000) 24-bit photograph scaled to 1600 x 1067 by a new
// factory (a cache miss), beside `vips resize` (Debian libvips-tools) reducing the same
// picture, read from an uncompressed TIFF, to the same size on 1 and 8 threads (VipsStartup:
// what the command costs on a 2 x 2 picture, to be taken off its figures). Goal: the miss at
// most the vips figure. GetScaledHit: the same size served from the cache (goal <= 1 us).
// WriteAndParse: a command document of 20 parameters written and read back (goal >= 100,000
// per second).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/cached_scaled_image_factory.h"
#include "editor/document/command_document.h"
#include "imaging/photo_source.h"
#include "support/vips_command.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1067;

void GetScaledMiss(benchmark::State& state) {
  const imaging::Dib& photo = bench::PhotoSource();
  for (auto _ : state) {
    editor::CCachedScaledImageFactory factory(&photo, 2);
    const auto copy = factory.GetScaled(kWidth, kHeight, 0);
    benchmark::DoNotOptimize(copy.get());
  }
}

void GetScaledHit(benchmark::State& state) {
  const imaging::Dib& photo = bench::PhotoSource();
  editor::CCachedScaledImageFactory factory(&photo, 2);
  factory.GetScaled(kWidth, kHeight, 0);
  factory.GetScaled(800, 533, 0);  // the wanted copy second in line
  int i = 0;
  for (auto _ : state) {
    const auto copy =
        (++i & 1) ? factory.GetScaled(kWidth, kHeight, 0) : factory.GetScaled(800, 533, 0);
    benchmark::DoNotOptimize(copy.get());
  }
}

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "editor");
  return files;
}

void VipsResize(benchmark::State& state) {
  bench::VipsFiles& files = Files();
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  const imaging::Dib& photo = bench::PhotoSource();
  bench::RunVips(state,
                 {"vips", "resize", files.source.string(), files.output.string(),
                  bench::VipsRatio(double(kWidth) / photo.GetWidth()), "--vscale",
                  bench::VipsRatio(double(kHeight) / photo.GetHeight())},
                 int(state.range(0)));
}

void VipsStartup(benchmark::State& state) {
  bench::RunVipsStartup(state, Files(), {});
}

void WriteAndParse(benchmark::State& state) {
  editor::CommandDocument document;
  document.Create("Curves");
  for (int i = 0; i < 20; ++i) {
    const std::string id = "Parameter" + std::to_string(i);
    if (i % 3 == 0)
      document.SetIntParameter(id, i * 37);
    else if (i % 3 == 1)
      document.SetFloatParameter(id, i * 0.125);
    else
      document.SetStringParameter(id, "value & <text>");
  }
  std::string text;
  for (auto _ : state) {
    document.Write(&text);
    editor::CommandDocument read;
    benchmark::DoNotOptimize(read.Parse(text));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = double(text.size());
}

BENCHMARK(GetScaledMiss)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(GetScaledHit)->MeasureProcessCPUTime()->Unit(benchmark::kNanosecond);
BENCHMARK(VipsResize)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Apply(bench::VipsTiming);
BENCHMARK(VipsStartup)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Apply(bench::VipsTiming);
BENCHMARK(WriteAndParse)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
