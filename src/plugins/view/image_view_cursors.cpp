// The view's own cursors, drawn here: the open hand (3202) and the closed hand (3201) of
// panning, the selection cross (3203) and the magnifier (3204).
#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "plugins/view/image_view.h"

namespace plugins {
namespace {

constexpr int kSize = 32;

QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// Black outline with a white fill, readable on dark and light pictures.
void Outline(QPainter& p, const QPainterPath& path) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawPath(path);
}

// The fingers reach down over the palm, whose top is at 13. Open, they start at 4 and are 12 high,
// so the middle two end at 16; closed, they start at 10 and are 6 high, ending at 16 too. The
// outer two sit 2 lower.
QPixmap Hand(bool closed) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  QPainterPath path;
  path.addRoundedRect(QRectF(8, 13, 16, 13), 4, 4);
  const int fingerTop = closed ? 10 : 4;
  for (int i = 0; i < 4; ++i)
    path.addRoundedRect(
        QRectF(8.5 + 4 * i, fingerTop + (i == 0 || i == 3 ? 2 : 0), 3.5, 16 - fingerTop), 1.7, 1.7);
  if (!closed) path.addRoundedRect(QRectF(3, 15, 7, 3.5), 1.7, 1.7);  // the thumb
  // The parts overlap, so they are merged into one shape first; otherwise the inner edges would be
  // stroked and the odd-even fill would leave holes where two parts cross.
  Outline(p, path.simplified());
  return pixmap;
}

QPixmap Cross() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(16, 4, 16, 28);
  p.drawLine(4, 16, 28, 16);
  // The thin white lines go over the thick black ones, leaving a black rim on both sides.
  p.setPen(QPen(Qt::white, 1));
  p.drawLine(16, 4, 16, 28);
  p.drawLine(4, 16, 28, 16);
  return pixmap;
}

QPixmap Magnifier() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(12, 12), 8, 8);
  p.drawLine(QPointF(8, 12), QPointF(16, 12));
  p.drawLine(QPointF(12, 8), QPointF(12, 16));
  return pixmap;
}

}  // namespace

QCursor ImageView::LoadViewCursor(UINT resource) {
  switch (resource) {
    case 3201:
      return QCursor(Hand(true), 16, 16);
    case 3202:
      return QCursor(Hand(false), 16, 16);
    case 3203:
      return QCursor(Cross(), 16, 16);
    case 3204:
      // The hot spot is the centre of the lens, not that of the 32 pixel square.
      return QCursor(Magnifier(), 12, 12);
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

}  // namespace plugins
