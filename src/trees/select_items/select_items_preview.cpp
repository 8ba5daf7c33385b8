// The select-items dialog's preview: the item fills the whole dialog until the user ends it
// with a key (pressed and released), a double click, a right-button release or the close box;
// then the dialog comes back as it was, on the same tab page.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <memory>
#include <vector>

#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "trees/select_items/select_items_dialog.h"
#include "ui/window.h"

namespace {

// Watches the application's input while the preview shows: the keys are not passed on, and
// the inputs that end the preview end its loop.
class PreviewInputFilter : public QObject {
 public:
  PreviewInputFilter(CSelectItemsDialog& dialog, QEventLoop& loop) : dialog_(dialog), loop_(loop) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        keyPressed_ = true;
        return true;
      case QEvent::KeyRelease:
        if (keyPressed_ && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) Finish();
        return true;
      case QEvent::MouseButtonDblClick:
        Finish();
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) break;
        Finish();
        return true;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

  void Finish() {
    dialog_.EndPreview();
    loop_.quit();
  }

 private:
  CSelectItemsDialog& dialog_;
  QEventLoop& loop_;
  bool keyPressed_ = false;
};

// The preview's area: black over the whole dialog.
QWidget* MakeBlackArea(QWidget* dialog, UINT id) {
  auto* area = new QWidget(dialog);
  ui::SetControlId(area, id);
  area->setAutoFillBackground(true);
  QPalette palette = area->palette();
  palette.setColor(QPalette::Window, Qt::black);
  area->setPalette(palette);
  area->setGeometry(dialog->rect());
  return area;
}

}  // namespace

void CSelectItemsDialog::PreviewItem(const DirEntryRefCountPtr& item) {
  if (!item || previewing_) return;
  // Every child hides; those that showed before come back afterwards, so the same page does.
  std::vector<QPointer<QWidget>> shown;
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child->isVisible()) {
      shown.emplace_back(child);
      child->hide();
    }
  std::unique_ptr<QWidget> area(MakeBlackArea(this, kPreviewId));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto* view = new plugins::ImageView(area.get());
  view->setGeometry(area->rect());
  view->SetImage(item->GetImage(), plugins::kOwnImage, -1);
  view->FitToSize(area->width(), area->height());
  view->Layout();
  area->show();
  view->show();
  view->StartBackgroundDecode(0, -1);
  view->setFocus(Qt::OtherFocusReason);
  QGuiApplication::restoreOverrideCursor();

  previewing_ = 1;
  QEventLoop loop;
  PreviewInputFilter filter(*this, loop);
  qApp->installEventFilter(&filter);
  // The close box (or anything else clearing the flag) ends the loop too.
  while (previewing_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  qApp->removeEventFilter(&filter);
  previewing_ = 0;

  view->StopBackgroundDecode();
  area.reset();
  for (const QPointer<QWidget>& child : shown)
    if (child) child->show();
}
