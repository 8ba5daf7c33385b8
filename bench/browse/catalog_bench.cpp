// Cataloguing a folder of 4000 x 3000 JPEGs with EXIF into a fresh catalog (record, both
// stored thumbnails, metadata), on one worker thread and on the default count (the hardware
// threads less one), beside its peer in the same run: `djpeg -scale 1/8` of the same files
// (the decode the thumbnails need, without a catalog) on one process and on as many at once
// as the machine has hardware threads. Then a rescan of the unchanged folder, which decodes
// nothing.
//
// The files are made once by ImageMagick and exiftool into a cache folder under /tmp. The
// count is PICORA_CATALOG_BENCH_FILES (default 1000); the counters say how many were used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/catalog_run.h"

namespace fs = std::filesystem;

namespace {

int FileCount() {
  const char* value = std::getenv("PICORA_CATALOG_BENCH_FILES");
  const int count = value ? std::atoi(value) : 1000;
  return count > 0 ? count : 1000;
}

// The cache folder of `count` photographs: one made by ImageMagick and tagged by exiftool,
// then copied under numbered names.
fs::path Photographs(int count) {
  const fs::path folder = "/tmp/picora-catalog-bench/photos-" + std::to_string(count);
  const fs::path source = "/tmp/picora-catalog-bench/source.jpg";
  fs::create_directories(folder);
  if (!fs::exists(source)) {
    const std::string make = "convert -seed 3 -size 4000x3000 plasma:fractal -quality 90 '" +
                             source.string() +
                             "' && exiftool -q -overwrite_original -Make=Bench -Model=One "
                             "-DateTimeOriginal='2024:05:06 07:08:09' -ExposureTime=1/250 "
                             "-FNumber=2.8 -ISO=200 '" +
                             source.string() + "'";
    if (std::system(make.c_str()) != 0) return {};
  }
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("photo" + std::to_string(i) + ".jpg");
    if (!fs::exists(file)) fs::copy_file(source, file);
  }
  return folder;
}

// A fresh catalog and hub for one run.
struct Run : bench::CatalogRun {
  explicit Run(int index) : bench::CatalogRun(Root(), index) {}
  static const std::string& Root() {
    static const std::string root = "/tmp/picora-catalog-bench";
    static bench::CatalogClient client(root);
    return root;
  }
};

// Seconds per file of the runs so far, for the ratios of the later ones: the peer by its
// process count, the catalogue by its worker count (0: the default).
std::map<int, double>& PeerSecondsPerFile() {
  static std::map<int, double> seconds;
  return seconds;
}
std::map<int, double>& CatalogSecondsPerFile() {
  static std::map<int, double> seconds;
  return seconds;
}

// The default worker count a scan takes: the hardware threads less one.
int DefaultWorkers() {
  CScanParam scan;
  return browse::ScanWorkerCount(scan, browse::ScanSettings{});
}

// The peer: the same files scaled by 1/8 in the decoder by djpeg, on one process at a
// time or on as many at once as the machine has hardware threads.
void BM_DjpegEighth(benchmark::State& state) {
  const int count = FileCount();
  const fs::path photos = Photographs(count);
  const int processes = state.range(0) > 0 ? int(state.range(0)) : DefaultWorkers() + 1;
  const std::string command = "cd '" + photos.string() + "' && ls | xargs -P " +
                              std::to_string(processes) +
                              " -n 16 sh -c 'for f; do djpeg -scale 1/8 "
                              "\"$f\" > /dev/null; done' _";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  PeerSecondsPerFile()[int(state.range(0))] = seconds / double(state.iterations()) / count;
  state.counters["files"] = count;
  state.counters["processes"] = processes;
  state.counters["images/s"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DjpegEighth)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Cataloguing the folder into a fresh catalog on one worker and on the default count. The
// counter "x_djpeg" is the time per file over djpeg's with as many processes as workers
// (one, or the hardware threads), "speedup" the one-worker time over this one's.
void BM_CatalogFolder(benchmark::State& state) {
  const int count = FileCount();
  const fs::path photos = Photographs(count);
  if (photos.empty()) {
    state.SkipWithError("ImageMagick or exiftool failed");
    return;
  }
  const int workers = int(state.range(0));
  int index = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>(index++);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!run->Catalog(photos, workers)) state.SkipWithError("the scan stopped");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  const double perFile = seconds / double(state.iterations()) / count;
  CatalogSecondsPerFile()[workers] = perFile;
  state.counters["files"] = count;
  state.counters["workers"] = workers > 0 ? workers : DefaultWorkers();
  state.counters["images/s"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
  if (const auto peer = PeerSecondsPerFile().find(workers == 1 ? 1 : 0);
      peer != PeerSecondsPerFile().end() && peer->second > 0)
    state.counters["x_djpeg"] = perFile / peer->second;
  if (const auto one = CatalogSecondsPerFile().find(1);
      workers != 1 && one != CatalogSecondsPerFile().end() && perFile > 0)
    state.counters["speedup"] = one->second / perFile;
}
BENCHMARK(BM_CatalogFolder)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A rescan of the catalogued, unchanged folder: every record is up to date.
void BM_RescanUnchanged(benchmark::State& state) {
  const int count = FileCount();
  const fs::path photos = Photographs(count);
  Run run(1000);
  run.Catalog(photos, 0);
  for (auto _ : state)
    if (!run.Catalog(photos, int(state.range(0)))) state.SkipWithError("the scan stopped");
  state.counters["files"] = count;
  state.counters["files/s"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RescanUnchanged)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
