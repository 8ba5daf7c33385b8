#pragma once
// Menus from the resource tables: QMenu trees whose actions carry their command ids.
// A menu asks the command routing for the state of its items just before it opens, and
// a chosen item runs its command through the routing (a disabled command is refused).
#include <QPoint>
#include <functional>
#include <vector>

#include "platform/wintypes.h"
#include "resources/menus.h"
#include "ui/cmd_ui.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ui {

// The command id an action carries (0 for separators, sub-menus and foreign actions).
UINT CommandOf(const QAction* action);
void SetCommandOf(QAction* action, UINT id);

// Called for a pop-up just before it opens, before its items are updated: the place to
// add, remove or fill items.
using PopupFillHook = std::function<void(QMenu*)>;

// Builds a menu from items; command actions route to `target` when triggered. The menu and
// each of its sub-menus go through `beforeShow` as they open.
QMenu* BuildMenu(const std::vector<resources::MenuItem>& items, QWidget* target,
                 QWidget* parent = nullptr, PopupFillHook beforeShow = {});
// The whole resource as one menu (its top-level pop-ups as sub-menus); null when unknown.
QMenu* LoadMenu(UINT menuId, QWidget* target, QWidget* parent = nullptr);
// Sub-menu `index` of a resource (context-menu resources hold their menus this way).
QMenu* LoadPopupMenu(UINT menuId, int index, QWidget* target, QWidget* parent = nullptr,
                     PopupFillHook beforeShow = {});
// Watches a pop-up made elsewhere as the loaded ones are: `beforeShow`, then its items'
// update handlers from `target`, each time it opens.
void WatchPopup(QMenu* menu, QWidget* target, PopupFillHook beforeShow = {});

// Fills a menu bar with the resource's top-level pop-ups.
void LoadMenuBar(QMenuBar* bar, UINT menuId, QWidget* target, PopupFillHook beforeShow = {});
// The same from a menu table the caller prepared (items added or removed first).
void LoadMenuBar(QMenuBar* bar, const resources::Menu& menu, QWidget* target,
                 PopupFillHook beforeShow = {});

// The first action with the command id, searching sub-menus too.
QAction* FindMenuItem(const QMenu* menu, UINT id);
// Appends, inserts before a position (-1 = end) and removes items by command id.
QAction* AppendMenuItem(QMenu* menu, UINT id, const std::string& text, QWidget* target,
                        UINT flags = 0);
QAction* InsertMenuItem(QMenu* menu, int position, UINT id, const std::string& text,
                        QWidget* target, UINT flags = 0);
bool RemoveMenuItem(QMenu* menu, UINT id);

// The default item of a menu (drawn bold; a double click on a tray icon usually runs
// it). Items made with MFS_DEFAULT become it. Id 0 clears it; false when no item has `id`.
bool SetMenuDefaultItem(QMenu* menu, UINT id);
UINT GetMenuDefaultItem(const QMenu* menu);  // 0 when none

// Runs the update handlers of every command item of `menu` (not its sub-menus) from `start`,
// and gives items without an image their command's image (ui/command_images.h).
void UpdateMenu(QMenu* menu, QWidget* start);

// The state an update handler sets, applied to an action.
class ActionCmdUI : public CmdUI {
 public:
  explicit ActionCmdUI(QAction* action);
  void Enable(bool on = true) override;
  void SetCheck(int check = 1) override;
  void SetRadio(bool on = true) override;
  void SetText(const std::string& text) override;

 private:
  QAction* action_;
};

// Track flags of popup menus.
inline constexpr UINT TPM_RETURNCMD = 0x0100;  // answer the command instead of routing it

// Shows a popup menu at a screen point; the chosen command is answered (with
// TPM_RETURNCMD) or routed from `target`; 0 when nothing was chosen. Update handlers set the
// items' state from `target`, except for a TPM_RETURNCMD menu without a target, whose items
// stay as the caller made them.
UINT TrackPopupMenu(QMenu* menu, const QPoint& screenPos, QWidget* target, UINT flags = 0);

// Tests choose from popup menus without showing them: the hook gets the menu (already
// updated) and answers the command id to choose (0 = none).
using PopupMenuHook = std::function<UINT(QMenu*)>;
PopupMenuHook SetPopupMenuHook(PopupMenuHook hook);

}  // namespace ui
