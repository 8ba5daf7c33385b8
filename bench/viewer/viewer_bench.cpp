// Stepping through 24-megapixel photographs in a viewer window (1920 x 1080, fit image): the
// time from NEXTIMAGE to the view's notice that the image is decoded, on a first visit and
// when stepping back onto the image just left, and to the painted image when the step lands
// on the image the viewer decoded ahead in its idle time. Peers run in the same iterations on
// the same file: djpeg (a process per file) at the DCT scale that gives at least the size the
// viewer decoded to and at full size (at 1/4 for the decoded-ahead step), and Qt's
// QImageReader in this process at the viewer's decoded size. The counters give each peer's
// mean and the viewer's time divided by it; the decoded-ahead step also gives the peak
// resident memory while stepping with read-ahead and cache-behind on, above the viewer's
// memory with nothing shown, over the size of one decoded fit-size image.
//
// The photographs are made once into a folder under the temporary folder and reused;
// PICORA_BENCH_VIEWER_FILES asks for fewer than 20.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_navigation.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::vector<std::string>& Photographs() {
  static const std::vector<std::string> files = [] {
    int count = 20;
    if (const char* wanted = std::getenv("PICORA_BENCH_VIEWER_FILES"))
      count = std::clamp(std::atoi(wanted), 3, 20);
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-viewer-24mp";
    fs::create_directories(folder);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      const fs::path file = folder / ("photo" + std::to_string(100 + i) + ".jpg");
      if (!fs::exists(file)) bench::WritePhotoJpeg(file.string(), kWidth, kHeight, i, 300);
      out.push_back(file.string());
    }
    return out;
  }();
  return files;
}

// Notes when the view reports the shown image decoded.
class TimedViewer : public Viewer {
 public:
  using Viewer::Viewer;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT r = Viewer::WindowProc(msg, wParam, lParam);
    if (msg == WM_IMAGEVIEW_NOTIFY && decodedAt < 0) decodedAt = clock.nsecsElapsed();
    return r;
  }
  // Runs `command` and answers the seconds until the decode-end notice.
  double TimeCommand(UINT command) {
    decodedAt = -1;
    clock.start();
    SendCommand(command);
    // An image that needs no decode (the one kept behind) is on screen once the command
    // returns: no decode-end notice follows for it.
    if (decodedAt < 0 && !GetView()->IsDecodeThreadRunning()) {
      GetView()->repaint();
      decodedAt = clock.nsecsElapsed();
    }
    while (decodedAt < 0 && clock.elapsed() < 20000) QApplication::processEvents();
    return double(decodedAt) / 1e9;
  }
  QElapsedTimer clock;
  qint64 decodedAt = -1;
};

// Seconds djpeg takes to decode `file` to /dev/null at scale `eighths`/8 (8: full size), a
// process per run; negative when djpeg cannot be started.
double DjpegSeconds(const std::string& file, int eighths) {
  const std::string scale = std::to_string(eighths) + "/8";
  const char* argv[] = {"djpeg",     "-scale",     scale.c_str(), "-outfile",
                        "/dev/null", file.c_str(), nullptr};
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(clock.nsecsElapsed()) / 1e9;
}

// Seconds Qt's reader takes to decode `file` at `size`; negative when it cannot.
double QtReaderSeconds(const std::string& file, QSize size) {
  QElapsedTimer clock;
  clock.start();
  QImageReader reader(QString::fromStdString(file));
  reader.setScaledSize(size);
  const QImage image = reader.read();
  if (image.isNull()) return -1;
  return double(clock.nsecsElapsed()) / 1e9;
}

// The peers' times over the same files as the viewer's, and the ratios the run prints.
struct PeerTimes {
  double viewerTotal = 0, djpegScaled = 0, djpegFull = 0, qtTotal = 0;
  int runs = 0, djpegRuns = 0, qtRuns = 0;
  int decodedWidth = 0, djpegEighths = 0;
  bool withFull = false;

  // Decodes the viewer's current file with the peers, at the size the viewer decoded it to.
  void Measure(Viewer& viewer, double viewerSeconds) {
    plugins::Image* image = viewer.GetCurrentImage();
    const DirEntryRefCountPtr item = viewer.GetCurrentItem();
    if (!image || !item) return;
    const int w = image->GetDecodedWidth();
    const int h = image->GetDecodedHeight();
    const int eighths = std::clamp(int(std::ceil(8.0 * w / kWidth)), 1, 8);
    ++runs;
    viewerTotal += viewerSeconds;
    decodedWidth = w;
    djpegEighths = eighths;
    const double scaled = DjpegSeconds(item->GetPath(), eighths);
    const double full = withFull ? DjpegSeconds(item->GetPath(), 8) : 0;
    if (scaled >= 0 && full >= 0) {
      djpegScaled += scaled;
      djpegFull += full;
      ++djpegRuns;
    }
    const double qt = QtReaderSeconds(item->GetPath(), QSize(w, h));
    if (qt >= 0) {
      qtTotal += qt;
      ++qtRuns;
    }
  }
  void Report(benchmark::State& state) const {
    if (runs == 0) return;
    const double mean = viewerTotal / runs;
    state.counters["viewer_ms"] = mean * 1e3;
    state.counters["decoded_w"] = decodedWidth;
    state.counters["djpeg_8ths"] = djpegEighths;
    if (djpegRuns > 0) {
      state.counters["djpeg_scaled_ms"] = djpegScaled / djpegRuns * 1e3;
      state.counters["x_djpeg_scaled"] = mean / (djpegScaled / djpegRuns);
      if (withFull) {
        state.counters["djpeg_full_ms"] = djpegFull / djpegRuns * 1e3;
        state.counters["x_djpeg_full"] = mean / (djpegFull / djpegRuns);
      }
    }
    if (qtRuns > 0) {
      state.counters["qt_ms"] = qtTotal / qtRuns * 1e3;
      state.counters["x_qt"] = mean / (qtTotal / qtRuns);
    }
  }
};

struct Bench {
  Bench() {
    bench::DecoderManager();
    WindowParts parts;
    parts.dataManager = &hub;
    viewer = new TimedViewer(parts);
    viewer->LoadFrame();
    // The first display applies the stored placement, or maximises on a screen that is only
    // 800 x 600 off screen: the window is sized after it, and later displays keep the size.
    Reset();
    viewer->showNormal();
    viewer->resize(1920, 1080);
    QApplication::processEvents();
    // The program's memory with its window up and nothing shown, before any step.
    viewer->ClearItems();
    QApplication::processEvents();
    baselineKb = bench::StatusKb("VmRSS");
  }
  ~Bench() { delete viewer; }
  // The list afresh with item 0 shown and decoded: every image after it is a first visit.
  void Reset() {
    CDirRefTable items;
    for (const std::string& file : Photographs()) items.push_back(hub.GetItem(file));
    viewer->decodedAt = -1;
    viewer->clock.start();
    viewer->SetItems(items, 0, false, true);
    while (viewer->decodedAt < 0 && viewer->clock.elapsed() < 20000) QApplication::processEvents();
  }
  DataManager hub{""};
  TimedViewer* viewer = nullptr;
  long baselineKb = 0;
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_NextImageCold(benchmark::State& state) {
  Bench& b = TheBench();
  b.Reset();
  PeerTimes peers;
  peers.withFull = true;
  for (auto _ : state) {
    if (b.viewer->GetItemState().current >= b.viewer->GetItemState().LastIndex()) {
      state.PauseTiming();
      b.Reset();
      state.ResumeTiming();
    }
    const double seconds = b.viewer->TimeCommand(NEXTIMAGE);
    state.SetIterationTime(seconds);
    state.PauseTiming();
    peers.Measure(*b.viewer, seconds);
    state.ResumeTiming();
  }
  peers.Report(state);
  state.SetLabel("NEXTIMAGE onto an image not shown before, to its decode-end notice");
}
BENCHMARK(BM_NextImageCold)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A cache hit has no decoding peer; beside it stand what decoding the image again would cost.
void BM_PrevImageCached(benchmark::State& state) {
  Bench& b = TheBench();
  b.Reset();
  PeerTimes peers;
  for (auto _ : state) {
    state.PauseTiming();
    b.viewer->TimeCommand(NEXTIMAGE);  // leaves a completely decoded image behind
    state.ResumeTiming();
    const double seconds = b.viewer->TimeCommand(PREVIMAGE);
    state.SetIterationTime(seconds);
    state.PauseTiming();
    peers.Measure(*b.viewer, seconds);
    state.ResumeTiming();
    if (b.viewer->GetItemState().current + 2 > b.viewer->GetItemState().LastIndex()) {
      state.PauseTiming();
      b.Reset();
      state.ResumeTiming();
    }
  }
  peers.Report(state);
  state.SetLabel("PREVIMAGE onto the image just left (the behind entry) vs decoding it again");
}
BENCHMARK(BM_PrevImageCached)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Until the idle step has nothing left to do: the image ahead is decoded.
void DecodeAheadInIdleTime(Viewer& viewer) {
  for (int pass = 0; pass < 10000 && viewer.OnIdle(pass); ++pass) QApplication::processEvents();
}

void BM_NextImageDecodedAhead(benchmark::State& state) {
  Bench& b = TheBench();
  // The high-water mark from here, above the memory of the viewer with nothing shown (what
  // an earlier benchmark of this run left in the heap counts against the viewer).
  const bench::PeakMemory memory;
  b.Reset();
  double viewerTotal = 0, djpegTotal = 0, fitBytes = 0;
  int runs = 0, djpegRuns = 0;
  std::uint64_t decodesBegun = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (b.viewer->GetItemState().current >= b.viewer->GetItemState().LastIndex()) b.Reset();
    DecodeAheadInIdleTime(*b.viewer);
    const std::uint64_t before = plugins::Image::DecodesBegun();
    state.ResumeTiming();
    const double seconds = b.viewer->TimeCommand(NEXTIMAGE);
    state.SetIterationTime(seconds);
    state.PauseTiming();
    decodesBegun += plugins::Image::DecodesBegun() - before;
    viewerTotal += seconds;
    ++runs;
    if (plugins::Image* image = b.viewer->GetCurrentImage())
      fitBytes = double(image->GetDecodedWidth()) * image->GetDecodedHeight() * 3;
    if (const DirEntryRefCountPtr item = b.viewer->GetCurrentItem()) {
      const double quarter = DjpegSeconds(item->GetPath(), 2);
      if (quarter >= 0) {
        djpegTotal += quarter;
        ++djpegRuns;
      }
    }
    state.ResumeTiming();
  }
  if (runs == 0) return;
  const double mean = viewerTotal / runs;
  state.counters["viewer_ms"] = mean * 1e3;
  // 1: the step begins only the decode of the picture after it.
  state.counters["decodes_per_step"] = double(decodesBegun) / runs;
  if (djpegRuns > 0) {
    state.counters["djpeg_quarter_ms"] = djpegTotal / djpegRuns * 1e3;
    state.counters["x_djpeg_quarter"] = mean / (djpegTotal / djpegRuns);
  }
  const double peakAbove = double(bench::StatusKb("VmHWM") - b.baselineKb) * 1024.0;
  state.counters["baseline_MB"] = double(b.baselineKb) * 1024.0 / 1e6;
  state.counters["peak_above_MB"] = peakAbove / 1e6;
  if (fitBytes > 0) {
    state.counters["fit_image_MB"] = fitBytes / 1e6;
    state.counters["peak_x_fit_image"] = peakAbove / fitBytes;
  }
  state.SetLabel("NEXTIMAGE onto the image decoded ahead, to the painted image");
}
BENCHMARK(BM_NextImageDecodedAhead)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
