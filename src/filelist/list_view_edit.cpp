/*
 * Pins an edit widget to one rectangle: it watches the widget's move, resize and show events and
 * puts the geometry back when it differs.
 */
#include "filelist/list_view_edit.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

void CListViewEdit::Subclass(QWidget* edit) {
  if (edit_) edit_->removeEventFilter(this);
  edit_ = edit;
  if (!edit) return;
  edit->installEventFilter(this);
  Hold();
}

void CListViewEdit::SetRect(const RECT& rect) {
  rect_ = rect;
  Hold();
}

void CListViewEdit::Hold() {
  QWidget* edit = edit_.data();
  if (!edit || holding_) return;
  // A rectangle of {10, 20, 110, 36} gives x 11, y 22, width 100 and height 18.
  const QRect wanted(rect_.left + 1, rect_.top + 2, rect_.right - rect_.left,
                     rect_.bottom - rect_.top + 2);
  if (edit->geometry() == wanted) return;
  // On a visible widget setGeometry sends move and resize events straight back into eventFilter;
  // the flag keeps Hold from re-entering itself.
  holding_ = true;
  edit->setGeometry(wanted);
  holding_ = false;
}

bool CListViewEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_.data() && (event->type() == QEvent::Move ||
                                  event->type() == QEvent::Resize || event->type() == QEvent::Show))
    Hold();
  return QObject::eventFilter(watched, event);
}
