// One tick of the credits window at 640x480: the effect's step, the frame painted into the
// work surface and copied to the window's surface. The timer ticks every 15 ms, so a tick
// has to stay well under that (goal: under 3 ms). Measured per effect: the fade mixes the
// text into the frame byte by byte, the slide draws it directly, the zoom measures the
// text again on each tick. The peer is the frame without any text: the background copied
// into the work surface and on to the window, which every tick pays whatever it shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/credits_wnd.h"

namespace {

app::CreditsSetup Setup() {
  app::CreditsSetup s;
  s.caption = "Picora 確認";
  s.names = "Ines Carvalho";
  s.barColour = RGB(4, 138, 84);
  s.gradientTop = RGB(6, 206, 126);
  s.gradientBottom = RGB(160, 252, 216);
  return s;
}

constexpr QSize kSize(640, 480);

void CreditsTick(benchmark::State& state) {
  const int effect = int(state.range(0));
  app::CreditsAnimation credits(Setup(), kSize, 1);
  QImage work(kSize, QImage::Format_RGB32);
  QImage window(kSize, QImage::Format_RGB32);
  const auto start = [&] {
    credits.StartLine("Ines Carvalho", 40, effect);
    // The fade half way in: every tick mixes the text into the frame.
    if (effect == app::CreditsAnimation::kFade)
      for (int i = 0; i < 25; ++i) credits.Tick();
  };
  start();
  for (auto _ : state) {
    credits.Tick();
    credits.Paint(work);
    QPainter(&window).drawImage(0, 0, work);
    if (!credits.IsShowing() ||
        (effect == app::CreditsAnimation::kFade && credits.Opacity() >= 250))
      start();
  }
}

void BackgroundOnly(benchmark::State& state) {
  app::CreditsAnimation credits(Setup(), kSize, 1);
  QImage work(kSize, QImage::Format_RGB32);
  QImage window(kSize, QImage::Format_RGB32);
  for (auto _ : state) {
    credits.Paint(work);  // nothing on show: the background copy alone
    QPainter(&window).drawImage(0, 0, work);
  }
}

BENCHMARK(CreditsTick)
    ->MeasureProcessCPUTime()
    ->ArgName("effect")
    ->Arg(app::CreditsAnimation::kFade)
    ->Arg(app::CreditsAnimation::kSlide)
    ->Arg(app::CreditsAnimation::kZoom)
    ->Arg(app::CreditsAnimation::kFlyInOut)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BackgroundOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
