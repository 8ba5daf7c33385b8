#pragma once
// What a hosted window that stands in for one still to come keeps of the calls made on it,
// so the panes that forward to it can be checked.
#include <string>
#include <vector>

struct CallLog {
  std::vector<std::string> calls;
  void Record(std::string call) { calls.push_back(std::move(call)); }
  bool Has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};
