/*
 * Filters key presses before the line edit sees them: eventFilter takes the typed character and
 * asks Accepts, which weighs it against the field's flags and present text.
 */
#include "editor/controls/num_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <string_view>

namespace editor {

namespace {

// Letters and punctuation the field never takes (digits, space, '-', '.' and control keys are
// not among them).
constexpr std::string_view kRefused =
    "`~!@#$%^&*()_+|=\\qwertyuiop[]asdfghjkl;'zxcvbnm,/QWERTYUIOP{}ASDFGHJKL:/ZXCVBNM<>?/";

}  // namespace

CNumEdit::CNumEdit(int flags, QWidget* parent)
    : ui::Edit(0, parent), allowDecimal_(flags & kAllowDecimal), allowSign_(flags & kAllowSign) {}

bool CNumEdit::Accepts(char32_t key) const {
  // The range test must come before the cast: U+0161 cut to a char would be 'a' and be refused as
  // that letter.
  if (key < 0x80 && kRefused.find(char(key)) != std::string_view::npos) return false;
  if (key == U'.' && !allowDecimal_) return false;
  if (key == U'-' && !allowSign_) return false;
  const QLineEdit* line = lineEdit();
  if (!line) return true;
  const QString text = line->text();
  int start = line->cursorPosition(), end = start;
  if (line->hasSelectedText()) {
    start = line->selectionStart();
    end = start + int(line->selectedText().size());
  }
  // With ".5" selected in "1.5" only "1" remains, so a new point is accepted.
  const QString outside = text.left(start) + text.mid(end);
  const bool hasSign = outside.contains(u'+') || outside.contains(u'-');
  const bool hasPoint = outside.contains(u'.');
  if (key == U'-') return !hasSign && start == 0;
  if (key == U'.') return !hasPoint;
  return true;
}

bool CNumEdit::eventFilter(QObject* watched, QEvent* event) {
  if (const QKeyEvent* key = TypingKeyPress(watched, event)) {
    // A key without text gives 0, which Accepts lets through.
    const char32_t c = key->text().toUcs4().value(0);
    if (!Accepts(c)) return true;  // dropped silently
  }
  return ui::Edit::eventFilter(watched, event);
}

}  // namespace editor
