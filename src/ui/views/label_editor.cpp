#include "ui/views/label_editor.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

LabelEditor::LabelEditor(QWidget* view) : view_(view) {}

LabelEditor::~LabelEditor() {
  // The view is going: drop the edit without reporting to it.
  if (QLineEdit* edit = edit_.data()) {
    edit->removeEventFilter(this);
    edit_ = nullptr;
  }
}

QLineEdit* LabelEditor::Begin(QWidget* viewport, QRect label, const std::string& text,
                              EndFn onEnd) {
  End(true);
  auto* edit = new QLineEdit(viewport);
  edit->setText(QString::fromStdString(text));
  label.setHeight(std::max(label.height(), edit->sizeHint().height()));
  edit->setGeometry(label);
  edit->selectAll();
  edit->installEventFilter(this);
  edit_ = edit;
  onEnd_ = std::move(onEnd);
  edit->show();
  edit->setFocus();
  return edit;
}

void LabelEditor::End(bool accept) {
  QLineEdit* edit = edit_.data();
  if (!edit) return;
  // Forget the edit first: hiding it moves the focus, which would end it again.
  edit_ = nullptr;
  edit->removeEventFilter(this);
  const std::string text = accept ? edit->text().toStdString() : std::string();
  edit->hide();
  edit->deleteLater();
  if (view_) view_->setFocus();
  EndFn done = std::move(onEnd_);
  onEnd_ = nullptr;
  if (done) done(accept, text);
}

bool LabelEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_.data()) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The key ends the edit and goes no further: the line edit would pass an Enter on to
      // the view under it, which opens its item.
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        End(key != Qt::Key_Escape);
        return true;
      }
    }
    if (event->type() == QEvent::FocusOut) End(true);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
