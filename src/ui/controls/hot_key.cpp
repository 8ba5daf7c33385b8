/*
 * Turns key presses into one stored combination of key and modifiers and shows its name as the
 * field's text. event() claims a press before shortcuts or focus movement can use it,
 * keyPressEvent stores it with the modifiers Apply returns, and Show refreshes the text. A key_ of
 * 0 means no combination, and modifiers_ is then set to 0 with it. SetHotKey changes the
 * combination without notifying the parent.
 */
#include "ui/controls/hot_key.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "ui/window.h"

namespace ui {
namespace {

WORD FromQt(Qt::KeyboardModifiers m) {
  WORD out = 0;
  if (m & Qt::ShiftModifier) out |= HOTKEYF_SHIFT;
  if (m & Qt::ControlModifier) out |= HOTKEYF_CONTROL;
  if (m & Qt::AltModifier) out |= HOTKEYF_ALT;
  return out;
}

int ToQt(WORD m) {
  int out = 0;
  if (m & HOTKEYF_SHIFT) out |= Qt::SHIFT;
  if (m & HOTKEYF_CONTROL) out |= Qt::CTRL;
  if (m & HOTKEYF_ALT) out |= Qt::ALT;
  return out;
}

// The HKCOMB_ flag of a set of modifiers.
WORD Combination(WORD m) {
  // The mask drops HOTKEYF_EXT, which would otherwise lead to the default case, meant for all
  // three modifiers together.
  switch (m & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0:
      return HKCOMB_NONE;
    case HOTKEYF_SHIFT:
      return HKCOMB_S;
    case HOTKEYF_CONTROL:
      return HKCOMB_C;
    case HOTKEYF_ALT:
      return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL:
      return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT:
      return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT:
      return HKCOMB_CA;
    default:
      return HKCOMB_SCA;
  }
}

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

const QString kNone = QString::fromUtf8("無");

}  // namespace

HotKeyCtrl::HotKeyCtrl(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);  // typed keys become the combination, never text
  setContextMenuPolicy(Qt::NoContextMenu);
  Show(0);
}

void HotKeyCtrl::SetHotKey(int key, WORD modifiers) {
  key_ = key;
  modifiers_ =
      key ? WORD(modifiers & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT)) : 0;
  Show(0);
}

void HotKeyCtrl::GetHotKey(int& key, WORD& modifiers) const {
  key = key_;
  modifiers = modifiers_;
}

// The rules act on later key presses; a combination already stored is not checked again.
void HotKeyCtrl::SetRules(WORD invalid, WORD replacement) {
  invalid_ = invalid;
  replacement_ = replacement;
}

WORD HotKeyCtrl::Apply(WORD modifiers) const {
  // The replacement takes the place of the modifiers, it is not added to them. If invalid_ is
  // HKCOMB_S and replacement_ is HOTKEYF_CONTROL, Shift+F becomes Ctrl+F, while Alt+F stays.
  return (invalid_ & Combination(modifiers)) ? replacement_ : modifiers;
}

std::string HotKeyCtrl::GetHotKeyName() const {
  if (!key_) return kNone.toStdString();
  return QKeySequence(QKeyCombination::fromCombined(ToQt(modifiers_) | key_))
      .toString(QKeySequence::NativeText)
      .toStdString();
}

void HotKeyCtrl::Show(WORD pending) {
  if (key_) {
    setText(QString::fromStdString(GetHotKeyName()));
  } else if (pending) {
    // While only modifiers are held, show them with the key still to come.
    QString t = QKeySequence(QKeyCombination::fromCombined(ToQt(pending) | Qt::Key_A))
                    .toString(QKeySequence::NativeText);
    // Key_A only fills the key's place: "Ctrl+A" loses its last letter and shows as "Ctrl+".
    t.chop(1);
    setText(t);
  } else {
    setText(kNone);
  }
}

bool HotKeyCtrl::event(QEvent* e) {
  // Tab and the other keys that move the focus are combinations like any other here.
  if (e->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
    // triggering a shortcut.
    e->accept();
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QLineEdit::event(e);
}

void HotKeyCtrl::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const WORD mods = FromQt(e->modifiers());
  if (IsModifierKey(key)) {
    // A stored combination stays on show until another key completes a new one.
    if (!key_) Show(mods);
    return;
  }
  // These keys clear the field only when pressed alone; Ctrl+Delete is stored like any other
  // combination.
  if (mods == 0 && (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Escape)) {
    key_ = 0;
    modifiers_ = 0;
  } else {
    key_ = key;
    modifiers_ = Apply(mods);
  }
  Show(0);
  NotifyParent(this, EN_CHANGE);
}

void HotKeyCtrl::keyReleaseEvent(QKeyEvent* e) {
  // Shows the modifiers still held, or kNone once the last one is released.
  if (IsModifierKey(e->key()) && !key_) Show(FromQt(e->modifiers()));
}

}  // namespace ui
