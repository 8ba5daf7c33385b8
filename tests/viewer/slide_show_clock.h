#pragma once
// A clock of the test's own for the slide show: every wait, frame pacing and end timer is
// recorded and fired by the test.
#include <cstdint>
#include <vector>

#include "viewer/slideshow/slide_show_timers.h"

namespace viewer_test {

// The show's clocks, moved and fired by the test.
struct TestTimers : viewer::SlideShowTimers {
  struct State {
    std::int64_t now = 100000;
    int delay = -1;  // the running wait's length, -1 when stopped
    bool frames = false;
    int end = -1;
    std::vector<int> delays;  // every wait started
  };
  explicit TestTimers(State* state) : s(state) {}
  void SetCallbacks(Callback d, Callback f, Callback e) override {
    onDelay = std::move(d);
    onFrame = std::move(f);
    onEnd = std::move(e);
  }
  std::int64_t Now() override { return s->now; }
  void StartDelay(int ms) override {
    s->delay = ms;
    s->delays.push_back(ms);
  }
  void StopDelay() override { s->delay = -1; }
  void StartFrames() override { s->frames = true; }
  void StopFrames() override { s->frames = false; }
  void StartEnd(int ms) override { s->end = ms; }
  void StopEnd() override { s->end = -1; }
  State* s;
  Callback onDelay, onFrame, onEnd;
};

}  // namespace viewer_test
