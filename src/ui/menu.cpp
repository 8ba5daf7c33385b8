/*
 * Builds QMenu trees from menu tables, tags their actions with command ids and routes the chosen
 * ones. Fill creates the items and connects each command to a weakly held target. When a watched
 * menu opens, its fill hook runs, then UpdateMenu wraps each command action in an ActionCmdUI that
 * update handlers can change. TrackPopupMenu suspends the actions' own connections while a popup
 * is open, so that a choice is routed once.
 */
#include "ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "resources/strings.h"
#include "ui/command_images.h"
#include "ui/window.h"

namespace ui {
namespace {

const char* const kCommandProperty = "picoraCommand";

PopupMenuHook& Hook() {
  static PopupMenuHook hook;
  return hook;
}

// Routes a chosen command from the target, unless a popup is collecting its answer.
void Connect(QAction* action, QWidget* target) {
  // The menu may outlive its target: the QPointer turns null when the widget is destroyed, and the
  // slot then does nothing. An action that never had the return-only property reads as false and
  // routes normally.
  QPointer<QWidget> guarded(target);
  QObject::connect(action, &QAction::triggered, action, [action, guarded] {
    if (action->property("picoraReturnOnly").toBool() || !guarded) return;
    ExecuteCommand(CommandStart(guarded), CommandOf(action));
  });
}

void MarkDefault(QAction* action, bool on) {
  QFont font = action->font();
  font.setBold(on);
  action->setFont(font);
}

// Flags only add state; a clear bit undoes nothing. A radio check alone makes the item checkable
// but leaves it unchecked.
void ApplyFlags(QAction* action, UINT flags) {
  if (flags & (resources::MF_GRAYED | resources::MF_DISABLED)) action->setEnabled(false);
  if (flags & (resources::MF_CHECKED | resources::MFT_RADIOCHECK)) action->setCheckable(true);
  if (flags & resources::MF_CHECKED) action->setChecked(true);
  if (flags & resources::MFS_DEFAULT) {
    MarkDefault(action, true);
    if (auto* menu = qobject_cast<QMenu*>(action->parent())) menu->setDefaultAction(action);
  }
}

void ApplyImage(QAction* action, UINT id) {
  if (action->icon().isNull() && HasCommandImage(id)) action->setIcon(GetCommandImage(id));
}

QAction* MakeItem(QMenu* menu, UINT id, const std::string& text, QWidget* target, UINT flags) {
  auto* action = new QAction(QString::fromStdString(text), menu);
  SetCommandOf(action, id);
  // The string of a command id is its prompt, shown in the status bar.
  const std::string prompt = resources::LoadString(id);
  // Only the first line becomes the status tip: "Opens a file\nOpen" gives "Opens a file". Without
  // a newline, find returns npos and substr keeps the whole prompt.
  if (!prompt.empty())
    action->setStatusTip(QString::fromStdString(prompt.substr(0, prompt.find('\n'))));
  ApplyFlags(action, flags);
  ApplyImage(action, id);
  Connect(action, target);
  return action;
}

void WatchUpdates(QMenu* menu, QWidget* target, const PopupFillHook& beforeShow = {});

// Watches each sub-menu it creates, but not `menu` itself; the caller has to watch that one, or
// opening it refreshes no states.
void Fill(QMenu* menu, const std::vector<resources::MenuItem>& items, QWidget* target,
          const PopupFillHook& beforeShow = {}) {
  for (const auto& item : items) {
    if (item.IsSeparator()) {
      menu->addSeparator();
    } else if (item.IsPopup()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
      Fill(sub, item.items, target, beforeShow);
      WatchUpdates(sub, target, beforeShow);
    } else {
      menu->addAction(MakeItem(menu, item.id, item.text, target, item.flags));
    }
  }
}

void WatchUpdates(QMenu* menu, QWidget* target, const PopupFillHook& beforeShow) {
  QPointer<QWidget> guarded(target);
  // The menu is the context object, so the connection ends with it. The hook runs first so that
  // items it adds get their state in the same opening.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, guarded, beforeShow] {
    if (beforeShow) beforeShow(menu);
    UpdateMenu(menu, guarded ? CommandStart(guarded) : nullptr);
  });
}

}  // namespace

UINT CommandOf(const QAction* action) {
  if (!action) return 0;
  const QVariant v = action->property(kCommandProperty);
  return v.isValid() ? UINT(v.toUInt()) : 0;
}

void SetCommandOf(QAction* action, UINT id) {
  action->setProperty(kCommandProperty, uint(id));
}

QMenu* BuildMenu(const std::vector<resources::MenuItem>& items, QWidget* target, QWidget* parent,
                 PopupFillHook beforeShow) {
  auto* menu = new QMenu(parent);
  Fill(menu, items, target, beforeShow);
  WatchUpdates(menu, target, beforeShow);
  return menu;
}

void WatchPopup(QMenu* menu, QWidget* target, PopupFillHook beforeShow) {
  if (menu) WatchUpdates(menu, target, beforeShow);
}

QMenu* LoadMenu(UINT menuId, QWidget* target, QWidget* parent) {
  const resources::Menu* m = resources::FindMenu(menuId);
  return m ? BuildMenu(m->items, target, parent) : nullptr;
}

// `index` counts pop-ups only, from 0. For the items command, pop-up A, pop-up B, index 1 skips
// the command, passes A with n = 0 and builds B. A negative index or one past the last pop-up
// gives null.
QMenu* LoadPopupMenu(UINT menuId, int index, QWidget* target, QWidget* parent,
                     PopupFillHook beforeShow) {
  const resources::Menu* m = resources::FindMenu(menuId);
  if (!m) return nullptr;
  int n = 0;
  for (const auto& item : m->items) {
    if (!item.IsPopup()) continue;
    if (n++ == index) {
      QMenu* menu = BuildMenu(item.items, target, parent, beforeShow);
      menu->setTitle(QString::fromStdString(item.text));
      return menu;
    }
  }
  return nullptr;
}

void LoadMenuBar(QMenuBar* bar, UINT menuId, QWidget* target, PopupFillHook beforeShow) {
  if (const resources::Menu* m = resources::FindMenu(menuId))
    LoadMenuBar(bar, *m, target, std::move(beforeShow));
}

// Separators are dropped at this level. A command placed directly on the bar gets its id, flags
// and routing, but not the status tip and image that MakeItem adds.
void LoadMenuBar(QMenuBar* bar, const resources::Menu& menu, QWidget* target,
                 PopupFillHook beforeShow) {
  for (const auto& item : menu.items) {
    if (item.IsPopup()) {
      QMenu* sub = bar->addMenu(QString::fromStdString(item.text));
      Fill(sub, item.items, target, beforeShow);
      WatchUpdates(sub, target, beforeShow);
    } else if (!item.IsSeparator()) {
      auto* action = new QAction(QString::fromStdString(item.text), bar);
      SetCommandOf(action, item.id);
      ApplyFlags(action, item.flags);
      Connect(action, target);
      bar->addAction(action);
    }
  }
}

// Depth first: a sub-menu is searched before the items after it. Id 0 finds nothing, as it marks
// actions without a command.
QAction* FindMenuItem(const QMenu* menu, UINT id) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions()) {
    if (CommandOf(a) == id && id != 0) return a;
    if (QAction* found = a->menu() ? FindMenuItem(a->menu(), id) : nullptr) return found;
  }
  return nullptr;
}

QAction* AppendMenuItem(QMenu* menu, UINT id, const std::string& text, QWidget* target,
                        UINT flags) {
  return InsertMenuItem(menu, -1, id, text, target, flags);
}

QAction* InsertMenuItem(QMenu* menu, int position, UINT id, const std::string& text,
                        QWidget* target, UINT flags) {
  const auto actions = menu->actions();
  // A null `before` makes insertAction append. With 3 actions, position 1 inserts before the
  // second, while 3 or -1 appends.
  QAction* before = position >= 0 && position < actions.size() ? actions[position] : nullptr;
  if (flags & resources::MF_SEPARATOR) {
    auto* sep = new QAction(menu);
    sep->setSeparator(true);
    menu->insertAction(before, sep);
    return sep;
  }
  QAction* action = MakeItem(menu, id, text, target, flags);
  menu->insertAction(before, action);
  return action;
}

bool RemoveMenuItem(QMenu* menu, UINT id) {
  for (QAction* a : menu->actions()) {
    if (CommandOf(a) == id) {
      menu->removeAction(a);
      // removeAction only detaches. An action owned by this menu is deleted too; one owned
      // elsewhere stays with its owner.
      if (a->parent() == menu) delete a;
      return true;
    }
  }
  return false;
}

// Looks at the menu's own items, not at sub-menus; the last match wins. An unknown id returns
// before anything changes, so the old default stays.
bool SetMenuDefaultItem(QMenu* menu, UINT id) {
  if (!menu) return false;
  QAction* chosen = nullptr;
  for (QAction* a : menu->actions())
    if (id != 0 && CommandOf(a) == id) chosen = a;
  if (id != 0 && !chosen) return false;
  if (QAction* old = menu->defaultAction()) MarkDefault(old, false);
  menu->setDefaultAction(chosen);
  if (chosen) MarkDefault(chosen, true);
  return true;
}

UINT GetMenuDefaultItem(const QMenu* menu) {
  return menu ? CommandOf(menu->defaultAction()) : 0;
}

void UpdateMenu(QMenu* menu, QWidget* start) {
  for (QAction* a : menu->actions()) {
    const UINT id = CommandOf(a);
    if (id == 0 || a->menu()) continue;
    ApplyImage(a, id);
    ActionCmdUI state(a);
    state.DoUpdate(start, true);
  }
}

ActionCmdUI::ActionCmdUI(QAction* action) : CmdUI(CommandOf(action)), action_(action) {}

void ActionCmdUI::Enable(bool on) {
  CmdUI::Enable(on);
  action_->setEnabled(on);
}

// Made checkable first, since Qt shows no check on an action that is not. Any nonzero value, 2
// included, shows as checked.
void ActionCmdUI::SetCheck(int check) {
  CmdUI::SetCheck(check);
  action_->setCheckable(true);
  action_->setChecked(check != 0);
}

void ActionCmdUI::SetRadio(bool on) {
  CmdUI::SetRadio(on);
  action_->setCheckable(true);
  action_->setChecked(on);
}

void ActionCmdUI::SetText(const std::string& text) {
  CmdUI::SetText(text);
  // Keep the shortcut column ("\tCtrl+O") when the new text has none.
  QString t = QString::fromStdString(text);
  // "Undo\tCtrl+Z" given the new text "Undo Move" becomes "Undo Move\tCtrl+Z".
  const QString old = action_->text();
  if (!t.contains('\t') && old.contains('\t')) t += old.mid(old.indexOf('\t'));
  action_->setText(t);
}

PopupMenuHook SetPopupMenuHook(PopupMenuHook hook) {
  PopupMenuHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

UINT TrackPopupMenu(QMenu* menu, const QPoint& screenPos, QWidget* target, UINT flags) {
  if (!menu) return 0;
  // A menu that only answers a choice, for no window, keeps its items as its caller set
  // them: no command routing decides about them.
  if (target || !(flags & TPM_RETURNCMD)) UpdateMenu(menu, target ? CommandStart(target) : nullptr);
  UINT chosen = 0;
  if (Hook()) {
    chosen = Hook()(menu);
    QAction* a = FindMenuItem(menu, chosen);
    if (!a || !a->isEnabled()) chosen = 0;  // as if a disabled item had been clicked
  } else {
    // Answer only: the actions' own routing is held back while the popup decides.
    const auto all = menu->findChildren<QAction*>();
    // exec triggers the chosen action before it returns. Without the flag, Connect's slot would
    // run the command there, even for a caller that only wants the answer, and the routing below
    // could run it again.
    for (QAction* a : all) a->setProperty("picoraReturnOnly", true);
    chosen = CommandOf(menu->exec(screenPos));
    for (QAction* a : all) a->setProperty("picoraReturnOnly", false);
  }
  if (chosen && !(flags & TPM_RETURNCMD) && target) ExecuteCommand(CommandStart(target), chosen);
  return chosen;
}

}  // namespace ui
