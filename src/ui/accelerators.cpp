#include "ui/accelerators.h"

#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include "resources/menus.h"
#include "ui/cmd_ui.h"

namespace ui {

QKeySequence KeySequenceOf(const resources::Accelerator& a) {
  int mods = 0;
  if (a.flags & resources::FSHIFT) mods |= Qt::SHIFT;
  if (a.flags & resources::FCONTROL) mods |= Qt::CTRL;
  if (a.flags & resources::FALT) mods |= Qt::ALT;
  if (a.flags & resources::FKEYPAD) mods |= Qt::KeypadModifier;
  return QKeySequence(QKeyCombination::fromCombined(mods | a.key));
}

Accelerators::~Accelerators() {
  if (window_) window_->removeEventFilter(this);
  Clear();
}

bool Accelerators::Install(UINT tableId, QWidget* window) {
  const resources::AcceleratorTable* t = resources::FindAccelerators(tableId);
  if (!t) return false;
  Install(t->entries, window);
  return true;
}

void Accelerators::Install(const std::vector<resources::Accelerator>& entries, QWidget* window) {
  if (window_ != window) {
    if (window_) window_->removeEventFilter(this);
    if (window) window->installEventFilter(this);
  }
  window_ = window;
  for (const auto& e : entries) {
    auto* s = new QShortcut(KeySequenceOf(e), window);
    s->setContext(Qt::WindowShortcut);
    const UINT cmd = e.command;
    QPointer<QWidget> guarded(window);
    auto filter = filter_;
    QObject::connect(s, &QShortcut::activated, window, [guarded, cmd, filter] {
      if (!guarded || (*filter && !(*filter)())) return;
      ExecuteCommand(CommandStart(guarded), cmd);
    });
    shortcuts_.emplace_back(s, cmd);
  }
}

void Accelerators::Clear() {
  for (auto& [s, cmd] : shortcuts_) delete s;
  shortcuts_.clear();
}

void Accelerators::SetFilter(std::function<bool()> allow) {
  *filter_ = std::move(allow);
}

UINT Accelerators::CommandFor(const QKeySequence& keys) const {
  for (const auto& [s, cmd] : shortcuts_)
    if (s->key() == keys) return cmd;
  return 0;
}

bool Accelerators::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool altLetter = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) &&
                           key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
    if (altLetter && CommandFor(QKeySequence(key->keyCombination())) != 0 &&
        !(*filter_ && !(*filter_)())) {
      event->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool Accelerators::Translate(const QKeyEvent& key) {
  if (!window_ || key.key() == 0 || key.key() == Qt::Key_unknown) return false;
  const UINT cmd = CommandFor(QKeySequence(key.keyCombination()));
  if (cmd == 0 || (*filter_ && !(*filter_)())) return false;
  ExecuteCommand(CommandStart(window_), cmd);
  return true;
}

}  // namespace ui
