// The page view of a viewer window making the thumbnails of all ten pages of a 4000 x 3000
// TIFF (LZW, made once by ImageMagick and tiffcp): the time from loading the item into the
// pane to the last page's thumbnail. The peer runs in the same iterations on the same file:
// one vipsthumbnail process making the ten pages' thumbnails at the same size, on all the
// machine's threads and on one (the pane has one worker). The counters x_vipsthumbnail and
// x_vipsthumbnail_1thread are the pane's mean time over the peer's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "support/decoder_manager.h"
#include "support/vips_command.h"
#include "viewer/page_view.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 10;

fs::path BenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-page-view";
}

// The ten-page TIFF, made once and reused by later runs.
std::string PagedTiff() {
  const fs::path folder = BenchFolder();
  fs::create_directories(folder);
  const fs::path file = folder / "ten-pages.tif";
  if (fs::exists(file)) return file.string();
  const char* colours[kPages] = {"red",  "green", "blue",   "orange", "purple",
                                 "cyan", "brown", "yellow", "white",  "gray"};
  std::string parts;
  for (int i = 0; i < kPages; ++i) {
    const fs::path page = folder / ("part" + std::to_string(i) + ".tif");
    const std::string command = "convert -size 4000x3000 gradient:" + std::string(colours[i]) +
                                "-black -compress lzw '" + page.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    parts += "'" + page.string() + "' ";
  }
  const std::string join = "tiffcp " + parts + "'" + file.string() + "' >/dev/null 2>&1";
  const bool ok = std::system(join.c_str()) == 0;
  for (int i = 0; i < kPages; ++i) fs::remove(folder / ("part" + std::to_string(i) + ".tif"));
  return ok ? file.string() : std::string();
}

void BM_PageViewThumbnails(benchmark::State& state) {
  const std::string file = PagedTiff();
  if (file.empty()) {
    state.SkipWithError("ImageMagick or tiffcp is missing");
    return;
  }
  bench::DecoderManager();
  FolderFactory::Init();
  DataManager hub("");
  app::COptions options("Software\\PicoraBench\\PageView");
  options.GetViewerOptions().Access()->showPageView = 1;
  SIZE thumb{100, 75};
  options.GetThumbnailOptions().Access()->GetThumbSize(&thumb, false);

  auto* viewer = new Viewer(WindowParts{&hub, nullptr, &options, nullptr});
  viewer->LoadFrame();
  viewer->resize(1280, 800);
  CDirRefTable items{hub.GetItem(file)};
  viewer->SetItems(items, 0, false, true);
  QApplication::processEvents();
  CPageView* pane = viewer->GetPageView();
  const DirEntryRefCountPtr item = viewer->GetCurrentItem();

  std::vector<std::string> peer = {"vipsthumbnail", "-s",
                                   std::to_string(thumb.cx) + "x" + std::to_string(thumb.cy), "-o",
                                   (BenchFolder() / "tn_%s.v").string()};
  for (int page = 0; page < kPages; ++page)
    peer.push_back(file + "[page=" + std::to_string(page) + "]");

  double paneTotal = 0, peerTotal = 0, peerCpu = 0, peerOneThread = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    pane->Clear();
    clock.start();
    if (pane->Load(item) != 1) {
      state.SkipWithError("the page view did not load the pages");
      break;
    }
    bool done = false;
    while (!done && clock.elapsed() < 60000) {
      QApplication::processEvents();
      done = true;
      for (int page = 0; page < kPages && done; ++page) done = pane->HasThumbnail(page);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    paneTotal += seconds;

    // The peer on all the machine's threads, then on one as the pane's worker is.
    double cpu = 0;
    auto start = std::chrono::steady_clock::now();
    if (bench::VipsFiles::Run(peer, &cpu) != 0) {
      state.SkipWithError("vipsthumbnail failed (Debian libvips-tools)");
      break;
    }
    peerTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peerCpu += cpu;
    start = std::chrono::steady_clock::now();
    bench::VipsFiles::Run(peer, nullptr, "1");
    peerOneThread +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["vipsthumbnail_ms"] = benchmark::Counter(peerTotal * 1000.0 / n);
  state.counters["x_vipsthumbnail"] = benchmark::Counter(peerTotal > 0 ? paneTotal / peerTotal : 0);
  state.counters["vipsthumbnail_cpu_ms"] = benchmark::Counter(peerCpu * 1000.0 / n);
  state.counters["x_vipsthumbnail_1thread"] =
      benchmark::Counter(peerOneThread > 0 ? paneTotal / peerOneThread : 0);
  pane->Clear();
  viewer->ClearItems();
  delete viewer;
}
BENCHMARK(BM_PageViewThumbnails)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
