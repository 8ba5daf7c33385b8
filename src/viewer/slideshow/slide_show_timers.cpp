/*
 * Drives a show's clocks with three QTimers, two that fire once per start and one that repeats for
 * the frames, plus a monotonic millisecond clock. The callbacks run from the event loop of the
 * thread that created the object.
 */
#include "viewer/slideshow/slide_show_timers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace viewer {

namespace {

class QtSlideShowTimers : public SlideShowTimers {
 public:
  QtSlideShowTimers() {
    // Qt's default coarse timers may be off by 5%, which is 100 ms on a 2000 ms delay.
    for (QTimer* t : {&delay_, &frames_, &end_}) t->setTimerType(Qt::PreciseTimer);
    delay_.setSingleShot(true);
    end_.setSingleShot(true);
    // Read once, so a later change of refresh rate does not alter the pacing.
    frames_.setInterval(FrameInterval());
  }
  // Each call adds connections and replaces none, so a second call would make every timeout fire
  // twice.
  void SetCallbacks(Callback delay, Callback frame, Callback end) override {
    QObject::connect(&delay_, &QTimer::timeout, std::move(delay));
    QObject::connect(&frames_, &QTimer::timeout, std::move(frame));
    QObject::connect(&end_, &QTimer::timeout, std::move(end));
  }
  std::int64_t Now() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void StartDelay(int ms) override { delay_.start(ms); }
  void StopDelay() override { delay_.stop(); }
  void StartFrames() override { frames_.start(); }
  void StopFrames() override { frames_.stop(); }
  void StartEnd(int ms) override { end_.start(ms); }
  void StopEnd() override { end_.stop(); }

 private:
  // One frame of the display, at least 4 ms (a screen that reports no rate runs at 60 Hz).
  static int FrameInterval() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    double rate = screen ? screen->refreshRate() : 0.0;
    if (!(rate > 1.0)) rate = 60.0;
    // Rounded down: 60 Hz gives 16 ms, 144 Hz gives 6, and 300 Hz would give 3 but is held at 4.
    return std::max(4, int(std::floor(1000.0 / rate)));
  }

  QTimer delay_;
  QTimer frames_;
  QTimer end_;
};

}  // namespace

std::unique_ptr<SlideShowTimers> MakeQtSlideShowTimers() {
  return std::make_unique<QtSlideShowTimers>();
}

}  // namespace viewer
