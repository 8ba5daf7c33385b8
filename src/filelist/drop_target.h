#pragma once
// The drop target registered on each window that shows items: it receives the window's
// drag events and hands every one to the window's handler, answering the drag with the
// handler's effect. A scroll area receives drags on its viewport; points are given in the
// viewport's coordinates, the window's client area.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/wintypes.h"

class CMyDropTargetHandler;
class QDropEvent;

class CMyDropTarget : public QObject {
 public:
  CMyDropTarget() = default;
  ~CMyDropTarget() override;
  CMyDropTarget(const CMyDropTarget&) = delete;
  CMyDropTarget& operator=(const CMyDropTarget&) = delete;

  // Remembers the handler and makes the window accept drops; false without a window or
  // handler, or when this target is registered already.
  bool Register(QWidget* window, CMyDropTargetHandler* handler);
  // The window no longer accepts drops through this target.
  void Revoke();
  QWidget* GetWindow() const { return window_.data(); }

  // The key and button state a drag event reports (MK_-style bits of the handler).
  static DWORD KeyStateOf(const QDropEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;  // the window given to Register
  QPointer<QWidget> events_;  // the widget that receives its drags (the viewport)
  CMyDropTargetHandler* handler_ = nullptr;
  DWORD lastEffect_ = 0;
};
