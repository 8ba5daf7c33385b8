// The slide show at 1920 x 1080. Transitions: every effect's frame time (mean and 95th
// percentile over one transition) against the 16.7 ms budget of a 60 Hz display, beside one
// plain full-frame QPainter::drawImage copy measured in the same run (x_copy). Next picture:
// Space to the next 24-megapixel JPEG on screen with the decode-ahead done, and cold (the
// slide drawn at the show's size) beside `djpeg -scale 1/2` of the same file plus the scale
// to the screen (x_djpeg). Memory: the peak resident size (VmHWM) of a show stepping through
// 20 slides of 24-megapixel JPEGs, and what the show adds to the size before it. Video: the
// step onto a 1920 x 1080 MPEG-4 video slide until its first frame is painted, beside ffmpeg
// decoding the first frame of the same file (x_ffmpeg). Settings dialog: OK over 1,000 selected
// 12-megapixel JPEGs to the first slide on screen, beside `identify -ping` of their headers.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <vector>

#include "app/settings/slide_show_options.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "support/decoder_manager.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"
#include "support/picture_folder.h"
#include "viewer/slideshow/slide_media.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_dlg.h"
#include "viewer/slideshow/transitions.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
const QSize kScreen(1920, 1080);
constexpr int kFramesPerTransition = 33;  // 550 ms at 60 Hz

const std::string& Photograph() {
  static const std::string file = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-slide-show";
    fs::create_directories(folder);
    const fs::path path = folder / "photo.jpg";
    if (!fs::exists(path)) bench::WritePhotoJpeg(path.string(), 6000, 4000, 5, 300);
    return path.string();
  }();
  return file;
}

QImage Solid(QColor colour) {
  QImage image(kScreen, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

double CopyMs(const QImage& from) {
  QImage out(kScreen, QImage::Format_RGB32);
  QElapsedTimer clock;
  clock.start();
  constexpr int kRuns = 30;
  for (int i = 0; i < kRuns; ++i) {
    QPainter painter(&out);
    painter.drawImage(0, 0, from);
  }
  return double(clock.nsecsElapsed()) / 1e6 / kRuns;
}

void BM_TransitionFrame(benchmark::State& state) {
  const int index = int(state.range(0));
  state.SetLabel(viewer::TransitionTable()[index].kind);
  const QImage from = Solid(QColor(200, 40, 40)), to = Solid(QColor(40, 40, 200));
  QImage out(kScreen, QImage::Format_RGB32);
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 1; i <= kFramesPerTransition; ++i) {
      QElapsedTimer clock;
      clock.start();
      QPainter painter(&out);
      viewer::DrawTransition(index, painter, from, to, double(i) / (kFramesPerTransition + 1));
      painter.end();
      times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
  }
  std::sort(times.begin(), times.end());
  const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
  const double p95 = times[std::size_t(double(times.size() - 1) * 0.95)];
  const double copy = CopyMs(from);
  state.counters["mean_ms"] = mean;
  state.counters["p95_ms"] = p95;
  state.counters["copy_ms"] = copy;
  state.counters["x_copy"] = p95 / copy;
  state.counters["of_60Hz"] = p95 / 16.7;
}
BENCHMARK(BM_TransitionFrame)
    ->MeasureProcessCPUTime()
    ->DenseRange(0, viewer::kTransitionCount - 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

double DjpegHalfMs(const std::string& file) {
  const char* argv[] = {"djpeg",    "-scale",    "1/2",        "-bmp",
                        "-outfile", "/dev/null", file.c_str(), nullptr};
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return double(clock.nsecsElapsed()) / 1e6;
}

// The decode plus the scale that djpeg's half-size picture still needs to reach the screen.
double PeerColdMs(const std::string& file) {
  const double djpeg = DjpegHalfMs(file);
  QImage half(3000, 2000, QImage::Format_RGB32);
  half.fill(Qt::gray);
  QElapsedTimer clock;
  clock.start();
  const QImage fitted = half.scaled(kScreen, Qt::KeepAspectRatio, Qt::FastTransformation);
  benchmark::DoNotOptimize(fitted.constBits());
  return djpeg + double(clock.nsecsElapsed()) / 1e6;
}

void BM_NextPictureCold(benchmark::State& state) {
  bench::DecoderManager();
  const std::string& file = Photograph();
  double engine = 0, peer = 0;
  int runs = 0;
  for (auto _ : state) {
    viewer::CSlideShowItem slide(file);
    QImage picture(kScreen, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    QPainter painter(&picture);
    slide.Render(picture.rect(), painter, false);
    painter.end();
    slide.ReleaseImage();
    engine += double(clock.nsecsElapsed()) / 1e6;
    peer += PeerColdMs(file);
    ++runs;
  }
  state.counters["engine_ms"] = engine / runs;
  state.counters["djpeg_half_plus_scale_ms"] = peer / runs;
  state.counters["x_djpeg"] = engine / peer;
}
BENCHMARK(BM_NextPictureCold)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 1);
  return done();
}

// A child show of `count` slides of the photograph at the benchmark's screen size; null when
// it cannot be made. The show's render thread is made through the thread registry, which the
// program sets up at its start: without it no show starts, and nothing is measured.
std::unique_ptr<viewer::CSlideShow> MakeShow(QWidget& parent, int count, int delay) {
  static const bool threads = (foundation::ThreadLib::Init(), true);
  (void)threads;
  auto show = std::make_unique<viewer::CSlideShow>();
  for (int i = 0; i < count; ++i) {
    auto* slide = new viewer::CSlideShowItem(Photograph());
    slide->SetTransition(2);
    slide->background = 0;
    show->AddSlide(slide);
  }
  show->SetTransitionFrames(3);
  show->SetDelay(delay);
  parent.resize(kScreen);
  if (!show->CreateChild(&parent, QRect(QPoint(0, 0), kScreen), 320)) return nullptr;
  return show;
}

void BM_NextPictureWarm(benchmark::State& state) {
  bench::DecoderManager();
  QWidget parent;
  auto show = MakeShow(parent, 3, 600000);
  if (!show) {
    state.SkipWithError("the slide show could not be made");
    return;
  }
  parent.show();
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    show->Pause(1);  // on the first slide, the second decoded ahead
    const bool ready = PumpUntil([&] { return show->IsFramesReady(); }, 20000);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the next slide was never drawn ahead");
      return;
    }
    QElapsedTimer clock;
    clock.start();
    show->Next();
    show->repaint();
    total += double(clock.nsecsElapsed()) / 1e6;
    ++runs;
  }
  state.counters["space_to_screen_ms"] = total / runs;
}
BENCHMARK(BM_NextPictureWarm)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_TwentySlidePeakMemory(benchmark::State& state) {
  bench::DecoderManager();
  for (auto _ : state) {
    bench::PeakMemory peak;
    QWidget parent;
    auto show = MakeShow(parent, 20, 200);
    if (!show) {
      state.SkipWithError("the slide show could not be made");
      return;
    }
    parent.show();
    int steps = 0, last = show->CurrentSlide();
    PumpUntil(
        [&] {
          if (show->CurrentSlide() != last) ++steps, last = show->CurrentSlide();
          return steps >= 20;
        },
        120000);
    state.counters["steps"] = steps;
    state.counters["VmHWM_MB"] = double(bench::StatusKb("VmHWM")) * 1024.0 / 1e6;
    state.counters["added_MB"] = peak.Bytes() / 1e6;
    state.counters["screen_images"] =
        peak.Bytes() / (double(kScreen.width()) * kScreen.height() * 4);
    if (steps < 20) state.SkipWithError("the show did not step through its 20 slides");
  }
}
BENCHMARK(BM_TwentySlidePeakMemory)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---------------------------------------------------------------- video

double Spawn(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(clock.nsecsElapsed()) / 1e6;
}

const std::string& Video() {
  static const std::string file = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-slide-show";
    fs::create_directories(folder);
    const std::string path = (folder / "video.avi").string();
    if (!fs::exists(path) && Spawn({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=1920x1080:rate=25:duration=3", "-c:v", "mpeg4",
                                    "-q:v", "4", path.c_str()}) < 0)
      return std::string();
    return path;
  }();
  return file;
}

struct Plain : viewer::CImageSrc {
  plugins::Image* GetImage() override { return nullptr; }
  void ReleaseImage(plugins::Image*) override {}
};

void BM_VideoFirstFrame(benchmark::State& state) {
  static const bool threads = (foundation::ThreadLib::Init(), true);
  (void)threads;
  const std::string& video = Video();
  if (video.empty()) {
    state.SkipWithError("ffmpeg made no video");
    return;
  }
  Plain plain;
  QWidget parent;
  parent.resize(kScreen);
  auto show = std::make_unique<viewer::CSlideShow>();
  auto* picture = new viewer::CSlideShowItem(&plain);
  picture->SetTransition(-1);
  show->AddSlide(picture);
  auto* clip = new viewer::CSlideShowItem(video);
  clip->isImage = false;
  clip->SetTransition(-1);
  show->AddSlide(clip);
  show->SetTransitionFrames(3);
  show->SetDelay(600000);
  if (!show->CreateChild(&parent, QRect(QPoint(0, 0), kScreen), 320)) {
    state.SkipWithError("the slide show could not be made");
    return;
  }
  parent.show();
  double engine = 0, peer = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    show->Pause(1);
    const bool ready = PumpUntil([&] { return show->IsFramesReady(); }, 20000);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the video slide was never prepared");
      return;
    }
    QElapsedTimer clock;
    clock.start();
    show->Next();
    const bool shown = PumpUntil(
        [&] {
          const auto* widget = dynamic_cast<viewer::SlideVideoWidget*>(show->VideoWidget());
          return widget && widget->HasShownFrame();
        },
        20000);
    engine += double(clock.nsecsElapsed()) / 1e6;
    if (!shown) {
      state.SkipWithError("no frame of the video reached the screen");
      return;
    }
    peer +=
        Spawn({"ffmpeg", "-v", "error", "-i", video.c_str(), "-frames:v", "1", "-f", "null", "-"});
    ++runs;
  }
  state.counters["first_frame_ms"] = engine / runs;
  state.counters["ffmpeg_first_frame_ms"] = peer / runs;
  state.counters["x_ffmpeg"] = engine / peer;
}
BENCHMARK(BM_VideoFirstFrame)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the settings dialog's start

// OK of the settings dialog over 1,000 selected 12-megapixel JPEGs until the first slide is on
// screen (the slides built from what the selection's classification read, the show created
// and its first picture drawn), and the classification itself as the dialog opens (every
// file's header read for its page count), beside `identify -ping` reading the same 1,000
// headers (x_identify: the whole of opening and OK against it).
const fs::path& ThousandPhotographs() {
  static const fs::path folder = bench::PictureFolder("picora-bench-slide-show-12mp", 1000,
                                                      bench::GradientSeed(4000, 3000), true);
  return folder;
}

void BM_DialogOkToFirstSlide(benchmark::State& state) {
  bench::DecoderManager();
  static const bool threads = (foundation::ThreadLib::Init(), true);
  (void)threads;
  const fs::path& folder = ThousandPhotographs();
  if (folder.empty()) {
    state.SkipWithError("the pictures could not be made");
    return;
  }
  DataManager hub{""};
  CDirRefTable items;
  for (int i = 0; i < 1000; ++i)
    items.push_back(hub.GetItem((folder / bench::PictureName(i)).string()));
  const std::string key = "Software\\PicoraBench\\SlideShowDialog";
  const std::string ping =
      "identify -ping -format '%w %h\\n' '" + folder.string() + "'/*.jpg >/dev/null";
  double open = 0, ok = 0, peer = 0;
  int runs = 0;
  for (auto _ : state) {
    app::CSlideShowOptions settings(key, app::kSlideShowPrefix);
    viewer::CSlideShowDlg dialog(nullptr);
    dialog.SetOptions(&settings);
    dialog.SetDataManager(&hub);
    QElapsedTimer clock;
    clock.start();
    dialog.SetSelection(items, 0);
    open += double(clock.nsecsElapsed()) / 1e6;
    auto show = std::make_unique<viewer::CSlideShow>();
    dialog.SetSlideShow(show.get());
    clock.restart();
    const bool started = dialog.StartShow();
    const bool shown = started && PumpUntil([&] { return !show->Frame().isNull(); }, 20000);
    ok += double(clock.nsecsElapsed()) / 1e6;
    if (!shown || show->GetSlideCount() != 1000) {
      state.SkipWithError("the show did not start on the thousand pictures");
      return;
    }
    show->Close();
    peer += Spawn({"sh", "-c", ping.c_str()});
    ++runs;
  }
  state.counters["open_ms"] = open / runs;
  state.counters["ok_to_first_slide_ms"] = ok / runs;
  state.counters["identify_ping_ms"] = peer / runs;
  state.counters["x_identify"] = (open + ok) / peer;
  state.counters["x_identify_ok"] = ok / peer;
}
BENCHMARK(BM_DialogOkToFirstSlide)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
