// The editor's layer view and layers.
//
// FitRepaint: a 24 MP (6000 x 4000) 24-bit photograph fitted into a 1920 x 1080 view (zoom
// 27:100) with smooth reduction, the whole client area painted (goal <= 33 ms and at most the
// vips figure). VipsResize: `vips resize` reducing the same picture, read from an uncompressed
// TIFF, by the same ratio on 1 and 8 threads (VipsStartup: what the command costs on a 2 x 2
// picture, to be taken off its figures). ScrollStep: at 1:1 the view scrolled by 64 pixels and
// the uncovered strip painted (goal <= 16 ms). CompositeMove: a 400 x 300 masked layer moved by
// 10 pixels and composited again (goal <= 4 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>

#include "editor/layers/dib_layer_content.h"
#include "editor/layers/layers.h"
#include "editor/views/layer_view.h"
#include "imaging/photo_source.h"
#include "support/vips_command.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kFitNum = 27, kFitDen = 100;  // 6000 x 4000 -> 1620 x 1080

// A view over the photograph, never shown: painting goes into an image of the screen's form.
struct PhotoView {
  explicit PhotoView(int num, int den, bool smooth) {
    view.resize(kViewWidth, kViewHeight);
    view.SetShowScrollBars(false);
    view.SetImage(const_cast<imaging::Dib*>(&bench::PhotoSource()), false);
    view.SetZoom(num, den, false);
    view.SetSmoothReduce(smooth);
  }
  editor::CLayerView view;
  QImage screen{kViewWidth, kViewHeight, QImage::Format_RGB32};
};

void FitRepaint(benchmark::State& state) {
  PhotoView v(kFitNum, kFitDen, true);
  const RECT client{0, 0, kViewWidth, kViewHeight};
  for (auto _ : state) {
    QPainter dc(&v.screen);
    v.view.OnPaint(&dc, client);
  }
  state.counters["pixels"] = double(kViewWidth) * kViewHeight;
}

void ScrollStep(benchmark::State& state) {
  PhotoView v(1, 1, false);
  POINT centre{3000, 2000};
  v.view.CenterOn(&centre, false);
  int step = 64;
  for (auto _ : state) {
    v.view.ScrollBy(step, 0);
    // The strip the scroll uncovered.
    const RECT strip = step > 0 ? RECT{kViewWidth - step, 0, kViewWidth, kViewHeight}
                                : RECT{0, 0, -step, kViewHeight};
    QPainter dc(&v.screen);
    v.view.OnPaint(&dc, strip);
    step = -step;
  }
}

void CompositeMove(benchmark::State& state) {
  editor::CLayerView view;
  view.resize(kViewWidth, kViewHeight);
  editor::CLayerList list(&view);
  list.SetCanvasSize(kViewWidth, kViewHeight);
  imaging::Dib picture;
  picture.Create(400, 300, 24);
  std::memset(picture.bits, 0x80, std::size_t(picture.GetImageSize()));
  imaging::RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  imaging::Dib mask;
  mask.Create(400, 300, 8, 256, grey);
  for (std::int64_t i = 0; i < mask.GetImageSize(); ++i) mask.bits[i] = BYTE(i * 7);
  editor::CLayer* layer =
      list.AddLayer(new editor::DibLayerContent(&picture, &mask), nullptr, true);
  layer->SetPosition(700, 400);
  list.Composite();
  int dx = 10;
  for (auto _ : state) {
    layer->Offset(dx, 0);
    list.Composite();
    dx = -dx;
  }
}

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "layer-view");
  return files;
}

void VipsResize(benchmark::State& state) {
  bench::VipsFiles& files = Files();
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  bench::RunVips(state,
                 {"vips", "resize", files.source.string(), files.output.string(),
                  bench::VipsRatio(double(kFitNum) / kFitDen)},
                 int(state.range(0)));
}

void VipsStartup(benchmark::State& state) {
  bench::RunVipsStartup(state, Files(), {});
}

BENCHMARK(FitRepaint)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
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
BENCHMARK(ScrollStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CompositeMove)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
