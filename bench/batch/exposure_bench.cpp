// Adjust Exposure on many camera-sized JPEGs (6000 x 4000, made by ImageMagick once and
// copied): levels with the black point at 10 % and the white point at 90 % written beside
// each source through BatchToolExposure with one worker per hardware thread, against
// `mogrify -level 10%,90%` run as that many parallel processes (xargs -P) on copies of the
// same pictures in the same run. Counter: files per second.
//
// The filter page's preview on a 6000 x 4000 picture: what a preview job does once the slider
// has stopped (the picture shown, decoded before for the before view's box, filtered with the
// page's settings), plus the page's 10 ms preview delay as a counter to add; and what a job
// does on stepping to another picture (decode to the box, then filter).
//
// PICORA_EXPOSURE_BENCH_COUNT and PICORA_EXPOSURE_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/detached_filter.h"
#include "batch/exposure_tool.h"
#include "batch/filter_dialog.h"
#include "editor/document/command_document.h"
#include "editor/filters/pages/exposure_levels_dlg.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;

int Count() {
  const char* text = std::getenv("PICORA_EXPOSURE_BENCH_COUNT");
  return text ? std::max(4, std::atoi(text)) : 200;
}

std::string Size() {
  const char* text = std::getenv("PICORA_EXPOSURE_BENCH_SIZE");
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

fs::path CopiesFolder(const std::string& name) {
  const fs::path folder = fs::path(PICORA_BENCH_DATA_DIR) / ("work-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const std::string& source : Sources())
    fs::copy_file(source, folder / fs::path(source).filename());
  return folder;
}

// Levels 10 % to 90 %: black 26, white 230 on every channel at once.
batch::FilterSnapshot LevelsSettings() {
  editor::CommandDocument document;
  document.Create(editor::CExposureLevelsDlg::kCommand);
  document.SetIntParameter("Luminance", 1);
  document.SetIntParameter("LuminanceBlack", 26);
  document.SetIntParameter("LuminanceWhite", 230);
  std::string text;
  document.Write(&text);
  text.push_back('\0');
  return batch::FilterSnapshot{2, text};
}

void BM_BatchToolExposure(benchmark::State& state) {
  Codecs();
  const fs::path folder = CopiesFolder("tool");
  std::vector<std::string> paths;
  for (const std::string& source : Sources())
    paths.push_back((folder / fs::path(source).filename()).string());
  for (auto _ : state) {
    std::list<std::string> changed, created, removed;
    batch::BatchToolExposure tool(nullptr, &changed, &created, &removed, "");
    tool.FileOutput = 1, tool.Overwrite = 2;
    tool.PrepareRunForPaths(paths, LevelsSettings(), Workers());
    batch::BatchRun run(int(paths.size()), Workers(), batch::DefaultMemoryBudget());
    run.Start([&](int index) { tool.FilterFile(index, &run); }, nullptr, nullptr);
    run.Wait();
    tool.CollectResultLines();
    if (!tool.ResultLines.empty() || int(created.size() + changed.size()) != Count()) {
      state.SkipWithError(tool.ResultLines.empty() ? "files missing" : tool.ResultLines[0].c_str());
      return;
    }
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["workers"] = Workers();
  fs::remove_all(folder);
}
BENCHMARK(BM_BatchToolExposure)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_PeerMogrifyLevel(benchmark::State& state) {
  Sources();
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = CopiesFolder("mogrify");
    state.ResumeTiming();
    const std::string command = "cd '" + folder.string() + "' && ls *.jpg | xargs -P " +
                                std::to_string(Workers()) +
                                " -I{} mogrify -limit thread 1 -level 10%,90% {}";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the mogrify command failed");
      return;
    }
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeerMogrifyLevel)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A slider change on the shown picture: the job filters the picture already decoded for the
// before view.
void BM_PreviewAfterSliderStops(benchmark::State& state) {
  Codecs();
  batch::DetachedFilterGroup group("EXPOSURE");
  const batch::FilterSnapshot settings = LevelsSettings();
  const std::shared_ptr<imaging::Dib> shown =
      batch::RenderFilterPreview(Sources().front(), 320, 240, true, nullptr, {}, group, nullptr)
          .decoded;
  if (!shown) {
    state.SkipWithError("no picture");
    return;
  }
  for (auto _ : state) {
    batch::PreviewImages made =
        batch::RenderFilterPreview({}, 320, 240, true, shown, settings, group, nullptr);
    if (!made.filtered) {
      state.SkipWithError("no preview");
      return;
    }
    benchmark::DoNotOptimize(made.filtered.get());
  }
  state.counters["preview_delay_ms"] = double(batch::CFilterDialog::kPreviewDelayMs);
}
BENCHMARK(BM_PreviewAfterSliderStops)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stepping to another picture: the job decodes the 6000 x 4000 picture to the before view's
// box and filters it.
void BM_PreviewOfAnotherPicture(benchmark::State& state) {
  Codecs();
  const std::string picture = Sources().front();
  batch::DetachedFilterGroup group("EXPOSURE");
  const batch::FilterSnapshot settings = LevelsSettings();
  for (auto _ : state) {
    batch::PreviewImages made =
        batch::RenderFilterPreview(picture, 320, 240, true, nullptr, settings, group, nullptr);
    if (!made.decoded || !made.filtered) {
      state.SkipWithError("no preview");
      return;
    }
    benchmark::DoNotOptimize(made.filtered.get());
  }
}
BENCHMARK(BM_PreviewOfAnotherPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
