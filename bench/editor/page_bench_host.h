#pragma once
// What the filter pages' benchmarks share: the editor's side as far as a page asks (the
// image and its histogram), a group open over a picture with every page's window made, a
// 24-bit proxy of the preview's size, one Process of a page, the 24 MP photo as a PPM for
// ImageMagick, and main's run with the ratios against ImageMagick printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/filters/filter_groups.h"
#include "editor/manager/filter_cb.h"
#include "imaging/photo_source.h"
#include "support/timed_runs.h"
#include "support/vips_command.h"

// A page's preview timed per run, five repetitions reported as their aggregates.
#define PAGE_BENCH_PREVIEW(fn, label) \
  BENCHMARK(fn)                       \
      ->MeasureProcessCPUTime()       \
      ->Name("Preview/" label)        \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)

// A run timed by bench::TimeRuns `runs` times.
#define PAGE_BENCH_TIMED(fn, label, runs) \
  BENCHMARK(fn)                           \
      ->MeasureProcessCPUTime()           \
      ->Name(label)                       \
      ->Unit(benchmark::kMillisecond)     \
      ->UseManualTime()                   \
      ->Iterations(runs);

namespace page_bench {

constexpr int kWidth = 1920, kHeight = 1080;

// The image, its histogram (made when first asked for), no tools.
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

// A 24-bit proxy `width` pixels across at 16:9 (the preview's 1920 x 1080 by default).
inline imaging::Dib& Proxy(int width = kWidth) {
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

// A group over 24-bit colour; resize and crop take the editor's output format too (none).
template <class G>
G MakeGroup() {
  if constexpr (std::is_constructible_v<G, int, int>)
    return G(40, 0);
  else
    return G(40);
}

// A group open over `image` with every page's window made.
template <class G, class Host = BenchHost>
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
  Host host;
  QWidget parent;
  G group = MakeGroup<G>();
};

// One Process of `page` over the whole of `source`; false when the page failed.
inline bool RunPage(editor::CTabFilterPage* page, const imaging::Dib* source, int preview) {
  if (!page) return false;
  imaging::Dib* out = nullptr;
  RECT rect{0, 0, source->GetWidth(), source->GetHeight()};
  page->SetSourceImage(source);
  const int ok = page->Process(source, &out, &rect, 1, 1, nullptr, 0, &preview);
  delete out;
  return ok != 0;
}

inline bool& WrotePpm() {
  static bool wrote = false;
  return wrote;
}

// The 24 MP photo as a PPM in a temporary folder of this process, written on first use.
inline const std::filesystem::path& PhotoPpm() {
  static const std::filesystem::path ppm = [] {
    WrotePpm() = true;
    const auto folder =
        std::filesystem::temp_directory_path() / ("picora-pages-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "photo.ppm";
    bench::VipsFiles::WritePpm(path, bench::PhotoSource());
    return path;
  }();
  return ppm;
}

// `convert photo.ppm <option> null:` timed under `name`.
inline void Magick(benchmark::State& state, const std::string& name,
                   std::vector<std::string> option) {
  std::vector<std::string> args{"convert", PhotoPpm().string()};
  args.insert(args.end(), option.begin(), option.end());
  args.push_back("null:");
  bench::TimeRuns(state, name, [&] { return bench::VipsFiles::Run(args) == 0; });
}

// Each page's mean against ImageMagick's option, also net of Magick's "read"; the names are
// padded to `oursWidth` and `theirsWidth`.
inline void PrintMagickRatios(std::initializer_list<std::pair<const char*, const char*>> pairs,
                              int oursWidth, int theirsWidth) {
  auto& mean = bench::MeanSeconds();
  const double read = mean.count("read") ? mean["read"] : 0.0;
  for (const auto& [ours, theirs] : pairs) {
    if (!mean.count(ours) || !mean.count(theirs)) continue;
    const double net = mean[theirs] - read;
    std::printf(
        "%-*s %8.1f ms   convert %-*s %8.1f ms (net of reading %8.1f ms)   ratio %.2f "
        "(net %.2f)\n",
        oursWidth, ours, mean[ours] * 1e3, theirsWidth, theirs, mean[theirs] * 1e3, net * 1e3,
        mean[ours] / mean[theirs], net > 0 ? mean[ours] / net : 0.0);
  }
}

// main of a pages benchmark: headless, `registerMore` adds benchmarks made at run time,
// `report` prints after the run; the PPM's folder goes at the end.
inline int RunPageBenches(int argc, char** argv, const std::function<void()>& report,
                          const std::function<void()>& registerMore = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (registerMore) registerMore();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (report) report();
  std::error_code ignored;
  if (WrotePpm()) std::filesystem::remove_all(PhotoPpm().parent_path(), ignored);
  return 0;
}

}  // namespace page_bench
