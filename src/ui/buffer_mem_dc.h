#pragma once
// CBufferMemDC: flicker-free painting. A window paints into an off-screen buffer of the
// target rectangle, filled with a background colour first; when the painter goes out of
// scope the buffer is copied onto the target in one step, unless the painting was cancelled,
// which leaves the target as it was.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace ui {

class CBufferMemDC {
 public:
  // `target` paints the window; `rect` is the part to buffer, in the target's coordinates.
  CBufferMemDC(QPainter& target, const QRect& rect, const QColor& fill);
  ~CBufferMemDC();
  CBufferMemDC(const CBufferMemDC&) = delete;
  CBufferMemDC& operator=(const CBufferMemDC&) = delete;

  // Paints into the buffer in the target's coordinates: text and visibility act on it alone.
  QPainter& Painter() { return painter_; }
  QPainter* operator->() { return &painter_; }
  // Nothing is copied to the target.
  void Cancel() { cancelled_ = true; }
  bool IsCancelled() const { return cancelled_; }

 private:
  QPainter& target_;
  QRect rect_;
  QImage buffer_;
  QPainter painter_;
  bool cancelled_ = false;
};

}  // namespace ui
