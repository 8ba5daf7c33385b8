// The Exposure group's pages at work.
//
// Preview/<page>: one preview Process of the automatic exposure, brightness, levels and
// curves pages on a 1920 x 1080 24-bit proxy, with settings that change every pixel (goal: a
// median of at most 16 ms, release build).
// Apply/<page> against Magick/<option>: levels, curves and brightness applied to a 24 MP
// (6000 x 4000) picture by the page, and ImageMagick doing the same to the same picture
// (`convert photo.ppm -level 10%,90% null:`, `-gamma 1.6`, `-brightness-contrast 20x10`),
// wall time with its own threads. Magick/read is convert reading the picture and doing
// nothing, so the net figure of each option is its time less that. Goal: the page's figure at
// most ImageMagick's (ratio <= 1.0); the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/controls/fancy_slider.h"
#include "editor/filters/filter_groups.h"
#include "editor/manager/filter_cb.h"
#include "imaging/photo_source.h"
#include "support/timed_runs.h"
#include "support/vips_command.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The editor's side, as far as the pages ask: the image, its histogram, no tools.
class BenchHost : public editor::IFilterCB {
 public:
  int OnSettingsChanged(int) override { return 1; }
  int Reserved1(int) override { return 1; }
  void Reserved2(int, int) override {}
  imaging::Dib* GetImage(int) override { return image; }
  int SelectTool(editor::ToolGuid) override { return 0; }
  editor::CEditViewTool* GetTool() override { return nullptr; }
  void ReleaseTool() override {}
  void SetFilterState(editor::FilterInfo, int) override {}
  void SavePresets() override {}
  int Apply(int) override { return 0; }
  void RefreshView() override {}
  void SetAcceleratorId(int) override {}
  int GetAcceleratorId() override { return 0; }
  int Reserved13() override { return 0; }
  int GetHostKind() override { return 0; }
  imaging::DibHistogram* GetHistogram(const imaging::Dib* dib) override {
    const imaging::Dib* of = dib ? dib : image;
    if (!histogram.IsValidFor(of->GetWidth(), of->GetHeight(), 0)) {
      histogram.Clear();
      histogram.Compute(of);
    }
    return &histogram;
  }
  void SavePreviewBarState() override {}
  void RestorePreviewBarState() override {}
  void SetOwner(void*) override {}
  void* GetOwner() override { return nullptr; }
  int OpenFilter(const char*, int) override { return 0; }
  void SetSinglePageMode(int, int) override {}
  IHostAppCB* GetHost() override { return nullptr; }
  editor::FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
  int GetExtendedEffects() override { return 0; }
  void SelectViewOrEditTab(int) override {}
  int Reserved26() override { return 0; }

  imaging::Dib* image = nullptr;
  imaging::DibHistogram histogram;
};

imaging::Dib& Proxy() {
  static imaging::Dib proxy = [] {
    imaging::Dib dib;
    dib.Create(kWidth, kHeight, 24);
    unsigned seed = 99;
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib.RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) & 31);
        row[3 * x] = BYTE((x / 8 + noise) & 255);
        row[3 * x + 1] = BYTE((y / 5 + noise) & 255);
        row[3 * x + 2] = BYTE(((x + y) / 12 + noise) & 255);
      }
    }
    return dib;
  }();
  return proxy;
}

// The Exposure group open over `image`, every page's window made, settings that move pixels.
struct Group {
  explicit Group(imaging::Dib* image) {
    host.image = image;
    editor::FilterInfo info;
    group.SetImageFormat(40);
    group.Initialize(&info, &host);
    QWidget* window = nullptr;
    group.CreateWindow(&parent, &window);
    for (int i = 0; i < group.GetPageCount(); ++i) group.SelectPage(i);
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kBlackEdit, "25");
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kWhiteEdit, "230");
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kGammaEdit, "1.60");
    curves()->SetCurve(editor::CCurvesDlg::kRGB, {{0, 197}, {80, 70}, {191, 0}});
    brightness()->SetValues(20, 10, 50);
  }
  template <class P>
  P* Page() {
    for (int i = 0; i < group.GetPageCount(); ++i)
      if (auto* p = dynamic_cast<P*>(group.GetPage(i))) return p;
    return nullptr;
  }
  editor::CExposureLevelsDlg* levels() { return Page<editor::CExposureLevelsDlg>(); }
  editor::CCurvesDlg* curves() { return Page<editor::CCurvesDlg>(); }
  editor::CExposureBrightnessDlg* brightness() { return Page<editor::CExposureBrightnessDlg>(); }
  editor::CExposureAutoDlg* automatic() { return Page<editor::CExposureAutoDlg>(); }

  BenchHost host;
  QWidget parent;
  editor::CExposureDlg group{40};
};

bool RunPage(editor::CTabFilterPage* page, const imaging::Dib* source, int preview) {
  if (!page) return false;
  imaging::Dib* out = nullptr;
  RECT rect{0, 0, source->GetWidth(), source->GetHeight()};
  page->SetSourceImage(source);
  const int ok = page->Process(source, &out, &rect, 1, 1, nullptr, 0, &preview);
  delete out;
  return ok != 0;
}

template <class P>
void Preview(benchmark::State& state) {
  Group g(&Proxy());
  auto* page = g.Page<P>();
  for (auto _ : state)
    if (!RunPage(page, &Proxy(), 1)) state.SkipWithError("Process failed");
}

template <class P>
void Apply(benchmark::State& state, const std::string& name) {
  auto& photo = const_cast<imaging::Dib&>(bench::PhotoSource());
  Group g(&photo);
  auto* page = g.Page<P>();
  bench::TimeRuns(state, name, [&] { return RunPage(page, &photo, 0); });
}

bool g_wrotePpm = false;

const std::filesystem::path& PhotoPpm() {
  static const std::filesystem::path ppm = [] {
    g_wrotePpm = true;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("picora-exposure-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "photo.ppm";
    bench::VipsFiles::WritePpm(path, bench::PhotoSource());
    return path;
  }();
  return ppm;
}

void Magick(benchmark::State& state, const std::string& name, std::vector<std::string> option) {
  std::vector<std::string> args{"convert", PhotoPpm().string()};
  args.insert(args.end(), option.begin(), option.end());
  args.push_back("null:");
  bench::TimeRuns(state, name, [&] { return bench::VipsFiles::Run(args) == 0; });
}

void PreviewAuto(benchmark::State& s) {
  Preview<editor::CExposureAutoDlg>(s);
}
void PreviewBrightness(benchmark::State& s) {
  Preview<editor::CExposureBrightnessDlg>(s);
}
void PreviewLevels(benchmark::State& s) {
  Preview<editor::CExposureLevelsDlg>(s);
}
void PreviewCurves(benchmark::State& s) {
  Preview<editor::CCurvesDlg>(s);
}
void ApplyLevels(benchmark::State& s) {
  Apply<editor::CExposureLevelsDlg>(s, "levels");
}
void ApplyCurves(benchmark::State& s) {
  Apply<editor::CCurvesDlg>(s, "curves");
}
void ApplyBrightness(benchmark::State& s) {
  Apply<editor::CExposureBrightnessDlg>(s, "brightness");
}
void MagickRead(benchmark::State& s) {
  Magick(s, "read", {});
}
void MagickLevel(benchmark::State& s) {
  Magick(s, "-level", {"-level", "10%,90%"});
}
void MagickGamma(benchmark::State& s) {
  Magick(s, "-gamma", {"-gamma", "1.6"});
}
void MagickBrightness(benchmark::State& s) {
  Magick(s, "-brightness-contrast", {"-brightness-contrast", "20x10"});
}

BENCHMARK(PreviewAuto)
    ->Name("Preview/auto")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(PreviewBrightness)
    ->Name("Preview/brightness")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(PreviewLevels)
    ->Name("Preview/levels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(PreviewCurves)
    ->Name("Preview/curves")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ApplyLevels)
    ->Name("Apply/levels")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(ApplyCurves)
    ->Name("Apply/curves")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(ApplyBrightness)
    ->Name("Apply/brightness")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(MagickRead)
    ->Name("Magick/read")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(MagickLevel)
    ->Name("Magick/-level")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(MagickGamma)
    ->Name("Magick/-gamma")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(MagickBrightness)
    ->Name("Magick/-brightness-contrast")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& mean = bench::MeanSeconds();
  const double read = mean.count("read") ? mean["read"] : 0.0;
  const std::pair<const char*, const char*> pairs[] = {
      {"levels", "-level"}, {"curves", "-gamma"}, {"brightness", "-brightness-contrast"}};
  for (const auto& [ours, theirs] : pairs) {
    if (!mean.count(ours) || !mean.count(theirs)) continue;
    const double net = mean[theirs] - read;
    std::printf(
        "%-11s %8.1f ms   convert %-21s %8.1f ms (net of reading %8.1f ms)   ratio %.2f "
        "(net %.2f)\n",
        ours, mean[ours] * 1e3, theirs, mean[theirs] * 1e3, net * 1e3, mean[ours] / mean[theirs],
        net > 0 ? mean[ours] / net : 0.0);
  }
  std::error_code ignored;
  if (g_wrotePpm) std::filesystem::remove_all(PhotoPpm().parent_path(), ignored);
  return 0;
}
