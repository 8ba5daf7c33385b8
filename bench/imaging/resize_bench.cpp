// Resizing a 6000 x 4000 24-bit photograph to a thumbnail (160 x 120) and to a screen-sized
// image (1920 x 1280) by each method of the library, with Qt's smooth scaling of the same
// image beside them for scale. The filtered method (Lanczos3) runs on 1 and on 8 threads,
// next to the `vips resize` command (Debian libvips-tools) doing the same Lanczos3 resize of
// the same picture on 1 and 8 threads. CPU times are of the whole process (every thread);
// the vips figures count the child process's CPU time, and VipsStartup measures what the
// command costs on a 2 x 2 picture, to be taken off its figures.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "imaging/parallel.h"
#include "imaging/resize.h"
#include "photo_source.h"
#include "support/vips_command.h"

namespace {

const imaging::Dib& Source() {
  return bench::PhotoSource();
}

void Resize(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), method = int(state.range(2));
  imaging::SetWorkerThreads(int(state.range(3)));
  const imaging::Dib& src = Source();
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::ResizeDib(&src, w, h, method));
    benchmark::DoNotOptimize(out->bits);
  }
  imaging::SetWorkerThreads(0);
}

void QtSmooth(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const imaging::Dib& src = Source();
  // The same rows viewed as a QImage without copying.
  const QImage image(src.bits, src.GetWidth(), src.GetHeight(), src.GetStride(),
                     QImage::Format_BGR888);
  for (auto _ : state) {
    QImage out = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
}

// ---- the vips command ------------------------------------------------------------------

bench::VipsFiles& Files() {
  static bench::VipsFiles files(Source(), "resize");
  return files;
}

using bench::RunVips;

void VipsResize(benchmark::State& state) {
  bench::VipsFiles& files = Files();
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  const int w = int(state.range(0)), h = int(state.range(1));
  const imaging::Dib& src = Source();
  RunVips(state,
          {"vips", "resize", files.source.string(), files.output.string(),
           bench::VipsRatio(double(w) / src.GetWidth()), "--vscale",
           bench::VipsRatio(double(h) / src.GetHeight()), "--kernel", "lanczos3"},
          int(state.range(2)));
}

void VipsStartup(benchmark::State& state) {
  bench::RunVipsStartup(state, Files(), {"--kernel", "lanczos3"});
}

void Args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{160, 120}, std::pair{1920, 1280}}) {
    for (int method : {0, 1, 3}) b->Args({w, h, method, 0});
    for (int threads : {1, 8}) b->Args({w, h, imaging::kResizeFiltered, threads});
  }
  b->ArgNames({"w", "h", "method", "threads"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(1.0);
}

BENCHMARK(Resize)->MeasureProcessCPUTime()->Apply(Args);
BENCHMARK(QtSmooth)
    ->MeasureProcessCPUTime()
    ->Args({160, 120})
    ->Args({1920, 1280})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(VipsResize)
    ->MeasureProcessCPUTime()
    ->ArgsProduct({{160}, {120}, {1, 8}})
    ->ArgsProduct({{1920}, {1280}, {1, 8}})
    ->ArgNames({"w", "h", "threads"})
    ->Apply(bench::VipsTiming);
BENCHMARK(VipsStartup)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Apply(bench::VipsTiming);

}  // namespace

BENCHMARK_MAIN();
