// Editing a 24-megapixel photograph in a viewer window (1920 x 1080, fit image): the time
// from VIEWER_ROTATE_CW to the repainted view, beside `vips rot` turning the same picture (an
// uncompressed TIFF, the command's start-up cost measured on a 2 x 2 picture and taken off),
// and the peak resident memory ten one-step edits add, counted in full-size bitmaps.
//
// The first turn of a picture also decodes it at its full size (the view shows a fit-size
// decode); it is reported on its own as first_turn_ms. The timed turns work from the history.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"
#include "support/vips_command.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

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
    WindowParts parts;
    parts.dataManager = &hub;
    viewer = new Viewer(parts);
    viewer->LoadFrame();
    viewer->showNormal();
    viewer->resize(1920, 1080);
    QApplication::processEvents();
  }
  ~Bench() { delete viewer; }
  // The photograph shown afresh, decoded at its fit size, no edits.
  void Show() {
    viewer->GetHistory().Clear();
    CDirRefTable items{hub.GetItem(Photograph())};
    viewer->SetItems(items, 0, false, true);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      QApplication::processEvents();
      plugins::Image* image = viewer->GetCurrentImage();
      if (image && image->IsPageDecoded() && !viewer->GetView()->IsDecodeThreadRunning()) break;
    }
  }
  // Seconds from the command to the repainted view.
  double TimeCommand(UINT command) {
    const auto start = std::chrono::steady_clock::now();
    viewer->SendCommand(command);
    viewer->GetView()->repaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  DataManager hub{""};
  Viewer* viewer = nullptr;
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

// vips turning the same picture, less its start-up: seconds per run, negative when missing.
double VipsRotateSeconds(const imaging::Dib& picture, int runs) {
  bench::VipsFiles files(picture, "viewer-edit");
  if (!files.ready) return -1;
  const auto wall = [](const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    if (bench::VipsFiles::Run(args) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double turn = 0, startup = 0;
  for (int i = 0; i < runs; ++i) {
    turn += wall({"vips", "rot", files.source.string(), files.output.string(), "d90"});
    startup += wall({"vips", "rot", files.tiny.string(), files.output.string(), "d90"});
  }
  return (turn - startup) / runs;
}

void BM_RotateToRepaint(benchmark::State& state) {
  Bench& b = TheBench();
  b.Show();
  const double first = b.TimeCommand(viewer::VIEWER_ROTATE_CW);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double seconds = b.TimeCommand(viewer::VIEWER_ROTATE_CW);
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
    // Back one step, so that the history keeps two entries and memory stays flat.
    state.PauseTiming();
    b.viewer->SendCommand(viewer::VIEWER_EDIT_UNDO);
    state.ResumeTiming();
  }
  state.counters["first_turn_ms"] = first * 1e3;
  if (runs > 0) {
    const double mean = total / runs;
    state.counters["viewer_ms"] = mean * 1e3;
    if (const imaging::Dib* picture = b.viewer->GetEditImage()) {
      const double vips = VipsRotateSeconds(*picture, 3);
      if (vips > 0) {
        state.counters["vips_rot_ms"] = vips * 1e3;
        state.counters["x_vips"] = mean / vips;
      }
    }
  }
  state.SetLabel("VIEWER_ROTATE_CW of 6000 x 4000 to the repainted view, beside vips rot d90");
}
BENCHMARK(BM_RotateToRepaint)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_TenEditsPeakMemory(benchmark::State& state) {
  Bench& b = TheBench();
  double peakBitmaps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Show();
    // The baseline: the picture decoded at its full size, ready to be edited.
    b.viewer->GetEditImage();
    const bench::PeakMemory memory;
    state.ResumeTiming();
    for (int i = 0; i < 10; ++i)
      b.viewer->SendCommand(i % 2 ? viewer::VIEWER_ROTATE_CCW : viewer::VIEWER_COLOR_NEGATIVE);
    state.PauseTiming();
    peakBitmaps = memory.Bytes() / (double(kWidth) * kHeight * 3);
    state.ResumeTiming();
  }
  state.counters["peak_full_bitmaps"] = peakBitmaps;
  state.counters["history_entries"] = b.viewer->GetHistory().GetUndoCount();
  b.viewer->GetHistory().Clear();
  state.SetLabel("peak memory of 10 one-step edits above the full-size decode, in 72 MB bitmaps");
}
BENCHMARK(BM_TenEditsPeakMemory)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
