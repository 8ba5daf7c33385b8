/*
 * Adds up calls and nanoseconds per text under one lock, searching row by row; Snapshot hands out
 * a copy.
 */
#include "model/function_time.h"

void FunctionTimeTable::Add(const std::string& text, std::int64_t nanoseconds) {
  std::lock_guard lock(lock_);
  for (CFunctionTime& row : rows_)
    if (row.text == text) {
      ++row.calls;
      row.nanoseconds += nanoseconds;
      return;
    }
  rows_.push_back({text, 1, nanoseconds});
}

std::vector<CFunctionTime> FunctionTimeTable::Snapshot() const {
  std::lock_guard lock(lock_);
  return rows_;
}
