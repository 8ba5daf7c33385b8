/*
 * Gives a one-line and a multi-line Qt editor the same interface; the constructor creates one of
 * the two, and the methods branch on multi_. Callers count positions and the limit in code points
 * while Qt counts UTF-16 units, so the index helpers translate between them. Text changes from
 * either editor reach OnTextChanged, which applies the limit before it notifies the parent.
 */
#include "ui/controls/edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/window.h"

namespace ui {
namespace {

// Code points of `s`, and the UTF-16 index of code point `n`.
int CodePoints(const QString& s) {
  return int(s.toUcs4().size());
}
// A character outside the 16-bit range takes two units: in "a", an emoji, "b", code point 2 is at
// index 3. An n past the end gives the string's size.
int Utf16Index(const QString& s, int n) {
  int i = 0;
  for (int cp = 0; cp < n && i < s.size(); ++cp)
    i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
  return i;
}
int CodePointIndex(const QString& s, int utf16) {
  return CodePoints(s.left(utf16));
}

}  // namespace

Edit::Edit(DWORD style, QWidget* parent) : QWidget(parent), style_(style) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (style & ES_MULTILINE) {
    multi_ = new QPlainTextEdit(this);
    multi_->setTabChangesFocus(true);
    layout->addWidget(multi_);
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
  } else {
    line_ = new QLineEdit(this);
    layout->addWidget(line_);
    if (style & ES_PASSWORD) line_->setEchoMode(QLineEdit::Password);
    if (style & ES_NUMBER)
      line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
    connect(line_, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
  }
  setFocusProxy(inner());
  // The inner editor holds the keyboard focus, so its focus events have to be watched from here.
  inner()->installEventFilter(this);
  SetReadOnly(style & ES_READONLY);
}

QWidget* Edit::inner() const {
  return multi_ ? static_cast<QWidget*>(multi_) : line_;
}

void Edit::SetWindowText(const std::string& text) {
  const QString s = QString::fromStdString(text);
  // The change signal is emitted within the call below, so the flag covers just that call.
  // OnTextChanged then skips the limit but still notifies.
  byCode_ = true;
  if (multi_)
    multi_->setPlainText(s);
  else
    line_->setText(s);
  byCode_ = false;
}

std::string Edit::GetWindowText() const {
  return (multi_ ? multi_->toPlainText() : line_->text()).toStdString();
}

void Edit::LimitText(int chars) {
  limit_ = std::max(0, chars);
}

void Edit::SetReadOnly(bool on) {
  if (multi_)
    multi_->setReadOnly(on);
  else
    line_->setReadOnly(on);
}

bool Edit::IsReadOnly() const {
  return multi_ ? multi_->isReadOnly() : line_->isReadOnly();
}

void Edit::SetSel(int start, int end) {
  const QString s = multi_ ? multi_->toPlainText() : line_->text();
  const int n = CodePoints(s);
  if (start < 0) {
    // Both ends are set to the cursor, so a negative start leaves an empty selection whatever end
    // was.
    end = start = multi_ ? CodePointIndex(s, multi_->textCursor().position())
                         : CodePointIndex(s, line_->cursorPosition());
  }
  // With "hello", (2, -1) becomes (2, 5) and selects "llo"; (9, 9) becomes (5, 5), the cursor at
  // the end.
  if (end < 0 || end > n) end = n;
  start = std::min(start, n);
  const int a = Utf16Index(s, start), b = Utf16Index(s, end);
  if (multi_) {
    QTextCursor c = multi_->textCursor();
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    multi_->setTextCursor(c);
  } else {
    line_->setSelection(a, b - a);
    if (a == b) line_->setCursorPosition(a);
  }
}

void Edit::GetSel(int& start, int& end) const {
  const QString s = multi_ ? multi_->toPlainText() : line_->text();
  int a, b;
  if (multi_) {
    const QTextCursor c = multi_->textCursor();
    a = c.selectionStart();
    b = c.selectionEnd();
  } else if (line_->hasSelectedText()) {
    a = line_->selectionStart();
    b = a + int(line_->selectedText().size());
  } else {
    a = b = line_->cursorPosition();
  }
  start = CodePointIndex(s, a);
  end = CodePointIndex(s, b);
}

void Edit::ReplaceSel(const std::string& text) {
  const QString s = QString::fromStdString(text);
  if (multi_)
    multi_->textCursor().insertText(s);
  else
    line_->insert(s);
}

int Edit::GetLineCount() const {
  // Blocks are paragraphs, so a long line wrapped on screen counts once, and an empty text counts
  // as one line.
  return multi_ ? multi_->document()->blockCount() : 1;
}

void Edit::OnTextChanged() {
  // Cutting the text below emits the change signal again; that inner call returns here, so the
  // parent is notified once, with the cut text in place.
  if (cutting_) return;
  if (limit_ > 0 && !byCode_) {
    const QString s = multi_ ? multi_->toPlainText() : line_->text();
    if (CodePoints(s) > limit_) {
      cutting_ = true;
      // With a limit of 3, "ab", an emoji and "c" is cut at index 4, which keeps both halves of
      // the emoji.
      const QString cut = s.left(Utf16Index(s, limit_));
      if (multi_) {
        multi_->setPlainText(cut);
        // setPlainText puts the cursor at the start, where the next typed character would
        // otherwise go.
        multi_->moveCursor(QTextCursor::End);
      } else {
        line_->setText(cut);
      }
      cutting_ = false;
    }
  }
  NotifyParent(this, EN_UPDATE);
  NotifyParent(this, EN_CHANGE);
}

bool Edit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inner()) {
    if (event->type() == QEvent::FocusIn)
      NotifyParent(this, EN_SETFOCUS);
    else if (event->type() == QEvent::FocusOut)
      NotifyParent(this, EN_KILLFOCUS);
  }
  return QWidget::eventFilter(watched, event);
}

const QKeyEvent* Edit::TypingKeyPress(const QObject* watched, QEvent* event) const {
  if (!line_ || watched != line_ || event->type() != QEvent::KeyPress) return nullptr;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const QString typed = key->text();
  // Arrow keys carry no text, and Backspace or Enter carry a control character, so neither counts
  // as typing.
  if (typed.isEmpty() || !typed[0].isPrint() ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return nullptr;
  return key;
}

}  // namespace ui
