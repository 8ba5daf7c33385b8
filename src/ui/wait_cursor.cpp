/*
 * Sets Qt's override cursor on construction, takes it off on destruction, and in between can
 * replace the current one.
 */
#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

WaitCursor::WaitCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
  QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::Restore() {
  QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

}  // namespace ui
