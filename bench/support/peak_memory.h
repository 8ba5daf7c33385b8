#pragma once
// The resident memory of this process, from /proc/self/status: a "Vm..." line in kilobytes,
// and the memory a piece of work adds at its peak (the high-water mark is reset to the
// present size first, Linux clear_refs 5).
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

inline long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    base_ = StatusKb("VmRSS");
  }
  // Bytes added at the peak since the start.
  double Bytes() const { return double(StatusKb("VmHWM") - base_) * 1024.0; }

 private:
  long base_;
};

}  // namespace bench
