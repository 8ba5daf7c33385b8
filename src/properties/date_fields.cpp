/*
 * Two date controls share one menu loader and one Ctrl-key test, and both lead the menu and the
 * keys to the same copy and paste methods. The read-only edit copies the date it stored, not the
 * text it shows. The picker reads its date afresh for each copy, and filters its inner editor's
 * events so that the editor's own copy, paste and menu don't run.
 */
#include "properties/date_fields.h"

#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

#include "foundation/util/format_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "ui/menu.h"

namespace {

constexpr int kPickerPopup = 0;
constexpr int kEditPopup = 1;

// Returns the chosen command instead of sending it to the owner; 0, when the menu can't be loaded
// or nothing is picked, matches neither command id.
UINT TrackDateMenu(QWidget* owner, int popup, const QPoint& globalPos) {
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kMenuDateFields, popup, nullptr, owner));
  return menu ? ui::TrackPopupMenu(menu.get(), globalPos, nullptr, ui::TPM_RETURNCMD) : 0;
}

bool IsControlKey(const QKeyEvent* event, int key) {
  return event->key() == key && (event->modifiers() & Qt::ControlModifier);
}

}  // namespace

// ---------------------------------------------------------------- CDBDateEdit

CDBDateEdit::CDBDateEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFrame(false);
  SetDate(std::nullopt);
}

// Text and stored date change together: without a date the old one is zeroed too, so a later copy
// can't take a date no longer shown.
void CDBDateEdit::SetDate(const std::optional<SYSTEMTIME>& date, const std::string& text) {
  if (!date) {
    date_ = SYSTEMTIME{};
    setText("---");
    return;
  }
  date_ = *date;
  setText(
      QString::fromStdString(text.empty() ? foundation::FormatDateTime(date_, true, true) : text));
}

bool CDBDateEdit::CopyDate() {
  return foundation::CopyDateToClipboard(this, date_);
}

void CDBDateEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (TrackDateMenu(this, kEditPopup, event->globalPos()) == DATETIME_COPY) CopyDate();
  event->accept();
}

void CDBDateEdit::keyPressEvent(QKeyEvent* event) {
  // Taken before QLineEdit, whose own Ctrl+C would copy just the selected text.
  if (IsControlKey(event, Qt::Key_C)) {
    CopyDate();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- CDBDateTimeCtrl

CDBDateTimeCtrl::CDBDateTimeCtrl(DWORD style, QWidget* parent) : ui::DateTimeCtrl(style, parent) {
  // The keys reach the inner editor first; they are taken there.
  editor()->installEventFilter(this);
}

bool CDBDateTimeCtrl::PasteDate() {
  SYSTEMTIME date{};
  if (!foundation::PasteDateFromClipboard(this, date)) return false;
  // The editor gets the focus only once the control has taken the date.
  if (!SetTime(&date)) return false;
  editor()->setFocus(Qt::OtherFocusReason);
  return true;
}

bool CDBDateTimeCtrl::CopyDate() {
  SYSTEMTIME date{};
  if (GetTime(date) != ui::GDT_VALID) return false;
  return foundation::CopyDateToClipboard(this, date);
}

void CDBDateTimeCtrl::contextMenuEvent(QContextMenuEvent* event) {
  const UINT command = TrackDateMenu(this, kPickerPopup, event->globalPos());
  if (command == DATETIME_COPY) CopyDate();
  if (command == DATETIME_PASTE) PasteDate();
  event->accept();
}

bool CDBDateTimeCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor()) {
    if (event->type() == QEvent::KeyPress && TakeKey(static_cast<QKeyEvent*>(event))) return true;
    // Accepting the override makes Qt deliver these keys as key presses rather than fire a window
    // shortcut bound to them.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsControlKey(key, Qt::Key_C) || IsControlKey(key, Qt::Key_V)) {
        event->accept();
        return true;
      }
    }
    if (event->type() == QEvent::ContextMenu) {
      contextMenuEvent(static_cast<QContextMenuEvent*>(event));
      return true;
    }
  }
  return ui::DateTimeCtrl::eventFilter(watched, event);
}

// Reports the key as taken even when the copy or paste fails, so the inner editor never handles it
// as well.
bool CDBDateTimeCtrl::TakeKey(QKeyEvent* event) {
  if (IsControlKey(event, Qt::Key_C)) return CopyDate(), true;
  if (IsControlKey(event, Qt::Key_V)) return PasteDate(), true;
  return false;
}
