#include "browser/panes/status_bar.h"

#include <QContextMenuEvent>

void CPicoraStatusBar::ShowSizeGrip(int show) {
  // The frame calls this on every size; only a change of state is worth a repaint.
  if (IsSizeGripShown() == (show != 0)) return;
  ui::StatusBar::ShowSizeGrip(show != 0);
  update();
}

void CPicoraStatusBar::contextMenuEvent(QContextMenuEvent* e) {
  if (!contextMenuEnabled_) {
    e->accept();  // swallowed: the frame's bar menu does not appear either
    return;
  }
  ui::StatusBar::contextMenuEvent(e);
}
