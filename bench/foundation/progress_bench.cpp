// A 6000x4000 -> 1920x1280 resize with the progress dialog's callback against the same resize
// without one: the dialog pumps the event queue at most every 15 ms, so the callback should
// cost at most a few per cent.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "../imaging/photo_source.h"
#include "foundation/controls/progress_dialog.h"
#include "imaging/resize.h"

namespace {

void BM_ResizeWithoutProgress(benchmark::State& state) {
  const imaging::Dib& source = bench::PhotoSource();
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::ResizeDib(&source, 1920, 1280, int(state.range(0))));
    benchmark::DoNotOptimize(out.get());
  }
}

void BM_ResizeWithProgressDialog(benchmark::State& state) {
  const imaging::Dib& source = bench::PhotoSource();
  QWidget owner;
  owner.show();
  foundation::ProgressDialog dialog;
  dialog.Create(&owner, 0, false);
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::ResizeDib(
        &source, 1920, 1280, int(state.range(0)), &foundation::ProgressDialog::ProgressProc,
        reinterpret_cast<imaging::DibProgressContext>(&dialog)));
    benchmark::DoNotOptimize(out.get());
  }
  dialog.Destroy();
}

// Method 0 is the area-averaging shrink, 2 the filtered resampler.
BENCHMARK(BM_ResizeWithoutProgress)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeWithProgressDialog)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
