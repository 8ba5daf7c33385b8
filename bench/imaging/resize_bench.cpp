// Resizing a 6000 x 4000 24-bit photograph to a thumbnail (160 x 120) and to a screen-sized
// image (1920 x 1280) by each method of the library, with Qt's smooth scaling of the same
// image beside them for scale.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "imaging/resize.h"
#include "photo_source.h"

namespace {

const imaging::Dib& Source() {
  return bench::PhotoSource();
}

void Resize(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), method = int(state.range(2));
  const imaging::Dib& src = Source();
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::ResizeDib(&src, w, h, method));
    benchmark::DoNotOptimize(out->bits);
  }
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

void Args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{160, 120}, std::pair{1920, 1280}})
    for (int method : {0, 1, 2, 3}) b->Args({w, h, method});
  b->ArgNames({"w", "h", "method"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Resize)->Apply(Args);
BENCHMARK(QtSmooth)
    ->Args({160, 120})
    ->Args({1920, 1280})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
