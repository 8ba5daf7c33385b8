#include "ui/controls/static.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

#include "ui/draw.h"
#include "ui/window.h"

namespace ui {

Static::Static(const std::string& text, QWidget* parent) : QLabel(parent) {
  SetWindowText(text);
}

void Static::SetWindowText(const std::string& text) {
  // The same text again shows as it does: no new ellipsis to measure (a progress window
  // sets its folders' paths once a file).
  if (!text.empty() && text == text_ && QLabel::text() == shown_) return;
  text_ = text;
  Refresh();
}

void Static::SetEllipsis(Ellipsis e) {
  ellipsis_ = e;
  if (e != Ellipsis::None) setMinimumWidth(1);  // let layouts shrink it below the text
  Refresh();
}

void Static::SetBitmap(const QPixmap& pixmap) {
  setPixmap(pixmap);
}
void Static::SetIcon(const QIcon& icon, int size) {
  setPixmap(icon.pixmap(size, size));
}

void Static::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  if (ellipsis_ != Ellipsis::None) Refresh();
}

void Static::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (notify_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    NotifyParent(this, STN_CLICKED);
}

void Static::mouseDoubleClickEvent(QMouseEvent* e) {
  QLabel::mouseDoubleClickEvent(e);
  if (notify_) NotifyParent(this, STN_DBLCLK);
}

void Static::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  // Another font makes another ellipsis.
  if (e->type() == QEvent::FontChange && ellipsis_ != Ellipsis::None) Refresh();
}

void Static::Refresh() {
  if (ellipsis_ == Ellipsis::None) {
    shown_ = QString::fromStdString(text_);
    setText(shown_);
    return;
  }
  const int width = contentsRect().width();
  const UINT flags = ellipsis_ == Ellipsis::Path ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
  shown_ = QString::fromStdString(EllipsizeText(fontMetrics(), text_, width, flags));
  setText(shown_);
}

}  // namespace ui
