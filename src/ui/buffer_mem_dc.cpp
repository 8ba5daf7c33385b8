#include "ui/buffer_mem_dc.h"

#include <QPaintDevice>

namespace ui {

namespace {

qreal RatioOf(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return device ? device->devicePixelRatioF() : 1.0;
}

}  // namespace

CBufferMemDC::CBufferMemDC(QPainter& target, const QRect& rect, const QColor& fill)
    : target_(target), rect_(rect.normalized()) {
  // The buffer has the target's device pixels, so nothing is scaled when it is copied.
  const qreal ratio = RatioOf(target);
  const QSize pixels(qMax(1, qRound(rect_.width() * ratio)),
                     qMax(1, qRound(rect_.height() * ratio)));
  buffer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  buffer_.setDevicePixelRatio(ratio);
  buffer_.fill(fill);
  painter_.begin(&buffer_);
  painter_.setFont(target.font());
  painter_.setPen(target.pen());
  painter_.setRenderHints(target.renderHints());
  // The window's origin is the rectangle's top-left corner.
  painter_.translate(-rect_.topLeft());
}

CBufferMemDC::~CBufferMemDC() {
  painter_.end();
  if (!cancelled_ && rect_.isValid()) target_.drawImage(rect_.topLeft(), buffer_);
}

}  // namespace ui
