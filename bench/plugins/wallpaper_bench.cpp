// A 6000 x 4000 photograph made the fitted desktop wallpaper: decoded at screen size,
// resampled to the screen, written as BMP and registered (GSettings in memory, no bus), beside
// djpeg decoding the same file at half size straight into a BMP file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/set_desktop_wallpaper.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  const fs::path folder = fs::temp_directory_path() / "picora-bench-wallpaper";
  fs::create_directories(folder);
  return folder;
}

const std::string& Photo() {
  static const std::string path = [] {
    const std::string p = (Folder() / "photo-6000x4000.jpg").string();
    if (!fs::exists(p)) bench::WritePhotoJpeg(p, 6000, 4000, 1, 16);
    return p;
  }();
  return path;
}

void BM_SetFittedWallpaper(benchmark::State& state) {
  for (auto _ : state) {
    if (!plugins::SetDesktopWallpaper(nullptr, Photo().c_str(), plugins::kWallpaperFit, 1.0,
                                      nullptr))
      state.SkipWithError("the wallpaper was not set");
  }
  const QSize screen = QGuiApplication::primaryScreen()->size();
  state.SetLabel(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
}
BENCHMARK(BM_SetFittedWallpaper)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PeerDjpegHalfToBmp(benchmark::State& state) {
  const std::string out = (Folder() / "djpeg.bmp").string();
  const std::string command = "djpeg -scale 1/2 -bmp -outfile '" + out + "' '" + Photo() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
  }
}
BENCHMARK(BM_PeerDjpegHalfToBmp)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Nothing here may reach the desktop of the machine the benchmark runs on.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/picora-bench", 1);
  setenv("XDG_DATA_HOME", (Folder() / "data").c_str(), 1);
  setenv("PICORA_CONFIG_DIR", (Folder() / "config").c_str(), 1);
  QApplication app(argc, argv);
  static plugins::MemorySettingsStore store;
  plugins::PlugInManager manager(&store);
  plugins::InitRecord record;
  record.applicationFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
  record.quiet = true;
  manager.Initialize(record);
  manager.RegisterPlugIns(-1);
  plugins::Image::SetPlugInManager(&manager);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  plugins::Image::SetPlugInManager(nullptr);
  return 0;
}
