// The print dialog's work per change: the contact-sheet layout of 2,000 pictures on A4 at
// 300 dpi (their page information read before, as the dialog has it); the preview decode of a
// 30-cell page of camera JPEGs (4000 x 3000) at cell size, against `djpeg -scale 1/8` over the
// same files in the same run (counter: ratio to it); one 30-cell preview page drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugins/image/image.h"
#include "print/page_layout.h"
#include "print/page_renderer.h"
#include "print/preview_decode.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;
using namespace print;

// Equals the 5 x 6 cells of SheetRequest, so one round of the photos fills exactly one page.
constexpr int kCells = 30;

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR);
    fs::create_directories(folder);
    std::vector<std::string> out;
    for (int i = 0; i < kCells; ++i) {
      const std::string path = (folder / ("photo_" + std::to_string(i) + ".jpg")).string();
      if (!fs::exists(path)) bench::WritePhotoJpeg(path, 4000, 3000, i, 16);
      out.push_back(path);
    }
    return out;
  }();
  return paths;
}

LayoutRequest SheetRequest() {
  LayoutRequest request;
  request.layout = LayoutRequest::kLayoutContactSheet;
  // A4 in pixels at 300 dpi: 210 mm / 25.4 x 300 is about 2480, and 297 mm gives about 3508.
  request.page = {2480, 3508, 300, 300, 0, 0};
  request.sheet.iThumbColumns = 5;
  request.sheet.iThumbRows = 6;
  request.sheet.fUseFrame = 1;
  request.sheet.fUseDropShadow = 1;
  return request;
}

void BM_ContactSheetLayout2000(benchmark::State& state) {
  bench::DecoderManager();
  std::vector<std::unique_ptr<plugins::Image>> images;
  LayoutRequest request = SheetRequest();
  for (int i = 0; i < 2000; ++i) {
    // The 2,000 images are separate objects over only 30 files: number 30 opens photo_0.jpg again.
    images.push_back(std::make_unique<plugins::Image>(Photos()[i % kCells].c_str()));
    // The width itself is not wanted; asking for it here keeps the reading of the file out of the
    // timed loop.
    images.back()->GetWidth(0);
    request.images.push_back(images.back().get());
  }
  for (auto _ : state) {
    PageTable pages;
    LayoutMetrics metrics;
    // Each iteration lays out a fresh copy with empty tables, so nothing carries over from the run
    // before. The copy duplicates the image pointers, not the images, and is part of the measured
    // time.
    LayoutRequest run = request;
    Paginate(run, pages, metrics);
    // 66 full pages hold 1,980 pictures and the last 20 need a 67th.
    if (pages.Count() != 67) state.SkipWithError("wrong page count");
  }
}
BENCHMARK(BM_ContactSheetLayout2000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One shell loop starts a djpeg for each file, so 30 process starts are in the time. The first
// failure ends the loop and gives 0 seconds.
double DjpegSeconds() {
  std::string command = "for f in";
  for (const std::string& path : Photos()) command += " '" + path + "'";
  command += "; do djpeg -scale 1/8 \"$f\" >/dev/null || exit 1; done";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PreviewDecode30Cells(benchmark::State& state) {
  bench::DecoderManager();
  // Makes any absent photos now, as the first use would otherwise be inside the timed loop.
  Photos();
  double ours = 0, peer = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : Photos())
      if (DecodePreviewPicture(path, 0, 120, 90, 1.0).isNull()) state.SkipWithError("no picture");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    peer += DjpegSeconds();
    state.ResumeTiming();
    ++runs;
  }
  state.counters["djpeg_ms"] = peer / runs * 1000;
  // With no peer time at all the ratio is reported as 0 instead of dividing by zero.
  state.counters["ratio_to_djpeg"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_PreviewDecode30Cells)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_DrawPreviewPage(benchmark::State& state) {
  bench::DecoderManager();
  std::vector<std::unique_ptr<plugins::Image>> images;
  LayoutRequest request = SheetRequest();
  request.sheet.fUseCaption = 1;
  request.sheet.strCaptionText = "<File:Name>";
  for (const std::string& path : Photos()) {
    images.push_back(std::make_unique<plugins::Image>(path.c_str()));
    request.images.push_back(images.back().get());
    // Captions go in step with the images, one for each at the same index.
    request.captions.push_back(fs::path(path).filename().string());
  }
  PageTable pages;
  LayoutMetrics metrics;
  Paginate(request, pages, metrics);
  // One decoded picture is shared by all the cells, so the loop measures drawing without any
  // decoding.
  const auto picture =
      std::make_shared<const QImage>(DecodePreviewPicture(Photos()[0], 0, 120, 90, 1.0));
  // The cells exist only after Paginate, and pages count from 1. The 30 pictures fill this single
  // page.
  for (const PrintCell& cell : pages.Get(1)->cells) cell.preview->Set(picture);
  RenderSource source;
  source.request = &request;
  source.metrics = &metrics;
  source.pages = &pages;
  source.layoutDone = true;
  // 600 x 848 keeps A4's proportions, about 1 to 1.41. DoNotOptimize stops the compiler from
  // dropping the unused result.
  for (auto _ : state) benchmark::DoNotOptimize(RenderPreviewPage(source, 1, QSize(600, 848)));
}
BENCHMARK(BM_DrawPreviewPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
