#include "browser/frame_parts.h"

#include "app/settings/options.h"
#include "panes/pane_bars.h"

CAnimateControl::CAnimateControl(QWidget* statusBar) : QWidget(statusBar) {
  setObjectName(QString("activity-%1").arg(kControlId));
  hide();
}
