#include "viewer/tool_bars/wheel_forwarder.h"

#include <QApplication>
#include <QWheelEvent>

namespace viewer {

WheelForwarder::WheelForwarder(QWidget* watched) : QObject(watched) {
  watched->installEventFilter(this);
}

bool WheelForwarder::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::Wheel || !target_) return QObject::eventFilter(watched, e);
  const auto* wheel = static_cast<QWheelEvent*>(e);
  // The turn as the target sees it: the same delta and keys at the pointer's place there.
  const QPointF global = wheel->globalPosition();
  QWheelEvent copy(target_->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                   wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
  QApplication::sendEvent(target_, &copy);
  // Handled: a docked bar's parent is the viewer, which must not see the turn twice.
  return true;
}

}  // namespace viewer
