#pragma once
// What a hosted window that stands in for one still to come has: it goes into its parent as
// the control it stands for, and keeps the calls made on it so the panes that forward to it
// can be checked.
#include <string>
#include <vector>

#include "ui/window.h"

struct CallLog {
  std::vector<std::string> calls;
  void Record(std::string call) { calls.push_back(std::move(call)); }
  bool Has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

class CStandInWnd : public ui::Wnd {
 public:
  bool IsCreated() const { return created_; }

  CallLog log;

 protected:
  // Puts the window into `parent` as the control `id` (named `name` when given), shows it
  // and records "Create". Always true.
  bool CreateStandIn(QWidget* parent, UINT id, const char* name = nullptr);

 private:
  bool created_ = false;
};
