// The editor's edit view showing a filter's preview.
//
// ResultRepaint: a 1920 x 1080 edit view at fit (27:100) over the 24 MP (6000 x 4000)
// photograph, showing a preview computed on the scaled-down visible part (1620 x 1080, as
// the edit manager renders it at fit), the whole client area painted (goal <= 16 ms).
// PlainRepaint: the layer view's own repaint of the plain image at the same zoom with smooth
// reduction, as the viewer sets its panes (goal: ResultRepaint <= PlainRepaint + 2 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "editor/views/edit_dib_view.h"
#include "imaging/photo_source.h"
#include "imaging/resize.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kFitNum = 27, kFitDen = 100;  // 6000 x 4000 -> 1620 x 1080

template <class View>
void SetUp(View& view) {
  view.resize(kViewWidth, kViewHeight);
  view.SetShowScrollBars(false);
  view.SetImage(const_cast<imaging::Dib*>(&bench::PhotoSource()), false);
  view.SetZoom(kFitNum, kFitDen, false);
  view.SetSmoothReduce(true);
}

void PlainRepaint(benchmark::State& state) {
  editor::CLayerView view;
  SetUp(view);
  QImage screen(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const RECT client{0, 0, kViewWidth, kViewHeight};
  for (auto _ : state) {
    QPainter dc(&screen);
    view.OnPaint(&dc, client);
  }
}

void ResultRepaint(benchmark::State& state) {
  editor::CEditDIBView view;
  SetUp(view);
  // The preview of the visible part, computed on the copy scaled to the view's zoom.
  const imaging::Dib& photo = bench::PhotoSource();
  std::unique_ptr<imaging::Dib> preview(
      imaging::ResizeDib(&photo, photo.GetWidth() * kFitNum / kFitDen,
                         photo.GetHeight() * kFitNum / kFitDen, imaging::kResizeNearest));
  if (!preview) {
    state.SkipWithError("the preview could not be made");
    return;
  }
  view.SetResultRatio(kFitNum, kFitDen);
  view.SetResultScale(1.0, 1.0);
  view.SetResultImage(preview.get(), 1, 1, 0, 0);
  QImage screen(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const RECT client{0, 0, kViewWidth, kViewHeight};
  for (auto _ : state) {
    QPainter dc(&screen);
    view.OnPaint(&dc, client);
  }
}

BENCHMARK(PlainRepaint)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(ResultRepaint)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
