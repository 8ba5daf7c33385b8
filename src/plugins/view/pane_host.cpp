#include "plugins/view/pane_host.h"

#include <QEvent>
#include <QPointer>

namespace plugins {
namespace {

// Keeps the pane the size of its parent's client area. A child of the pane: it goes with it.
class PaneFitter : public QObject {
 public:
  PaneFitter(QWidget* pane, QWidget* parent) : QObject(pane), pane_(pane) {
    parent->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && pane_)
      pane_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QPointer<QWidget> pane_;
};

}  // namespace

QWidget* StartPlugInPane(PX_PlugIn* plugIn, uint32_t pane, QWidget* parent, uint32_t identifier,
                         const PaneCallbacks& callbacks, void* host) {
  if (!parent) return nullptr;
  auto* window = static_cast<QWidget*>(
      StartPlugInPaneWindow(plugIn, pane, parent, identifier, callbacks, host));
  if (!window) return nullptr;
  // A pane made under another parent would be fitted to the wrong window.
  if (window->parentWidget() != parent) window->setParent(parent);
  window->setGeometry(parent->rect());
  new PaneFitter(window, parent);
  window->show();
  window->update();
  return window;
}

}  // namespace plugins
