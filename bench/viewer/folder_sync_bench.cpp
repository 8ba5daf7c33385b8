// A viewer following a folder (1920 x 1080, fit image, new images shown at once), as behind a
// camera: it shows the last photograph that arrived when the next one arrives complete
// (renamed in, after the folder was quiet for a while). The time runs from the arrival to
// the view's notice that the new photograph is decoded. The peer runs in the same iterations
// on the same file: a second viewer showing the photograph before it steps with NEXTIMAGE
// onto the new one, not decoded before, to the same notice. The counter x_next is the first
// time over the second.
//
// The 24-megapixel photograph is made once under the temporary folder; each arrival is a
// hard link to it, so the run adds no bytes to the disk.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "browse/browse_and_scan_manager.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "viewer/folder_sync.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_navigation.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-viewer-sync";
}

const std::string& Photograph() {
  static const std::string file = [] {
    const fs::path folder = BenchFolder();
    fs::create_directories(folder);
    const fs::path path = folder / "source.jpg";
    if (!fs::exists(path)) bench::WritePhotoJpeg(path.string(), 6000, 4000, 7, 300);
    return path.string();
  }();
  return file;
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
  void StartClock() {
    decodedAt = -1;
    clock.start();
  }
  // Pumps until the decode-end notice; its seconds after StartClock, negative when none came.
  double WaitForDecode() {
    while (decodedAt < 0 && clock.elapsed() < 20000) QApplication::processEvents();
    return decodedAt < 0 ? -1 : double(decodedAt) / 1e9;
  }
  QElapsedTimer clock;
  qint64 decodedAt = -1;
};

struct Bench {
  Bench() {
    bench::DecoderManager();
    FolderFactory::Init();
    RegisterBrowseAndScanServices();
    fs::remove_all(followed);
    fs::create_directories(followed);
    fs::create_directories(staging);
    {
      auto handle = options.GetViewerOptions();
      auto access = handle.Access();
      access->syncShowNewImmed = 1;
      access->syncIgnoreOpen = 1;
      access->syncSort = 0;
    }
    WindowParts parts;
    parts.dataManager = &hub;
    parts.options = &options;
    follower = Make(parts);
    stepper = Make(parts);
    follower->StartFolderSync(followed.string());
  }
  ~Bench() {
    delete follower;
    delete stepper;
    fs::remove_all(followed);
    fs::remove_all(staging);
  }
  static TimedViewer* Make(const WindowParts& parts) {
    auto* viewer = new TimedViewer(parts);
    viewer->LoadFrame();
    viewer->showNormal();
    viewer->resize(1920, 1080);
    QApplication::processEvents();
    return viewer;
  }
  // Pumps for `ms` milliseconds.
  static void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  const fs::path followed = BenchFolder() / "followed";
  const fs::path staging = BenchFolder() / "staging";
  DataManager hub{""};
  app::COptions options;
  TimedViewer* follower = nullptr;
  TimedViewer* stepper = nullptr;
  int next = 0;
};

void BM_NewImageInFollowedFolder(benchmark::State& state) {
  const std::string source = Photograph();
  auto* b = new Bench();
  double syncTotal = 0, stepTotal = 0;
  int runs = 0;
  const auto arrive = [&] {
    const fs::path name = "photo" + std::to_string(1000 + b->next++) + ".jpg";
    fs::create_hard_link(source, b->staging / name);
    // The folder has been quiet a while, as between two shots of a camera.
    Bench::Pump(400);
    b->follower->StartClock();
    fs::rename(b->staging / name, b->followed / name);
    return b->followed / name;
  };
  fs::path last = arrive();
  b->follower->WaitForDecode();
  for (auto _ : state) {
    // Manual time: only the span from the arrival to the notice counts.
    const fs::path before = last;
    last = arrive();
    const double sync = b->follower->WaitForDecode();
    state.SetIterationTime(std::max(sync, 0.0));
    state.PauseTiming();

    // The peer: the same file under a name of its own, so that it too meets an item no
    // window has touched yet, reached by NEXTIMAGE from the photograph before it.
    const fs::path peer = b->staging / ("peer-" + last.filename().string());
    fs::create_hard_link(source, peer);
    CDirRefTable items{b->hub.GetItem(before.string()), b->hub.GetItem(peer.string())};
    b->stepper->StartClock();
    b->stepper->SetItems(items, 0, false, true);
    b->stepper->WaitForDecode();
    b->stepper->StartClock();
    b->stepper->SendCommand(NEXTIMAGE);
    const double step = b->stepper->WaitForDecode();
    if (sync > 0 && step > 0) {
      syncTotal += sync;
      stepTotal += step;
      ++runs;
    }
    b->stepper->ClearItems();
    state.ResumeTiming();
  }
  if (runs > 0) {
    state.counters["sync_ms"] = syncTotal / runs * 1e3;
    state.counters["next_ms"] = stepTotal / runs * 1e3;
    state.counters["x_next"] = syncTotal / stepTotal;
  }
  state.SetLabel("new 24 MP photograph in the followed folder to its decode-end notice");
  delete b;
}
BENCHMARK(BM_NewImageInFollowedFolder)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16);

}  // namespace
