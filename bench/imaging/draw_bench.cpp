// Drawing a 6000 x 4000 photograph into a 1920 x 1080 target in each mode of the scaled
// drawing: the whole image reduced by block sampling (with and without exposure warnings
// and gamma), and a 960 x 540 region enlarged to the target by cubic, linear and replicating
// enlargement; with Qt's own scaled drawing of the same rows beside them for scale.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "imaging/clipboard.h"
#include "imaging/gamma.h"
#include "imaging/scaled_draw.h"
#include "photo_source.h"

namespace {

const imaging::Dib& Source() {
  return bench::PhotoSource();
}

QImage& Target() {
  static QImage target(1920, 1080, QImage::Format_RGB32);
  return target;
}

enum Mode { kReduce, kReduceWarnGamma, kCubic, kLinear, kReplicate, kQtSmooth, kQtFast };

void Draw(benchmark::State& state) {
  const imaging::Dib& src = Source();
  const auto mode = Mode(state.range(0));
  imaging::GammaTable gamma;
  gamma.SetGamma(1.8);
  const imaging::ExposureWarnings warnings{1, 1, 8, 247};
  const QImage rows = imaging::StorageImage(src);
  QPainter painter(&Target());
  for (auto _ : state) {
    int drawn = 0;
    switch (mode) {
      case kReduce:
        drawn = imaging::DrawReducedSampled(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                            nullptr, 0, 0, 6000, 4000, 1, {}, nullptr);
        break;
      case kReduceWarnGamma:
        drawn = imaging::DrawReducedSampled(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                            nullptr, 0, 0, 6000, 4000, 1, warnings, &gamma);
        break;
      case kCubic:
        drawn = imaging::DrawEnlargedCubic(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                           nullptr, 2000, 1500, 960, 540, 1, nullptr);
        break;
      case kLinear:
        drawn = imaging::DrawEnlargedLinear(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                            nullptr, 2000, 1500, 960, 540, 1, nullptr);
        break;
      case kReplicate:
        drawn =
            imaging::DrawEnlargedReplicated(&painter, 0, 0, 1920, 1080, src.header, src.bits,
                                            nullptr, 2000, 1500, 960, 540, 1, warnings, nullptr);
        break;
      case kQtSmooth:
      case kQtFast:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == kQtSmooth);
        imaging::DrawStorageImage(&painter, QRect(0, 0, 1920, 1080), rows, QRect(0, 0, 6000, 4000));
        drawn = 1080;
        break;
    }
    benchmark::DoNotOptimize(drawn);
  }
}

BENCHMARK(Draw)
    ->MeasureProcessCPUTime()
    ->ArgName("mode")
    ->DenseRange(kReduce, kQtFast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
