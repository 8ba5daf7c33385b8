#include "panes/status_bar.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "panes/visual_style.h"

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

void CPicoraStatusBar::paintEvent(QPaintEvent* e) {
  // The program's style paints the bar like its tool bars, lined up with them.
  if (CPicoraVisualStyle* style = CPicoraVisualStyle::Installed()) {
    QPainter p(this);
    style->FillBarBackground(&p, this, rect());
  }
  ui::StatusBar::paintEvent(e);
}
