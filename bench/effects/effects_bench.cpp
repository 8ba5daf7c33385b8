// A few representative colour operations and effects on a 12-megapixel photograph-sized
// image (4000 x 3000, 24 bits).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "imaging/colour/adjust.h"
#include "imaging/colour/convolve.h"
#include "imaging/colour/filters.h"
#include "imaging/colour/levels.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/distort.h"
#include "imaging/effects/effect.h"
#include "imaging/effects/more_effects.h"

namespace {

using imaging::Dib;

// The picture is built by the lambda on the first call and kept until exit, so the benchmarks
// share one read-only source and their figures compare like with like.
const Dib& Picture() {
  static const std::unique_ptr<Dib> picture = [] {
    auto dib = std::make_unique<Dib>();
    dib->Create(4000, 3000, 24);
    for (int row = 0; row < 3000; ++row) {
      BYTE* p = dib->Row(row);
      for (int x = 0; x < 4000; ++x, p += 3) {
        // The sine stays within 28 to 228, so the cast to BYTE never wraps and this channel is a
        // smooth wave.
        p[0] = BYTE(128 + 100 * std::sin(x * 0.01));
        // A ramp that wraps at 256: x = 36, row = 2 gives 258, stored as 2, so neighbouring pixels
        // can differ sharply.
        p[1] = BYTE((x * 7 + row * 3) & 0xFF);
        // A checkerboard of 40-pixel squares: x = 40, row = 0 sums to 1 and gives 220, while x =
        // 40, row = 40 sums to 2 and gives 30.
        p[2] = BYTE(((x / 40 + row / 40) % 2) ? 220 : 30);
      }
    }
    return dib;
  }();
  return *picture;
}

// `op` takes the source and must return a new Dib that the caller owns, or null on failure.
template <typename Op>
void Run(benchmark::State& state, Op op) {
  // Fetched before the loop, so that building the picture is not timed.
  const Dib& picture = Picture();
  for (auto _ : state) {
    // The result is freed at the end of each pass, so the timing includes its release as well as
    // the operation.
    std::unique_ptr<Dib> out(op(&picture));
    benchmark::DoNotOptimize(out.get());
    if (!out) state.SkipWithError("operation failed");
  }
  // 12000000 is 4000 x 3000, making the reported rate pixels per second; it has to change together
  // with the size in Picture.
  state.SetItemsProcessed(state.iterations() * 12000000);
}

void BM_GaussianBlurRadius10(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::GaussianBlurDib(d, 10); });
}
void BM_ConvolveGauss5x5(benchmark::State& s) {
  // The preset is filled once, outside the timing. Capturing it by reference works because Run
  // returns before `p` goes out of scope.
  imaging::ConvolutionPreset p;
  imaging::GaussPreset5(&p);
  Run(s, [&](const Dib* d) { return imaging::ConvolveDib(d, p); });
}
void BM_OilPaintRadius2(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::OilPaintDib(d, 2, 20, 2); });
}
void BM_HslAdjust(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::HslAdjustDib(d, 20, 10, -5); });
}
void BM_LevelsContrast(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::LevelsDib(d, {10, 240, 30, 5, 1.2}); });
}
void BM_Despeckle(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::DespeckleDib(d); });
}
void BM_Swirl(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::SwirlDib(d, 500, 500, 600, 100, 6, 1, 1, 1, 0); });
}
void BM_MotionBlurLength20(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::MotionBlurDib(d, 30, 20); });
}
void BM_UnsharpMask(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::UnsharpMaskDib(d, 100, 3, 10); });
}
void BM_RadialBlur(benchmark::State& s) {
  Run(s, [](const Dib* d) { return imaging::RadialBlurDib(d, 500, 500, 10, 1); });
}

// CPU time is summed over all the process's threads, while wall time decides the iteration count
// and the pixel rate, so a multithreaded operation shows its real gain.
BENCHMARK(BM_GaussianBlurRadius10)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ConvolveGauss5x5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OilPaintRadius2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_HslAdjust)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelsContrast)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Despeckle)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Swirl)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlurLength20)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UnsharpMask)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RadialBlur)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main, which runs the
// benchmarks registered above during static initialisation.
BENCHMARK_MAIN();
