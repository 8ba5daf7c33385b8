/*
 * Builds the menu bar's menus from a menu table that is first edited to match the plug-ins at
 * hand. CreateMenuBar stores the extension tables, window kind and frame, and LoadMenu works from
 * them, so it comes second. On each load MenuPlugIns::From gathers the plug-in entries,
 * PrepareMenu edits a copy of the table with them, and ui::LoadMenuBar makes the pop-ups.
 */
#include "panes/menu_bar.h"

#include "app/extensions/cmd_ext_table.h"
#include "app/extensions/pane_extensions.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

// Top-level pop-up `position` of the table, or null.
resources::MenuItem* SubmenuAt(resources::Menu& menu, int position) {
  // A position of -1, the default for a menu without one, gives null. The result points into
  // menu.items, so it holds until top-level items are added or removed.
  if (position < 0 || size_t(position) >= menu.items.size()) return nullptr;
  resources::MenuItem& item = menu.items[size_t(position)];
  return item.IsPopup() ? &item : nullptr;
}

// Removes every item of that command, in sub-menus too.
void RemoveCommand(std::vector<resources::MenuItem>& items, UINT id) {
  // A pop-up stays even if it has this id or ends up empty; the loop below goes into it instead.
  std::erase_if(items, [id](const resources::MenuItem& i) { return !i.IsPopup() && i.id == id; });
  for (auto& item : items)
    if (item.IsPopup()) RemoveCommand(item.items, id);
}

}  // namespace

MenuPlugIns MenuPlugIns::From(const app::CCmdExtTable* commands,
                              const app::CPaneExtensions* panes) {
  MenuPlugIns out;
  if (commands) {
    out.positions = commands->GetMenuPositions();
    // The lambda keeps the raw table pointer, so the result must not outlive the table. Without a
    // table findCommand stays empty, which counts each fixed command as missing.
    out.findCommand = [commands](const std::string& file, int command) {
      return commands->FindCommand(file, command);
    };
    for (size_t i = 0; i < commands->GetCount(); ++i) {
      const app::CCmdExtInfo& info = commands->GetAt(i);
      // The fixed plug-ins' commands have menu items of their own.
      if (app::CCmdExtTable::IsFixedCommandId(info.id)) continue;
      Entry e;
      e.kind = info.kind;
      e.id = info.id;
      info.GetName(e.name);
      out.commands.push_back(std::move(e));
    }
  }
  if (panes) {
    for (size_t i = 0; i < panes->GetCount(); ++i) {
      const app::CPaneInfo& info = panes->GetAt(i);
      Entry e;
      e.kind = info.kind;
      e.id = info.id;
      info.GetName(e.name);
      out.panes.push_back(std::move(e));
    }
  }
  return out;
}

std::vector<UINT> MenuPlugIns::MissingOptionalCommands() const {
  std::vector<UINT> missing;
  for (const app::FixedCommand& row : app::FixedCommands())
    if (!(findCommand && findCommand(row.fileName, row.command))) missing.push_back(row.id);
  return missing;
}

void CPicoraMenuBar::PrepareMenu(resources::Menu& menu, const MenuPlugIns& plugIns,
                                 int windowKind) {
  // The fixed plug-in commands whose plug-in is missing leave their menus.
  for (const app::FixedCommand& row : app::FixedCommands()) {
    if (plugIns.findCommand && plugIns.findCommand(row.fileName, row.command)) continue;
    // row.menu is an index into positions, not a menu position itself: with row.menu 2 and
    // positions[2] equal to 5, the sixth top-level menu is edited.
    if (row.menu < 0 || size_t(row.menu) >= plugIns.positions.size()) continue;
    if (resources::MenuItem* sub = SubmenuAt(menu, plugIns.positions[size_t(row.menu)]))
      RemoveCommand(sub->items, row.id);
  }
  if (windowKind != kMenuBarBrowser) return;
  for (int kind : {1, 2}) {
    const int position = plugIns.positions[size_t(kind)];
    if ((kind == 1 && position == -1) || (kind == 2 && position == 0)) continue;
    resources::MenuItem* sub = SubmenuAt(menu, position);
    if (!sub) continue;
    // The placeholder goes even when no plug-in entry takes its place.
    RemoveCommand(sub->items, kind == 1 ? CREATE_PLUGIN_LOCATION : TOOLS_PLUGIN_LOCATION);
    // Shared by both lists, so one separator precedes all entries: two commands and a pane give
    // separator, command, command, pane, and no entries give no separator.
    bool first = true;
    for (const auto* list : {&plugIns.commands, &plugIns.panes}) {
      for (const MenuPlugIns::Entry& e : *list) {
        if (e.kind != kind) continue;
        if (first) sub->items.push_back(resources::Separator());
        first = false;
        sub->items.push_back(resources::Command(e.id, e.name));
      }
    }
  }
}

CPicoraMenuBar::CPicoraMenuBar(QWidget* parent) : QMenuBar(parent) {
  setObjectName("menubar");
}

bool CPicoraMenuBar::CreateMenuBar(ui::FrameWnd* parent, app::CCmdExtTable* commandExtensions,
                                   app::CPaneExtensions* paneExtensions, int windowKind, int a,
                                   int b, int c, int d) {
  if (!parent) return false;
  commandExtensions_ = commandExtensions;
  paneExtensions_ = paneExtensions;
  windowKind_ = windowKind;
  stored_ = {a, b, c, d};
  frame_ = parent;
  ui::SetControlId(this, kMenuBarId);
  parent->setMenuBar(this);
  setVisible(true);
  return true;
}

bool CPicoraMenuBar::LoadMenu(UINT menuId) {
  const resources::Menu* table = resources::FindMenu(menuId);
  // Returning before clear() leaves the present menus standing when the id is unknown.
  if (!table) return false;
  // A copy, so that the next load starts again from the unedited table.
  resources::Menu menu = *table;
  PrepareMenu(menu, MenuPlugIns::From(commandExtensions_, paneExtensions_), windowKind_);
  clear();
  ui::FrameWnd* frame = frame_;
  ui::LoadMenuBar(this, menu, frame ? static_cast<QWidget*>(frame) : parentWidget(),
                  [frame](QMenu* popup) {
                    if (frame) frame->OnShowPopupMenu(popup);
                  });
  return true;
}

void CPicoraMenuBar::setVisible(bool visible) {
  QMenuBar::setVisible(visible);
  setEnabled(visible);
}
