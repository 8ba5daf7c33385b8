// Edit mode on a 24-megapixel photograph in a viewer window (1920 x 1080) with the program's
// own editor and a test filter group: undo and redo to the repainted current pane, from memory
// and from the history's spill file, each beside `vips copy` of the same uncompressed pixels
// (an uncompressed TIFF, its start-up cost taken off); the commit of a group's result (the
// history, the tabs, the manager's image, the repaint) with the pane at 100% and showing the
// whole picture; and the peak resident memory twenty applies add, against the history's byte
// budget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "editor/views/view_tab_manager.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/load_average.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"
#include "support/vips_command.h"
#include "test_filter_groups.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_editor.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr std::uint64_t kImageBytes = std::uint64_t(kWidth) * kHeight * 3;

std::string Photograph() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-viewer-24mp";
  fs::create_directories(folder);
  const fs::path file = folder / "photo100.jpg";
  if (!fs::exists(file)) bench::WritePhotoJpeg(file.string(), kWidth, kHeight, 0, 300);
  return file.string();
}

struct Bench {
  Bench() {
    bench::DecoderManager();
    // Edit mode needs the hub's metadata manager, as in the program; without it the viewer
    // reports the catalog as unavailable and refuses edit mode.
    InstallMetadataService();
    // A box would wait for a user that a benchmark does not have: it is printed and answered.
    ui::SetMessageBoxHook([](const ui::MessageBoxRequest& request) {
      std::fprintf(stderr, "message box: %s\n", request.text.c_str());
      return ui::IDNO;
    });
    WindowParts parts;
    parts.dataManager = &hub;
    viewer = new Viewer(parts);
    viewer->LoadFrame();
    viewer->showNormal();
    viewer->resize(1920, 1080);
    QApplication::processEvents();
  }
  ~Bench() { delete viewer; }
  // The photograph shown afresh in edit mode with the test group open, under `budget`.
  viewer::ViewerEditor* Edit(std::uint64_t budget) {
    if (viewer->IsEditMode()) viewer->LeaveEditMode();
    viewer->GetHistory().Clear();
    viewer->GetHistory().SetMemoryBudget(budget);
    CDirRefTable items{hub.GetItem(Photograph())};
    viewer->SetItems(items, 0, false, true);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      QApplication::processEvents();
      plugins::Image* image = viewer->GetCurrentImage();
      if (image && image->IsPageDecoded() && !viewer->GetView()->IsDecodeThreadRunning()) break;
    }
    if (!viewer->EnterEditMode()) return nullptr;
    auto* editor = dynamic_cast<viewer::ViewerEditor*>(viewer->GetEditor());
    if (!editor) return nullptr;
    editor->OpenFilterGroup("COLOR", -1);
    // The current pane is what the steps repaint: shown, or its repaint would do nothing.
    editor->GetTabs()->SelectTab(editor::CViewTabManager::kCurrentTab, 1);
    QApplication::processEvents();
    return editor->GetTabs()->GetCurrentStatePane()->isVisible() ? editor : nullptr;
  }
  // Seconds from the command to the repainted current pane; negative when the command left
  // the history where it was (a step that did nothing is not a step measured).
  double TimeCommand(viewer::ViewerEditor* editor, UINT command) {
    const int before = viewer->GetHistory().GetUndoCount();
    const auto start = std::chrono::steady_clock::now();
    viewer->SendCommand(command);
    editor->GetTabs()->GetCurrentStatePane()->repaint();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return viewer->GetHistory().GetUndoCount() == before ? -1 : seconds;
  }
  DataManager hub{""};
  Viewer* viewer = nullptr;
  picora::test::ScopedTestGroup group{"COLOR", editor::kFilterFlagApplyButton,
                                      picora::test::TestEffect::kPlusOne};
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

// vips copying the same uncompressed pixels, less its start-up (the fastest of `runs` each):
// seconds, negative when missing.
double VipsCopySeconds(const imaging::Dib& picture, int runs) {
  bench::VipsFiles files(picture, "viewer-editor");
  if (!files.ready) return -1;
  const auto wall = [](const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    if (bench::VipsFiles::Run(args) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The fastest of each: on a shared machine the mean of a difference of two short wall times
  // swings from a few milliseconds to hundreds; the fastest run is the one least disturbed.
  double copy = -1, startup = -1;
  for (int i = 0; i < runs; ++i) {
    const double c = wall({"vips", "copy", files.source.string(), files.output.string()});
    const double s = wall({"vips", "copy", files.tiny.string(), files.output.string()});
    if (c < 0 || s < 0) return -1;
    copy = copy < 0 ? c : std::min(copy, c);
    startup = startup < 0 ? s : std::min(startup, s);
  }
  return copy - startup;
}

// Undo and redo in turn over six applies; `budget` decides whether the steps come from memory
// or from the spill file.
void UndoRedo(benchmark::State& state, std::uint64_t budget, const char* label) {
  Bench& b = TheBench();
  viewer::ViewerEditor* editor = b.Edit(budget);
  if (!editor) {
    state.SkipWithError("no edit mode");
    return;
  }
  for (int i = 0; i < 6; ++i) editor->GetManager()->Apply(1);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    // Down to the first step and up again, each step timed.
    for (const UINT command : {viewer::VIEWER_EDIT_UNDO, viewer::VIEWER_EDIT_REDO}) {
      for (int i = 0; i < 5; ++i) {
        const double seconds = b.TimeCommand(editor, command);
        if (seconds < 0) {
          state.SkipWithError("an undo or redo left the history where it was");
          return;
        }
        total += seconds;
        ++runs;
      }
    }
    state.SetIterationTime(total / runs);
  }
  if (runs > 0) {
    const double mean = total / runs;
    state.counters["step_ms"] = mean * 1e3;
    state.counters["spilled_entries"] = b.viewer->GetHistory().IsSpilled(0) ? 1 : 0;
    if (const imaging::Dib* picture = b.viewer->GetHistory().GetCurrentDib()) {
      const double vips = VipsCopySeconds(*picture, 5);
      if (vips > 0) {
        state.counters["vips_copy_ms"] = vips * 1e3;
        state.counters["x_vips"] = mean / vips;
      }
    }
  }
  state.SetLabel(label);
}

void BM_UndoRedoFromMemory(benchmark::State& state) {
  UndoRedo(state, std::uint64_t(1) << 30,
           "undo/redo of 6000 x 4000 from memory to the repainted pane, beside vips copy");
}
BENCHMARK(BM_UndoRedoFromMemory)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_UndoRedoFromSpill(benchmark::State& state) {
  UndoRedo(state, 3 * kImageBytes,
           "undo/redo of 6000 x 4000 read from the spill file to the repainted pane, beside "
           "vips copy");
}
BENCHMARK(BM_UndoRedoFromSpill)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The commit of a group's result to the repainted current pane; `fitted`: the pane shows the
// whole picture (a quarter of its size, reduced smoothly as edit mode draws), otherwise it
// shows it at its own size as edit mode opens. The median and the slowest of the runs are
// reported with the machine's load: the goal is a commit that stays quick under load.
void CommitToRepaint(benchmark::State& state, bool fitted) {
  Bench& b = TheBench();
  viewer::ViewerEditor* editor = b.Edit(std::uint64_t(1) << 30);
  if (!editor) {
    state.SkipWithError("no edit mode");
    return;
  }
  if (fitted) editor->GetTabs()->SetZoom(1, 4, 0, 0);
  editor->GetTabs()->GetCurrentStatePane()->repaint();
  IHostAppCB* host = b.viewer;
  std::vector<double> runs;
  for (auto _ : state) {
    auto result = std::make_unique<imaging::Dib>();
    result->Copy(*b.viewer->GetEditImage());
    const auto start = std::chrono::steady_clock::now();
    host->CommitImage(std::move(result), 0, "commit", 1);
    editor->GetTabs()->GetCurrentStatePane()->repaint();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    runs.push_back(seconds);
    // Back one step, so that the history stays short and memory flat, and that step shown
    // as the event loop shows it: the next commit starts from a painted window.
    b.viewer->SendCommand(viewer::VIEWER_EDIT_UNDO);
    QApplication::processEvents();
  }
  if (runs.empty()) return;
  state.counters["commit_ms"] = Median(runs) * 1e3;
  state.counters["slowest_ms"] = *std::max_element(runs.begin(), runs.end()) * 1e3;
  state.counters["load"] = bench::LoadAverage();
  state.counters["zoom_percent"] = editor->GetTabs()->GetZoomPercent();
}

void BM_CommitToRepaint(benchmark::State& state) {
  CommitToRepaint(state, false);
  state.SetLabel("CommitImage of a 6000 x 4000 result: history, tabs, manager, repaint at 100%");
}
BENCHMARK(BM_CommitToRepaint)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_CommitToRepaintFitted(benchmark::State& state) {
  CommitToRepaint(state, true);
  state.SetLabel("CommitImage of a 6000 x 4000 result to the pane showing all of it (25%)");
}
BENCHMARK(BM_CommitToRepaintFitted)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_TwentyAppliesPeakMemory(benchmark::State& state) {
  Bench& b = TheBench();
  constexpr std::uint64_t kBudget = std::uint64_t(400) << 20;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    viewer::ViewerEditor* editor = b.Edit(kBudget);
    if (!editor) {
      state.SkipWithError("no edit mode");
      return;
    }
    const bench::PeakMemory memory;
    state.ResumeTiming();
    for (int i = 0; i < 20; ++i) editor->GetManager()->Apply(1);
    state.PauseTiming();
    peak = memory.Bytes();
    state.ResumeTiming();
  }
  state.counters["peak_mb"] = peak / double(1 << 20);
  state.counters["budget_mb"] = double(kBudget >> 20);
  state.counters["peak_over_budget_in_images"] = (peak - double(kBudget)) / double(kImageBytes);
  state.counters["history_entries"] = b.viewer->GetHistory().GetUndoCount();
  b.viewer->LeaveEditMode();
  b.viewer->GetHistory().Clear();
  state.SetLabel("peak memory of 20 applies above the full-size decode, 400 MB budget");
}
BENCHMARK(BM_TwentyAppliesPeakMemory)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
