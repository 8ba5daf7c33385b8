#pragma once
// The time spent in each named function of a window's catalog work, kept per hub and shared
// with its services.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A record of time spent in one function, kept per hub and shared with its services.
struct CFunctionTime {
  std::string text;
  std::int64_t calls = 0;
  std::int64_t nanoseconds = 0;
};
class FunctionTimeTable {
 public:
  void Add(const std::string& text, std::int64_t nanoseconds);
  std::vector<CFunctionTime> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<CFunctionTime> rows_;
};
