/*
 * Turns Qt drag events of one widget into handler calls and the handler's effects into Qt drop
 * actions. Register installs this object as an event filter, and every drag event it recognises is
 * consumed there. Enter and move store the handler's effect in lastEffect_, which the drop then
 * uses, so a drop carries out what the drag last showed.
 */
#include "filelist/drop_target.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "filelist/drop_target_handler.h"
#include "ui/drag_drop.h"

namespace {

DWORD EffectsOf(Qt::DropActions actions) {
  DWORD effects = 0;
  if (actions & Qt::CopyAction) effects |= ui::DROPEFFECT_COPY;
  if (actions & (Qt::MoveAction | Qt::TargetMoveAction)) effects |= ui::DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) effects |= ui::DROPEFFECT_LINK;
  return effects;
}

Qt::DropAction ActionOf(DWORD effect) {
  // Takes a single effect, not a mask: copy and move together (3) would fall to the default and
  // become IgnoreAction.
  switch (effect) {
    case ui::DROPEFFECT_COPY:
      return Qt::CopyAction;
    case ui::DROPEFFECT_MOVE:
      return Qt::MoveAction;
    case ui::DROPEFFECT_LINK:
      return Qt::LinkAction;
    default:
      return Qt::IgnoreAction;
  }
}

POINT PointOf(const QDropEvent& event) {
  const QPoint p = event.position().toPoint();
  return POINT{p.x(), p.y()};
}

}  // namespace

CMyDropTarget::~CMyDropTarget() {
  Revoke();
}

bool CMyDropTarget::Register(QWidget* window, CMyDropTargetHandler* handler) {
  // A target serves one window at a time; Revoke must run before it can be registered again.
  if (!window || !handler || window_) return false;
  window_ = window;
  handler_ = handler;
  auto* area = qobject_cast<QAbstractScrollArea*>(window);
  events_ = area ? area->viewport() : window;
  events_->setAcceptDrops(true);
  events_->installEventFilter(this);
  return true;
}

void CMyDropTarget::Revoke() {
  // Null when nothing is registered or the widget is already destroyed (QPointer), so the
  // destructor can call this in either case.
  if (events_) {
    events_->removeEventFilter(this);
    events_->setAcceptDrops(false);
  }
  events_.clear();
  window_.clear();
  handler_ = nullptr;
}

DWORD CMyDropTarget::KeyStateOf(const QDropEvent& event) {
  DWORD keys = 0;
  const Qt::MouseButtons buttons = event.buttons();
  if (buttons & Qt::LeftButton) keys |= kDragLeftButton;
  if (buttons & Qt::RightButton) keys |= kDragRightButton;
  if (buttons & Qt::MiddleButton) keys |= kDragMiddleButton;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) keys |= kDragShift;
  if (modifiers & Qt::ControlModifier) keys |= kDragControl;
  if (modifiers & Qt::AltModifier) keys |= kDragAlt;
  return keys;
}

bool CMyDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != events_.data() || !handler_) return QObject::eventFilter(watched, event);
  QWidget* window = events_.data();
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      // Must precede OnDragEnter, which may already compute the allowed effects from the offered
      // ones.
      handler_->SetOfferedEffects(EffectsOf(e->possibleActions()));
      lastEffect_ = handler_->OnDragEnter(window, e->mimeData(), KeyStateOf(*e), PointOf(*e));
      handler_->OnDragScroll(window, KeyStateOf(*e), PointOf(*e));
      // A drag with files is followed over the window even where nothing can be dropped.
      if (handler_->GetDroppedFiles().empty()) {
        e->ignore();
      } else {
        // With effect 0 this sets IgnoreAction but still accepts the enter; Qt sends no move
        // events after a refused one.
        e->setDropAction(ActionOf(lastEffect_));
        e->accept();
      }
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      lastEffect_ = handler_->OnDragOver(window, e->mimeData(), KeyStateOf(*e), PointOf(*e));
      handler_->OnDragScroll(window, KeyStateOf(*e), PointOf(*e));
      if (lastEffect_) {
        e->setDropAction(ActionOf(lastEffect_));
        e->accept();
      } else {
        e->ignore();
      }
      return true;
    }
    case QEvent::DragLeave:
      handler_->OnDragLeave(window);
      lastEffect_ = 0;
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const DWORD effect = lastEffect_;
      lastEffect_ = 0;
      const DWORD offered = EffectsOf(e->possibleActions());
      // The handler gets the first say for a right-button drop; -1 means it declined and OnDrop
      // carries out the plain drop.
      int done = handler_->OnDropEx(window, e->mimeData(), effect, offered, PointOf(*e));
      if (done == -1)
        done = handler_->OnDrop(window, e->mimeData(), effect, PointOf(*e)) ? int(effect) : 0;
      // OnDrop answers 1 for effect 0 too, but done is then int(0), so a drop without an effect is
      // ignored.
      if (done > 0) {
        e->setDropAction(ActionOf(DWORD(done)));
        e->accept();
      } else {
        e->ignore();
      }
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
