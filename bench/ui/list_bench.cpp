// Painting and scrolling an owner-data list of 100,000 items against one of 100: the
// list asks only for the items it shows, so the two should cost the same per page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <string>

#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace {

// The owner: answers every text from the index, as a controller answers from its items.
class Owner : public ui::Wnd {
 public:
  explicit Owner(int count, int view) {
    list = new ui::ListCtrl(this);
    list->SetOwnerData(true);
    list->SetView(view);
    list->InsertColumn(0, "名稱", ui::LVCFMT_LEFT, 200);
    list->InsertColumn(1, "大小", ui::LVCFMT_RIGHT, 100);
    list->InsertColumn(2, "日期", ui::LVCFMT_LEFT, 150);
    list->SetItemCount(count);
    list->setGeometry(0, 0, 800, 600);
    resize(800, 600);
  }
  bool OnControlNotify(UINT, int code, ui::NotifyHeader* h, LRESULT*) override {
    if (code == ui::LVN_GETDISPINFO) {
      auto* di = static_cast<ui::LVDISPINFO*>(h);
      ++asked;
      di->text = di->iSubItem == 0   ? "IMG_" + std::to_string(di->iItem) + ".JPG"
                 : di->iSubItem == 1 ? std::to_string(di->iItem * 37 % 9000) + " KB"
                                     : "2004/02/29 13:45";
    }
    return true;
  }
  ui::ListCtrl* list;
  long asked = 0;
};

void Paint(ui::ListCtrl* list, QImage& target) {
  QPainter p(&target);
  list->render(&p);
}

// One full repaint of the visible page.
void BM_PaintPage(benchmark::State& state) {
  Owner owner(int(state.range(0)), int(state.range(1)));
  QImage target(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) Paint(owner.list, target);
  state.counters["asked_per_paint"] =
      benchmark::Counter(double(owner.asked) / double(state.iterations()));
}
BENCHMARK(BM_PaintPage)
    ->MeasureProcessCPUTime()
    ->Args({100, ui::LVS_REPORT})
    ->Args({100000, ui::LVS_REPORT})
    ->Args({100000, ui::LVS_ICON})
    ->Unit(benchmark::kMicrosecond);

// Scrolling a page down and painting, through the whole list and round again.
void BM_ScrollAndPaint(benchmark::State& state) {
  Owner owner(int(state.range(0)), ui::LVS_REPORT);
  QImage target(800, 600, QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = owner.list->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    Paint(owner.list, target);
  }
  state.counters["asked_per_page"] =
      benchmark::Counter(double(owner.asked) / double(state.iterations()));
}
BENCHMARK(BM_ScrollAndPaint)
    ->MeasureProcessCPUTime()
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Selecting a range with Shift in the big list (state bits of every item touched once).
void BM_SelectRange(benchmark::State& state) {
  Owner owner(100000, ui::LVS_REPORT);
  for (auto _ : state) {
    owner.list->SetItemState(-1, 0, ui::LVIS_SELECTED);
    owner.list->SetItemState(-1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }
}
BENCHMARK(BM_SelectRange)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
