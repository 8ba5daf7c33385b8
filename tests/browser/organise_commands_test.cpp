// The browser's Organise commands and its self-filling pop-ups in the real window over a real
// catalog: ratings from the keypad keys written to the catalog, the category pop-up listing
// the catalog's categories with the selection's states and assigning them, the arrange,
// editors and plug-in help pop-ups, the selective-browsing scope commands (clearing the
// calendar ranges too), the image basket's commands and a sox-made annotation played,
// toggled and refused through a stand-in sound output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "app/settings/thumbnail_options.h"
#include "browse/column_info.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "catalog/storage/calendar_date_range.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "panes/calendar/calendar_view.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "plugins/plugin_info.h"
#include "plugins/view/mci_player.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/category_tree_ctrl.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A sound output that plays nothing: it records what it was asked and can refuse.
struct FakeOutput : plugins::AudioOutput {
  struct Log {
    std::vector<std::string> started;
    int stops = 0;
    int refuseWith = 0;  // an error code: Start fails with it
  };
  explicit FakeOutput(Log* log) : log(log) {}
  bool Start(const std::string& path, std::function<void()>, int& error) override {
    if (log->refuseWith) {
      error = log->refuseWith;
      return false;
    }
    log->started.push_back(path);
    return true;
  }
  void Stop() override { ++log->stops; }
  Log* log;
};

class OrganiseCommands : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("organise") / "Album";
    fs::create_directories(folder);
    for (const char* name : {"a", "b", "c", "d", "e"})
      Tool("convert -size 48x36 xc:'#3070c0' " + Quoted(folder / (std::string(name) + ".jpg")));
    // The first picture carries an annotation beside it.
    Tool("sox -n -r 8000 -c 1 " + Quoted(folder / "a.wav") + " synth 0.2 sine 440");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;  // details: one row per item
    previousOutput_ =
        plugins::SetAudioOutputFactory([this] { return std::make_unique<FakeOutput>(&sound); });
  }
  void TearDown() override {
    plugins::SetAudioOutputFactory(previousOutput_);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void Open() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    // The five pictures and the annotation file.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 6; }, 20000));
    FocusList();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  void FocusList() {
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (const std::string& name : names) serials.push_back(Item(name)->GetSerial());
    List()->SelectItemsById(serials);
    // The list tells the window of a new selection at the program's next idle pass; this
    // test has no application object to run it.
    browser->OnIdle(0);
    QApplication::processEvents();
  }
  // Runs `id` as a menu or key would: asked its state first, not run when disabled.
  bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : browser.get());
    return state;
  }
  // The rating the catalog holds for the picture (asked again, not the item's copy).
  int CatalogRating(const std::string& name) {
    return int(hub->GetItem((folder / name).string())->GetRating(2));
  }
  // A pop-up holding only `placeholder`, filled as the window fills it when it opens.
  std::unique_ptr<QMenu> Popup(UINT placeholder) {
    auto menu = std::make_unique<QMenu>();
    ui::AppendMenuItem(menu.get(), placeholder, "placeholder", browser.get());
    browser->OnShowPopupMenu(menu.get());
    return menu;
  }
  // The Organise menu's category pop-up, opened as the menu bar opens it.
  QMenu* OpenOrganiseCategories() {
    QMenu* organise = browser->menuBar()->actions().at(4)->menu();
    if (!organise) return nullptr;
    emit organise->aboutToShow();
    for (QAction* action : organise->actions())
      if (QMenu* sub = action->menu(); sub && ui::FindMenuItem(sub, CATEGORY_DUMMY1)) {
        emit sub->aboutToShow();
        return sub;
      }
    return nullptr;
  }
  // The items a user sees (a kept placeholder is hidden).
  static QList<QAction*> Shown(const QMenu* menu) {
    QList<QAction*> shown;
    for (QAction* action : menu->actions())
      if (action->isVisible()) shown.push_back(action);
    return shown;
  }
  static std::vector<UINT> Ids(const QMenu* menu) {
    std::vector<UINT> ids;
    for (const QAction* action : Shown(menu))
      ids.push_back(action->isSeparator() ? 0 : ui::CommandOf(action));
    return ids;
  }
  static const QAction* ActionOf(const QMenu* menu, UINT id) {
    for (const QAction* action : menu->actions())
      if (ui::CommandOf(action) == id) return action;
    return nullptr;
  }

  app::COptions options{"Software\\PicoraTest\\OrganiseCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  FakeOutput::Log sound;

 private:
  plugins::AudioOutputFactory previousOutput_;
};

// ---------------------------------------------------------------- ratings

TEST_F(OrganiseCommands, CtrlKeypadDigitsRateTheSelectionInTheCatalogAndZeroClears) {
  Open();
  Select({"b.jpg", "c.jpg", "d.jpg"});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier);
  // The ratings are written in the background; a slow machine takes a while.
  EXPECT_TRUE(PumpUntil([&] { return CatalogRating("d.jpg") == 4; }, 20000));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
    SCOPED_TRACE(name);
    const bool chosen = std::string(name) != "a.jpg" && std::string(name) != "e.jpg";
    EXPECT_EQ(CatalogRating(name), chosen ? 4 : 0);
    // The list's item (what its overlay draws) holds what the catalog holds.
    EXPECT_EQ(Item(name)->GetRating(0), chosen ? 4 : 0);
  }
  Select({"c.jpg"});
  ASSERT_TRUE(State(RATING_ZERO).IsEnabled());
  ASSERT_TRUE(Run(RATING_ZERO));
  EXPECT_TRUE(PumpUntil([&] { return CatalogRating("c.jpg") == 0; }, 20000));
  EXPECT_EQ(CatalogRating("d.jpg"), 4);
  // Nothing selected: no rating command runs.
  Select({});
  EXPECT_FALSE(State(RATING_ZERO + 3).IsEnabled());
}

// ---------------------------------------------------------------- the category pop-up

TEST_F(OrganiseCommands, TheCategoryPopupListsTheCatalogsCategoriesWithStatesAndAssigns) {
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* family = model->CreateNode(nullptr, "Family", 0);
  CCategoryTreeNode* garden = model->CreateNode(nullptr, "Garden", 0);
  CCategoryTreeNode* harbour = model->CreateNode(nullptr, "Harbour", 0);
  ASSERT_TRUE(family && garden && harbour);
  Open();
  ASSERT_TRUE(model->AddItemsToCategory(garden, {Item("b.jpg"), Item("c.jpg")}));
  ASSERT_TRUE(model->AddItemsToCategory(harbour, {Item("b.jpg")}));
  browser->ShowPane(browser->GetCategoryBar(), true, false, false);
  Select({"b.jpg", "c.jpg"});
  CCategoryTreeCtrl* tree = browser->GetCategoryBar()->GetTreeMain().GetTree();
  ASSERT_TRUE(tree);
  // The tree learns the selection's states as the window's events reach it.
  ASSERT_TRUE(PumpUntil([&] {
    return tree->GetCategoryStatus(garden) == 2 && tree->GetCategoryStatus(harbour) == 1;
  }));

  std::unique_ptr<QMenu> menu = Popup(CATEGORY_DUMMY1);
  const QList<QAction*> actions = Shown(menu.get());
  ASSERT_GE(actions.size(), 5);
  // The catalog's own categories come first, in name order, numbered from 6200.
  std::map<std::string, const QAction*> byName;
  for (const QAction* action : actions)
    if (ui::CommandOf(action) >= kCategoryMenuFirstId &&
        ui::CommandOf(action) <= kCategoryMenuLastId)
      byName[action->text().toStdString()] = action;
  ASSERT_TRUE(byName.count("Family") && byName.count("Garden") && byName.count("Harbour"));
  EXPECT_FALSE(byName["Family"]->isChecked());
  EXPECT_TRUE(byName["Garden"]->isChecked());
  EXPECT_TRUE(byName["Harbour"]->isChecked());
  // All of the selection and some of it show different state images.
  EXPECT_FALSE(byName["Garden"]->icon().isNull());
  EXPECT_FALSE(byName["Harbour"]->icon().isNull());
  EXPECT_NE(byName["Garden"]->icon().cacheKey(), byName["Harbour"]->icon().cacheKey());
  EXPECT_TRUE(byName["Family"]->icon().isNull());
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(ui::CommandOf(actions.back()), kUncategorizeCommand);
  EXPECT_EQ(actions.back()->text().toStdString(), resources::LoadString(1480));

  // Choosing Family assigns the selection to it.
  const UINT familyId = ui::CommandOf(byName["Family"]);
  ASSERT_TRUE(Run(familyId));
  CatalogQuery query;
  query.categoryIds = {CCategoryTreeNode::GetCategory(family)->GetCategoryID()};
  std::vector<std::shared_ptr<CDirEntry>> found;
  ASSERT_TRUE(hub->GetDatabase()->QueryItems(query, found));
  std::set<std::string> names;
  for (const auto& item : found) names.insert(item->GetName());
  EXPECT_EQ(names, (std::set<std::string>{"b.jpg", "c.jpg"}));
}

TEST_F(OrganiseCommands, TheCategoryPopupTicksWhatWasJustAssignedWithThePaneShownOrHidden) {
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* family = model->CreateNode(nullptr, "Family", 0);
  CCategoryTreeNode* garden = model->CreateNode(nullptr, "Garden", 0);
  ASSERT_TRUE(family && garden);
  Open();
  const auto checked = [&](const QMenu* menu) {
    std::set<std::string> names;
    for (const QAction* action : Shown(menu))
      if (ui::CommandOf(action) >= kCategoryMenuFirstId &&
          ui::CommandOf(action) <= kCategoryMenuLastId && action->isChecked())
        names.insert(action->text().toStdString());
    return names;
  };
  const auto idOf = [&](const QMenu* menu, const std::string& name) {
    for (const QAction* action : Shown(menu))
      if (action->text().toStdString() == name) return ui::CommandOf(action);
    return UINT(0);
  };
  // Each row: whether the Categories pane is shown, the picture, the category picked.
  const struct {
    bool paneShown;
    const char* picture;
    const char* category;
  } cases[] = {{false, "a.jpg", "Family"}, {true, "b.jpg", "Garden"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.picture);
    browser->ShowPane(browser->GetCategoryBar(), row.paneShown, false, false);
    Select({row.picture});
    QMenu* menu = OpenOrganiseCategories();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(checked(menu).empty());
    // Picked as a user picks it: the menu item triggered.
    QAction* pick = nullptr;
    for (QAction* action : menu->actions())
      if (ui::CommandOf(action) == idOf(menu, row.category)) pick = action;
    ASSERT_TRUE(pick);
    pick->trigger();
    QApplication::processEvents();
    // Opened again for the same picture, the menu ticks the category just assigned.
    menu = OpenOrganiseCategories();
    ASSERT_TRUE(menu);
    EXPECT_EQ(checked(menu), (std::set<std::string>{row.category}));
  }
}

TEST_F(OrganiseCommands, WithoutCategoriesThePopupStillEndsWithTheClearItem) {
  Open();
  Select({"a.jpg"});
  // The Organise menu's category pop-up, as the menu bar opens it.
  QMenu* organise = browser->menuBar()->actions().at(4)->menu();
  ASSERT_TRUE(organise);
  emit organise->aboutToShow();
  QMenu* menu = nullptr;
  for (QAction* action : organise->actions())
    if (action->menu() && ui::FindMenuItem(action->menu(), CATEGORY_DUMMY1)) menu = action->menu();
  ASSERT_TRUE(menu);
  emit menu->aboutToShow();
  const QList<QAction*> actions = Shown(menu);
  ASSERT_GE(actions.size(), 2);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(ui::CommandOf(actions.back()), kUncategorizeCommand);
  for (const QAction* action : actions) EXPECT_NE(ui::CommandOf(action), CATEGORY_DUMMY1);
  EXPECT_TRUE(ActionOf(menu, kUncategorizeCommand)->isEnabled());
  // The pop-up fills itself again when it opens next time.
  emit menu->aboutToShow();
  EXPECT_EQ(Ids(menu).size(), std::size_t(actions.size()));
}

// ---------------------------------------------------------------- arrange, editors, help

TEST_F(OrganiseCommands, TheArrangePopupHasOneItemPerColumnAndTheUserFieldOnlyWhenSet) {
  Open();
  browse::ColumnInfoTable columns;
  options.GetFileListOptions().Access()->GetColumns(columns);
  const std::size_t count = std::size_t(columns.GetCount());
  ASSERT_GT(count, 0u);
  std::unique_ptr<QMenu> menu = Popup(2141);
  const std::vector<UINT> ids = Ids(menu.get());
  ASSERT_GE(ids.size(), count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(ids[i], ARRANGE_BY_MENU_START + i);
  EXPECT_FALSE(ActionOf(menu.get(), VIEW_USERSORTFIELD));
  EXPECT_TRUE(ActionOf(menu.get(), VIEW_CUSTOMSORT));  // the sort orders follow

  const browse::ColumnInfo* first = columns.GetAt(0);
  options.GetFileListOptions().Access()->SetUserSortField(first->group, first->tag);
  menu = Popup(2141);
  const QAction* user = ActionOf(menu.get(), VIEW_USERSORTFIELD);
  ASSERT_TRUE(user);
  EXPECT_EQ(Ids(menu.get())[count], VIEW_USERSORTFIELD);
  EXPECT_EQ(user->text(), Shown(menu.get()).front()->text());
}

TEST_F(OrganiseCommands, TheEditorsPopupListsTheConfiguredEditorsAboveTheirSettings) {
  Open();
  app::PhotoEditorList* editors = browser->GetPhotoEditors();
  ASSERT_TRUE(editors);
  const int before = editors->GetSize();
  ASSERT_TRUE(
      editors->AddEditor(std::make_unique<app::PhotoEditor>("/bin/true", "Retoucher", 0, 0)));
  std::unique_ptr<QMenu> menu = Popup(EDITORS_DUMMY);
  const std::vector<UINT> ids = Ids(menu.get());
  ASSERT_EQ(ids.size(), std::size_t(before + 3));
  for (int i = 0; i <= before; ++i) EXPECT_EQ(ids[std::size_t(i)], EDITORS_FIRST + UINT(i));
  EXPECT_EQ(Shown(menu.get())[before]->text().toStdString(), "Retoucher");
  EXPECT_EQ(ids[ids.size() - 2], 0u);
  EXPECT_EQ(ids.back(), CONFIGURE_EDITORS);
}

TEST_F(OrganiseCommands, PlugInHelpListsOneSubmenuPerLoadedKindCappedToItsRange) {
  Open();
  browser->SetPlugInHelpNamesForTesting([](int kind) {
    std::vector<std::string> names;
    const int count = kind == plugins::kDecoder ? 40 : kind == plugins::kArchive ? 2 : 0;
    for (int i = 0; i < count; ++i) names.push_back("Plug-in " + std::to_string(i));
    return names;
  });
  std::unique_ptr<QMenu> help = Popup(PI_HELP);
  std::vector<QMenu*> submenus;
  for (QAction* action : help->actions())
    if (action->menu()) submenus.push_back(action->menu());
  ASSERT_EQ(submenus.size(), 2u);  // decoders and archives; no kind without plug-ins
  // The decoders' title is their own, not the encoders'.
  EXPECT_EQ(submenus[0]->title().toStdString(), "圖像解碼器");
  EXPECT_NE(submenus[0]->title().toStdString(), resources::LoadString(709));
  EXPECT_EQ(submenus[1]->title().toStdString(), resources::LoadString(713));

  // Opening a submenu lists its plug-ins; 40 decoders stop at their range's 32 ids.
  browser->OnShowPopupMenu(submenus[0]);
  const std::vector<UINT> decoders = Ids(submenus[0]);
  ASSERT_EQ(decoders.size(), 32u);
  EXPECT_EQ(decoders.front(), 2679u);
  EXPECT_EQ(decoders.back(), 2710u);  // the encoders' range starts at 2711
  browser->OnShowPopupMenu(submenus[1]);
  EXPECT_EQ(Ids(submenus[1]), (std::vector<UINT>{2821, 2822}));
}

TEST_F(OrganiseCommands, TheToolBarMenuOffersCustomizeOnlyForAPointInsideTheWindow) {
  Open();
  const QPoint inside = browser->frameGeometry().center();
  const QPoint outside = browser->frameGeometry().bottomRight() + QPoint(50, 50);
  std::unique_ptr<QMenu> menu = browser->MakeToolBarContextMenu(inside);
  ASSERT_TRUE(menu);
  std::vector<UINT> ids = Ids(menu.get());
  EXPECT_EQ(ids.front(), 2000u);
  EXPECT_EQ(ids.back(), VIEW_CUSTOMIZE);
  ids = Ids(browser->MakeToolBarContextMenu(outside).get());
  EXPECT_EQ(ids.back(), 2002u);  // Properties; no separator, no Customize
}

// ---------------------------------------------------------------- selective browsing

TEST_F(OrganiseCommands, SelectiveBrowsingAndItsScopeBitsFollowTheCommands) {
  Open();
  CViewFilter* filter = browser->GetViewFilter();
  EXPECT_EQ(State(SELECTIVE_BROWSING).GetCheck(), 0);
  ASSERT_TRUE(Run(SELECTIVE_BROWSING));
  EXPECT_TRUE(filter->IsSelectiveMode());
  EXPECT_EQ(State(SELECTIVE_BROWSING).GetCheck(), 1);
  for (UINT id : {SBPANE_FOLDER_INSCOPE, SBPANE_ORGANIZE_INSCOPE, SBPANE_CALENDAR_INSCOPE}) {
    SCOPED_TRACE(id);
    const int before = State(id).GetCheck();
    ASSERT_TRUE(Run(id));
    EXPECT_EQ(State(id).GetCheck(), 1 - before);
  }
  // Without a node of the scope tree the remove commands leave the scope alone.
  const unsigned mode = filter->GetMode();
  EXPECT_TRUE(Run(SBPANE_FOLDER_CLEAR));
  EXPECT_EQ(filter->GetMode(), mode);
  ASSERT_TRUE(Run(SELECTIVE_BROWSING));
  EXPECT_FALSE(filter->IsSelectiveMode());
}

catalog::CCalendarDateRange Month(WORD year, WORD month, WORD lastDay) {
  SYSTEMTIME from{year, month, 0, 1, 0, 0, 0, 0}, to{year, month, 0, lastDay, 23, 59, 59, 0};
  catalog::CCalendarDateRange range;
  range.start.FromSystemTime(from);
  range.end.FromSystemTime(to);
  return range;
}

TEST_F(OrganiseCommands, TheCalendarRangesLeaveTheScopeOneByOneAndAllAtOnce) {
  Open();
  browser->ShowPane(browser->GetCalendarBar(), true, false, false);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetCalendarBar()->GetCalendar() != nullptr; }));
  const catalog::CCalendarDateRange may = Month(2024, 5, 31), june = Month(2024, 6, 30);
  browser->BrowseCalendarRanges({may, june}, 0);
  ASSERT_EQ(browser->GetScopeDateRangeCount(), 2);

  // The scope tree's node names the range; a node of another kind removes nothing.
  SelectiveContextNode node;
  node.kind = ITEM_FOLDER;
  node.range = may;
  browser->SetSelectiveContextSource([&] { return node; });
  ASSERT_TRUE(Run(SBPANE_CALENDAR_CLEAR));
  EXPECT_EQ(browser->GetScopeDateRangeCount(), 2);
  node.kind = ITEM_CALENDAR;
  ASSERT_TRUE(Run(SBPANE_CALENDAR_CLEAR));
  ASSERT_TRUE(PumpUntil([&] { return browser->GetScopeDateRangeCount() == 1; }));
  std::vector<catalog::CCalendarDateRange> left;
  browser->GetScope(nullptr, nullptr, &left);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].GetStart().Value(), june.GetStart().Value());

  // Clear all: the event the command sends makes the Calendar pane drop every range.
  ASSERT_TRUE(State(SBPANE_CALENDAR_CLEARALL).IsEnabled());
  ASSERT_TRUE(Run(SBPANE_CALENDAR_CLEARALL));
  EXPECT_TRUE(PumpUntil([&] { return browser->GetScopeDateRangeCount() == 0; }));
  EXPECT_FALSE(State(SBPANE_CALENDAR_CLEARALL).IsEnabled());
}

// ---------------------------------------------------------------- the image basket

TEST_F(OrganiseCommands, TheBasketCommandsAddRemoveAndClearThroughTheMenu) {
  Open();
  Select({"b.jpg", "c.jpg", "a.wav"});
  ASSERT_TRUE(State(EDIT_ADDTOIMAGEBASKET).IsEnabled());
  ASSERT_TRUE(Run(EDIT_ADDTOIMAGEBASKET));
  CImageBasket* basket = browser->GetImageBasketBar()->GetBasket();
  ASSERT_TRUE(PumpUntil([&] { return basket && basket->IsCreated(); }));
  // Only the pictures go in; the pane shows.
  EXPECT_EQ(basket->GetItemCount(true), 2);
  EXPECT_TRUE(browser->GetImageBasketBar()->IsPaneVisible());
  FocusList();
  Select({"b.jpg", "c.jpg"});
  EXPECT_FALSE(State(EDIT_ADDTOIMAGEBASKET).IsEnabled());  // all of them are in it already

  // Removing works on the basket's own selection while it has the focus.
  EXPECT_FALSE(State(IMAGEBASKET_REMOVE).IsEnabled());
  basket->GetList()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return basket->GetList()->hasFocus(); }));
  basket->SelectItemsById({basket->GetItem(0)->GetSerial()});
  ASSERT_TRUE(Run(IMAGEBASKET_REMOVE));
  EXPECT_EQ(basket->GetItemCount(true), 1);
  ASSERT_TRUE(Run(EDIT_CLEAR_IMAGEBASKET));
  EXPECT_EQ(basket->GetItemCount(true), 0);
  EXPECT_FALSE(State(EDIT_CLEAR_IMAGEBASKET).IsEnabled());
}

// With the focus in the basket the selection commands change the basket's list, and the
// file list keeps its own selection.
TEST_F(OrganiseCommands, TheSelectCommandsActOnTheBasketWhileItHasTheFocus) {
  Open();
  Item("b.jpg")->SetRating(3, 1);
  Select({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_TRUE(Run(EDIT_ADDTOIMAGEBASKET));
  CImageBasket* basket = browser->GetImageBasketBar()->GetBasket();
  ASSERT_TRUE(PumpUntil([&] { return basket && basket->IsCreated(); }));
  ASSERT_EQ(basket->GetItemCount(true), 3);
  FocusList();
  Select({"d.jpg"});
  const std::vector<std::int32_t> listSelection = List()->GetSelectedSerials();
  basket->GetList()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return basket->GetList()->hasFocus(); }));
  ASSERT_EQ(browser->GetFocusedPane(), kPaneImageBasket);
  const auto selected = [&] {
    std::set<std::string> names;
    for (std::int32_t serial : basket->GetSelectedSerials())
      for (int i = 0; i < basket->GetItemCount(true); ++i)
        if (basket->GetItem(i)->GetSerial() == serial) names.insert(basket->GetItem(i)->GetName());
    return names;
  };
  using Names = std::set<std::string>;
  const Names all{"a.jpg", "b.jpg", "c.jpg"};
  const struct {
    UINT id;
    Names expected;
  } steps[] = {{EDIT_SELECTNONE, {}},
               {EDIT_SELECTALL, all},
               {EDIT_SELECTNONE, {}},
               {EDIT_INVERT_SELECTION, all},
               {EDIT_SELECT_RATING_ONE + 2, {"b.jpg"}},
               {EDIT_SELECTALLIMAGES, all},
               {EDIT_SELECT_RATING_ZERO, {"a.jpg", "c.jpg"}},
               {EDIT_SELECTALLFILES, all}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    ASSERT_TRUE(Run(step.id));
    EXPECT_EQ(selected(), step.expected);
    EXPECT_EQ(List()->GetSelectedSerials(), listSelection) << "the file list keeps its own";
  }
}

// ---------------------------------------------------------------- image audio

TEST_F(OrganiseCommands, AnAnnotationPlaysStopsAndTogglesWithTheKey) {
  Open();
  Select({"a.jpg"});
  const DirEntryRefCountPtr item = Item("a.jpg");
  ASSERT_TRUE(State(IMAGEAUDIO_PLAY).IsEnabled());
  EXPECT_FALSE(State(IMAGEAUDIO_STOP).IsEnabled());
  ASSERT_TRUE(Run(IMAGEAUDIO_PLAY));
  // The annotation was copied to the window's own temporary sound file and played from it.
  ASSERT_EQ(sound.started.size(), 1u);
  EXPECT_EQ(sound.started[0], browser->GetAudioFileName());
  EXPECT_EQ(fs::file_size(browser->GetAudioFileName()), fs::file_size(folder / "a.wav"));
  EXPECT_EQ(browser->GetPlayingAudioItemId(), DWORD(item->GetSerial()));
  EXPECT_TRUE(State(IMAGEAUDIO_STOP).IsEnabled());

  // The backquote key toggles: the item playing stops.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_QuoteLeft);
  QApplication::processEvents();
  EXPECT_FALSE(browser->GetAudioPlayer()->IsPlaying());
  EXPECT_EQ(browser->GetPlayingAudioItemId(), 0u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_QuoteLeft);
  QApplication::processEvents();
  EXPECT_EQ(sound.started.size(), 2u);
  EXPECT_TRUE(browser->GetAudioPlayer()->IsPlaying());

  // Play on an item without an annotation stops what plays.
  Select({"b.jpg"});
  EXPECT_FALSE(State(IMAGEAUDIO_PLAY).IsEnabled());
  ui::RouteCmdMsg(browser.get(), IMAGEAUDIO_PLAY, ui::CN_COMMAND, nullptr);
  EXPECT_FALSE(browser->GetAudioPlayer()->IsPlaying());
}

// A click on a thumbnail's audio overlay toggles that picture's annotation, wherever the focus
// is; Remove takes the annotation away after asking, and the list drops its sound file.
TEST_F(OrganiseCommands, TheAudioOverlayTogglesItsPictureAndRemoveAsksFirst) {
  options.GetFileListOptions().Access()->listStyle = 0;  // thumbnails, with their overlays
  {
    auto thumbs = options.GetThumbnailOptions();
    for (int k = 0; k < app::CThumbnailOptions::kOverlayCount; ++k)
      thumbs.Access()->SetOverlayShown(k, k == 2 ? 1 : 0);  // the audio overlay alone
  }
  Open();
  const DirEntryRefCountPtr a = Item("a.jpg");
  int index = -1;
  for (int i = 0; i < List()->GetItemCount(true); ++i)
    if (List()->GetItem(i) == a) index = i;
  ASSERT_GE(index, 0);
  int slot = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int s = 0; s < CFileListController::kSlotCount; ++s)
          if (List()->DrawnOverlayKind(index, s) == 2) slot = s;
        return slot >= 0;
      },
      20000));
  // The overlays of selected items answer clicks; the focus is on another picture, which has
  // no annotation.
  Select({"b.jpg", "a.jpg"});
  CFileListCtrl* control = List()->GetList();
  control->EnsureVisible(index, false);
  const RECT cell = control->GetThumbCellRect(index);
  const RECT area = control->GetTextAreaRect();
  const RECT r = List()->GetOverlaySlots()[std::size_t(slot)].rect;
  const QPoint at(cell.left + area.left + (r.left + r.right) / 2,
                  cell.top + area.top + (r.top + r.bottom) / 2);

  QTest::mouseClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(sound.started.size(), 1u);
  EXPECT_EQ(fs::file_size(browser->GetAudioFileName()), fs::file_size(folder / "a.wav"));
  EXPECT_EQ(browser->GetPlayingAudioItemId(), DWORD(a->GetSerial()));
  QTest::mouseClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_FALSE(browser->GetAudioPlayer()->IsPlaying());
  EXPECT_EQ(sound.started.size(), 1u);

  // Remove, answered No and then Yes.
  Select({"a.jpg"});
  ASSERT_TRUE(State(IMAGEAUDIO_DELETE).IsEnabled());
  int answer = ui::IDNO;
  std::vector<std::string> asked;
  const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& request) {
    asked.push_back(request.text);
    return answer;
  });
  ASSERT_TRUE(Run(IMAGEAUDIO_DELETE));
  EXPECT_TRUE(fs::exists(folder / "a.wav"));
  answer = ui::IDYES;
  ASSERT_TRUE(Run(IMAGEAUDIO_DELETE));
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(asked, std::vector<std::string>(2, resources::LoadString(1299)));
  EXPECT_FALSE(fs::exists(folder / "a.wav"));
  EXPECT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 5; }, 10000))
      << "the sound file leaves the list";
  EXPECT_FALSE(State(IMAGEAUDIO_DELETE).IsEnabled());
}

TEST_F(OrganiseCommands, AnAnnotationTheOutputCannotPlayIsReportedAndNotRemembered) {
  Open();
  Select({"a.jpg"});
  sound.refuseWith = 263;
  boxes.clear();
  ASSERT_TRUE(Run(IMAGEAUDIO_PLAY));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "錯誤 263: 此音效無法播放。");
  EXPECT_FALSE(browser->GetAudioPlayer()->IsPlaying());
  EXPECT_EQ(browser->GetPlayingAudioItemId(), 0u);
  // A system without a player plays nothing and says nothing.
  sound.refuseWith = plugins::AudioOutput::kUnavailable;
  boxes.clear();
  Run(IMAGEAUDIO_PLAY);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(browser->GetAudioPlayer()->IsPlaying());
}

}  // namespace
