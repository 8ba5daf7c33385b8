// A 1920 x 1080 page of 100-pixel thumbnail cells drawn item by item through the painter
// (captions, shadows, borders, labels, outlines), against the peer: the same thumbnails
// drawn with plain QPainter::drawImage at the same places, without any of the rest.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "filelist/thumbnail_painter.h"
#include "imaging/dib.h"

namespace {

// Page works out once where the cells go and what each label says. Both benchmarks then walk the
// same origins over the same image, so they differ in what they draw per cell: a full DrawItem or
// a single drawImage. DrawItem gets its texts, colours, switches and picture from Source, which
// has one picture for all items. The reported time is for a whole page; divided by the counter
// "cells" it gives the time per cell.
constexpr int kPageWidth = 1920;
constexpr int kPageHeight = 1080;
constexpr int kW = 100;
constexpr int kH = 75;

// Every item shows the same kind of thumbnail; the source answers as a controller with all
// drawing options on and one caption line.
class Source : public IThumbnailInterface {
 public:
  Source() {
    imaging::Dib dib;
    dib.Create(kW, kH, 24);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) dib.SetPixel24(x, y, DWORD((x * 2) << 16 | (y * 3) << 8 | 90));
    // Source keeps this first reference until its destructor releases it.
    thumbnail_ = new imaging::SharedDib(dib);
  }
  ~Source() override { thumbnail_->Release(); }
  bool HasCaptionLines() override { return true; }
  bool HasOverlays() override { return false; }
  bool IsShortcutOverlayShown() override { return true; }
  int GetThumbCaptionLineCount(int) override { return 1; }
  bool GetThumbCaptionField(int, int, std::string& text) override {
    text = "1600 x 1200";
    return true;
  }
  int GetThumbCaptionEntryCount() override { return 1; }
  int GetThumbCaptionLineTotal() override { return 1; }
  int GetTileLineCount(int) override { return 1; }
  bool GetTileField(int, int, std::string&) override { return false; }
  int GetTileEntryCount() override { return 0; }
  int GetItemIconIndex(int) override { return -1; }
  QIcon GetItemIcon(int, bool) override { return {}; }
  imaging::SharedDib* GetItemThumbnail(int, bool) override { return Hand(); }
  imaging::SharedDib* QueryItemThumbnail(int, bool) override { return Hand(); }
  bool AreLabelsShown() override { return true; }
  bool IsDropShadowShown() override { return true; }
  bool IsThumbBorderShown() override { return true; }
  bool IsOuterBorderShown() override { return true; }
  int GetListKind() override { return 0; }
  SIZE GetItemImageSize(int) override { return {1600, 1200}; }
  COLORREF GetBackgroundColor() override { return RGB(255, 255, 255); }
  COLORREF GetFocusRectColor(int) override { return RGB(160, 160, 160); }
  COLORREF GetThumbnailColor() override { return RGB(240, 240, 240); }
  COLORREF GetInfoTextColor() override { return RGB(80, 80, 80); }
  COLORREF GetLabelTextColor() override { return RGB(0, 0, 0); }
  bool IsHighQualityScaling() override { return false; }
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

 private:
  // Adds a reference for the caller, who must release it; the picture then outlives each draw
  // because Source still holds its own.
  imaging::SharedDib* Hand() {
    thumbnail_->AddRef();
    return thumbnail_;
  }
  imaging::SharedDib* thumbnail_;
};

struct Page {
  Page() {
    QFont info, label;
    // Sizes in pixels, not points, keep the text height independent of the screen's resolution.
    info.setPixelSize(11);
    label.setPixelSize(12);
    painter.Init(&source, QFontMetrics(info).height(), info, QFontMetrics(label).height(), label,
                 1.0, nullptr);
    const SIZE item = painter.GetItemSize(kW, kH, ThumbnailPainter::kThumbnails);
    // Only cells that fit whole are kept. With an item of 120 x 150, for example, 16 fit across
    // and 7 down (7 * 150 = 1050, an eighth would end at 1200), which makes 112 cells. Both item
    // sizes must be above zero, or the loops would not end.
    for (int y = 0; y + item.cy <= kPageHeight; y += item.cy)
      for (int x = 0; x + item.cx <= kPageWidth; x += item.cx) origins.push_back(QPoint(x, y));
    // Labels run parallel to origins, one for each index. Counting from 1000 keeps the names
    // equally long for the first 9000 cells.
    for (std::size_t i = 0; i < origins.size(); ++i)
      labels.push_back("IMG_" + std::to_string(1000 + i) + ".JPG");
    cell = painter.GetCellRect(kW, kH, ThumbnailPainter::kThumbnails);
    image = QImage(kPageWidth, kPageHeight, QImage::Format_RGB32);
    // The peer's picture has the thumbnail's size and the page's own pixel format, so drawing it
    // needs neither scaling nor conversion.
    thumbnail = QImage(kW, kH, QImage::Format_RGB32);
    thumbnail.fill(QColor(200, 100, 90));
  }
  // Declared before the painter, which is given its address: members are destroyed in reverse
  // order, so the source outlives the painter.
  Source source;
  ThumbnailPainter painter;
  std::vector<QPoint> origins;
  std::vector<std::string> labels;
  RECT cell{};
  QImage image;
  QImage thumbnail;
};

// Made at the first call, not at program start, because font metrics need the GUI application
// object. Both benchmarks share it, so whichever runs first builds it, outside its timed loop.
Page& ThePage() {
  static Page page;
  return page;
}

void BM_PainterPage(benchmark::State& state) {
  Page& page = ThePage();
  for (auto _ : state) {
    // The fill is timed here and in the peer alike, so it adds the same fixed cost to both and
    // draws their ratio slightly towards 1.
    page.image.fill(Qt::white);
    QPainter p(&page.image);
    for (int i = 0; i < int(page.origins.size()); ++i) {
      const QPoint o = page.origins[std::size_t(i)];
      // Every seventh cell, from 0, 7 and 14 on, is drawn selected in a focused list, so the page
      // mixes both looks; of 112 cells that is 16.
      const UINT flags =
          (i % 7 == 0) ? ThumbnailPainter::kSelected | ThumbnailPainter::kListFocused : 0;
      // The cell rectangle is relative to the item, so its right and bottom are added to the
      // origin to get the far corner on the page.
      page.painter.DrawItem(p, ThumbnailPainter::kThumbnails, i, kW, kH, o.x(), o.y(),
                            o.x() + page.cell.right, o.y() + page.cell.bottom, flags, -1,
                            page.labels[std::size_t(i)]);
    }
  }
  state.counters["cells"] = double(page.origins.size());
}
BENCHMARK(BM_PainterPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer: nothing but the thumbnails themselves.
void BM_PeerDrawImagePage(benchmark::State& state) {
  Page& page = ThePage();
  for (auto _ : state) {
    page.image.fill(Qt::white);
    QPainter p(&page.image);
    // The offset into the cell is a fixed number, not asked of the painter, so it does not follow
    // a change in the painter's layout.
    for (const QPoint& o : page.origins) p.drawImage(o + QPoint(8, 18), page.thumbnail);
  }
  state.counters["cells"] = double(page.origins.size());
}
BENCHMARK(BM_PeerDrawImagePage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
