/*
 * Shows the six rating cells in one fixed-size widget and turns a left click on a cell into a
 * signal. Two values are kept apart: the hot one, which decides which cell is painted in its
 * normal look, and the chosen one, which changes only on an accepted click or when the owner sets
 * the rating. A click copies hot to chosen before the signal goes out, so a handler already reads
 * the new value.
 */
#include "foundation/controls/rating_popup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/controls/alpha_icons.h"
#include "ui/icons.h"
#include "ui/window.h"

namespace {

// Icons of the cells: ratings 1 to 5, then the no-rating cell.
constexpr std::array<UINT, 6> kCellIcons = {2115, 2116, 2117, 2118, 2119, 2114};
// Six cells and a one-pixel border on each side make up the fixed size: 6 x 16 + 2 = 98 by 16 + 2
// = 18.
constexpr int kCell = 16;

}  // namespace

CRatingPopup::CRatingPopup(QWidget* parent, bool captureMouse)
    : QWidget(parent, captureMouse ? Qt::Popup : Qt::Widget), captureMouse_(captureMouse) {
  setObjectName("Rating");
  ui::SetControlId(this, kControlId);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  LoadImages();
  hide();
}

void CRatingPopup::LoadImages() {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    // A missing or malformed icon leaves its cell blank.
    images_[i] = ui::LoadAlphaIconImage(kCellIcons[i], kCell, kCell);
  }
}

// Whole cells by integer division: 0 to 15 gives 1, 79 gives 5, and 80 or more gives 0.
int CRatingPopup::CellAt(int x) {
  if (x < 0) return 1;
  if (x >= 5 * kCell) return 0;
  return x / kCell + 1;
}

void CRatingPopup::SetRating(int value) {
  hotRating_ = chosenRating_ = value;
  update();
}

void CRatingPopup::MoveTo(int x, int y) {
  // The floating form is a window of its own: the point is the parent's client point.
  const QPoint at(x, y);
  move(isWindow() && parentWidget() ? parentWidget()->mapToGlobal(at) : at);
}

void CRatingPopup::Show() {
  show();
  raise();
  activateWindow();
  setFocus(Qt::PopupFocusReason);
}

void CRatingPopup::Hide() {
  hide();
}

void CRatingPopup::SetHot(int value) {
  if (value == hotRating_) return;
  hotRating_ = value;
  update();
}

void CRatingPopup::paintEvent(QPaintEvent*) {
  painted_ = true;
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter dc(&canvas);
  dc.setPen(Qt::black);
  dc.setBrush(palette().color(QPalette::Base));
  // The canvas starts with undefined pixels and the widget promises Qt opaque painting, so this
  // filled frame has to cover all 98 x 18 pixels.
  dc.drawRect(0, 0, kWidth - 1, kHeight - 1);
  for (int i = 0; i < 6; ++i) {
    const QImage& image = images_[std::size_t(i)];
    if (image.isNull()) continue;
    const bool hot = (i < 5 && hotRating_ == i + 1) || (i == 5 && hotRating_ == 0);
    foundation::DrawBitmapAlphaBlend(dc, 0, 0, kCell, kCell, 1 + kCell * i, 1, image,
                                     hot ? foundation::kLookNormal : foundation::kLookGrey, false,
                                     255);
  }
  dc.end();
  QPainter(this).drawImage(0, 0, canvas);
}

void CRatingPopup::mouseMoveEvent(QMouseEvent* event) {
  // Moves that arrive between a show and the first paint are ignored, so they cannot replace the
  // rating that was set before the strip has been drawn.
  if (painted_ && trackHover_) SetHot(CellAt(event->position().toPoint().x()));
  QWidget::mouseMoveEvent(event);
}

void CRatingPopup::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!rect().contains(at)) {
    // Outside the pop-up: a cancel. The pop-up closes and nothing is reported.
    QWidget::mousePressEvent(event);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (!trackHover_) SetHot(CellAt(at.x()));
  chosenRating_ = hotRating_;
  emit ratingChanged();
}

void CRatingPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // A cancel: the rating stays as it was and nothing is reported.
    if (captureMouse_) Hide();
    // Accepted in the embedded form too, where nothing is hidden, so the key does not travel on to
    // the parent widget.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CRatingPopup::showEvent(QShowEvent* event) {
  painted_ = false;
  QWidget::showEvent(event);
}
