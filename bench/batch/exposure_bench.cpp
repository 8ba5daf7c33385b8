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

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "batch/batch_bench_support.h"
#include "batch/batch_run.h"
#include "batch/detached_filter.h"
#include "batch/exposure_tool.h"
#include "batch/filter_dialog.h"
#include "editor/document/command_document.h"
#include "editor/filters/pages/exposure_levels_dlg.h"
#include "imaging/dib.h"

namespace {

namespace fs = std::filesystem;

batch_bench::CameraJpegs& Set() {
  static batch_bench::CameraJpegs set("EXPOSURE", PICORA_BENCH_DATA_DIR);
  return set;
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
  batch_bench::Codecs();
  const fs::path folder = Set().CopiesFolder("tool");
  const std::vector<std::string> paths = Set().CopiesIn(folder);
  double peak = 0;
  for (auto _ : state) {
    std::list<std::string> changed, created, removed;
    batch::BatchToolExposure tool(nullptr, &changed, &created, &removed, "");
    tool.FileOutput = 1, tool.Overwrite = 2;
    tool.PrepareRunForPaths(paths, LevelsSettings(), batch_bench::Workers());
    const auto work = [&tool](int index, batch::BatchRun* run) { tool.FilterFile(index, run); };
    if (!Set().RunTool(state, tool, int(paths.size()), work, peak)) return;
  }
  Set().SetFilesPerSecond(state);
  state.counters["workers"] = batch_bench::Workers();
  fs::remove_all(folder);
}
BENCHMARK(BM_BatchToolExposure)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PeerMogrifyLevel(benchmark::State& state) {
  Set().RunPeer(state, "mogrify", "mogrify -limit thread 1 -level 10%,90% {}");
}
BENCHMARK(BM_PeerMogrifyLevel)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// A slider change on the shown picture: the job filters the picture already decoded for the
// before view.
void BM_PreviewAfterSliderStops(benchmark::State& state) {
  batch_bench::Codecs();
  batch::DetachedFilterGroup group("EXPOSURE");
  const batch::FilterSnapshot settings = LevelsSettings();
  const std::shared_ptr<imaging::Dib> shown =
      batch::RenderFilterPreview(Set().Sources().front(), 320, 240, true, nullptr, {}, group,
                                 nullptr)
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
BENCHMARK(BM_PreviewAfterSliderStops)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Stepping to another picture: the job decodes the 6000 x 4000 picture to the before view's
// box and filters it.
void BM_PreviewOfAnotherPicture(benchmark::State& state) {
  batch_bench::Codecs();
  const std::string picture = Set().Sources().front();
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
BENCHMARK(BM_PreviewOfAnotherPicture)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
