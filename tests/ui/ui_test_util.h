#pragma once
// Small helpers of the ui tests: running the event loop until a condition holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>

namespace ui::test {

// Processes events until `done` answers true or `timeoutMs` passed; answers `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Processes every event that is waiting now (and those they post).
inline void PumpEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace ui::test
