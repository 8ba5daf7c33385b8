// The image comparator opened on four 24-megapixel photographs, as command 2528 opens it on
// the browser's selection: the time from the browser's comparator slot being asked to all four
// panes painted, beside djpeg -scale 1/4 decoding the same four files (a process per file) in
// the same iterations. The counters give both means, the comparator's time divided by djpeg's
// and the peak resident memory one opening adds.
//
// The photographs are made once into a folder under the temporary folder and reused.
//
// The list of compared pictures filled with 500 JPEGs of 12 megapixels: the time from the
// rows being added to every cell the list shows holding its thumbnail, beside one
// vipsthumbnail run making thumbnails of the same visible files at the same size in the same
// iterations; the list's peak of cached thumbnail bytes and the peak resident memory the list
// adds. The list is a bar of its own, sized and set as the comparator shows it, so that the
// comparator's four panes decoding 12 MP pictures at the same time count in neither figure;
// the time inside a comparator opening is given beside it. The 500 names are hard links to eight
// distinct photographs, so the files cost little disk while every name is its own cache entry and
// its own decode.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frames/comparator.h"
#include "model/data_manager.h"
#include "support/decoder_manager.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"
#include "viewer/comparator/add_file_view.h"
#include "viewer/comparator/compare_list_bar.h"
#include "viewer/comparator/image_comparator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPictures = 4;

const std::vector<std::string>& Photographs() {
  static const std::vector<std::string> files = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-compare-24mp";
    fs::create_directories(folder);
    std::vector<std::string> out;
    for (int i = 0; i < kPictures; ++i) {
      const fs::path file = folder / ("photo" + std::to_string(100 + i) + ".jpg");
      if (!fs::exists(file)) bench::WritePhotoJpeg(file.string(), kWidth, kHeight, i, 300);
      out.push_back(file.string());
    }
    return out;
  }();
  return files;
}

// Seconds djpeg takes to decode `file` at 1/4 scale to /dev/null; negative when it cannot.
double DjpegQuarterSeconds(const std::string& file) {
  const char* argv[] = {"djpeg", "-scale", "1/4", "-outfile", "/dev/null", file.c_str(), nullptr};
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

viewer::CImageComparator* OpenComparator() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* c = dynamic_cast<viewer::CImageComparator*>(window); c && c->isVisible()) return c;
  return nullptr;
}

// Every pane in use holds its image and has been painted.
bool AllPanesPainted(viewer::CImageComparator& comparator) {
  viewer::CImageBar* bar = comparator.GetImageBar();
  for (int k = 0; k < comparator.GetLayoutCount(); ++k) {
    viewer::CCImageView* view = bar->GetPane(k)->GetView();
    if (!view->GetImage() || view->IsDecodeThreadRunning()) return false;
  }
  bar->repaint();
  return true;
}

void CloseAll() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (dynamic_cast<viewer::CImageComparator*>(window)) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

void BM_CompareFourPictures(benchmark::State& state) {
  bench::DecoderManager();
  viewer::RegisterImageComparators();
  DataManager hub{""};
  CDirRefTable items;
  for (const std::string& file : Photographs()) items.push_back(hub.GetItem(file));
  double comparatorTotal = 0, djpegTotal = 0, peakBytes = 0;
  int runs = 0, djpegRuns = 0;
  bool failed = false;
  for (auto _ : state) {
    bench::PeakMemory peak;
    QElapsedTimer clock;
    clock.start();
    ImageComparatorsSlot()->OpenComparator(items, hub, nullptr, nullptr);
    viewer::CImageComparator* comparator = OpenComparator();
    while (comparator && !AllPanesPainted(*comparator) && clock.elapsed() < 60000)
      QApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    failed = failed || !comparator || comparator->GetLayoutCount() != kPictures;
    peakBytes = std::max(peakBytes, peak.Bytes());
    comparatorTotal += seconds;
    ++runs;
    CloseAll();
    double djpeg = 0;
    bool ok = true;
    for (const std::string& file : Photographs()) {
      const double one = DjpegQuarterSeconds(file);
      ok = ok && one >= 0;
      djpeg += one;
    }
    if (ok) {
      djpegTotal += djpeg;
      ++djpegRuns;
    }
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("the comparator did not show the four pictures");
  const double mean = comparatorTotal / std::max(1, runs);
  state.counters["comparator_ms"] = mean * 1e3;
  state.counters["peak_MB"] = peakBytes / (1024.0 * 1024.0);
  if (djpegRuns > 0) {
    const double peer = djpegTotal / djpegRuns;
    state.counters["djpeg_quarter_ms"] = peer * 1e3;
    state.counters["x_djpeg_quarter"] = mean / peer;
  }
  state.SetLabel("command 2528's comparator on four 24 MP JPEGs to four painted panes");
}
BENCHMARK(BM_CompareFourPictures)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---------------------------------------------------------------- the list's thumbnails

constexpr int kListPictures = 500;
constexpr int kListDistinct = 8;

const std::vector<std::string>& ListPhotographs() {
  static const std::vector<std::string> files = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-compare-list-12mp";
    fs::create_directories(folder);
    for (int i = 0; i < kListDistinct; ++i) {
      const fs::path file = folder / ("seed" + std::to_string(i) + ".jpg");
      if (!fs::exists(file)) bench::WritePhotoJpeg(file.string(), 4000, 3000, i, 300);
    }
    std::vector<std::string> out;
    for (int i = 0; i < kListPictures; ++i) {
      const fs::path file = folder / ("p" + std::to_string(1000 + i) + ".jpg");
      if (!fs::exists(file))
        fs::create_hard_link(folder / ("seed" + std::to_string(i % kListDistinct) + ".jpg"), file);
      out.push_back(file.string());
    }
    return out;
  }();
  return files;
}

// The rows whose cells the list shows.
std::vector<int> VisibleRows(viewer::CAddFileView& list) {
  std::vector<int> rows;
  const QRect area = list.viewport()->rect();
  for (int row = 0; row < list.GetRowCount(); ++row)
    if (list.GetCellRect(row).intersects(area)) rows.push_back(row);
  return rows;
}

bool VisibleThumbnailsShown(viewer::CAddFileView& list) {
  const std::vector<int> rows = VisibleRows(list);
  if (rows.empty()) return false;
  for (int row : rows) {
    const viewer::ThumbResult* entry = nullptr;
    if (!list.GetCache().Lookup(list.GetPath(row), &entry) || !entry || !entry->thumbnail)
      return false;
  }
  return true;
}

// Seconds one vipsthumbnail run takes for the files at the box size; negative when it fails.
double VipsThumbnailSeconds(const std::vector<std::string>& files, int width, int height) {
  const fs::path out = fs::temp_directory_path() / "picora-bench-vips";
  fs::create_directories(out);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string pattern = (out / "%s.jpg").string();
  std::vector<const char*> argv = {"vipsthumbnail", "-s", size.c_str(), "-o", pattern.c_str()};
  for (const std::string& file : files) argv.push_back(file.c_str());
  argv.push_back(nullptr);
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "vipsthumbnail", nullptr, nullptr, const_cast<char**>(argv.data()),
                   environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(clock.nsecsElapsed()) / 1e9;
}

// How the comparator shows its list: the bar's size, the list's text settings and gamma, read
// from one opening of the comparator on the pictures.
struct ListLook {
  QSize barSize;
  QSize viewportSize;
  viewer::CompareTextSettings settings;
  double gamma = 1.0;
};

ListLook LookOfComparatorList(const CDirRefTable& items, DataManager& hub) {
  ListLook look;
  ImageComparatorsSlot()->OpenComparator(items, hub, nullptr, nullptr);
  viewer::CImageComparator* comparator = OpenComparator();
  viewer::CAddFileView* list = comparator ? comparator->GetList() : nullptr;
  if (list) {
    QElapsedTimer clock;
    clock.start();
    while (!list->isVisible() && clock.elapsed() < 10000) QApplication::processEvents();
    QApplication::processEvents();
    look.barSize = comparator->GetListBar()->size();
    look.viewportSize = list->viewport()->size();
    look.settings = list->GetSettings();
    look.gamma = list->GetGamma();
  }
  CloseAll();
  return look;
}

// A list bar of its own, shown as the comparator shows its list, with no rows yet.
std::unique_ptr<viewer::CCompareListBar> MakeListBar(const ListLook& look, DataManager& hub) {
  auto bar = std::make_unique<viewer::CCompareListBar>(nullptr);
  viewer::CAddFileView* list = bar->GetList();
  list->SetDataManager(&hub);
  list->SetGamma(look.gamma);
  list->ApplySettings(look.settings);
  bar->resize(look.barSize);
  bar->show();
  QApplication::processEvents();
  // The floating bar's frame differs from the docked one: the list gets the same viewport.
  bar->resize(bar->size() + look.viewportSize - list->viewport()->size());
  QApplication::processEvents();
  return bar;
}

// Runs the window thread's events until the list shows every visible thumbnail; false when
// two minutes pass first. Sleeps briefly between rounds rather than spinning a core that the
// loader and the peer would otherwise share.
bool WaitForVisibleThumbnails(viewer::CAddFileView& list, double* cacheBytes) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 120000) {
    QApplication::processEvents();
    *cacheBytes = std::max(*cacheBytes, double(list.GetCache().GetBytesInUse()));
    if (VisibleThumbnailsShown(list)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// The goal's figure is the list's own: a list bar alone, sized and set as the comparator
// shows it, filled with the 500 pictures, to every visible cell holding its thumbnail; its
// peak memory is the list's (thumbnails and the decoder). The same list inside a comparator
// opening, whose four panes decode 12 MP pictures at the same time, is given beside it.
void BM_CompareListThumbnails(benchmark::State& state) {
  bench::DecoderManager();
  viewer::RegisterImageComparators();
  DataManager hub{""};
  CDirRefTable items;
  std::vector<std::string> paths;
  for (const std::string& file : ListPhotographs()) {
    items.push_back(hub.GetItem(file));
    paths.push_back(file);
  }
  const ListLook look = LookOfComparatorList(items, hub);
  if (look.viewportSize.isEmpty()) return state.SkipWithError("the comparator showed no list");
  double listTotal = 0, vipsTotal = 0, peakBytes = 0, cacheBytes = 0, inComparatorTotal = 0;
  int runs = 0, vipsRuns = 0, visibleCount = 0;
  bool failed = false;
  for (auto _ : state) {
    std::unique_ptr<viewer::CCompareListBar> bar = MakeListBar(look, hub);
    viewer::CAddFileView* list = bar->GetList();
    bench::PeakMemory peak;
    QElapsedTimer clock;
    clock.start();
    list->AddFiles(paths, false, -1);
    const bool shown = WaitForVisibleThumbnails(*list, &cacheBytes);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    failed = failed || !shown || list->GetRowCount() != kListPictures;
    peakBytes = std::max(peakBytes, peak.Bytes());
    listTotal += seconds;
    ++runs;
    std::vector<std::string> visible;
    for (int row : VisibleRows(*list)) visible.push_back(list->GetPath(row));
    const QSize box = list->GetImageRect(list->GetCellRect(0)).size();
    visibleCount = int(visible.size());
    bar.reset();
    QApplication::processEvents();
    const double vips =
        visible.empty() ? -1 : VipsThumbnailSeconds(visible, box.width(), box.height());
    if (vips >= 0) {
      vipsTotal += vips;
      ++vipsRuns;
    }

    // The same list as a comparator opening shows it, panes decoding beside it.
    clock.restart();
    ImageComparatorsSlot()->OpenComparator(items, hub, nullptr, nullptr);
    viewer::CImageComparator* comparator = OpenComparator();
    double ignored = 0;
    failed = failed || !comparator || !WaitForVisibleThumbnails(*comparator->GetList(), &ignored);
    inComparatorTotal += double(clock.nsecsElapsed()) / 1e9;
    CloseAll();
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("the list did not show its visible thumbnails");
  const double mean = listTotal / std::max(1, runs);
  state.counters["list_ms"] = mean * 1e3;
  state.counters["in_comparator_ms"] = inComparatorTotal / std::max(1, runs) * 1e3;
  state.counters["visible_cells"] = visibleCount;
  state.counters["thumb_cache_MB"] = cacheBytes / (1024.0 * 1024.0);
  state.counters["peak_MB"] = peakBytes / (1024.0 * 1024.0);
  if (vipsRuns > 0) {
    const double peer = vipsTotal / vipsRuns;
    state.counters["vipsthumbnail_ms"] = peer * 1e3;
    state.counters["x_vipsthumbnail"] = mean / peer;
    state.counters["x_vipsthumbnail_in_comparator"] = inComparatorTotal / std::max(1, runs) / peer;
  }
  state.SetLabel("the comparator's list on 500 12 MP JPEGs to every visible thumbnail shown");
}
BENCHMARK(BM_CompareListThumbnails)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
