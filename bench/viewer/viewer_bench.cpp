// Stepping through 24-megapixel photographs in a viewer window (1920 x 1080, fit image): the
// time from NEXTIMAGE to the view's notice that the image is decoded, on a first visit and
// when stepping back onto the image just left, beside djpeg decoding the same file whole.
//
// The photographs are made once into a folder under the temporary folder and reused;
// PICORA_BENCH_VIEWER_FILES asks for fewer than 20.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/data_manager.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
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

struct Bench {
  Bench() {
    bench::DecoderManager();
    WindowParts parts;
    parts.dataManager = &hub;
    viewer = new TimedViewer(parts);
    viewer->LoadFrame();
    viewer->resize(1920, 1080);
    viewer->show();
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
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_NextImageCold(benchmark::State& state) {
  Bench& b = TheBench();
  b.Reset();
  for (auto _ : state) {
    if (b.viewer->GetItemState().current >= b.viewer->GetItemState().LastIndex()) {
      state.PauseTiming();
      b.Reset();
      state.ResumeTiming();
    }
    state.SetIterationTime(b.viewer->TimeCommand(NEXTIMAGE));
  }
  state.SetLabel("NEXTIMAGE onto an image not shown before, to its decode-end notice");
}
BENCHMARK(BM_NextImageCold)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrevImageCached(benchmark::State& state) {
  Bench& b = TheBench();
  b.Reset();
  for (auto _ : state) {
    state.PauseTiming();
    b.viewer->TimeCommand(NEXTIMAGE);  // leaves a completely decoded image behind
    state.ResumeTiming();
    state.SetIterationTime(b.viewer->TimeCommand(PREVIMAGE));
    if (b.viewer->GetItemState().current + 2 > b.viewer->GetItemState().LastIndex()) {
      state.PauseTiming();
      b.Reset();
      state.ResumeTiming();
    }
  }
  state.SetLabel("PREVIMAGE onto the image just left (the behind entry)");
}
BENCHMARK(BM_PrevImageCached)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NextImageDecodedAhead(benchmark::State& state) {
  for (auto _ : state) {
    state.SkipWithError("skipped: the decode-ahead cache does not stand yet");
    break;
  }
}
BENCHMARK(BM_NextImageDecodedAhead);

void BM_DjpegFullDecode(benchmark::State& state) {
  const std::vector<std::string>& files = Photographs();
  std::size_t next = 1;
  for (auto _ : state) {
    const std::string& file = files[next];
    next = next + 1 < files.size() ? next + 1 : 1;
    pid_t pid = 0;
    const char* argv[] = {"djpeg", "-outfile", "/dev/null", file.c_str(), nullptr};
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("djpeg is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetLabel("peer: djpeg decoding the same photographs whole, a process per run");
}
BENCHMARK(BM_DjpegFullDecode)->Unit(benchmark::kMillisecond);

}  // namespace
