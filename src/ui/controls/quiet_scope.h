#pragma once
// QuietScope: while it lives, a control's own changes send no notifications. Selections made
// by the program (SetCurSel and the like) must not reach the parent as user changes.
namespace ui {

class QuietScope {
 public:
  explicit QuietScope(int& depth) : depth_(depth) { ++depth_; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;
  ~QuietScope() { --depth_; }

 private:
  int& depth_;
};

}  // namespace ui
