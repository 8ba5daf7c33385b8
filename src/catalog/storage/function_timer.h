#pragma once
// Scoped timing of a step ("Duplicate Asset Name Check", say). Timing output is not
// written by this program, so a timer has no effect on the step and reads no clock.
namespace catalog {

class TimingLog;

class FunctionTimer {
 public:
  FunctionTimer(TimingLog* /*log*/, const char* /*text*/, int /*flag*/ = 0) {}
  FunctionTimer(const FunctionTimer&) = delete;
  FunctionTimer& operator=(const FunctionTimer&) = delete;
};

}  // namespace catalog
