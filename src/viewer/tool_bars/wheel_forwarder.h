#pragma once
// The viewer's tool bars hand every mouse-wheel turn that reaches them to the viewer window
// first, so the wheel zooms or pages the image wherever the pointer is.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace viewer {

class WheelForwarder : public QObject {
 public:
  // Watches `watched`; turns go to the target once one is set.
  explicit WheelForwarder(QWidget* watched);
  void SetTarget(QWidget* target) { target_ = target; }
  // Hands the turns over `widget` (a part of the watched window) on as well.
  void Watch(QWidget* widget) { widget->installEventFilter(this); }
  QWidget* GetTarget() const { return target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPointer<QWidget> target_;
};

}  // namespace viewer
