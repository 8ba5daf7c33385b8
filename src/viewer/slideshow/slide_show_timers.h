#pragma once
// The clocks of the slide show: the one-shot wait of a slide, the frame pacing of a
// transition (as often as the display refreshes), the end of a non-repeating show, and the
// steady time the budgets are measured with. All of them call back on the show's own (UI)
// thread. Tests put a clock of their own in place and fire the callbacks themselves.
#include <cstdint>
#include <functional>
#include <memory>

namespace viewer {

class SlideShowTimers {
 public:
  using Callback = std::function<void()>;
  virtual ~SlideShowTimers() = default;

  // The three callbacks, set once by the show before any timer starts.
  virtual void SetCallbacks(Callback delay, Callback frame, Callback end) = 0;
  virtual std::int64_t Now() = 0;  // milliseconds of a steady clock
  virtual void StartDelay(int ms) = 0;
  virtual void StopDelay() = 0;
  virtual void StartFrames() = 0;
  virtual void StopFrames() = 0;
  virtual void StartEnd(int ms) = 0;
  virtual void StopEnd() = 0;
};

// QTimer-based clocks on the calling thread, frames paced by the primary screen's refresh.
std::unique_ptr<SlideShowTimers> MakeQtSlideShowTimers();

}  // namespace viewer
