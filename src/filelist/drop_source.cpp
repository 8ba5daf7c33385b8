/*
 * Runs a drag through QDrag, or through the installed hook in its place, and returns the effect of
 * the drop. While the QDrag loop runs, an application-wide event filter passes Escape and button
 * releases to QueryContinueDrag; its answers are dropped there, so what counts is its call on the
 * data. A source runs one drag: both paths give up the data and null data_, so a second DoDragDrop
 * returns DROPEFFECT_NONE.
 */
#include "filelist/drop_source.h"

#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "filelist/drop_target_handler.h"
#include "model/dir_entries_data_object.h"
#include "ui/drag_drop.h"

namespace {

// A function-local static is built on first use, so SetDragHook works even during static
// initialisation.
CDropSource::DragHook& Hook() {
  static CDropSource::DragHook hook;
  return hook;
}

DWORD KeyStateOf(Qt::MouseButtons buttons) {
  DWORD keys = 0;
  if (buttons & Qt::LeftButton) keys |= kDragLeftButton;
  if (buttons & Qt::RightButton) keys |= kDragRightButton;
  if (buttons & Qt::MiddleButton) keys |= kDragMiddleButton;
  return keys;
}

// Watches what reaches the application during the drag (the platform's drag loop acts on
// the same events; this only asks the source what they mean for it).
class ContinueWatch : public QObject {
 public:
  explicit ContinueWatch(CDropSource* source) : source_(source) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      source_->QueryContinueDrag(true, 0);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      source_->QueryContinueDrag(false, KeyStateOf(static_cast<QMouseEvent*>(event)->buttons()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CDropSource* source_;
};

}  // namespace

CDropSource::DragHook CDropSource::SetDragHook(DragHook hook) {
  DragHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

foundation::HRESULT CDropSource::QueryContinueDrag(bool escapePressed, DWORD keyState) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  // The middle button does not keep a drag going: with only it down, 0x10 & 0x03 is 0 and the
  // answer is a drop.
  if (keyState & (kDragLeftButton | kDragRightButton)) return foundation::S_OK;
  if (data_) data_->SetInShellDragLoop(0);
  return DRAGDROP_S_DROP;
}

foundation::HRESULT CDropSource::GiveFeedback(DWORD effect) {
  return (effect & 3) == 3 ? foundation::S_OK : DRAGDROP_S_USEDEFAULTCURSORS;
}

DWORD CDropSource::DoDragDrop(QWidget* source, DWORD allowedEffects, const QPixmap& image) {
  if (!data_) return ui::DROPEFFECT_NONE;
  if (Hook()) {
    const DWORD effect = Hook()(source, data_, allowedEffects, image);
    // No QDrag owns the data on this path, so it is deleted here once the hook returns.
    delete data_;
    data_ = nullptr;
    return effect;
  }
  auto* drag = new QDrag(source);
  // The drag owns the data from here on, so this path must not delete it.
  drag->setMimeData(data_);
  if (!image.isNull()) drag->setPixmap(image);
  ContinueWatch watch(this);
  if (auto* app = QGuiApplication::instance()) app->installEventFilter(&watch);
  const Qt::DropActions allowed = ui::ToDropActions(allowedEffects);
  const Qt::DropAction preferred =
      (allowedEffects & ui::DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction;
  const Qt::DropAction action = drag->exec(allowed, preferred);
  if (auto* app = QGuiApplication::instance()) app->removeEventFilter(&watch);
  // The loop ended in a drop: the data (still the drag's) is told so.
  if (action != Qt::IgnoreAction) QueryContinueDrag(false, 0);
  // Cleared only after QueryContinueDrag, which skips the data when data_ is null.
  data_ = nullptr;
  drag->deleteLater();
  return ui::ToDropEffect(action);
}
