// The display control at work (offscreen): a 6000 x 4000 picture in a 1920 x 1080 view painted
// at fit, scrolled by a step and zoomed from 25 % to 400 %, each beside Qt's own smooth scaled
// drawImage of the same pixels (what a plain Qt viewer does); and a 24-megapixel JPEG from
// SetImage to the first painted band and to the whole fitted picture, beside djpeg decoding
// the same file at the same DCT scale in a process of its own.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "ui/window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kViewW = 1920, kViewH = 1080;

// The picture in memory, already decoded: gradients with grain in every channel.
std::shared_ptr<plugins::Image> BigPicture() {
  static std::shared_ptr<plugins::Image> image = [] {
    imaging::Dib dib;
    dib.Create(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib.RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        row[3 * x] = BYTE(x * 255 / kWidth);
        row[3 * x + 1] = BYTE(y * 255 / kHeight);
        row[3 * x + 2] = BYTE((x ^ y) & 255);
      }
    }
    auto made = std::make_shared<plugins::Image>();
    made->SetPageFromDib(&dib);
    return made;
  }();
  return image;
}

// The same pixels as a QImage right side up, for Qt's own drawing.
const QImage& BigQImage() {
  static const QImage picture =
      imaging::StorageImage(BigPicture()->GetPageBitmap()).mirrored(false, true);
  return picture;
}

// One view for every benchmark: a view that goes frees the pages of the image it showed.
struct Stage {
  ui::Wnd host;
  plugins::ImageView* view;
  QImage frame{kViewW, kViewH, QImage::Format_RGB32};
  static Stage& Get() {
    static Stage* stage = new Stage;
    return *stage;
  }
  Stage() : view(nullptr) {
    BigQImage();
    host.resize(kViewW, kViewH);
    view = new plugins::ImageView(&host);
    view->SetImage(BigPicture(), plugins::kKeepOldPages);
  }
  void PaintAll() {
    QPainter dc(&frame);
    view->Paint(dc, QRect(0, 0, view->width(), view->height()));
  }
};

void BM_ViewPaintAtFit(benchmark::State& state) {
  Stage& s = Stage::Get();
  s.view->SetResampleMode(int(state.range(0)));
  s.view->FitToSize(kViewW, kViewH);
  s.view->Layout();
  for (auto _ : state) s.PaintAll();
  state.SetLabel("ImageView::Paint, picture fitted to 1620 x 1080");
}
BENCHMARK(BM_ViewPaintAtFit)->MeasureProcessCPUTime()->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QtDrawAtFit(benchmark::State& state) {
  QImage frame(kViewW, kViewH, QImage::Format_RGB32);
  const QImage& picture = BigQImage();
  for (auto _ : state) {
    QPainter dc(&frame);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawImage(QRect(0, 0, 1620, 1080), picture);
  }
  state.SetLabel("peer: QPainter::drawImage smooth, same size");
}
BENCHMARK(BM_QtDrawAtFit)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One scroll step at 100 %: the window content moves and the strip uncovered is painted.
void BM_ViewScrollStep(benchmark::State& state) {
  Stage& s = Stage::Get();
  s.view->SetZoom(1.0);
  s.view->Layout();
  s.host.show();
  s.view->ScrollBy(2000, 1500);
  const int step = int(state.range(0));
  int direction = 1;
  for (auto _ : state) {
    if (s.view->ScrollBy(direction * step, 0).x == 0) direction = -direction;
    QApplication::processEvents();
  }
  state.SetLabel("ScrollBy and the window's repaint");
}
BENCHMARK(BM_ViewScrollStep)->MeasureProcessCPUTime()->Arg(40)->Unit(benchmark::kMillisecond);

void BM_QtDrawScrollStrip(benchmark::State& state) {
  QImage frame(kViewW, kViewH, QImage::Format_RGB32);
  const QImage& picture = BigQImage();
  const int step = int(state.range(0));
  for (auto _ : state) {
    QPainter dc(&frame);
    // Qt's own way: move the content and draw the uncovered strip.
    dc.drawImage(QPoint(0, 0), frame, QRect(step, 0, kViewW - step, kViewH));
    dc.drawImage(QRect(kViewW - step, 0, step, kViewH), picture,
                 QRect(2000 + kViewW - step, 1500, step, kViewH));
  }
  state.SetLabel("peer: QPainter blit and strip");
}
BENCHMARK(BM_QtDrawScrollStrip)->MeasureProcessCPUTime()->Arg(40)->Unit(benchmark::kMillisecond);

// A zoom step from a decoded picture: the whole window painted at the new zoom.
void BM_ViewZoomStep(benchmark::State& state) {
  Stage& s = Stage::Get();
  const double zoom = double(state.range(0)) / 100;
  s.view->SetResampleMode(2);
  s.view->Layout();
  for (auto _ : state) {
    s.view->SetZoom(zoom);
    s.PaintAll();
  }
  state.SetLabel("SetZoom and Paint, resample mode 2");
}
BENCHMARK(BM_ViewZoomStep)
    ->MeasureProcessCPUTime()
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

void BM_QtDrawZoomStep(benchmark::State& state) {
  QImage frame(kViewW, kViewH, QImage::Format_RGB32);
  const QImage& picture = BigQImage();
  const double zoom = double(state.range(0)) / 100;
  const int sw = std::min(kWidth, int(kViewW / zoom)), sh = std::min(kHeight, int(kViewH / zoom));
  for (auto _ : state) {
    QPainter dc(&frame);
    dc.drawImage(QRect(0, 0, int(sw * zoom), int(sh * zoom)), picture, QRect(0, 0, sw, sh));
  }
  state.SetLabel("peer: QPainter::drawImage (nearest), same part");
}
BENCHMARK(BM_QtDrawZoomStep)
    ->MeasureProcessCPUTime()
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

// ---- a 24-megapixel JPEG from SetImage to the screen --------------------------------------

const std::string& TestJpeg() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-bench-view-24mp.jpg";
    if (!fs::exists(p)) bench::WritePhotoJpeg(p, kWidth, kHeight, 0, 300);
    return p;
  }();
  return path;
}

// Notes when the first band reached the window and when the decode ended.
class TimedView : public plugins::ImageView {
 public:
  using ImageView::ImageView;
  void OnDecodeStep() override {
    if (firstBand < 0) {
      repaint();  // the band on screen now, not at the next idle moment
      firstBand = clock.nsecsElapsed();
    }
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT r = ImageView::WindowProc(msg, wParam, lParam);
    if (msg == plugins::WM_IMAGEVIEW_DECODE_END) {
      repaint();
      whole = clock.nsecsElapsed();
    }
    return r;
  }
  QElapsedTimer clock;
  qint64 firstBand = -1;
  qint64 whole = -1;
};

void BM_ViewJpegToScreen(benchmark::State& state) {
  bench::DecoderManager();
  const std::string& path = TestJpeg();
  const bool toWhole = state.range(0) == 1;
  ui::Wnd host;
  host.resize(kViewW, kViewH);
  host.show();
  for (auto _ : state) {
    auto* view = new TimedView(&host);
    view->clock.start();
    view->SetImage(std::make_shared<plugins::Image>(path.c_str()));
    view->FitToSize(kViewW, kViewH);
    view->StartBackgroundDecode(0, -1);
    while ((toWhole ? view->whole : view->firstBand) < 0) QApplication::processEvents();
    state.SetIterationTime(double(toWhole ? view->whole : view->firstBand) / 1e9);
    delete view;
  }
  state.SetLabel(toWhole ? "SetImage to the whole fitted picture painted"
                         : "SetImage to the first band painted");
}
BENCHMARK(BM_ViewJpegToScreen)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DjpegAtFitScale(benchmark::State& state) {
  const std::string& file = TestJpeg();
  for (auto _ : state) {
    pid_t pid = 0;
    const char* argv[] = {"djpeg", "-scale", "1/2", "-outfile", "/dev/null", file.c_str(), nullptr};
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("djpeg is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetLabel("peer: djpeg -scale 1/2 (the DCT scale the fit needs), a process per run");
}
BENCHMARK(BM_DjpegAtFitScale)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
