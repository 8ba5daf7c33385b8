// The print jobs' output: 200 camera-sized JPEGs written as 6 x 5 contact sheets to JPEG files
// against `montage -geometry 300x200+8+8 -tile 6x5` over the same files in the same run; 24
// full pages printed to a PDF at 300 dpi against `convert *.jpg -density 300 out.pdf`. Each
// reports its ratio to the peer's wall time and the process's peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/image/image.h"
#include "print/page_layout.h"
#include "print/print_job.h"
#include "print/printer_metrics.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "ui/messages.h"

namespace {

namespace fs = std::filesystem;
using namespace print;

// The PDF job takes the first kPages of the kPhotos pictures by index with no bounds check, so
// kPages must not exceed kPhotos.
constexpr int kPhotos = 200;
constexpr int kPages = 24;
constexpr uint32_t kJpegFormat = 0x0047504A;

const fs::path& Folder() {
  static const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR);
  return folder;
}

// The static makes the list on the first call, and every later call returns the same vector, so
// references into it stay valid for the whole run.
const std::vector<std::string>& Photos() {
  static const std::vector<std::string> paths = [] {
    fs::create_directories(Folder() / "photos");
    std::vector<std::string> out;
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo_%03d.jpg", i);
      const std::string path = (Folder() / "photos" / name).string();
      // Only the file's presence is tested. After a change to the size or the other arguments,
      // pictures left from an earlier run are still used until the folder is emptied.
      if (!fs::exists(path)) bench::WritePhotoJpeg(path, 3000, 2000, i, 16);
      out.push_back(path);
    }
    return out;
  }();
  return paths;
}

// Both benchmarks call this first; the static makes the registration happen once however often
// they run.
void Plugins() {
  static const bool once = [] {
    bench::DecoderManager().RegisterPlugIns(PI_KIND_ENCODER);
    return true;
  }();
  (void)once;
}

// Answers nothing: no one is asked, nothing is cancelled.
class QuietUser : public JobUser {
 public:
  void SetText(const std::string&) override {}
  void SetPos(int, int) override {}
  void HideProgress() override {}
  bool Cancelled() const override { return false; }
  int Ask(const std::string&, const std::string&, UINT) override { return ui::IDOK; }
  // The output folder is emptied only after the last iteration, so later iterations can meet the
  // files of the one before; yes to all lets them be replaced.
  int AskOverwrite(const std::string&) override { return kYesToAll; }
};

// Wall time is taken because the peers run as child processes, whose work does not show in this
// process's own CPU time.
double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark for the
// life of the process and never falls, so the second benchmark's figure includes whatever the
// first one reached. RUSAGE_SELF leaves out montage and convert.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The images are owned here and request.images holds plain pointers to them. Source() also hands
// out pointers to the members, so a Laid must stay in place and outlive every job that was given
// its source.
struct Laid {
  std::vector<std::unique_ptr<plugins::Image>> images;
  LayoutRequest request;
  PageTable pages;
  LayoutMetrics metrics;
  RenderSource Source() {
    RenderSource source;
    source.request = &request;
    source.metrics = &metrics;
    source.pages = &pages;
    // True only once LayOut has run, so Source() has to be called after it.
    source.layoutDone = true;
    source.preview = false;
    return source;
  }
};

// The layout, page and sheet settings must be in the request before this call, since Paginate
// works from them. Pictures are appended, so it is meant for a fresh Laid, with count at most
// kPhotos.
void LayOut(Laid& laid, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    laid.images.push_back(std::make_unique<plugins::Image>(Photos()[i].c_str()));
    laid.request.images.push_back(laid.images.back().get());
  }
  Paginate(laid.request, laid.pages, laid.metrics);
}

void BM_ContactSheetFiles200(benchmark::State& state) {
  Plugins();
  Photos();
  Laid laid;
  laid.request.layout = LayoutRequest::kLayoutToFile;
  // montage's sheet: 6 x 5 cells of 300 x 200 with 8 pixels around each.
  laid.request.page = {6 * 316, 5 * 216, 100, 100, 0, 0};
  ContactSheetFormat& sheet = laid.request.sheet;
  // The margins and gaps add up to montage's sheet: across 8 + 6 x 300 + 5 x 16 + 8 = 1896 = 6 x
  // 316, down 8 + 5 x 200 + 4 x 16 + 8 = 1080 = 5 x 216.
  sheet.MarginLeft = sheet.MarginRight = sheet.MarginTop = sheet.MarginBottom = 8;
  sheet.xThumbSpacing = sheet.yThumbSpacing = 16;
  sheet.iThumbColumns = 6;
  sheet.iThumbRows = 5;
  LayOut(laid, kPhotos);
  const fs::path out = Folder() / "sheets";
  fs::create_directories(out);
  QuietUser user;
  double ours = 0, peer = 0;
  int runs = 0;
  bool failed = false;
  for (auto _ : state) {
    ours += Seconds([&] {
      FileJobInput input;
      input.render = laid.Source();
      input.formatId = kJpegFormat;
      input.imagePath = (out / "sheet.jpg").string();
      failed |= WriteContactSheetFiles(input, user) != JobResult::kDone;
    });
    // Keeps montage out of the benchmark's own time; its seconds are summed in peer instead.
    state.PauseTiming();
    // montage is let decode the JPEGs scaled down too, as the sheets do.
    std::string command = "montage -define jpeg:size=600x400 -geometry 300x200+8+8 -tile 6x5";
    for (const std::string& path : Photos()) command += " '" + path + "'";
    command += " '" + (out / "montage.jpg").string() + "'";
    // With |= the command runs even after an earlier failure, and one failed run is remembered to
    // the end.
    peer += Seconds([&] { failed |= std::system(command.c_str()) != 0; });
    state.ResumeTiming();
    ++runs;
  }
  if (failed) state.SkipWithError("the sheets or montage's pages were not written");
  state.counters["pages"] = laid.pages.Count();
  state.counters["montage_ms"] = peer / runs * 1000;
  state.counters["ratio_to_montage"] = peer > 0 ? ours / peer : 0;
  state.counters["peak_rss_mb"] = PeakRssMb();
  // Only the sheets go; the photos lie in a sibling folder and are kept for the next run.
  fs::remove_all(out);
}
BENCHMARK(BM_ContactSheetFiles200)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_FullPagesToPdf24(benchmark::State& state) {
  Plugins();
  Photos();
  Laid laid;
  laid.request.layout = LayoutRequest::kLayoutFullPage;
  PrinterSettings printer;
  printer.pageSizeId = QPageSize::A4;
  printer.resolution = 300;
  {
    // A throwaway printer with the same settings as the job supplies the page metrics, so the
    // layout fits the page that is later printed.
    QPrinter measure(QPrinter::HighResolution);
    measure.setOutputFormat(QPrinter::PdfFormat);
    ApplyPrinterSettings(printer, measure);
    laid.request.page = PageMetricsOf(measure);
  }
  LayOut(laid, kPages);
  const fs::path out = Folder() / "pdf";
  fs::create_directories(out);
  QuietUser user;
  double ours = 0, peer = 0;
  int runs = 0;
  // The two are kept apart because a refused convert costs only the ratio, while a failed job of
  // ours makes the run an error.
  bool failed = false, refused = false;
  for (auto _ : state) {
    ours += Seconds([&] {
      PrintJobInput input;
      input.render = laid.Source();
      input.printer = printer;
      input.systemPrinter = false;
      input.pdfPath = (out / "pages.pdf").string();
      // Page numbers start at 1 and the last is included, so this range covers the whole table.
      input.from = 1;
      input.to = laid.pages.Count();
      failed |= PrintFullPages(input, user) != JobResult::kDone;
    });
    state.PauseTiming();
    std::string command = "convert";
    for (int i = 0; i < kPages; ++i) command += " '" + Photos()[i] + "'";
    command += " -density 300 '" + (out / "convert.pdf").string() + "'";
    // Distributions' ImageMagick policies may refuse to write PDF: then there is no peer.
    peer += Seconds([&] { refused |= std::system((command + " 2>/dev/null").c_str()) != 0; });
    state.ResumeTiming();
    ++runs;
  }
  if (failed) state.SkipWithError("the pages were not printed");
  if (refused) state.SetLabel("convert refused to write PDF (ImageMagick policy): no ratio");
  state.counters["ours_ms"] = ours / runs * 1000;
  // A refused convert still took some time, which would pass for a very fast peer, so zero is
  // reported.
  state.counters["convert_ms"] = refused ? 0 : peer / runs * 1000;
  state.counters["ratio_to_convert"] = peer > 0 && !refused ? ours / peer : 0;
  state.counters["peak_rss_mb"] = PeakRssMb();
  fs::remove_all(out);
}
BENCHMARK(BM_FullPagesToPdf24)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
