// A 6000x4000 photograph drawn scaled into a 1920x1080 window, as the viewer paints a frame:
// drawn as it is, and colour-managed from sRGB to an AdobeRGB monitor profile (Debian
// icc-profiles-free) through the window's colour manager. The figure to read is the time per
// frame and the managed draw's ratio to the plain one; CPU time counts every thread.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "imaging/photo_source.h"
#include "imaging/scaled_draw.h"

namespace {

constexpr const char* kAdobeRgb = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

void UsePrivateStore() {
  static const bool ready = [] {
    const auto dir = std::filesystem::temp_directory_path() / "picora-colour-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("PICORA_CONFIG_DIR", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    return true;
  }();
  (void)ready;
}

void DrawFrame(benchmark::State& state) {
  const bool managed = state.range(0) != 0;
  UsePrivateStore();
  if (managed && !std::filesystem::exists(kAdobeRgb)) {
    state.SkipWithError("needs icc-profiles-free (scripts/install-deps)");
    return;
  }
  const imaging::Dib& src = bench::PhotoSource();
  app::COptions options;
  app::CPicoraColorManager manager;
  manager.SetOptions(&options);
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->enabled = managed ? 1 : 0;
    colour->monitorProfile = kAdobeRgb;
    colour->basicIntent = 0;
  }
  manager.CreateImageColorSpace(nullptr);
  QImage target(1920, 1080, QImage::Format_RGB32);
  QPainter painter(&target);
  manager.PrepareDC(&painter, true);
  if (managed != (imaging::GetDeviceColorTransform(&target) != nullptr)) {
    state.SkipWithError("the colour manager did not prepare the device");
    return;
  }
  for (auto _ : state) {
    const int drawn = imaging::DrawReducedSampled(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                                  nullptr, 0, 0, 6000, 4000, 1, {}, nullptr);
    benchmark::DoNotOptimize(drawn);
  }
  manager.PrepareDC(&painter, false);
}

BENCHMARK(DrawFrame)
    ->ArgName("managed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
