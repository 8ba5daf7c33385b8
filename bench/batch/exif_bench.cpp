// Set EXIF over many small JPEGs (made by ImageMagick once and copied): the Artist field set
// through BatchToolSetExif, file by file on one worker as the wizard runs it, against
// `exiftool -overwrite_original -Artist=...` over copies of the same files in the same run
// (one exiftool process for all files, its fastest form). Counter: files per second.
//
// PICORA_EXIF_BENCH_COUNT makes the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/set_exif_tool.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;

int Count() {
  const char* text = std::getenv("PICORA_EXIF_BENCH_COUNT");
  return text ? std::max(4, std::atoi(text)) : 1000;
}

using batch_bench::Codecs;

// The source pictures, made once: a camera-like 640 x 480 JPEG with EXIF data.
std::vector<std::string> Sources() {
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / ("sources-" + std::to_string(Count()));
  fs::create_directories(folder);
  const fs::path first = folder / "photo_0000.jpg";
  if (!fs::exists(first)) {
    const std::string partial = (folder / "photo.part.jpg").string();
    const std::string command =
        "convert -size 640x480 gradient:'#3060a0'-'#e0c080' -attenuate 0.4 +noise Gaussian "
        "-quality 85 '" +
        partial +
        "' && exiftool -q -overwrite_original -Make=Zav -Model=One "
        "-DateTimeOriginal='2024:05:01 09:00:00' -Artist=Someone '" +
        partial + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    fs::rename(partial, first);
  }
  std::vector<std::string> out;
  for (int i = 0; i < Count(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%04d.jpg", i);
    const fs::path path = folder / name;
    if (!fs::exists(path)) fs::copy_file(first, path);
    out.push_back(path.string());
  }
  return out;
}

// Fresh copies of the sources in `folder`.
std::vector<std::string> Copies(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> out;
  for (const std::string& source : Sources()) {
    const fs::path target = folder / fs::path(source).filename();
    fs::copy_file(source, target);
    out.push_back(target.string());
  }
  return out;
}

void BM_SetExifArtist(benchmark::State& state) {
  Codecs();
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / "work-tool";
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> files = Copies(folder);
    state.ResumeTiming();
    std::list<std::string> changed, created, removed;
    batch::BatchToolSetExif tool(nullptr, &changed, &created, &removed, "");
    batch::SetExifField& artist = tool.Fields[8];
    artist.Changed = true;
    artist.Text = "Mei Lin";
    tool.PrepareRunForPaths(files);
    batch::BatchRun run(int(files.size()), 1, batch::DefaultMemoryBudget());
    run.Start([&](int index) { tool.SetValues(index, &run); }, nullptr, nullptr);
    run.Wait();
    tool.CollectResultLines();
    if (!tool.ResultLines.empty() || int(changed.size()) != Count()) {
      state.SkipWithError(tool.ResultLines.empty() ? "files missing" : tool.ResultLines[0].c_str());
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(folder);
}
BENCHMARK(BM_SetExifArtist)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerExiftool(benchmark::State& state) {
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / "work-exiftool";
  for (auto _ : state) {
    state.PauseTiming();
    Copies(folder);
    state.ResumeTiming();
    const std::string command =
        "exiftool -q -overwrite_original -Artist='Mei Lin' -ext jpg '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("exiftool failed");
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(folder);
}
BENCHMARK(BM_PeerExiftool)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
