// Save As of an edited 24-megapixel photograph from a viewer window (the file dialog accepted
// at once, JPEG at the encoder's default quality 90), beside `cjpeg -quality 90` writing the
// same pixels from a PPM file. Both time the encode and the safe write of the file: the viewer
// from the dialog's OK to the saved file shown, cjpeg from its start to its file synced to
// disk and renamed into place with the folder synced, as the viewer's save writes (cjpeg alone
// leaves its file in the page cache, which would compare a durable write with one that is
// not). The two run in turn, one pair per round, so that both meet the same load; the ratio
// is the median of the rounds' ratios. A new file and a save over an existing one (the safe
// replace) are timed apart.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "support/vips_command.h"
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
  // Seconds of one Save As to `target`, from the file dialog's OK to the file written and
  // shown; the dialog is accepted as soon as it shows. Its opening and the user's choice are
  // the user's time, not the save's. Negative when the save failed.
  double SaveAs(const fs::path& target) {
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

void SyncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The peer: cjpeg writing a file beside `out` that is then synced, renamed onto `out` and its
// folder synced, the steps of the viewer's own write. Seconds, negative when cjpeg failed.
double CjpegSafeWrite(const fs::path& ppm, const fs::path& out) {
  const fs::path temp = out.parent_path() / ".cjpeg-part.jpg";
  const auto start = std::chrono::steady_clock::now();
  if (bench::VipsFiles::Run({"cjpeg", "-quality", "90", "-outfile", temp.string(), ppm.string()}) !=
      0)
    return -1;
  SyncPath(temp, O_RDWR);
  if (std::rename(temp.c_str(), out.c_str()) != 0) return -1;
  SyncPath(out.parent_path(), O_RDONLY | O_DIRECTORY);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of one viewer save and one cjpeg write of the same pixels; `overExisting`: both write
// over a file already there (the viewer through its safe replace), otherwise a new file.
void SaveBesideCjpeg(benchmark::State& state, bool overExisting) {
  Bench& b = TheBench();
  const fs::path target = Folder() / "saved.jpg", peer = Folder() / "cjpeg.jpg";
  const fs::path ppm = Folder() / "pixels.ppm";
  const imaging::Dib* pixels = b.viewer->GetSaveDib();
  if (!pixels || !WritePpm(*pixels, ppm)) {
    state.SkipWithError("no pixels");
    return;
  }
  SyncPath(ppm, O_RDWR);
  std::vector<double> viewer, cjpeg, ratios;
  for (auto _ : state) {
    for (const fs::path& file : {target, peer}) {
      fs::remove(file);
      if (!overExisting) continue;
      // On disk before the clock starts: its writeback is no part of either write.
      fs::copy_file(Photograph(), file);
      SyncPath(file, O_RDWR);
    }
    const double v = b.SaveAs(target);
    const double c = CjpegSafeWrite(ppm, peer);
    if (v < 0 || c <= 0) {
      state.SkipWithError(v < 0 ? "the save failed" : "cjpeg failed");
      return;
    }
    state.SetIterationTime(v);
    viewer.push_back(v);
    cjpeg.push_back(c);
    ratios.push_back(v / c);
  }
  if (ratios.empty()) return;
  state.counters["viewer_ms"] = Median(viewer) * 1e3;
  state.counters["cjpeg_ms"] = Median(cjpeg) * 1e3;
  state.counters["x_cjpeg"] = Median(ratios);
  state.counters["x_cjpeg_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["x_cjpeg_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void BM_SaveAsNewJpeg(benchmark::State& state) {
  SaveBesideCjpeg(state, false);
  state.SetLabel("VIEWER_FILE_SAVEAS of an edited 6000 x 4000 photograph as a new JPEG q90");
}
BENCHMARK(BM_SaveAsNewJpeg)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

void BM_SaveAsOverJpeg(benchmark::State& state) {
  SaveBesideCjpeg(state, true);
  state.SetLabel("VIEWER_FILE_SAVEAS of an edited 6000 x 4000 photograph over a JPEG, q90");
}
BENCHMARK(BM_SaveAsOverJpeg)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
