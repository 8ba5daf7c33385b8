// The browser's pop-ups that fill themselves as they open (OnShowPopupMenu), tested in this
// order: the categories, the list styles, the arrange-by columns, the modify menu, the
// editors, the plug-in help lists, sharing, sending, the synchronisation and acquire devices
// and the command extensions; and the tool bars' context menu (menu 551).
#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browse/column_info.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "frames/sync_profile.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "panes/menu_bar.h"
#include "panes/tool_bar.h"
#include "plugins/plugin_help_lists.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "ui/menu.h"

namespace {

// A pop-up is recognised by the command it contains, so these ids select a branch in FillPopupMenu
// or FillPluginAndDevicePopups. PRINT_PRINTWISE selects nothing; it marks an item that may be
// taken out.
constexpr UINT POPUP_VIEW = 2140;
constexpr UINT POPUP_ARRANGE = 2141;
constexpr UINT FILE_ACQUIREIMAGES = 2028;
constexpr UINT MODIFY_DUMMY = 2168;
constexpr UINT SHARE_WITHZAVPHOTOSERVER = 2391;
constexpr UINT SEND_DUMMY = 2404;
constexpr UINT SYNC_CREATESYNC = 2542;
constexpr UINT PRINT_PRINTWISE = 2858;
constexpr UINT ACQUIREDUMMY = 2860;
constexpr UINT kArrangeMenu = 413;
constexpr UINT kModifyMenu = 412;
constexpr UINT kEditorsMenu = 419;
constexpr UINT kShareMenu = 422;
constexpr UINT kAcquireMenu = 421;
constexpr UINT kToolBarMenu = 551;
// Each range has room for 1000 ids: synchronisations take 25000 to 25999, so the plain devices can
// begin at 26000 without an overlap. The loops that hand out these ids must therefore stop at 1000
// entries.
constexpr UINT kSyncEntryFirst = 25000;
constexpr UINT kDeviceEntryFirst = 26000;
constexpr UINT kClearCategoriesString = 1480;

// Whether the pop-up itself (not one of its submenus) holds the command.
bool Contains(const QMenu* menu, UINT id) {
  // Visibility is not looked at, so a hidden item counts too. KeepPlaceholder depends on this.
  for (const QAction* action : menu->actions())
    if (!action->menu() && ui::CommandOf(action) == id) return true;
  return false;
}

// Clears `popup` and takes over the items (and submenus) of `source`, which stays empty.
void ReplacePopup(QMenu* popup, QMenu* source) {
  // The pop-up is emptied even when `source` is null, so a caller that wants to keep the old items
  // must test its loaded menu first.
  popup->clear();
  if (!source) return;
  // actions() returns a list by value, so taking items out of `source` does not disturb the loop.
  for (QAction* action : source->actions()) {
    source->removeAction(action);
    // `source` is usually a temporary menu that is destroyed soon after. An item still parented to
    // it would be deleted with it and vanish from the pop-up.
    if (action->parent() == source) action->setParent(popup);
    // A submenu needs the same change of owner. The flags are passed along because setParent with
    // the parent alone resets them, and the submenu would no longer open as a pop-up window.
    if (QMenu* sub = action->menu(); sub && sub->parent() == source)
      sub->setParent(popup, sub->windowFlags());
    popup->addAction(action);
  }
}

// A pop-up of the menu bar or of a tool bar lives on: a hidden copy of its placeholder makes
// it fill itself again the next time it opens.
void KeepPlaceholder(QMenu* popup, UINT id, QWidget* target) {
  // This has to run after the pop-up is cleared or replaced, or the copy would be thrown away with
  // the old items. It sits at position 0 and so moves every other item one place down.
  QAction* keep = ui::InsertMenuItem(popup, 0, id, " ", target);
  if (keep) keep->setVisible(false);
}

// An id may occur more than once in a pop-up, so each is removed until no item with it is found.
void RemoveCommands(QMenu* popup, const std::vector<UINT>& ids) {
  for (UINT id : ids)
    while (ui::RemoveMenuItem(popup, id)) {
    }
}

bool HasSyncRules(const catalog::CDBSyncDeviceRec& device) {
  return device.SyncRulesSize() > 0;
}

// A synchronisation item: the record it runs and its text.
struct SyncEntry {
  std::int64_t recordId = 0;
  std::string name;
};

// The catalog's synchronisation devices that pass `wanted`, in the list's order.
std::vector<SyncEntry> SyncDeviceNames(DataManager* hub,
                                       bool (*wanted)(const catalog::CDBSyncDeviceRec&)) {
  // Without a hub, a session or a readable device list the result is empty, and the callers then
  // add no device items.
  std::vector<SyncEntry> names;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!session || !session->GetSyncDeviceList(devices)) return names;
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext())
    if (wanted(*d)) names.push_back({d->id, d->name});
  return names;
}

// A folder synchronisation is listed only with rules that read as a whole record.
bool IsPushDevice(const catalog::CDBSyncDeviceRec& d) {
  // Both tests demand an unset pull flag, so a device that has it set is listed in neither menu.
  return d.push == 1 && d.pull == catalog::kFlagUnset && HasSyncRules(d) &&
         sync_settings::Unpack(d.SyncRules());
}

bool IsPlainDevice(const catalog::CDBSyncDeviceRec& d) {
  return d.push == catalog::kFlagUnset && d.pull == catalog::kFlagUnset && HasSyncRules(d);
}

// Removes the items from `from` on until `keep` are left (the first and the last stay).
void TrimMiddle(QMenu* popup, int from, int keep) {
  // The item at `from` is removed again and again while later ones move up into its place. With
  // from 2, keep 3 and six items, the ones at 2, 3 and 4 go, leaving the first two and the last.
  // `from` must be below `keep`, or the index could run past the end.
  while (popup->actions().size() > keep) {
    QAction* action = popup->actions()[from];
    popup->removeAction(action);
    if (action->parent() == popup) delete action;
  }
}

}  // namespace

void CBrowser::OnShowPopupMenu(QMenu* popup) {
  FillPopupMenu(popup);
}

// Returns false only for a null pop-up or during customising; true does not mean that anything was
// filled. Most branches return after the first match, but the category step and the removal of the
// print item let the later tests run.
bool CBrowser::FillPopupMenu(QMenu* popup) {
  if (!popup) return false;
  // While the tool bars are customised the pop-ups show as they are loaded.
  if (mainToolBar_ && mainToolBar_->IsCustomizing()) return false;
  MarkUnavailableTools(popup);
  if (Contains(popup, CATEGORY_DUMMY1)) FillCategoryPopup(popup);
  // Runs after the category items are made, so that new ones get their state in the same opening.
  // Only this level is marked here; the submenus are marked as they open.
  MarkCategoryStates(popup);
  if (Contains(popup, POPUP_VIEW)) {
    std::unique_ptr<QMenu> styles(ui::LoadPopupMenu(kDropDownMenu, 1, this));
    ReplacePopup(popup, styles.get());
    return true;
  }
  if (Contains(popup, POPUP_ARRANGE)) {
    FillArrangePopup(popup);
    return true;
  }
  if (Contains(popup, MODIFY_DUMMY)) {
    std::unique_ptr<QMenu> modify(ui::LoadPopupMenu(kModifyMenu, 0, this));
    ReplacePopup(popup, modify.get());
    return true;
  }
  const MenuPlugIns plugIns = MenuPlugIns::From(cmdExtTable_.get(), paneExtensions_.get());
  if (Contains(popup, PRINT_PRINTWISE) && !plugIns.HasPlugIn("CX_Printwise31.apl") &&
      !plugIns.HasPlugIn("CX_Printwise3.apl"))
    ui::RemoveMenuItem(popup, PRINT_PRINTWISE);
  if (Contains(popup, EDITORS_DUMMY)) {
    FillEditorsPopup(popup);
    return true;
  }
  if (Contains(popup, PI_HELP)) {
    InsertPlugInHelpSubmenus(popup);
    return true;
  }
  // These placeholders sit in the submenus that InsertPlugInHelpSubmenus makes. Opening such a
  // submenu calls FillPopupMenu again, which then ends here.
  for (const plugins::PlugInHelpKind& kind : plugins::PlugInHelpKinds())
    if (Contains(popup, kind.placeholder)) {
      FillPlugInHelpList(popup, kind);
      return true;
    }
  // Reached only by pop-ups that no branch above has returned for, so the two marking steps below
  // do not run for editors, sort orders or help lists.
  FillPluginAndDevicePopups(popup, plugIns);
  MarkCommandsWaitingForSlots(popup);
  MarkMaintenanceCommands(popup);
  return true;
}

// ---------------------------------------------------------------- 1, 2: categories

void CBrowser::FillCategoryPopup(QMenu* popup) {
  // The old ids are dropped before anything can fail, so a command cannot lead to a node from an
  // earlier filling.
  categoryCommands_.clear();
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  CCategoryTree* model = tree ? tree->GetModel() : nullptr;
  if (!model) return;  // the pop-up keeps its resource items
  std::unordered_map<UINT, CCategoryTreeNode*> ids;
  UINT next = kCategoryMenuFirstId;
  // `ids` comes back with the node behind each command id; categoryCommands_ keeps these pairs for
  // marking the items later.
  std::unique_ptr<QMenu> made(tree->BuildCategoryMenu(model->GetRootNode(), ids, next, this));
  if (!made) return;
  for (const auto& [id, node] : ids) categoryCommands_[id] = node;
  made->addSeparator();
  ui::AppendMenuItem(made.get(), kUncategorizeCommand,
                     resources::LoadString(kClearCategoriesString), this);
  // The watchers are set on the submenus themselves, which move to `popup` in the next step, so
  // they still work after `made` is gone.
  WatchCategorySubmenus(made.get());
  ReplacePopup(popup, made.get());
  KeepPlaceholder(popup, CATEGORY_DUMMY1, this);
}

void CBrowser::WatchCategorySubmenus(QMenu* menu) {
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu()) {
      // The state is worked out at each opening, so it follows the current state of the tree
      // rather than that of the moment the menu was built.
      ui::WatchPopup(sub, this, [this](QMenu* opened) { MarkCategoryStates(opened); });
      WatchCategorySubmenus(sub);
    }
}

void CBrowser::MarkCategoryStates(QMenu* popup) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  const std::vector<QPixmap>& images = CPicoraToolBar::SharedImages();
  // The two state images, by their icons: 358 some of the items, 359 all of them.
  const auto image = [&](int slot) {
    // An index outside the shared images, such as -1, gives an empty icon instead of a read past
    // the list.
    const int index = categoryStateImages_[slot];
    return index >= 0 && index < int(images.size()) ? QIcon(images[size_t(index)]) : QIcon();
  };
  tree->MarkCategoryMenu(popup, categoryCommands_, image(0), image(1));
}

// ---------------------------------------------------------------- 4: arrange by

void CBrowser::FillArrangePopup(QMenu* popup) {
  std::unique_ptr<QMenu> sorts(ui::LoadPopupMenu(kArrangeMenu, 0, this));
  // Leaving here keeps the placeholder in the pop-up, so the next opening tries again.
  if (!sorts) return;
  browse::ColumnInfoTable columns;
  bool userField = false;
  int userGroup = -1, userTag = -1;
  if (options_) {
    auto list = options_->GetFileListOptions();
    list.Access()->GetColumns(columns);
    userField = list.Access()->GetUserSortField(&userGroup, &userTag);
  }
  CMetadataManager* metadata = MetadataManagerOf(dataManager_);
  const auto fieldName = [&](int group, int tag) {
    std::string name;
    if (metadata) metadata->GetFieldName(group, tag, name);
    return name;
  };
  int position = 0;
  // The count is capped so that the last id handed out is at most ARRANGE_BY_MENU_END.
  const int count =
      std::min(columns.GetCount(), int(ARRANGE_BY_MENU_END - ARRANGE_BY_MENU_START + 1));
  // The id follows the column's index and `position` the place in the menu. If column 1 is
  // missing, column 2 still gets ARRANGE_BY_MENU_START + 2 but stands at position 1, so an id
  // always tells which column was chosen.
  for (int i = 0; i < count; ++i)
    if (const browse::ColumnInfo* column = columns.GetAt(i))
      ui::InsertMenuItem(sorts.get(), position++, ARRANGE_BY_MENU_START + UINT(i),
                         fieldName(column->group, column->tag), this);
  // The user's sort field comes right after the columns, and is left out when no name is found for
  // it.
  if (userField) {
    const std::string name = fieldName(userGroup, userTag);
    if (!name.empty()) ui::InsertMenuItem(sorts.get(), position, VIEW_USERSORTFIELD, name, this);
  }
  ReplacePopup(popup, sorts.get());
  KeepPlaceholder(popup, POPUP_ARRANGE, this);
}

// ---------------------------------------------------------------- 7: editors

void CBrowser::FillEditorsPopup(QMenu* popup) {
  std::unique_ptr<QMenu> editors(ui::LoadPopupMenu(kEditorsMenu, 0, this));
  if (!editors) return;
  if (photoEditors_) {
    // The list's items go above the menu's own (a separator and the editors' settings).
    QMenu list;
    photoEditors_->BuildMenu(&list, this);
    QAction* first = editors->actions().isEmpty() ? nullptr : editors->actions().first();
    // Each editor goes before the same `first` item, which keeps the list's order: e1 and e2 end
    // up as e1, e2, then the menu's own items. A null `first` appends them. The new parent keeps
    // them alive when `list` is destroyed at the end of this block.
    for (QAction* editor : list.actions()) {
      list.removeAction(editor);
      editor->setParent(editors.get());
      editors->insertAction(first, editor);
    }
  }
  ReplacePopup(popup, editors.get());
  KeepPlaceholder(popup, EDITORS_DUMMY, this);
}

// ---------------------------------------------------------------- 8, 9: plug-in help

std::vector<std::string> CBrowser::PlugInHelpNames(int kind) const {
  // A plugInHelpNames_ function, when set, answers instead of the loaded plug-ins.
  return plugInHelpNames_ ? plugInHelpNames_(kind) : plugins::LoadedPlugInNames(kind);
}

void CBrowser::InsertPlugInHelpSubmenus(QMenu* popup) {
  const QList<QAction*> actions = popup->actions();
  int position = -1;
  for (int i = 0; i < actions.size(); ++i)
    if (ui::CommandOf(actions[i]) == PI_HELP) position = i;
  if (position < 0) return;
  // PI_HELP is not put back, unlike the other placeholders. The submenus stay in the pop-up, and a
  // second set would be added if the command were found again.
  ui::RemoveMenuItem(popup, PI_HELP);
  for (const plugins::PlugInHelpKind& kind : plugins::PlugInHelpKinds()) {
    // A kind with no plug-ins gets no submenu, and `position` stays for the next one. With PI_HELP
    // at 3, the first submenu made goes to 3 and the second to 4.
    if (PlugInHelpNames(kind.kind).empty()) continue;
    auto* submenu = new QMenu(QString::fromStdString(resources::LoadString(kind.title)), popup);
    ui::AppendMenuItem(submenu, kind.placeholder, " ", this);
    ui::WatchPopup(submenu, this, [this](QMenu* opened) { FillPopupMenu(opened); });
    const QList<QAction*> now = popup->actions();
    popup->insertMenu(position < now.size() ? now[position] : nullptr, submenu);
    ++position;
  }
}

void CBrowser::FillPlugInHelpList(QMenu* popup, const plugins::PlugInHelpKind& kind) {
  // The list is rebuilt at each opening. Clearing also removes the old placeholder, which is why
  // it is added again at the end.
  popup->clear();
  const std::vector<std::string> names = plugins::CapToRange(kind, PlugInHelpNames(kind.kind));
  for (std::size_t i = 0; i < names.size(); ++i)
    ui::AppendMenuItem(popup, kind.firstId + UINT(i), names[i], this);
  KeepPlaceholder(popup, kind.placeholder, this);
}

// ---------------------------------------------------------------- 10: plug-ins and devices

void CBrowser::FillPluginAndDevicePopups(QMenu* popup, const MenuPlugIns& plugIns) {
  // The blocks up to the plug-in location do not return, so each later test looks at the pop-up as
  // the earlier ones left it.
  if (Contains(popup, SHARE_WITHZAVPHOTOSERVER)) {
    std::unique_ptr<QMenu> share(ui::LoadPopupMenu(kShareMenu, 0, this));
    if (share) ReplacePopup(popup, share.get());
  }
  if (Contains(popup, SEND_DUMMY)) {
    ui::RemoveMenuItem(popup, SEND_DUMMY);
    RemoveCommands(popup, plugIns.MissingOptionalCommands());
  }
  if (Contains(popup, SYNC_CREATESYNC)) {
    // Cuts away the entries of an earlier opening. Two devices and their separator make six items
    // out of three; removing from index 2 leaves the first item, the separator at index 1 and the
    // last item.
    if (popup->actions().size() > 3) TrimMiddle(popup, 2, 3);
    const std::vector<SyncEntry> names = SyncDeviceNames(dataManager_, &IsPushDevice);
    // The old pairs of id and record go first, since the same ids are given out again and may now
    // stand for other devices.
    ForgetSyncMenuEntries(kSyncEntryFirst, kSyncEntryFirst + 999);
    for (std::size_t n = 0; n < names.size() && n < 1000; ++n) {
      // Each entry is inserted at position 1, above the one before it, so devices A and B show as
      // B, A. The id is noted with its own record and does not depend on the place in the menu.
      ui::InsertMenuItem(popup, 1, kSyncEntryFirst + UINT(n), names[n].name, this);
      NoteSyncMenuEntry(kSyncEntryFirst + UINT(n), names[n].recordId);
    }
    if (!names.empty()) popup->insertSeparator(popup->actions()[1]);
  }
  if (Contains(popup, CREATE_PLUGIN_LOCATION)) {
    RemoveCommands(popup, plugIns.MissingOptionalCommands());
    // With the placeholder gone, a later opening does not append the plug-ins a second time.
    ui::RemoveMenuItem(popup, CREATE_PLUGIN_LOCATION);
    bool first = true;
    for (const auto* list : {&plugIns.commands, &plugIns.panes})
      for (const MenuPlugIns::Entry& entry : *list) {
        if (entry.kind != 1) continue;
        // One separator at most is added, before the first plug-in of either list, and none when
        // the pop-up already ends with one.
        if (first && !(popup->actions().size() && popup->actions().last()->isSeparator()))
          popup->addSeparator();
        first = false;
        ui::AppendMenuItem(popup, entry.id, entry.name, this);
      }
    return;
  }
  if (!Contains(popup, FILE_ACQUIREIMAGES)) return;
  // The first four and the last four items stay. Eight items with two devices and a separator make
  // eleven, so the three from index 4 on are removed.
  if (popup->actions().size() > 8) TrimMiddle(popup, 4, 8);
  const std::vector<SyncEntry> names = SyncDeviceNames(dataManager_, &IsPlainDevice);
  ForgetSyncMenuEntries(kDeviceEntryFirst, kDeviceEntryFirst + 999);
  for (std::size_t n = 0; n < names.size() && n < 1000; ++n) {
    // The separator is added once, before the item at index 4. The devices then go in at 4 too,
    // which puts them above it, the last one on top.
    if (n == 0) {
      QAction* before = popup->actions().size() > 4 ? popup->actions()[4] : nullptr;
      popup->insertSeparator(before);
    }
    ui::InsertMenuItem(popup, 4, kDeviceEntryFirst + UINT(n), names[n].name, this);
    NoteSyncMenuEntry(kDeviceEntryFirst + UINT(n), names[n].recordId);
  }
  if (Contains(popup, ACQUIREDUMMY)) {
    std::unique_ptr<QMenu> acquire(ui::LoadPopupMenu(kAcquireMenu, 0, this));
    if (acquire) ReplacePopup(popup, acquire.get());
  }
}

// ---------------------------------------------------------------- the tool bars' menu

std::unique_ptr<QMenu> CBrowser::MakeToolBarContextMenu(QPoint screen) {
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kToolBarMenu, 0, this));
  if (!menu) return menu;
  // Customising needs the frame's own tool bar under the pointer.
  const bool inside = frameGeometry().contains(screen);
  if (!mainToolBar_ || mainToolBar_->isHidden() || !inside) {
    const QList<QAction*> actions = menu->actions();
    // The customising items are expected to be the last two of the menu, so a change to menu 551
    // must keep them there. The lower bound of 0 covers a menu with fewer than two items.
    for (int i = std::max(0, int(actions.size()) - 2); i < actions.size(); ++i)
      menu->removeAction(actions[i]);
  }
  return menu;
}

void CBrowser::ShowToolBarContextMenu(QPoint screen) {
  std::unique_ptr<QMenu> menu = MakeToolBarContextMenu(screen);
  // The menu is destroyed when this method returns, so nothing may hold on to it or its items
  // afterwards.
  if (menu) ui::TrackPopupMenu(menu.get(), screen, this);
}

QMenu* CBrowser::createPopupMenu() {
  // The tool bars' and panes' right click: the window's own menu rather than Qt's list.
  return MakeToolBarContextMenu(QCursor::pos()).release();
}
