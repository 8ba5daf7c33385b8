#pragma once
// Accelerator tables from the resources, installed on a window: each key runs its command
// through the routing from the window's focus. A filter may hold the keys back (for
// example while an edit box has the focus and needs them as text keys). A key the window
// receives unconsumed (no shortcut took it, as after a menu was closed) is translated too.
#include <QKeySequence>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "platform/wintypes.h"
#include "resources/menus.h"

class QKeyEvent;
class QShortcut;
class QWidget;

namespace ui {

QKeySequence KeySequenceOf(const resources::Accelerator& a);

class Accelerators : public QObject {
 public:
  // Installs table `tableId` on `window` (and its children); false when the table is unknown.
  bool Install(UINT tableId, QWidget* window);
  void Install(const std::vector<resources::Accelerator>& entries, QWidget* window);
  void Clear();
  // While the filter answers false, keys are not translated (they reach the focus).
  void SetFilter(std::function<bool()> allow);
  // The command bound to a key sequence, or 0.
  UINT CommandFor(const QKeySequence& keys) const;
  // Runs the command of a key that reached the window unconsumed, as its shortcut would
  // have; false when the key is no accelerator or the filter holds it back.
  bool Translate(const QKeyEvent& key);
  ~Accelerators() override;

 protected:
  // An accelerator with Alt wins over the menu bar's letter of the same key (Alt+C copies to
  // a folder though the menu "建立(&C)" has the letter), as accelerators are translated before
  // menus see a key: the override is taken here, and the key comes to the window to be
  // translated (Translate) instead of being dropped as two shortcuts on one key.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<std::pair<QShortcut*, UINT>> shortcuts_;
  QWidget* window_ = nullptr;
  std::shared_ptr<std::function<bool()>> filter_ = std::make_shared<std::function<bool()>>();
};

}  // namespace ui
