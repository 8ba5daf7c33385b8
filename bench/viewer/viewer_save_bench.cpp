// Save As of an edited 24-megapixel photograph from a viewer window (the file dialog accepted
// at once, JPEG at the encoder's default quality 90), beside `cjpeg -quality 90` writing the
// same pixels from a PPM file. Both time the encode and the write of the file: the viewer from
// the dialog's OK on.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

fs::path Folder() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-viewer-save";
  fs::create_directories(folder);
  return folder;
}

std::string Photograph() {
  const fs::path file = Folder() / "photo.jpg";
  if (!fs::exists(file)) bench::WritePhotoJpeg(file.string(), kWidth, kHeight, 0, 300);
  return file.string();
}

// The bitmap as a binary PPM (its rows are blue, green, red).
bool WritePpm(const imaging::Dib& dib, const fs::path& file) {
  if (dib.GetBitCount() != 24) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", dib.GetWidth(), dib.GetHeight());
  std::string row(std::size_t(dib.GetWidth()) * 3, '\0');
  for (int y = 0; y < dib.GetHeight(); ++y) {
    const auto* bgr = static_cast<const unsigned char*>(dib.RowFromTop(y));
    for (int x = 0; x < dib.GetWidth(); ++x) {
      row[std::size_t(x) * 3] = char(bgr[x * 3 + 2]);
      row[std::size_t(x) * 3 + 1] = char(bgr[x * 3 + 1]);
      row[std::size_t(x) * 3 + 2] = char(bgr[x * 3]);
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  return std::fclose(out) == 0;
}

struct Bench {
  Bench() {
    // The encoders too: the save writes through them.
    bench::DecoderManager().RegisterPlugIns(PI_KIND_ENCODER);
    ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
    WindowParts parts;
    parts.dataManager = &hub;
    viewer = new Viewer(parts);
    viewer->LoadFrame();
    viewer->resize(1920, 1080);
    viewer->show();
    CDirRefTable items{hub.GetItem(Photograph())};
    viewer->SetItems(items, 0, false, true);
    for (int i = 0; i < 20000 && !Decoded(); ++i) QApplication::processEvents();
    // An edit, so that the save writes the edited bitmap as it is.
    viewer->SendCommand(viewer::VIEWER_COLOR_NEGATIVE);
  }
  bool Decoded() {
    plugins::Image* image = viewer->GetCurrentImage();
    return image && image->IsPageDecoded() && !viewer->GetView()->IsDecodeThreadRunning();
  }
  // Seconds of one Save As to `target`, from the file dialog's OK to the file written; the
  // dialog is accepted as soon as it shows. Its opening and the user's choice are the user's
  // time, not the save's.
  double SaveAs(const fs::path& target) {
    fs::remove(target);
    // The dialog is answered as soon as it shows, with the file chosen as a user chooses it.
    using Clock = std::chrono::steady_clock;
    Clock::time_point start{};
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &start, target] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
          poll.stop();
          d->selectFile(QString::fromStdString(target.string()));
          start = Clock::now();
          static_cast<QDialog*>(d)->accept();
        }
    });
    poll.start();
    const bool saved = viewer->SaveImage();
    const auto end = Clock::now();
    if (start == Clock::time_point{}) return -1;  // no file dialog: not a Save As
    const double seconds = std::chrono::duration<double>(end - start).count();
    // The save showed the new file: the edit is made again for the next run.
    viewer->SendCommand(viewer::VIEWER_FILE_CLOSE);
    viewer->SetItems(CDirRefTable{hub.GetItem(Photograph())}, 0, false, true);
    for (int i = 0; i < 20000 && !Decoded(); ++i) QApplication::processEvents();
    viewer->SendCommand(viewer::VIEWER_COLOR_NEGATIVE);
    return saved ? seconds : -1;
  }
  DataManager hub{""};
  Viewer* viewer = nullptr;
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

double g_viewerSeconds = 0;

void BM_ViewerSaveAsJpeg(benchmark::State& state) {
  Bench& b = TheBench();
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double seconds = b.SaveAs(Folder() / "saved.jpg");
    if (seconds < 0) {
      state.SkipWithError("the save failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs) g_viewerSeconds = total / runs;
  state.counters["viewer_ms"] = g_viewerSeconds * 1e3;
  state.SetLabel("VIEWER_FILE_SAVEAS of an edited 6000 x 4000 photograph as JPEG q90");
}
BENCHMARK(BM_ViewerSaveAsJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CjpegQuality90(benchmark::State& state) {
  Bench& b = TheBench();
  const imaging::Dib* pixels = b.viewer->GetSaveDib();
  const fs::path ppm = Folder() / "pixels.ppm", out = Folder() / "cjpeg.jpg";
  if (!pixels || !WritePpm(*pixels, ppm)) {
    state.SkipWithError("no pixels");
    return;
  }
  const std::string command =
      "cjpeg -quality 90 -outfile '" + out.string() + "' '" + ppm.string() + "'";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cjpeg failed");
      return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  const double mean = runs ? total / runs : 0;
  state.counters["cjpeg_ms"] = mean * 1e3;
  if (mean > 0 && g_viewerSeconds > 0) state.counters["x_cjpeg"] = g_viewerSeconds / mean;
  state.SetLabel("cjpeg -quality 90 of the same pixels from a PPM file");
}
BENCHMARK(BM_CjpegQuality90)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
