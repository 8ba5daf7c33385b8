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

#include <string>
#include <vector>

#include "editor/controls/fancy_slider.h"
#include "editor/filters/filter_groups.h"
#include "editor/page_bench_host.h"

namespace {

using page_bench::Magick;
using page_bench::Proxy;
using page_bench::RunPage;

// The Exposure group open over `image`, every page's window made, settings that move pixels.
struct Group : page_bench::Open<editor::CExposureDlg> {
  explicit Group(imaging::Dib* image) : Open(image) {
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kBlackEdit, "25");
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kWhiteEdit, "230");
    levels()->SetDlgItemText(editor::CExposureLevelsDlg::kGammaEdit, "1.60");
    curves()->SetCurve(editor::CCurvesDlg::kRGB, {{0, 197}, {80, 70}, {191, 0}});
    brightness()->SetValues(20, 10, 50);
  }
  editor::CExposureLevelsDlg* levels() { return Page<editor::CExposureLevelsDlg>(); }
  editor::CCurvesDlg* curves() { return Page<editor::CCurvesDlg>(); }
  editor::CExposureBrightnessDlg* brightness() { return Page<editor::CExposureBrightnessDlg>(); }
  editor::CExposureAutoDlg* automatic() { return Page<editor::CExposureAutoDlg>(); }
};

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
  return page_bench::RunPageBenches(argc, argv, [] {
    page_bench::PrintMagickRatios(
        {{"levels", "-level"}, {"curves", "-gamma"}, {"brightness", "-brightness-contrast"}}, 11,
        21);
  });
}
