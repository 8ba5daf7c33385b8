// The Color, Sharpness, Noise and Red Eye groups' pages at work.
//
// Preview/<page>: one preview Process of every page on a 1920 x 1080 24-bit proxy, with
// settings that change every pixel (goal: a median of at most 16 ms, release build). The blur
// page runs its first type, the Gaussian, at its starting amount 10; the red-eye page repairs
// a 100 x 100 mark. Scaled/<page>/<width>: the pages whose routine misses the goal, on smaller
// proxies of the same shape, to find the size at which each reaches it.
// Apply/<page> against Magick/<option>: the unsharp mask, a Gaussian blur of radius 5, an HSL
// shift and added noise applied to a 24 MP (6000 x 4000) picture by the page, and ImageMagick
// doing the same to the same picture (`-unsharp 0x{sigma}+1+0.04`, `-gaussian-blur 0x{sigma}`
// with sigma = radius / sqrt(2 ln 255), the Gaussian our radius stands for; `-modulate
// 90,130,110`; `+noise Gaussian`), wall time with its own threads. Magick/read is convert
// reading the picture and doing nothing, so the net figure of each option is its time less
// that. Goal: the page's figure at most ImageMagick's (ratio <= 1.0); the ratios are printed at
// the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/filters/filter_groups.h"
#include "editor/page_bench_host.h"
#include "editor/tools/redeye_tool.h"

namespace {

using page_bench::kWidth;
using page_bench::Magick;
using page_bench::Proxy;
using page_bench::RunPage;

// The editor's side with a red-eye tool whose mark is its starting 100 x 100 box.
class RedeyeHost : public page_bench::BenchHost {
 public:
  int SelectTool(editor::ToolGuid guid) override {
    current = guid == editor::kRedeyeToolGuid ? &redeye : nullptr;
    return 1;
  }
  editor::CEditViewTool* GetTool() override { return current; }
  void ReleaseTool() override { current = nullptr; }

  editor::CRedeyeTool redeye;
  editor::CEditViewTool* current = nullptr;
};

template <class G>
using Open = page_bench::Open<G, RedeyeHost>;

// Settings that move every pixel.
void Configure(editor::CTabFilterPage* page) {
  if (auto* p = dynamic_cast<editor::CColorShiftPage*>(page)) p->SetValues(-10, 30, 10);
  if (auto* p = dynamic_cast<editor::CColorCastDlg*>(page)) p->SetCastColor(RGB(200, 170, 140));
  if (auto* p = dynamic_cast<editor::CSharpnessSimpleDlg*>(page)) p->SetStrength(60);
  if (auto* p = dynamic_cast<editor::CSharpnessUnsharpMaskDlg*>(page)) p->SetValues(100, 5, 10);
  if (auto* p = dynamic_cast<editor::CSharpnessBlurDlg*>(page)) {
    p->SetType(editor::CSharpnessBlurDlg::kGaussian);
    p->SetAmount(5);
  }
}

// The preview at the proxy width of the benchmark's argument.
template <class G, class P>
void Preview(benchmark::State& state) {
  imaging::Dib& proxy = Proxy(int(state.range(0)));
  Open<G> g(&proxy);
  auto* page = g.template Page<P>();
  if (auto* blur =
          dynamic_cast<editor::CSharpnessBlurDlg*>(static_cast<editor::CTabFilterPage*>(page)))
    blur->SetAmount(10);
  else
    Configure(page);
  // The editor makes a picture's histogram once and keeps it while the settings change, so a
  // preview finds it made: it is made before the timing.
  g.host.GetHistogram(&proxy);
  for (auto _ : state)
    if (!RunPage(page, &proxy, 1)) state.SkipWithError("Process failed");
}

template <class G, class P>
void Apply(benchmark::State& state, const std::string& name) {
  auto& photo = const_cast<imaging::Dib&>(bench::PhotoSource());
  Open<G> g(&photo);
  auto* page = g.template Page<P>();
  Configure(page);
  bench::TimeRuns(state, name, [&] { return RunPage(page, &photo, 0); });
}

// The sigma of our radius 5.
std::string Sigma5() {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%.4f", 5 / std::sqrt(2.0 * std::log(255.0)));
  return text;
}

using namespace editor;

#define PREVIEW(Group, Page, label)         \
  void Preview##Page(benchmark::State& s) { \
    Preview<Group, Page>(s);                \
  }                                         \
  PAGE_BENCH_PREVIEW(Preview##Page, label)->Arg(kWidth);

PREVIEW(CColorDlg, CColorRGBDlg, "rgb")
PREVIEW(CColorDlg, CColorHSLDlg, "hsl")
PREVIEW(CColorDlg, CColorCastDlg, "cast")
PREVIEW(CColorDlg, CColorAutoDlg, "auto-colour")
PREVIEW(CSharpnessDlg, CSharpnessSimpleDlg, "sharpen")
PREVIEW(CSharpnessDlg, CSharpnessUnsharpMaskDlg, "unsharp")
PREVIEW(CSharpnessDlg, CSharpnessBlurDlg, "blur")
PREVIEW(CNoiseDlg, CNoiseAddDlg, "add-noise")
PREVIEW(CNoiseDlg, CNoiseRemoveDlg, "despeckle")
PREVIEW(CRedEyeDlgParent, CRedeyeDlg, "red-eye")

#undef PREVIEW

// The pages whose routine misses 16 ms at 1920 x 1080, on smaller proxies: the size at which
// each reaches it.
#define SCALED(Page, label)           \
  BENCHMARK(Preview##Page)            \
      ->MeasureProcessCPUTime()       \
      ->Name("Scaled/" label)         \
      ->Arg(1280)                     \
      ->Arg(960)                      \
      ->Arg(640)                      \
      ->Arg(480)                      \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true);

SCALED(CColorHSLDlg, "hsl")
SCALED(CColorAutoDlg, "auto-colour")
SCALED(CSharpnessSimpleDlg, "sharpen")
SCALED(CSharpnessUnsharpMaskDlg, "unsharp")
SCALED(CSharpnessBlurDlg, "blur")
SCALED(CNoiseAddDlg, "add-noise")
SCALED(CNoiseRemoveDlg, "despeckle")

#undef SCALED

void ApplyUnsharp(benchmark::State& s) {
  Apply<CSharpnessDlg, CSharpnessUnsharpMaskDlg>(s, "unsharp");
}
void ApplyGaussian(benchmark::State& s) {
  Apply<CSharpnessDlg, CSharpnessBlurDlg>(s, "gaussian");
}
void ApplyHsl(benchmark::State& s) {
  Apply<CColorDlg, CColorHSLDlg>(s, "hsl");
}
void ApplyNoise(benchmark::State& s) {
  Apply<CNoiseDlg, CNoiseAddDlg>(s, "add-noise");
}
void MagickRead(benchmark::State& s) {
  Magick(s, "read", {});
}
void MagickUnsharp(benchmark::State& s) {
  Magick(s, "-unsharp", {"-unsharp", Sigma5() + "+1+0.04"});
}
void MagickGaussian(benchmark::State& s) {
  Magick(s, "-gaussian-blur", {"-gaussian-blur", Sigma5()});
}
void MagickModulate(benchmark::State& s) {
  Magick(s, "-modulate", {"-modulate", "90,130,110"});
}
void MagickNoise(benchmark::State& s) {
  Magick(s, "+noise", {"+noise", "Gaussian"});
}

PAGE_BENCH_TIMED(ApplyUnsharp, "Apply/unsharp", 5)
PAGE_BENCH_TIMED(ApplyGaussian, "Apply/gaussian", 5)
PAGE_BENCH_TIMED(ApplyHsl, "Apply/hsl", 5)
PAGE_BENCH_TIMED(ApplyNoise, "Apply/add-noise", 5)
PAGE_BENCH_TIMED(MagickRead, "Magick/read", 3)
PAGE_BENCH_TIMED(MagickUnsharp, "Magick/-unsharp", 3)
PAGE_BENCH_TIMED(MagickGaussian, "Magick/-gaussian-blur", 3)
PAGE_BENCH_TIMED(MagickModulate, "Magick/-modulate", 3)
PAGE_BENCH_TIMED(MagickNoise, "Magick/+noise", 3)

}  // namespace

int main(int argc, char** argv) {
  return page_bench::RunPageBenches(argc, argv, [] {
    page_bench::PrintMagickRatios({{"unsharp", "-unsharp"},
                                   {"gaussian", "-gaussian-blur"},
                                   {"hsl", "-modulate"},
                                   {"add-noise", "+noise"}},
                                  10, 15);
  });
}
