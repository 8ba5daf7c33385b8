// The view entry of the test video decoder built with GREY_DECODER_VIEW: a plain widget that
// notes the messages its plug-in view sends it (the message numbers in order, the file it was
// told to show) as properties the tests read, fills the layout rectangle, and hands a double
// click to its plug-in view as the media plug-in does.
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "plugins/plugin_abi.h"
#include "plugins/view/plugin_view_events.h"

namespace {

class TestMediaView : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == plugins::kPlugInViewEventType) {
      auto* message = static_cast<plugins::PlugInViewEvent*>(event);
      QStringList log = property("viewLog").toStringList();
      log << QString::number(message->message);
      setProperty("viewLog", log);
      if (message->message == plugins::kViewShowFile)
        setProperty("viewPath", QString::fromStdString(message->path));
      if (message->message == plugins::kViewLayout) {
        message->rect = QRect(QPoint(0, 0), message->client);
        message->result = 1;
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && parentWidget()) {
      plugins::PlugInViewEvent doubleClick(plugins::kViewDoubleClick);
      QCoreApplication::sendEvent(parentWidget(), &doubleClick);
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace

int32_t IDP_CreateView(IDP_ViewRequestS* request) {
  if (!request || request->one != 1 || !request->parent) return IDP_ERR_PARAM;
  auto* view = new TestMediaView(static_cast<QWidget*>(request->parent));
  view->setObjectName("TestMediaView");
  request->view = view;
  return 0;
}

int32_t IDP_PreTranslateMessage(void* view, void* event) {
  // The test plug-in takes every key press for itself.
  auto* e = static_cast<QEvent*>(event);
  return view && e && e->type() == QEvent::KeyPress ? 1 : 0;
}
