#pragma once
// The machine's load, the one-minute average of /proc/loadavg: reported beside figures taken
// on a shared machine, where other work beside the benchmark moves them.
#include <fstream>

namespace bench {

inline double LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  double oneMinute = 0;
  loadavg >> oneMinute;
  return oneMinute;
}

}  // namespace bench
