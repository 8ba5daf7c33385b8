// The Resize, Rotate/Flip and Add Text groups' pages at work.
//
// Preview/<page>: one preview Process on a 1920 x 1080 24-bit proxy (goal: a median of at
// most 16 ms, release build): the resize page at 50 % with Lanczos, the rotate page at 7
// degrees, the text page drawing a 400 x 300 speech bubble with text into the proxy.
// Apply/<page> against the peers: a Lanczos resize of a 24 MP (6000 x 4000) picture to 50 %
// by the page against `convert -resize 50%` and `vips resize 0.5 --kernel lanczos3`, and a
// turn by 7 degrees against `convert -rotate 7`, wall time with their own threads. The
// peers' figures include reading the picture: Magick/read and Vips/read are the commands
// doing nothing else, so the net figure is the time less that. Goal: the page's figure at most
// ImageMagick's (ratio <= 1.0); the vips ratio is reported. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/filter_groups.h"
#include "editor/page_bench_host.h"

namespace {

using page_bench::Proxy;
using page_bench::RunPage;

// The editor's side without a histogram: these pages draw none.
class NoHistogramHost : public page_bench::BenchHost {
 public:
  imaging::DibHistogram* GetHistogram(const imaging::Dib*) override { return nullptr; }
};

template <class G>
using Open = page_bench::Open<G, NoHistogramHost>;

class FirstPreset : public editor::IDefaultConfigListSet {
 public:
  void AddPreset(const char*, int size, const void* data) override {
    if (text.empty() && size > 0)
      text.assign(static_cast<const char*>(data), std::size_t(size - 1));
  }
  std::string text;
};

void Read(editor::CTabFilterPage* page, const std::string& text) {
  editor::SettingsBlob blob;
  blob.SetData(int(text.size()) + 1, text.c_str());
  page->ReadSettings(&blob);
}

// Half size (the resize page's first preset), 7 degrees, a speech bubble.
void Configure(editor::CTabFilterPage* page) {
  if (auto* resize = dynamic_cast<editor::CResizeDlg*>(page)) {
    FirstPreset half;
    resize->GetDefaultPresets(&half);
    Read(resize, half.text);
  } else if (dynamic_cast<editor::CRotateAngleDlg*>(page)) {
    editor::CommandDocument d;
    d.Create(editor::CRotateAngleDlg::kCommand);
    d.SetIntParameter("AngleRadio", 4);
    d.SetFloatParameter("Angle", 7);
    d.SetIntParameter("Color", 0);
    d.SetStringParameter("CustomAngle", "7");
    std::string text;
    d.Write(&text);
    Read(page, text);
  } else if (dynamic_cast<editor::CBubbleTextDlg*>(page)) {
    editor::CommandDocument d;
    d.Create(editor::CBubbleTextDlg::kCommand);
    d.SetIntParameter("Border", 3);
    d.SetIntParameter("FontSize", 24);
    d.SetIntParameter("TextStyle", 1);
    d.SetIntParameter("Opacity", 90);
    d.SetStringParameter("Text", "你好，這是一個對話泡泡");
    d.SetStringParameter("Rect", "200,150,600,450");
    std::string text;
    d.Write(&text);
    Read(page, text);
  }
}

template <class G, class P>
void Preview(benchmark::State& state) {
  Open<G> g(&Proxy());
  auto* page = g.template Page<P>();
  Configure(page);
  for (auto _ : state)
    if (!RunPage(page, &Proxy(), 1)) state.SkipWithError("Process failed");
}

template <class G, class P>
void Apply(benchmark::State& state, const std::string& name) {
  auto& photo = const_cast<imaging::Dib&>(bench::PhotoSource());
  Open<G> g(&photo);
  auto* page = g.template Page<P>();
  Configure(page);
  bench::TimeRuns(state, name, [&] { return RunPage(page, &photo, 0); });
}

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "geometry");
  return files;
}

void Peer(benchmark::State& state, const std::string& name, std::vector<std::string> args) {
  if (!Files().ready) {
    state.SkipWithError("the vips command failed (is libvips-tools installed?)");
    return;
  }
  for (std::string& a : args) {
    if (a == "SOURCE") a = Files().source.string();
    if (a == "OUT") a = Files().output.string();
  }
  bench::TimeRuns(state, name, [&] { return bench::VipsFiles::Run(args) == 0; });
}

using namespace editor;

void PreviewResize(benchmark::State& s) {
  Preview<CResizeDlgParent, CResizeDlg>(s);
}
void PreviewRotate(benchmark::State& s) {
  Preview<CRotateDlg, CRotateAngleDlg>(s);
}
void PreviewBubble(benchmark::State& s) {
  Preview<CBubbleTextDlgParent, CBubbleTextDlg>(s);
}
PAGE_BENCH_PREVIEW(PreviewResize, "resize");
PAGE_BENCH_PREVIEW(PreviewRotate, "rotate-7");
PAGE_BENCH_PREVIEW(PreviewBubble, "bubble");

void ApplyResize(benchmark::State& s) {
  Apply<CResizeDlgParent, CResizeDlg>(s, "resize");
}
void ApplyRotate(benchmark::State& s) {
  Apply<CRotateDlg, CRotateAngleDlg>(s, "rotate");
}
void MagickRead(benchmark::State& s) {
  Peer(s, "magick-read", {"convert", "SOURCE", "null:"});
}
void MagickResize(benchmark::State& s) {
  Peer(s, "magick-resize", {"convert", "SOURCE", "-filter", "Lanczos", "-resize", "50%", "null:"});
}
void MagickRotate(benchmark::State& s) {
  Peer(s, "magick-rotate", {"convert", "SOURCE", "-rotate", "7", "null:"});
}
void VipsRead(benchmark::State& s) {
  Peer(s, "vips-read", {"vips", "copy", "SOURCE", "OUT"});
}
void VipsResize(benchmark::State& s) {
  Peer(s, "vips-resize", {"vips", "resize", "SOURCE", "OUT", "0.5", "--kernel", "lanczos3"});
}

PAGE_BENCH_TIMED(ApplyResize, "Apply/resize-50", 3)
PAGE_BENCH_TIMED(ApplyRotate, "Apply/rotate-7", 3)
PAGE_BENCH_TIMED(MagickRead, "Magick/read", 3)
PAGE_BENCH_TIMED(MagickResize, "Magick/-resize", 3)
PAGE_BENCH_TIMED(MagickRotate, "Magick/-rotate", 3)
PAGE_BENCH_TIMED(VipsRead, "Vips/read", 3)
PAGE_BENCH_TIMED(VipsResize, "Vips/resize", 3)

}  // namespace

int main(int argc, char** argv) {
  return page_bench::RunPageBenches(argc, argv, [] {
    auto& mean = bench::MeanSeconds();
    const auto line = [&](const char* ours, const char* theirs, const char* read) {
      if (!mean.count(ours) || !mean.count(theirs)) return;
      const double net = mean[theirs] - (mean.count(read) ? mean[read] : 0.0);
      std::printf(
          "%-8s %8.1f ms   %-14s %8.1f ms (net of reading %8.1f ms)   ratio %.2f (net %.2f)\n",
          ours, mean[ours] * 1e3, theirs, mean[theirs] * 1e3, net * 1e3, mean[ours] / mean[theirs],
          net > 0 ? mean[ours] / net : 0.0);
    };
    line("resize", "magick-resize", "magick-read");
    line("resize", "vips-resize", "vips-read");
    line("rotate", "magick-rotate", "magick-read");
  });
}
