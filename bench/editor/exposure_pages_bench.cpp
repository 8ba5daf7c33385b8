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

PAGE_BENCH_PREVIEW(PreviewAuto, "auto");
PAGE_BENCH_PREVIEW(PreviewBrightness, "brightness");
PAGE_BENCH_PREVIEW(PreviewLevels, "levels");
PAGE_BENCH_PREVIEW(PreviewCurves, "curves");
PAGE_BENCH_TIMED(ApplyLevels, "Apply/levels", 5)
PAGE_BENCH_TIMED(ApplyCurves, "Apply/curves", 5)
PAGE_BENCH_TIMED(ApplyBrightness, "Apply/brightness", 5)
PAGE_BENCH_TIMED(MagickRead, "Magick/read", 3)
PAGE_BENCH_TIMED(MagickLevel, "Magick/-level", 3)
PAGE_BENCH_TIMED(MagickGamma, "Magick/-gamma", 3)
PAGE_BENCH_TIMED(MagickBrightness, "Magick/-brightness-contrast", 3)

}  // namespace

int main(int argc, char** argv) {
  return page_bench::RunPageBenches(argc, argv, [] {
    page_bench::PrintMagickRatios(
        {{"levels", "-level"}, {"curves", "-gamma"}, {"brightness", "-brightness-contrast"}}, 11,
        21);
  });
}
