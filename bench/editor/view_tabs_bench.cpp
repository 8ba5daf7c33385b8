// The image area and the preview bar of edit mode over the 24 MP (6000 x 4000) photograph.
//
// TabSwitch: the view tabs in a 1920 x 1110 window (1920 x 1080 panes under the 30-pixel
// strip), the current and the preview tab showing two states of the photograph at fit
// (27:100); one switch between them up to the pane shown repainted whole (goal <= 16 ms).
// PreviewBarZoomStep: the preview bar at 480 x 1100 (two 480 x 540 views) over the same
// photograph; one step of its zoom (alternately in and out between 1:17 and 1:16) up to both
// views repainted (goal <= 33 ms).
// QtScaledDraw: the peer, Qt's own smooth drawing of the photograph (as a QImage) at the same
// fit into a 1920 x 1080 picture: what any repaint of a pane at fit costs at the least.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "editor/views/edit_preview_bar.h"
#include "editor/views/view_tab_manager.h"
#include "imaging/photo_source.h"
#include "imaging/resize.h"

namespace {

constexpr int kPaneWidth = 1920, kPaneHeight = 1080;
constexpr int kFitNum = 27, kFitDen = 100;  // 6000 x 4000 -> 1620 x 1080

// Paints a view whole into `screen`, as the window system would after the switch.
void Repaint(editor::CEditDIBView* view, QImage& screen) {
  const QRect client(0, 0, view->width(), view->height());
  if (screen.size() != client.size()) screen = QImage(client.size(), QImage::Format_RGB32);
  QPainter dc(&screen);
  view->OnPaint(&dc, RECT{0, 0, client.width(), client.height()});
}

void TabSwitch(benchmark::State& state) {
  // The second state is a copy, as an edit of the first would be.
  auto* photo = const_cast<imaging::Dib*>(&bench::PhotoSource());
  std::unique_ptr<imaging::Dib> edited(
      imaging::CropDib(photo, RECT{0, 0, photo->GetWidth(), photo->GetHeight()}));
  if (!edited) {
    state.SkipWithError("the second state could not be made");
    return;
  }
  editor::CViewTabManager tabs;
  tabs.CreateChildren();
  tabs.resize(kPaneWidth, kPaneHeight + editor::CViewTabManager::kStripHeight);
  for (editor::CEditDIBView* pane : {tabs.GetPreviewPane(), tabs.GetCurrentStatePane()}) {
    pane->SetShowScrollBars(false);
    pane->SetSmoothReduce(true);
  }
  tabs.SetPreviewImage(photo);
  tabs.SetCurrentImage(edited.get());
  tabs.SetZoom(kFitNum, kFitDen, 0, 0);
  QImage screen;
  int tab = editor::CViewTabManager::kCurrentTab;
  for (auto _ : state) {
    tabs.SelectTab(tab, 0);
    Repaint(tabs.GetCurrentPane(), screen);
    tab = tab == editor::CViewTabManager::kCurrentTab ? editor::CViewTabManager::kPreviewTab
                                                      : editor::CViewTabManager::kCurrentTab;
  }
}

void PreviewBarZoomStep(benchmark::State& state) {
  auto* photo = const_cast<imaging::Dib*>(&bench::PhotoSource());
  editor::CEditPreviewBar bar;
  bar.resize(480, 2 * 540 + editor::CEditPreviewBar::kButtonRowHeight);
  bar.SetSmoothReduce(1);
  bar.SetBeforeImage(photo);
  bar.SetAfterImage(photo);
  bar.SetZoomLevel(0);
  QImage before, after;
  int level = 1;
  for (auto _ : state) {
    bar.SetZoomLevel(level);
    Repaint(bar.GetBeforeView(), before);
    Repaint(bar.GetAfterView(), after);
    level = 1 - level;
  }
}

void QtScaledDraw(benchmark::State& state) {
  const imaging::Dib& photo = bench::PhotoSource();
  QImage picture(photo.GetWidth(), photo.GetHeight(), QImage::Format_RGB888);
  for (int y = 0; y < photo.GetHeight(); ++y) {
    const BYTE* s = photo.RowFromTop(y);
    uchar* d = picture.scanLine(y);
    for (int x = 0; x < photo.GetWidth(); ++x)
      d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
  }
  QImage screen(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
  const QRect target((kPaneWidth - photo.GetWidth() * kFitNum / kFitDen) / 2, 0,
                     photo.GetWidth() * kFitNum / kFitDen, photo.GetHeight() * kFitNum / kFitDen);
  for (auto _ : state) {
    QPainter dc(&screen);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.fillRect(screen.rect(), Qt::gray);
    dc.drawImage(target, picture);
  }
}

BENCHMARK(TabSwitch)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(PreviewBarZoomStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(QtScaledDraw)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
