// Stepping through 24-megapixel photographs in a viewer window (1920 x 1080, fit image): the
// time from NEXTIMAGE to the view's notice that the image is decoded, on a first visit and
// when stepping back onto the image just left, and to the painted image when the step lands
// on the image the viewer decoded ahead in its idle time. Peers run in the same iterations on
// the same file: djpeg (a process per file) at the DCT scale that gives at least the size the
// viewer decoded to and at full size (at 1/4 for the decoded-ahead step), and Qt's
// QImageReader in this process at the viewer's decoded size. The counters give each peer's
// mean and the viewer's time divided by it, and on a first visit this process's CPU time
// (every thread) to the notice beside the scaled djpeg's (the child's); the decoded-ahead
// step also gives the peak resident memory while stepping with read-ahead and cache-behind
// on, above the viewer's memory with nothing shown, over the size of one decoded fit-size
// image.
//
// The photographs are made once into a folder under the temporary folder and reused;
// PICORA_BENCH_VIEWER_FILES asks for fewer than 20.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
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
#include "support/load_average.h"
#include "support/paired_runs.h"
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
  // The time is taken as the notice arrives: what the viewer does on it (the next picture's
  // read-ahead started, the status bar) comes after the picture is in, and is timed apart.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const bool notice = msg == WM_IMAGEVIEW_NOTIFY && decodedAt < 0;
    if (notice) {
      decodedAt = clock.nsecsElapsed();
      cpuAtNotice = bench::ProcessCpuSeconds();
    }
    const LRESULT r = Viewer::WindowProc(msg, wParam, lParam);
    if (notice) handledAt = clock.nsecsElapsed();
    return r;
  }
  // Runs `command` and answers the seconds until the decode-end notice; `cpu` gets the
  // process's CPU seconds (every thread) until then.
  double TimeCommand(UINT command, double* cpu = nullptr) {
    decodedAt = handledAt = -1;
    const double cpuBefore = bench::ProcessCpuSeconds();
    cpuAtNotice = -1;
    clock.start();
    SendCommand(command);
    // An image that needs no decode (the one kept behind) is on screen once the command
    // returns: no decode-end notice follows for it.
    if (decodedAt < 0 && !GetView()->IsDecodeThreadRunning()) {
      GetView()->repaint();
      decodedAt = clock.nsecsElapsed();
    }
    while (decodedAt < 0 && clock.elapsed() < 20000) QApplication::processEvents();
    if (cpu) *cpu = (cpuAtNotice >= 0 ? cpuAtNotice : bench::ProcessCpuSeconds()) - cpuBefore;
    return double(decodedAt) / 1e9;
  }
  // Seconds the viewer spent on the last notice, negative when none came.
  double HandlerSeconds() const {
    return handledAt >= 0 ? double(handledAt - decodedAt) / 1e9 : -1;
  }
  QElapsedTimer clock;
  qint64 decodedAt = -1, handledAt = -1;
  double cpuAtNotice = -1;
};

// Seconds djpeg takes to decode `file` to /dev/null at scale `eighths`/8 (8: full size), a
// process per run; negative when djpeg cannot be started.
double DjpegSeconds(const std::string& file, int eighths, double* cpu = nullptr) {
  const std::string scale = std::to_string(eighths) + "/8";
  const char* argv[] = {"djpeg",     "-scale",     scale.c_str(), "-outfile",
                        "/dev/null", file.c_str(), nullptr};
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (cpu) *cpu = bench::Seconds(usage.ru_utime) + bench::Seconds(usage.ru_stime);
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
  double viewerCpu = 0, djpegScaledCpu = 0, handlerTotal = 0;
  int runs = 0, djpegRuns = 0, qtRuns = 0, handlerRuns = 0;
  int decodedWidth = 0, djpegEighths = 0;
  bool withFull = false;

  // Decodes the viewer's current file with the peers, at the size the viewer decoded it to.
  void Measure(TimedViewer& viewer, double viewerSeconds, double cpuSeconds = 0) {
    plugins::Image* image = viewer.GetCurrentImage();
    const DirEntryRefCountPtr item = viewer.GetCurrentItem();
    if (!image || !item) return;
    const int w = image->GetDecodedWidth();
    const int h = image->GetDecodedHeight();
    const int eighths = std::clamp(int(std::ceil(8.0 * w / kWidth)), 1, 8);
    ++runs;
    viewerTotal += viewerSeconds;
    viewerCpu += cpuSeconds;
    if (viewer.HandlerSeconds() >= 0) {
      handlerTotal += viewer.HandlerSeconds();
      ++handlerRuns;
    }
    decodedWidth = w;
    djpegEighths = eighths;
    double scaledCpu = 0;
    const double scaled = DjpegSeconds(item->GetPath(), eighths, &scaledCpu);
    const double full = withFull ? DjpegSeconds(item->GetPath(), 8) : 0;
    if (scaled >= 0 && full >= 0) {
      djpegScaled += scaled;
      djpegScaledCpu += scaledCpu;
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
      if (viewerCpu > 0 && djpegScaledCpu > 0) {
        state.counters["viewer_cpu_ms"] = viewerCpu / runs * 1e3;
        state.counters["djpeg_scaled_cpu_ms"] = djpegScaledCpu / djpegRuns * 1e3;
        state.counters["x_djpeg_scaled_cpu"] = (viewerCpu / runs) / (djpegScaledCpu / djpegRuns);
      }
      if (withFull) {
        state.counters["djpeg_full_ms"] = djpegFull / djpegRuns * 1e3;
        state.counters["x_djpeg_full"] = mean / (djpegFull / djpegRuns);
      }
    }
    if (handlerRuns > 0) state.counters["notice_handler_ms"] = handlerTotal / handlerRuns * 1e3;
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
    double cpu = 0;
    const double seconds = b.viewer->TimeCommand(NEXTIMAGE, &cpu);
    state.SetIterationTime(seconds);
    state.PauseTiming();
    peers.Measure(*b.viewer, seconds, cpu);
    state.ResumeTiming();
  }
  peers.Report(state);
  state.counters["load"] = bench::LoadAverage();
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
