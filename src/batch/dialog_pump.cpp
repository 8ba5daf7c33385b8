/*
 * Lets a job that occupies the interface thread deliver waiting events while one page's controls
 * stay deaf to input. PumpDialogMessages puts an application-wide event filter in place for a
 * single processEvents call, and the filter swallows input aimed at that page.
 */
#include "batch/dialog_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace batch {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Drops the input of the page's controls while it is installed.
class PageInputBlocker : public QObject {
 public:
  explicit PageInputBlocker(QWidget* page) : page_(page) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PageInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The QPointer turns null if a delivered event destroys the page, and from then on nothing is
    // held back. Paint, timer and other non-input events pass here.
    if (!page_ || !watched->isWidgetType() || !IsInput(event->type())) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != page_ && !page_->isAncestorOf(widget)) return false;
    // Returning false lets Escape, both press and release, go on to the widget.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return false;
    return true;
  }

 private:
  QPointer<QWidget> page_;
};

}  // namespace

void PumpDialogMessages(QWidget* page) {
  if (!QCoreApplication::instance()) return;
  // The blocker must outlive processEvents; its destructor takes the filter off again.
  const PageInputBlocker blocker(page);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace batch
