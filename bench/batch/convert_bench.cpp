// Convert File Format on many camera-sized JPEGs (6000 x 4000, made by ImageMagick once and
// copied) to PNG and to WebP through BatchToolConvert with one worker per hardware thread,
// against `mogrify -format png|webp` and `vips copy x.jpg x.png|x.webp` each run as that
// many parallel processes (xargs -P) on copies of the same pictures in the same run.
// Counters: files per second and the peak resident memory the run added.
//
// PICORA_CONVERT_BENCH_COUNT and PICORA_CONVERT_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/convert_tool.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "support/peak_memory.h"

namespace {

namespace fs = std::filesystem;

int Count() {
  const char* text = std::getenv("PICORA_CONVERT_BENCH_COUNT");
  return text ? std::max(4, std::atoi(text)) : 200;
}

std::string Size() {
  const char* text = std::getenv("PICORA_CONVERT_BENCH_SIZE");
  return text ? text : "6000x4000";
}

int Workers() {
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void Codecs() {
  static plugins::MemorySettingsStore store;
  static plugins::PlugInManager* manager = [] {
    auto* m = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    std::error_code error;
    record.applicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(m);
    return m;
  }();
  (void)manager;
}

// The source pictures, made once per size and count.
const std::vector<std::string>& Sources() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder =
        fs::path(PICORA_BENCH_DATA_DIR) / (Size() + "-" + std::to_string(Count()));
    fs::create_directories(folder);
    const fs::path first = folder / "photo_000.jpg";
    if (!fs::exists(first)) {
      const std::string partial = (folder / "photo.part.jpg").string();
      const std::string command = "convert -size " + Size() +
                                  " gradient:'#3060a0'-'#e0c080' -attenuate 0.4 +noise Gaussian "
                                  "-quality 90 '" +
                                  partial + "'";
      if (std::system(command.c_str()) != 0) std::abort();
      fs::rename(partial, first);
    }
    std::vector<std::string> out;
    for (int i = 0; i < Count(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo_%03d.jpg", i);
      const fs::path path = folder / name;
      if (!fs::exists(path)) fs::copy_file(first, path);
      out.push_back(path.string());
    }
    return out;
  }();
  return paths;
}

// A fresh folder of copies for a peer that works in place or beside.
fs::path CopiesFolder(const std::string& name) {
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / ("convert-work-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  for (const std::string& source : Sources())
    fs::copy_file(source, folder / fs::path(source).filename());
  return folder;
}

constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

void RunTool(benchmark::State& state, uint32_t formatId) {
  Codecs();
  const std::vector<std::string>& sources = Sources();
  const fs::path out = fs::path(PICORA_BENCH_DATA_DIR) / "work-tool";
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    std::list<std::string> changed, created, removed;
    batch::BatchToolConvert tool(nullptr, &changed, &created, &removed, "");
    tool.ApplyFormat(formatId);
    tool.UseOutputFolder = 1, tool.Overwrite = 2, tool.PreserveTimeStamps = 0;
    tool.OutputFolder = out.string();
    tool.PrepareRunForPaths(sources);
    bench::PeakMemory memory;
    batch::BatchRun run(int(sources.size()), Workers(), batch::DefaultMemoryBudget());
    run.Start([&](int index) { tool.ConvertFile(index, &run); }, nullptr, nullptr);
    run.Wait();
    peak = std::max(peak, memory.Bytes());
    tool.CollectResultLines();
    if (!tool.ResultLines.empty() || int(created.size() + changed.size()) != Count()) {
      state.SkipWithError(tool.ResultLines.empty() ? "files missing" : tool.ResultLines[0].c_str());
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["workers"] = Workers();
  state.counters["peak_rss_mb"] = peak / 1e6;
  fs::remove_all(out);
}

void BM_ConvertToPng(benchmark::State& state) {
  RunTool(state, kPng);
}
BENCHMARK(BM_ConvertToPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_ConvertToWebp(benchmark::State& state) {
  RunTool(state, kWebp);
}
BENCHMARK(BM_ConvertToWebp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A peer command run over the copies as N parallel processes.
void RunPeer(benchmark::State& state, const std::string& name, const std::string& perFile) {
  Sources();
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = CopiesFolder(name);
    state.ResumeTiming();
    const std::string command = "cd '" + folder.string() + "' && ls *.jpg | xargs -P " +
                                std::to_string(Workers()) + " -I{} " + perFile;
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("the " + name + " command failed").c_str());
      return;
    }
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PeerMogrifyPng(benchmark::State& state) {
  RunPeer(state, "mogrify-png", "mogrify -limit thread 1 -format png {}");
}
BENCHMARK(BM_PeerMogrifyPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_PeerVipsPng(benchmark::State& state) {
  RunPeer(state, "vips-png", "sh -c 'VIPS_CONCURRENCY=1 vips copy {} out/$(basename {} .jpg).png'");
}
BENCHMARK(BM_PeerVipsPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_PeerMogrifyWebp(benchmark::State& state) {
  RunPeer(state, "mogrify-webp", "mogrify -limit thread 1 -format webp {}");
}
BENCHMARK(BM_PeerMogrifyWebp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_PeerVipsWebp(benchmark::State& state) {
  RunPeer(state, "vips-webp",
          "sh -c 'VIPS_CONCURRENCY=1 vips copy {} out/$(basename {} .jpg).webp'");
}
BENCHMARK(BM_PeerVipsWebp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
