#pragma once
// CPU time of the whole benchmark program, from getrusage: every thread of this process
// (RUSAGE_SELF) and every child process it has waited for (RUSAGE_CHILDREN), user and kernel
// time alike. A peer run as a program of its own only shows in the second; work a library
// hands to a thread pool only in the first. Every benchmark takes its CPU figures from here:
// Google Benchmark registrations add MeasureProcessCPUTime (its CPU column is then this
// process's, all threads, in the timed region only), and a loop that waits for children adds
// their time with ChildrenCpu.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

inline double Seconds(const timeval& t) {
  return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// User and kernel seconds of `who` (RUSAGE_SELF or RUSAGE_CHILDREN) so far.
inline double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// User seconds alone (the part outside the kernel).
inline double UserSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime);
}

inline double SelfCpuSeconds() {
  return CpuSeconds(RUSAGE_SELF);
}
inline double ChildrenCpuSeconds() {
  return CpuSeconds(RUSAGE_CHILDREN);
}
// This process and its waited-for children together.
inline double WholeCpuSeconds() {
  return SelfCpuSeconds() + ChildrenCpuSeconds();
}

// The CPU seconds of the children waited for between its making and its Stop (or its end),
// made before the benchmark's timed loop: per iteration, as the counter "children_cpu_ms".
// Beside the CPU column (this process) it gives the whole program's.
class ChildrenCpu {
 public:
  explicit ChildrenCpu(benchmark::State& state) : state_(state), start_(ChildrenCpuSeconds()) {}
  ~ChildrenCpu() { Stop(); }
  // Ends the count (children waited for later, such as a server ended after the loop, are
  // left out).
  void Stop() {
    if (stopped_ || state_.iterations() == 0) return;
    stopped_ = true;
    state_.counters["children_cpu_ms"] =
        (ChildrenCpuSeconds() - start_) * 1e3 / double(state_.iterations());
  }
  ChildrenCpu(const ChildrenCpu&) = delete;
  ChildrenCpu& operator=(const ChildrenCpu&) = delete;

 private:
  benchmark::State& state_;
  double start_;
  bool stopped_ = false;
};

}  // namespace bench
