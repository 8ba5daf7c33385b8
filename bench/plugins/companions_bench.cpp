// The display control's companions and the open dialog's preview (offscreen), each beside a
// peer doing the same work the plain way:
// - the navigator's thumbnail of a 24-megapixel bitmap (copy and filter-5 reduction to the
//   navigator's size), beside Qt's smooth QImage::scaled of the same pixels;
// - a magnifier repaint per mouse move over that bitmap (200 x 200 at twice the size, cubic),
//   beside Qt's smooth drawImage of the same piece;
// - CopyImageToClipboard of a 24-megapixel JPEG (decode, picture, file list), beside djpeg
//   decoding the same file in a process of its own;
// - the open dialog's preview from a selection to the whole fitted picture, beside djpeg at
//   the DCT scale the fit needs.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"
#include "plugins/view/image_clipboard.h"
#include "plugins/view/image_view.h"
#include "plugins/view/magnify_window.h"
#include "plugins/view/open_image_dialog.h"
#include "plugins/view/survey_window.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "ui/window.h"

// POSIX leaves this declaration to the program. RunPeer hands it on, so the peer runs with this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// 6000 x 4000 = 24,000,000 pixels, or 72,000,000 bytes at 24 bits.
constexpr int kWidth = 6000, kHeight = 4000;

// The 24-megapixel picture, decoded, in memory.
std::shared_ptr<plugins::Image> BigPicture() {
  // Built on the first call and kept to the end of the process, so the bitmap handles and pointers
  // the benchmarks pass on stay valid. The callers fetch it before their loops, which keeps the
  // building untimed.
  static std::shared_ptr<plugins::Image> image = [] {
    imaging::Dib dib;
    dib.Create(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib.RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        // Two ramps and a fine XOR pattern. The ramps stay within a byte: x = 3000 gives 3000 *
        // 255 / 6000 = 127, and the last column, 5999, gives 254.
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

const QImage& BigQImage() {
  // The vertical flip puts the picture's top row first, as QImage has it, so the Qt peers read the
  // same picture the same way up. It is done once, before the loops that use it.
  static const QImage picture =
      imaging::StorageImage(BigPicture()->GetPageBitmap()).mirrored(false, true);
  return picture;
}

// 24-megapixel JPEGs below the program's folder, written on the first run.
const std::string& TestJpeg(int variant) {
  static std::string paths[2];
  // variant indexes the two paths, so it must be 0 or 1.
  std::string& path = paths[variant];
  if (path.empty()) {
    std::error_code error;
    // With the error_code overload a failed read_symlink does not throw but returns an empty path,
    // and the folder becomes "bench-data" below the working directory.
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path() / "bench-data";
    fs::create_directories(folder);
    path = (folder / ("companions-24mp-" + std::to_string(variant) + ".jpg")).string();
    // An existing file is reused by its name alone; a change to the size or to the writer's
    // arguments needs a new name to take effect.
    if (!fs::exists(path)) bench::WritePhotoJpeg(path, kWidth, kHeight, variant, 48);
  }
  return path;
}

// argv must end with a null, and argv[0] is looked up on the PATH. On false the state is already
// marked as skipped, and the caller has to leave its loop at once.
bool RunPeer(benchmark::State& state, const char* const* argv) {
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    state.SkipWithError("the peer is not installed");
    return false;
  }
  int status = 0;
  // Waiting makes the timed span cover the peer's whole life and reaps the child, so none pile up
  // over the iterations.
  waitpid(pid, &status, 0);
  return true;
}

// ---- navigator thumbnail ---------------------------------------------------------------------

void BM_NavigatorThumbnail(benchmark::State& state) {
  ui::Wnd host;
  host.resize(400, 400);
  plugins::SurveyWindow* navigator = plugins::CreateSurveyWindow(&host, true);
  const imaging::HBITMAP bitmap = BigPicture()->GetPageBitmap();
  for (auto _ : state) {
    // The size is set again before each bitmap message, so each reduction starts from a 200 x 200
    // window.
    navigator->resize(200, 200);
    navigator->SendMessage(plugins::WM_SURVEY_SET_BITMAP, 0, LPARAM(bitmap));
    // No events are processed in between: the thumbnail has to exist by the time SendMessage
    // returns, so the reduction lies inside the timed span.
    if (!navigator->HasThumbnail()) state.SkipWithError("no thumbnail");
  }
  state.SetLabel("goal at most 100 ms");
}
BENCHMARK(BM_NavigatorThumbnail)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_QtScaledThumbnail(benchmark::State& state) {
  const QImage& picture = BigQImage();
  for (auto _ : state) {
    // The picture's 3:2 shape fitted into the navigator's 200 x 200: 4000 * 200 / 6000 = 133. The
    // size already keeps the proportions, so Qt is told to use it exactly.
    const QImage small = picture.scaled(200, 133, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(small.constBits());
  }
  state.SetLabel("peer: QImage::scaled, smooth");
}
BENCHMARK(BM_QtScaledThumbnail)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---- magnifier -------------------------------------------------------------------------------

void BM_MagnifierMove(benchmark::State& state) {
  ui::Wnd host;
  host.resize(800, 600);
  plugins::MagnifyWindow* magnifier = plugins::CreateMagnifyWindow(&host);
  SIZE size{200, 200};
  double power = 2.0;
  magnifier->SendMessage(plugins::WM_MAGNIFY_SET_SIZE, 0, LPARAM(&size));
  magnifier->SendMessage(plugins::WM_MAGNIFY_SET_POWER, 0, LPARAM(&power));
  // The benchmark's argument is the smoothing mode: 0 is labelled nearest and 2 cubic.
  magnifier->SendMessage(plugins::WM_MAGNIFY_SET_SMOOTHING, 0, state.range(0));
  magnifier->SendMessage(plugins::WM_MAGNIFY_SET_IMAGE, 0, LPARAM(BigPicture().get()));
  int step = 0;
  for (auto _ : state) {
    // The point moves on each iteration: (500, 500), (537, 523), and at step 136, where 5032 and
    // 3128 wrap, (532, 628). x stays within 500 to 5499 and y within 500 to 3499, so the magnified
    // piece never reaches the picture's edge.
    POINT centre{LONG(500 + (step * 37) % 5000), LONG(500 + (step * 23) % 3000)};
    ++step;
    magnifier->SendMessage(plugins::WM_MAGNIFY_SET_POINT, 0, LPARAM(&centre));
    // Render returns the frame directly, so painting is timed without waiting for the event loop.
    const QImage frame = magnifier->Render();
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(state.range(0) == 2 ? "cubic; goal at most 8 ms" : "nearest; goal at most 8 ms");
}
BENCHMARK(BM_MagnifierMove)->MeasureProcessCPUTime()->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QtDrawMagnified(benchmark::State& state) {
  const QImage& picture = BigQImage();
  QImage frame(200, 200, QImage::Format_RGB32);
  int step = 0;
  for (auto _ : state) {
    // The same path as BM_MagnifierMove; change both together, or the two no longer magnify the
    // same pieces.
    const QPoint centre(500 + (step * 37) % 5000, 500 + (step * 23) % 3000);
    ++step;
    QPainter dc(&frame);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    // 200 pixels at twice the size show 100 source pixels, hence half of that, 50, off the centre:
    // centre (500, 500) draws columns and rows 450 to 549.
    dc.drawImage(QRect(0, 0, 200, 200), picture, QRect(centre - QPoint(50, 50), QSize(100, 100)));
  }
  state.SetLabel("peer: QPainter::drawImage of the piece, smooth");
}
BENCHMARK(BM_QtDrawMagnified)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---- clipboard copy --------------------------------------------------------------------------

void BM_CopyJpegToClipboard(benchmark::State& state) {
  bench::DecoderManager();
  const std::string& file = TestJpeg(0);
  ui::Wnd window;
  for (auto _ : state) {
    // A new Image per iteration makes each copy pay for opening and decoding the file; a shared
    // one could keep its decoded page.
    plugins::Image image(file.c_str());
    if (!plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, &window, 0))
      state.SkipWithError("the copy failed");
    // Emptying the clipboard is kept out of the time, and each copy starts without the previous
    // picture on it.
    state.PauseTiming();
    QApplication::clipboard()->clear();
    state.ResumeTiming();
  }
  state.SetLabel("24 MP JPEG; goal at most 1 s");
}
BENCHMARK(BM_CopyJpegToClipboard)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_DjpegWhole(benchmark::State& state) {
  const std::string& file = TestJpeg(0);
  // Sending the output to /dev/null leaves the decoding without the cost of storing 72 MB. djpeg's
  // work is in a child process, so it shows in the wall time and not in this process's CPU time.
  const char* argv[] = {"djpeg", "-outfile", "/dev/null", file.c_str(), nullptr};
  for (auto _ : state)
    if (!RunPeer(state, argv)) return;
  state.SetLabel("peer: djpeg of the whole picture, a process per run");
}
BENCHMARK(BM_DjpegWhole)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---- open dialog preview -----------------------------------------------------------------------

void BM_OpenPreview(benchmark::State& state) {
  bench::DecoderManager();
  // Both files are fetched, and written if need be, before the loop.
  const std::string files[2] = {TestJpeg(0), TestJpeg(1)};
  plugins::OpenImagePreview preview(nullptr, true, 1.0, false, false);
  int turn = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    // Two files in turn: selecting the file shown already does nothing.
    preview.OnSelectionChanged(QString::fromStdString(files[turn++ % 2]));
    while (preview.GetView()->IsDecodeThreadRunning()) QApplication::processEvents();
    // UseManualTime reports what is set here, in seconds. The clock runs from before the selection
    // until the view's decode thread has ended, with events processed meanwhile.
    state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
  }
  state.SetLabel("selection to the whole fitted picture; goal at most 150 ms");
}
BENCHMARK(BM_OpenPreview)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DjpegAtPreviewScale(benchmark::State& state) {
  const std::string& file = TestJpeg(0);
  // At 1/8 the 6000 x 4000 picture comes out as 750 x 500.
  const char* argv[] = {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", file.c_str(), nullptr};
  for (auto _ : state)
    if (!RunPeer(state, argv)) return;
  state.SetLabel("peer: djpeg -scale 1/8 (the preview's DCT scale), a process per run");
}
BENCHMARK(BM_DjpegAtPreviewScale)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
