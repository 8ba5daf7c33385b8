// The edit manager over the 24 MP (6000 x 4000) photograph in a 1920 x 1080 edit view at fit
// (27:100), with a brightness group over the library's levels operation.
//
// PreviewAfterSettingsChange: a preview render after a settings change, the scaled copy
// already cached (goal <= 16 ms).
// FirstPreviewAtNewZoom: the first preview at a zoom never rendered, the scaled copy made
// (goal <= 50 ms).
// ApplyWholeImage: Apply of the whole image up to the committed result, with the memory the
// apply adds at its peak over the image's bytes as a counter (goal: peak_over_image <= 3).
// VipsLinear: the peer, `vips linear` of the same picture as an uncompressed TIFF (Debian
// libvips-tools), its start-up cost (VipsStartup) to be taken off (goal: ApplyWholeImage <=
// VipsLinear - VipsStartup).
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "editor/document/settings_blob.h"
#include "editor/manager/edit_mgr.h"
#include "editor/manager/filter_group_table.h"
#include "frames/host_app_cb.h"
#include "imaging/colour/levels.h"
#include "imaging/photo_source.h"
#include "support/peak_memory.h"
#include "support/vips_command.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kFitNum = 27, kFitDen = 100;
constexpr int kBrightness = 12;

class BrightnessGroup : public editor::IFilterBase {
 public:
  int CreateWindow(QWidget*, QWidget** window) override {
    *window = nullptr;
    return 1;
  }
  void SetSourceImage(const imaging::Dib*) override {}
  int Apply(const imaging::Dib* source, imaging::Dib** output, RECT*, int, int,
            imaging::DibProgressProc progress, imaging::DibProgressContext context, int*) override {
    imaging::LevelsParams params;
    params.brightness = brightness;
    *output = imaging::LevelsDib(source, params, progress, context);
    return *output ? 1 : 0;
  }
  std::string GetDescription(int) override { return "Brightness"; }
  std::string GetPresetKeyName() override { return "Brightness"; }
  void WriteSettings(editor::SettingsBlob* blob) override {
    const std::string text = std::to_string(brightness);
    blob->SetData(int(text.size()) + 1, text.c_str());
  }
  void ResetToDefaults() override { brightness = 0; }
  int IsModified() override { return brightness != 0; }
  std::string GetName() override { return "EXPOSURE"; }
  int brightness = 0;
};

// Keeps the committed images, as the history does, dropping all but the latest two.
class Host : public IHostAppCB {
 public:
  void CommitImage(std::unique_ptr<imaging::Dib> dib, int, const std::string&, int) override {
    history.push_back(std::move(dib));
    if (history.size() > 2) history.erase(history.begin());
  }
  std::vector<std::unique_ptr<imaging::Dib>> history;
};

struct Editor {
  Editor() {
    editor::FilterGroupTable::Current().Install(
        "EXPOSURE", [this](int, editor::IFilterCB*) -> std::unique_ptr<editor::IFilterBase> {
          auto g = std::make_unique<BrightnessGroup>();
          group = g.get();
          return g;
        });
    view.resize(kViewWidth, kViewHeight);
    view.SetShowScrollBars(false);
    view.SetZoom(kFitNum, kFitDen, false);
    manager.reset(new editor::CEditMgr);
    manager->Attach(&view, nullptr, nullptr, &host, 0);
    manager->SetImage(photo.get());
    manager->OpenFilter("EXPOSURE", 0);
  }
  // A copy, so that applies may replace it.
  std::unique_ptr<imaging::Dib> photo = [] {
    auto d = std::make_unique<imaging::Dib>();
    d->Copy(bench::PhotoSource());
    return d;
  }();
  editor::CEditDIBView view;
  Host host;
  BrightnessGroup* group = nullptr;
  std::unique_ptr<editor::CEditMgr, editor::CEditMgr::Deleter> manager;
};

void PreviewAfterSettingsChange(benchmark::State& state) {
  Editor e;
  if (!e.group) {
    state.SkipWithError("the group did not open");
    return;
  }
  e.group->brightness = 1;
  e.manager->RenderFilter(&e.view, 1);  // the scaled copy is made here
  int b = 0;
  for (auto _ : state) {
    e.group->brightness = 1 + (++b % 50);
    e.manager->RenderFilter(&e.view, 1);
  }
  if (!e.view.HasResult()) state.SkipWithError("no preview");
}

void FirstPreviewAtNewZoom(benchmark::State& state) {
  Editor e;
  if (!e.group) {
    state.SkipWithError("the group did not open");
    return;
  }
  e.group->brightness = 20;
  int step = 0;
  for (auto _ : state) {
    // Zooms around fit, each new to the cache of two copies.
    const int num = kFitNum - 1 - (step++ % 4);
    e.view.SetZoom(num, kFitDen, false);
    e.manager->RenderFilter(&e.view, 1);
  }
  if (!e.view.HasResult()) state.SkipWithError("no preview");
}

void ApplyWholeImage(benchmark::State& state) {
  Editor e;
  if (!e.group) {
    state.SkipWithError("the group did not open");
    return;
  }
  const double imageBytes = double(bench::PhotoSource().GetImageSize());
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.group->brightness = kBrightness;
    const bench::PeakMemory peak;
    state.ResumeTiming();
    if (!e.manager->Apply(1)) {
      state.SkipWithError("the apply failed");
      return;
    }
    state.PauseTiming();
    worst = std::max(worst, peak.Bytes());
    state.ResumeTiming();
  }
  state.counters["peak_over_image"] = worst / imageBytes;
}

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "editor-apply");
  return files;
}

int Threads() {
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void VipsLinear(benchmark::State& state) {
  if (!Files().ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  bench::RunVips(state,
                 {"vips", "linear", Files().source.string(), Files().output.string(), "1",
                  std::to_string(kBrightness * 255 / 100)},
                 Threads());
}

void VipsStartup(benchmark::State& state) {
  bench::RunVipsStartup(state, Files(), {});
}

}  // namespace

BENCHMARK(PreviewAfterSettingsChange)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPreviewAtNewZoom)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyWholeImage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsLinear)->MeasureProcessCPUTime()->Apply(bench::VipsTiming);
BENCHMARK(VipsStartup)->MeasureProcessCPUTime()->Arg(Threads())->Apply(bench::VipsTiming);
