// Rewriting a 24-megapixel photograph in place: RotateImageFile's lossless quarter turn of a
// JPEG (the transform plus the metadata rewrite and the replacement) beside jpegtran
// -rotate 90 -perfect -copy all of the same file, the decode-turn-encode rotation, and a
// Save-As of the same photograph as JPEG through the dialog (driven as a user would).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "plugins/image/encode.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/save_image_as_dialog.h"
#include "ui/message_box.h"

// Four benchmarks time one generated 6000 x 4000 JPEG, each on its own copy, so the master file
// stays as it was made. WorkCopy leads to PhotoJpeg, which runs Host before anything is encoded;
// the picture and the plug-in manager are function-level statics, built on first use and shared by
// later benchmarks. Rotate serves both the lossless and the decoding variant through a flag. The
// jpegtran run starts a child process, and the save run drives a Qt dialog from a queued timer.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using imaging::Dib;

// Both sides divide by 16 (375 and 250 blocks), so 8- or 16-pixel JPEG blocks leave no partial
// edge, which jpegtran -perfect would refuse to turn.
constexpr int kWidth = 6000, kHeight = 4000;

// An unset or empty TMPDIR falls back to /tmp, so "24mp.jpg" becomes
// /tmp/picora-bench-fileops-24mp.jpg.
std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-bench-fileops-" + name;
}

// The store is declared before the manager that points to it, so at exit it is destroyed after the
// manager.
void Host() {
  static plugins::MemorySettingsStore store;
  static std::unique_ptr<plugins::PlugInManager> manager = [] {
    auto m = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    record.applicationFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    // Hands out the raw pointer; returning the unique_ptr moves ownership but leaves the manager
    // at the same address.
    plugins::Image::SetPlugInManager(m.get());
    return m;
  }();
}

// The photograph as a quality-90 JPEG with EXIF (orientation, pixel dimensions), made once.
const std::string& PhotoJpeg() {
  static const std::string path = [] {
    Host();
    Dib dib;
    dib.Create(kWidth, kHeight, 24);
    // The fixed seed gives the same grain, and so the same pixels, on every run.
    uint32_t seed = 12345u;
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib.RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 214013u + 2531011u;
        // Four bits of the generator give 0 to 15, shifted to a grain of -8 to 7.
        const int grain = int((seed >> 16) & 15) - 8;
        // The clamp matters at the edges: x = 0 with grain -8 would be -8, and x = 5999 gives 254,
        // which grain 7 would lift to 261.
        row[3 * x + 2] = BYTE(std::clamp(x * 255 / kWidth + grain, 0, 255));
        row[3 * x + 1] = BYTE(std::clamp(y * 255 / kHeight + grain, 0, 255));
        // Squares of 300 pixels alternate between 40 and 200; with grain the values stay within 32
        // to 207.
        row[3 * x + 0] = BYTE(std::clamp(((x / 300 + y / 300) % 2) * 160 + 40 + grain, 0, 255));
      }
    }
    const std::string p = TempPath("24mp.jpg");
    plugins::EncodeDibToFile(dib, PI_FORMAT_JPG, nullptr, p.c_str(), nullptr, nullptr);
    // The # suffix makes exiftool take 6 as the raw number, and the single quotes keep a path with
    // spaces one shell argument.
    const std::string tag =
        "exiftool -q -overwrite_original -Orientation#=6 -ExifImageWidth=6000 "
        "-ExifImageHeight=4000 '" +
        p + "' >/dev/null 2>&1";
    (void)std::system(tag.c_str());
    return p;
  }();
  return path;
}

// Overwriting lets a copy left by an earlier run be replaced, where copy_file would otherwise
// throw.
std::string WorkCopy(const std::string& name) {
  const std::string path = TempPath(name);
  fs::copy_file(PhotoJpeg(), path, fs::copy_options::overwrite_existing);
  return path;
}

// The copy is made once, outside the timed loop, so each pass turns what the previous one left:
// 6000 x 4000 becomes 4000 x 6000, then swaps back.
void Rotate(benchmark::State& state, bool lossless, const std::string& name) {
  const std::string path = WorkCopy(name);
  plugins::RotateRequest request;
  request.path = path;
  request.angle = 90;
  request.allowLossless = lossless;
  for (auto _ : state) {
    // A rewrite closes the image it read, as the item's own image would be made anew.
    request.image = std::make_shared<plugins::Image>(path.c_str());
    if (!plugins::RotateImageFile(request)) state.SkipWithError("rotation failed");
  }
}

void BM_RotateLossless90(benchmark::State& state) {
  Rotate(state, true, "lossless.jpg");
  state.SetLabel("RotateImageFile 90, lossless, metadata rewritten, file replaced");
}
BENCHMARK(BM_RotateLossless90)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Output goes to a second file, so unlike Rotate each pass reads the same unturned input.
void BM_JpegtranRotate90(benchmark::State& state) {
  const std::string in = WorkCopy("jpegtran-in.jpg"), out = TempPath("jpegtran-out.jpg");
  for (auto _ : state) {
    const char* argv[] = {"jpegtran", "-rotate",  "90",        "-perfect", "-copy",
                          "all",      "-outfile", out.c_str(), in.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number directly; on failure there is no
    // child to wait for, so the loop ends.
    if (posix_spawnp(&pid, "jpegtran", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("jpegtran is not installed");
      break;
    }
    int status = 0;
    // Waiting brings the child's whole run into the measured wall time and reaps it before the
    // next one starts.
    waitpid(pid, &status, 0);
  }
  state.SetLabel("jpegtran -rotate 90 -perfect -copy all (a process per run)");
}
// Process CPU time leaves out the child's work, so real time is the figure to compare.
BENCHMARK(BM_JpegtranRotate90)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RotateDecodeEncode90(benchmark::State& state) {
  Rotate(state, false, "decoded.jpg");
  state.SetLabel("RotateImageFile 90, decoded, turned and encoded again");
}
// The fixed count means three successive re-encodings of the same file, each starting from the
// last result.
BENCHMARK(BM_RotateDecodeEncode90)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_SaveAsJpeg(benchmark::State& state) {
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  // Must come before the QApplication, which picks its platform when constructed; the final 0
  // keeps a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  // Answers every message box with yes, so no question waits for a user.
  ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  const std::string source = WorkCopy("saveas-source.jpg"), target = TempPath("saveas.jpg");
  for (auto _ : state) {
    plugins::Image image(source.c_str());
    plugins::SaveImageAsDialog dialog;
    dialog.image = &image;
    dialog.sourcePath = source;
    dialog.fileName = target;
    // Queued before Run, so it fires once an event loop is running and accepts the visible file
    // dialog. The cast to QDialog is needed because accept is protected in QFileDialog.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
          static_cast<QDialog*>(d)->accept();
    });
    if (dialog.Run() != 1) state.SkipWithError("save failed");
  }
  state.SetLabel("SaveImageAsDialog: decode, write JPEG over an existing file");
}
BENCHMARK(BM_SaveAsJpeg)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
