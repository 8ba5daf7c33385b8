#pragma once
// The status bar of the program's frames: text set from outside can be ignored, its
// context menu suppressed, and its size grip shown only while the frame is not maximised
// (repainting only when that state changes).
#include "ui/frame/status_bar.h"

class CPicoraStatusBar : public ui::StatusBar {
 public:
  explicit CPicoraStatusBar(QWidget* parent = nullptr) : ui::StatusBar(parent) {}

  void DisableContextMenu() { contextMenuEnabled_ = 0; }
  int IsContextMenuEnabled() const { return contextMenuEnabled_; }
  // Called with every size of the frame: 1 when it is not maximised, 0 when it is.
  void ShowSizeGrip(int show);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  int contextMenuEnabled_ = 1;
};
