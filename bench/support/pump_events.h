#pragma once
// Runs the window thread's events until `done` answers true or `limit` has passed: the
// benchmarks of windows wait on what the window shows, never on a fixed sleep.
#include <QApplication>
#include <chrono>
#include <functional>

namespace bench {

// True when `done` answered true within `limit`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

}  // namespace bench
