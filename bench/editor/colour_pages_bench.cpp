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
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "editor/filters/filter_groups.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/redeye_tool.h"
#include "imaging/photo_source.h"
#include "support/timed_runs.h"
#include "support/vips_command.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The editor's side, as far as the pages ask: the image, its histogram and a red-eye tool
// whose mark is its starting 100 x 100 box.
class BenchHost : public editor::IFilterCB {
 public:
  int OnSettingsChanged(int) override { return 1; }
  int Reserved1(int) override { return 1; }
  void Reserved2(int, int) override {}
  imaging::Dib* GetImage(int) override { return image; }
  int SelectTool(editor::ToolGuid guid) override {
    current = guid == editor::kRedeyeToolGuid ? &redeye : nullptr;
    return 1;
  }
  editor::CEditViewTool* GetTool() override { return current; }
  void ReleaseTool() override { current = nullptr; }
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
  editor::CRedeyeTool redeye;
  editor::CEditViewTool* current = nullptr;
};

// A 24-bit proxy `width` pixels across at 16:9 (the preview's 1920 x 1080 by default).
imaging::Dib& Proxy(int width = kWidth) {
  static std::map<int, imaging::Dib> proxies;
  imaging::Dib& dib = proxies[width];
  if (!dib.IsEmpty()) return dib;
  const int height = width * kHeight / kWidth;
  dib.Create(width, height, 24);
  unsigned seed = 99;
  for (int y = 0; y < height; ++y) {
    BYTE* row = dib.RowFromTop(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) & 31);
      row[3 * x] = BYTE((x / 8 + noise) & 255);
      row[3 * x + 1] = BYTE((y / 5 + noise) & 255);
      row[3 * x + 2] = BYTE(((x + y) / 12 + noise) & 255);
    }
  }
  return dib;
}

// A group open over `image` with every page's window made.
template <class G>
struct Open {
  explicit Open(imaging::Dib* image) {
    host.image = image;
    editor::FilterInfo info;
    group.SetImageFormat(40);
    group.Initialize(&info, &host);
    QWidget* window = nullptr;
    group.CreateWindow(&parent, &window);
    for (int i = 0; i < group.GetPageCount(); ++i) group.SelectPage(i);
  }
  template <class P>
  P* Page() {
    for (int i = 0; i < group.GetPageCount(); ++i)
      if (auto* p = dynamic_cast<P*>(group.GetPage(i))) return p;
    return nullptr;
  }
  BenchHost host;
  QWidget parent;
  G group{40};
};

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

bool RunPage(editor::CTabFilterPage* page, const imaging::Dib* source, int preview) {
  if (!page) return false;
  imaging::Dib* out = nullptr;
  RECT rect{0, 0, source->GetWidth(), source->GetHeight()};
  page->SetSourceImage(source);
  const int ok = page->Process(source, &out, &rect, 1, 1, nullptr, 0, &preview);
  delete out;
  return ok != 0;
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

bool g_wrotePpm = false;

const std::filesystem::path& PhotoPpm() {
  static const std::filesystem::path ppm = [] {
    g_wrotePpm = true;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("picora-colour-bench-" + std::to_string(getpid()));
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
  BENCHMARK(Preview##Page)                  \
      ->Name("Preview/" label)              \
      ->Arg(kWidth)                         \
      ->Unit(benchmark::kMillisecond)       \
      ->UseRealTime()                       \
      ->Repetitions(5)                      \
      ->ReportAggregatesOnly(true);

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
SCALED(CSharpnessUnsharpMaskDlg, "unsharp")
SCALED(CSharpnessBlurDlg, "blur")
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

#define TIMED(fn, label, runs) \
  BENCHMARK(fn)->Name(label)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(runs);

TIMED(ApplyUnsharp, "Apply/unsharp", 5)
TIMED(ApplyGaussian, "Apply/gaussian", 5)
TIMED(ApplyHsl, "Apply/hsl", 5)
TIMED(ApplyNoise, "Apply/add-noise", 5)
TIMED(MagickRead, "Magick/read", 3)
TIMED(MagickUnsharp, "Magick/-unsharp", 3)
TIMED(MagickGaussian, "Magick/-gaussian-blur", 3)
TIMED(MagickModulate, "Magick/-modulate", 3)
TIMED(MagickNoise, "Magick/+noise", 3)

#undef TIMED

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& mean = bench::MeanSeconds();
  const double read = mean.count("read") ? mean["read"] : 0.0;
  const std::pair<const char*, const char*> pairs[] = {{"unsharp", "-unsharp"},
                                                       {"gaussian", "-gaussian-blur"},
                                                       {"hsl", "-modulate"},
                                                       {"add-noise", "+noise"}};
  for (const auto& [ours, theirs] : pairs) {
    if (!mean.count(ours) || !mean.count(theirs)) continue;
    const double net = mean[theirs] - read;
    std::printf(
        "%-10s %8.1f ms   convert %-15s %8.1f ms (net of reading %8.1f ms)   ratio %.2f "
        "(net %.2f)\n",
        ours, mean[ours] * 1e3, theirs, mean[theirs] * 1e3, net * 1e3, mean[ours] / mean[theirs],
        net > 0 ? mean[ours] / net : 0.0);
  }
  std::error_code ignored;
  if (g_wrotePpm) std::filesystem::remove_all(PhotoPpm().parent_path(), ignored);
  return 0;
}
