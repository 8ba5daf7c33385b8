#pragma once
// The status text a part of a window hands over (the folder tree names the folder it cut):
// the window shows it in the first pane of its status bar until it composes its status
// again. A window offers it beside its host interface; a part asks the host for it.
#include <string>

class StatusTextTarget {
 public:
  virtual void SetStatusText(const std::string& text) = 0;

 protected:
  ~StatusTextTarget() = default;
};
