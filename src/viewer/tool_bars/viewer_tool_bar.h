#pragma once
// CViewerToolBar: what the viewer's tool windows (histogram, magnifier, navigator) share: a
// docking bar with its pane id and title, F1 opening its topic in the viewer's help file,
// every wheel turn that reaches it handed to the viewer window, and its contents laid out
// again on every size change. Each bar keeps its contents and their lay-out.
#include <string>

#include "panes/docking_control_bar.h"

class QKeyEvent;

namespace viewer {
class WheelForwarder;
}  // namespace viewer

class CViewerToolBar : public CPicoraDockingControlBar {
 public:
  ~CViewerToolBar() override;

  void SetHelpFile(const std::string& file) { helpFile_ = file; }
  // The window that gets the wheel turns reaching the bar (the viewer).
  void SetWheelTarget(QWidget* target);

 protected:
  // `titleString`: the bar's title; `helpTopic`: what F1 opens.
  CViewerToolBar(UINT paneId, UINT titleString, UINT helpTopic, QWidget* parent);

  viewer::WheelForwarder* Wheel() const { return wheel_; }
  // Places the contents in the client area.
  virtual void Layout() = 0;

  void OnSize(int cx, int cy) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  UINT helpTopic_;
  std::string helpFile_;
  viewer::WheelForwarder* wheel_;
};
