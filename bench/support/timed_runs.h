#pragma once
// Wall-clock timing of benchmark runs whose peer is a child process (its CPU time is not the
// benchmark's): each run's time is the iteration's, and the mean of every timed benchmark is
// kept by name so that main can print the ratios against the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace bench {

// Mean seconds per iteration, by the name given to TimeRuns.
inline std::map<std::string, double>& MeanSeconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// Times each run of `run` (false: the run failed) after `prepare` (untimed) and keeps the
// mean under `name`. Use with UseManualTime().
template <class Run, class Prepare>
void TimeRuns(benchmark::State& state, const std::string& name, Run run, Prepare prepare) {
  using Clock = std::chrono::steady_clock;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    prepare();
    const auto start = Clock::now();
    if (!run()) {
      state.SkipWithError("the run failed");
      break;
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  if (runs > 0) MeanSeconds()[name] = total / runs;
}

template <class Run>
void TimeRuns(benchmark::State& state, const std::string& name, Run run) {
  TimeRuns(state, name, run, [] {});
}

}  // namespace bench
