/*
 * Runs a font choice through the installed hook or, without one, through Qt's font dialog, and
 * takes over the font and colour only when the answer is IDOK.
 */
#include "ui/font_dialog.h"

#include <QFontDialog>

#include "ui/messages.h"

namespace ui {
namespace {

FontDialogHook& Hook() {
  static FontDialogHook hook;
  return hook;
}

}  // namespace

FontDialogHook SetFontDialogHook(FontDialogHook hook) {
  FontDialogHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

FontDialog::FontDialog(const LOGFONT& initial, COLORREF color, DWORD flags, QWidget* parent)
    : parent_(parent), font_(initial), color_(color), flags_(flags) {}

int FontDialog::DoModal() {
  FontDialogAnswer answer;
  if (Hook()) {
    answer = Hook()(FontDialogRequest{parent_, font_, color_, flags_});
  } else {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontFromLogFont(font_), parent_);
    answer.result = ok ? IDOK : IDCANCEL;
    if (ok) answer.font = LogFontFromFont(chosen);
    answer.color = color_;
  }
  if (answer.result != IDOK) return IDCANCEL;
  font_ = answer.font;
  // Only the three colour bytes are kept: an answer of 0x02FF8000 is stored as 0xFF8000.
  color_ = answer.color & 0xFFFFFF;
  return IDOK;
}

}  // namespace ui
