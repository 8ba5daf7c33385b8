// One preview round through a filter sheet, as the editor drives it after a settings change:
// WriteSettings, the comparison with the last rendered settings, SetSourceImage and Apply with
// the preview flag, over a page that copies a 1920 x 1080 proxy.
//
// PreviewRound: the whole round. BareCopy: Dib::Copy of the same proxy, the page's own work.
// The sheet's share is PreviewRound - BareCopy (goal <= 0.2 ms), so that the pages keep their
// 16 ms of the preview budget.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <memory>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/tab_filter_sheet.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

class CopyPage : public editor::CTabFilterPage {
 public:
  CopyPage() : CTabFilterPage(ui::tpl::Template(0).Child()) {}
  int Process(const imaging::Dib* source, imaging::Dib** result, const RECT*, int, int,
              imaging::DibProgressProc, imaging::DibProgressContext, int*) override {
    auto copy = std::make_unique<imaging::Dib>();
    copy->Copy(*source);
    *result = copy.release();
    return 1;
  }
  void Serialize(std::string* text) override {
    editor::CommandDocument document;
    document.Create("Copy");
    document.SetIntParameter("Amount", ++amount);
    document.SetFloatParameter("Radius", 1.5);
    document.Write(text);
  }
  int SupportsFormat(int) override { return 1; }
  int amount = 0;
};

class CopySheet : public editor::CTabFilterSheet {
 public:
  CopySheet() : CTabFilterSheet("Bench") { AdmitPage(&page, 40); }
  CopyPage page;
};

imaging::Dib& Proxy() {
  static imaging::Dib proxy = [] {
    imaging::Dib dib;
    dib.Create(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib.RowFromTop(y);
      for (int x = 0; x < kWidth * 3; ++x) row[x] = BYTE((x + y) & 0xFF);
    }
    return dib;
  }();
  return proxy;
}

void PreviewRound(benchmark::State& state) {
  QWidget parent;
  CopySheet sheet;
  QWidget* window = nullptr;
  sheet.CreateWindow(&parent, &window);
  editor::SettingsBlob last;
  RECT rect{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    editor::SettingsBlob settings;
    sheet.WriteSettings(&settings);
    benchmark::DoNotOptimize(settings.Equals(last));
    last.Assign(settings);
    sheet.SetSourceImage(&Proxy());
    imaging::Dib* out = nullptr;
    int previewFlag = 1;
    sheet.Apply(&Proxy(), &out, &rect, 1, 1, nullptr, 0, &previewFlag);
    delete out;
  }
}

void BareCopy(benchmark::State& state) {
  for (auto _ : state) {
    imaging::Dib copy;
    copy.Copy(Proxy());
    benchmark::DoNotOptimize(copy.GetWidth());
  }
}

}  // namespace

BENCHMARK(PreviewRound)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareCopy)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
