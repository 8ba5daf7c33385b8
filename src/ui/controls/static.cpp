#include "ui/controls/static.h"

#include <QIcon>
#include <QMouseEvent>

#include "ui/draw.h"
#include "ui/window.h"

namespace ui {

Static::Static(const std::string& text, QWidget* parent) : QLabel(parent) {
  SetWindowText(text);
}

void Static::SetWindowText(const std::string& text) {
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

void Static::Refresh() {
  if (ellipsis_ == Ellipsis::None) {
    setText(QString::fromStdString(text_));
    return;
  }
  const int width = contentsRect().width();
  const UINT flags = ellipsis_ == Ellipsis::Path ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
  setText(QString::fromStdString(EllipsizeText(fontMetrics(), text_, width, flags)));
}

}  // namespace ui
