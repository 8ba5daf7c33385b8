// Resizing a 6000 x 4000 24-bit photograph to a thumbnail (160 x 120) and to a screen-sized
// image (1920 x 1280) by each method of the library, with Qt's smooth scaling of the same
// image beside them for scale.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "imaging/resize.h"

namespace {

// A photograph-like source: smooth gradients with some texture, so that the resampler's
// shortcut for flat areas does not flatter it.
const imaging::Dib& Source() {
  static imaging::Dib dib = [] {
    imaging::Dib d;
    d.Create(6000, 4000, 24);
    unsigned seed = 12345;
    for (int y = 0; y < 4000; ++y) {
      BYTE* row = d.Row(y);
      for (int x = 0; x < 6000; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) & 15);
        row[3 * x] = BYTE((x / 24 + noise) & 255);
        row[3 * x + 1] = BYTE((y / 16 + noise) & 255);
        row[3 * x + 2] = BYTE(((x + y) / 40 + noise) & 255);
      }
    }
    return d;
  }();
  return dib;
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
  const QImage image(src.bits, src.GetWidth(), src.GetHeight(), src.GetStride(), QImage::Format_BGR888);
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
