#pragma once
// Profiles only the timed part of a benchmark: with PICORA_BENCH_PERF_CTL naming the control
// fifo of `perf record --control=fifo:CTL -D -1`, the part between Begin and End is recorded
// and the rest (making the files, opening windows) is not.
#include <cstdio>
#include <cstdlib>

namespace bench {

inline void PerfControl(const char* command) {
  static FILE* const fifo = [] {
    const char* path = std::getenv("PICORA_BENCH_PERF_CTL");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  if (!fifo) return;
  std::fputs(command, fifo);
  std::fflush(fifo);
}

inline void PerfBegin() {
  PerfControl("enable\n");
}
inline void PerfEnd() {
  PerfControl("disable\n");
}

}  // namespace bench
