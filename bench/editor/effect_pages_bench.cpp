// The effect groups' pages at work.
//
// Preview/<effect>: one preview Process of every slider page (effect codes 1 to 19 with their
// starting settings) on a 1920 x 1080 24-bit proxy, against the preview budget of 16 ms; the
// pages over it are listed with their times at the end.
// Apply/<page> against Magick/<option>: oil paint, swirl and a 5 x 5 user kernel (Gauss 5x5)
// applied by the pages to a 24 MP (6000 x 4000) picture, and ImageMagick's `-paint 4`,
// `-swirl 90` and `-morphology Convolve` with the same kernel on the same picture, wall time
// with its own threads. Magick/read is convert reading the picture and doing nothing; the net
// figure of an option is its time less that. Goal: the kernel's ratio at most 1.0; the others
// are reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/document/settings_blob.h"
#include "editor/filters/filter_groups.h"
#include "editor/page_bench_host.h"
#include "imaging/effects/effect.h"

namespace {

using page_bench::kHeight;
using page_bench::kWidth;
using page_bench::Magick;
using page_bench::Proxy;
using page_bench::RunPage;

constexpr double kBudgetMs = 16.0;

const char* const kEffectNames[] = {
    "",         "mirror",          "posterize", "diffuse-tiles", "light-spot", "emboss",
    "bulge",    "bathroom-window", "blinds",    "contours",      "smudge",     "oil-paint",
    "pixelate", "pixel-explosion", "ripple",    "sheet-metal",   "transform",  "solarize",
    "swirl",    "topographic-map"};

std::map<std::string, double>& PreviewMs() {
  static std::map<std::string, double> ms;
  return ms;
}

void Preview(benchmark::State& state, int code) {
  auto page = editor::MakeSliderPage(code);
  imaging::Dib& proxy = Proxy();
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunPage(page.get(), &proxy, 1)) state.SkipWithError("Process failed");
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  if (runs) PreviewMs()[kEffectNames[code]] = total / runs;
}

// A 5 x 5 kernel page holding the Gauss 5x5 kernel.
std::unique_ptr<editor::CUserDefinedConvolutionDlg> KernelPage() {
  auto page = std::make_unique<editor::CUserDefinedConvolutionDlg>();
  imaging::ConvolutionPreset gauss;
  imaging::GetConvolutionPreset(&gauss, 23);
  const std::string text =
      "<?xml version=\"1.0\"?><command><name>UserDefinedConvolution</name><parameters>"
      "<string id=\"Filter\">" +
      imaging::FormatKernelRecord(gauss) + "</string></parameters></command>";
  editor::SettingsBlob blob;
  blob.SetData(int(text.size()) + 1, text.c_str());
  page->ReadSettings(&blob);
  return page;
}

std::string MagickKernel() {
  imaging::ConvolutionPreset gauss;
  imaging::GetConvolutionPreset(&gauss, 23);
  std::string kernel = "5x5:";
  for (int k = 0; k < 25; ++k) kernel += (k ? "," : "") + std::to_string(gauss.kernel[k]);
  return kernel;
}

void Apply(benchmark::State& state, const std::string& name, editor::CTabFilterPage* page) {
  auto& photo = const_cast<imaging::Dib&>(bench::PhotoSource());
  bench::TimeRuns(state, name, [&] { return RunPage(page, &photo, 0); });
}

void ApplyOil(benchmark::State& s) {
  auto page = editor::MakeSliderPage(editor::kEffectOilPaint);
  Apply(s, "oil-paint", page.get());
}
void ApplySwirl(benchmark::State& s) {
  auto page = editor::MakeSliderPage(editor::kEffectSwirl);
  Apply(s, "swirl", page.get());
}
void ApplyKernel(benchmark::State& s) {
  auto page = KernelPage();
  Apply(s, "kernel-5x5", page.get());
}
void MagickRead(benchmark::State& s) {
  Magick(s, "read", {});
}
void MagickPaint(benchmark::State& s) {
  Magick(s, "-paint", {"-paint", "4"});
}
void MagickSwirl(benchmark::State& s) {
  Magick(s, "-swirl", {"-swirl", "90"});
}
void MagickConvolve(benchmark::State& s) {
  Magick(s, "-morphology",
         {"-define", "convolve:scale=!", "-morphology", "Convolve", MagickKernel()});
}

PAGE_BENCH_TIMED(ApplyOil, "Apply/oil-paint", 3)
PAGE_BENCH_TIMED(ApplySwirl, "Apply/swirl", 3)
PAGE_BENCH_TIMED(ApplyKernel, "Apply/kernel-5x5", 3)
PAGE_BENCH_TIMED(MagickRead, "Magick/read", 3)
PAGE_BENCH_TIMED(MagickPaint, "Magick/-paint", 3)
PAGE_BENCH_TIMED(MagickSwirl, "Magick/-swirl", 3)
PAGE_BENCH_TIMED(MagickConvolve, "Magick/-morphology", 3)

}  // namespace

int main(int argc, char** argv) {
  const auto registerPreviews = [] {
    for (int code = editor::kEffectMirror; code <= editor::kEffectTopographicMap; ++code)
      benchmark::RegisterBenchmark((std::string("Preview/") + kEffectNames[code]).c_str(),
                                   [code](benchmark::State& s) { Preview(s, code); })
          ->MeasureProcessCPUTime()
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(5);
  };
  const auto report = [] {
    std::printf("\nPreviews over the %.0f ms budget at %d x %d:\n", kBudgetMs, kWidth, kHeight);
    for (const auto& [name, ms] : PreviewMs())
      if (ms > kBudgetMs) std::printf("  %-16s %8.1f ms\n", name.c_str(), ms);
    page_bench::PrintMagickRatios(
        {{"oil-paint", "-paint"}, {"swirl", "-swirl"}, {"kernel-5x5", "-morphology"}}, 10, 12);
  };
  return page_bench::RunPageBenches(argc, argv, report, registerPreviews);
}
