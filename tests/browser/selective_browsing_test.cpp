// The selective-browsing pane and its scope tree in the real browser window over a real
// catalog: pictures in several folders with EXIF dates written by exiv2, ratings and a
// category in the catalog. A scope of two folders, a category, a rating and a date range
// set through the window shows the pane at the list's left with the sections' entries and
// counts; clicks select the entries' items; the tree's menu removes entries from the scope;
// the auto-hide slides are stepped by the test; the splitter's width is kept; a scope
// folder gone from disk is shown and the others still follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/file_list_area.h"
#include "browser/nav_bars.h"
#include "browser/selective/scope_range_label.h"
#include "browser/selective/selective_browsing_pane.h"
#include "browser/selective/selective_browsing_tree.h"
#include "browser/viewfilter/history_item.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/registry/reg_key.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/folder_tree.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "trees/tree_selector.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using Tree = CSelectiveBrowsingTree;

void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

catalog::CCalendarDateRange Range(WORD y1, WORD m1, WORD d1, WORD h1, WORD y2, WORD m2, WORD d2,
                                  WORD h2) {
  SYSTEMTIME from{y1, m1, 0, d1, h1, 0, 0, 0}, to{y2, m2, 0, d2, h2, 59, 59, 0};
  catalog::CCalendarDateRange range;
  range.start.FromSystemTime(from);
  range.end.FromSystemTime(to);
  return range;
}

// ---------------------------------------------------------------- range labels

TEST(SelectiveRangeLabel, IsAsBriefAsTheEndsAllow) {
  const struct {
    catalog::CCalendarDateRange range;
    bool use24;
    const char* label;
  } cases[] = {
      {Range(2004, 1, 1, 0, 2004, 12, 31, 23), false, "2004"},
      {Range(2003, 1, 1, 0, 2004, 12, 31, 23), false, "2003 - 2004"},
      {Range(2004, 9, 1, 0, 2004, 9, 30, 23), false, "2004/09"},
      {Range(2004, 2, 1, 0, 2004, 2, 29, 23), false, "2004/02"},  // leap year
      {Range(2003, 2, 1, 0, 2003, 2, 28, 23), false, "2003/02"},
      {Range(2004, 2, 1, 0, 2004, 2, 28, 23), false, "2004/02/01 - 2004/02/28"},
      {Range(2004, 9, 1, 0, 2004, 11, 30, 23), false, "2004/09 - 2004/11"},
      {Range(2004, 9, 5, 0, 2004, 9, 6, 23), false, "2004/09/05 - 2004/09/06"},
      {Range(2004, 9, 5, 0, 2004, 9, 5, 23), false, "2004/09/05"},
      {Range(2004, 9, 5, 8, 2004, 9, 5, 8), false, "2004/09/05 8:00 AM"},
      {Range(2004, 9, 5, 0, 2004, 9, 5, 0), false, "2004/09/05 12:00 AM"},
      {Range(2004, 9, 5, 14, 2004, 9, 5, 14), true, "2004/09/05 14:00"},
      {Range(2004, 9, 5, 8, 2004, 9, 5, 9), true, "2004/09/05 08:00 - 2004/09/05 09:59"},
      {Range(2004, 9, 5, 8, 2004, 9, 5, 13), false, "2004/09/05 8:00 AM - 2004/09/05 1:59 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FormatScopeRangeLabel(c.range, c.use24), c.label);
  }
}

// ---------------------------------------------------------------- the window

const std::set<std::string> kAll = {"a1.jpg",      "a2.jpg",    "b1.jpg",   "garden.jpg",
                                    "starred.jpg", "dated.jpg", "plain.jpg"};

class SelectiveBrowsing : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    ForgetOwnSettings();
    OpenCatalog();
    root = picora::test::MakeTempDir("selective");
    for (const char* folder : {"Alpha", "Beta", "Other"}) fs::create_directories(root / folder);
    Picture("Alpha/a1.jpg", "2004:09:05 10:00:00");
    Picture("Alpha/a2.jpg", "2001:01:01 10:00:00");
    Picture("Beta/b1.jpg", "2001:01:01 10:00:00");
    Picture("Other/garden.jpg", "2001:01:01 10:00:00");
    Picture("Other/starred.jpg", "2001:01:01 10:00:00");
    Picture("Other/dated.jpg", "2004:09:06 12:00:00");
    Picture("Other/plain.jpg", "2001:01:01 10:00:00");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;  // details: one row per item
  }
  void TearDown() override {
    CloseWindow(browser);
    ForgetOwnSettings();
    BrowserWindowFixture::TearDown();
  }
  void ForgetOwnSettings() {
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, options.GetKeyPath().c_str());
  }
  void Picture(const std::string& name, const std::string& date) {
    const fs::path path = root / name;
    Tool("convert -size 48x36 xc:'#3070c0' " + Quoted(path));
    Tool("exiv2 -q -M'set Exif.Photo.DateTimeOriginal Ascii " + date + "' " + Quoted(path));
  }
  void Open() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
  }
  // Opens the window on the Other folder, where a picture gets the category and another
  // the rating.
  void OpenWithCatalogFacts() {
    CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
    gardenNode = model->CreateNode(nullptr, "Garden", 0);
    ASSERT_TRUE(gardenNode);
    Open();
    Browse(root / "Other", 4);
    ASSERT_TRUE(model->AddItemsToCategory(gardenNode, {Item("garden.jpg")}));
    Select({"starred.jpg"});
    ASSERT_TRUE(ui::ExecuteCommand(List()->GetList(), RATING_ZERO + 5));
    ASSERT_EQ(int(hub->GetItem((root / "Other/starred.jpg").string())->GetRating(2)), 5);
    // The folders in the scope are catalogued as a browse of them catalogues them.
    Browse(root / "Alpha", 2);
    Browse(root / "Beta", 1);
  }
  void Browse(const fs::path& folder, int count) {
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil(
        [&] {
          return List()->GetItemCount(true) == count && Item(*Names().begin()) &&
                 fs::path(List()->GetItem(0)->GetPath()).parent_path() == folder;
        },
        20000));
  }
  CFileListController* List() { return browser->GetFileListController(); }
  CSelectiveBrowsingPane* Pane() { return browser->GetSelectivePane(); }
  Tree* ScopeTree() { return Pane()->GetTree(); }
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    return {};
  }
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      names.insert(List()->GetItem(i)->GetName());
    return names;
  }
  std::set<std::string> Selected() {
    CDirRefTable items;
    List()->GetSelection(items);
    std::set<std::string> names;
    for (const auto& item : items) names.insert(item->GetName());
    return names;
  }
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (const std::string& name : names) serials.push_back(Item(name)->GetSerial());
    List()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  DirEntryRefCountPtr FolderItem(const std::string& name) {
    return hub->GetItem((root / name).string());
  }
  CHistoryItem FullScope() {
    CHistoryItem scope;
    scope.folders = {FolderItem("Alpha"), FolderItem("Beta"), FolderItem("Other")};
    scope.categoryFlags = CViewFilter::kCategoryRatings;
    scope.categoryIds = {CCategoryTreeNode::GetCategory(gardenNode)->GetCategoryID()};
    scope.ratings = {5};
    scope.dateRanges = {Range(2004, 9, 5, 0, 2004, 9, 6, 23)};
    // The folders' part is in force; the other sections show what they hold, dimmed.
    scope.mode = CViewFilter::kModeSelective | CViewFilter::kModeFolders;
    return scope;
  }
  void SetScope(const CHistoryItem& scope, const std::set<std::string>& listed) {
    browser->SetSelectiveScope(scope);
    ASSERT_TRUE(PumpUntil([&] { return Names() == listed; }, 20000))
        << "listed: " << ::testing::PrintToString(Names());
  }
  // The entry row of the tree under `parent` whose text is `text`.
  QModelIndex Entry(const QModelIndex& parent, const std::string& text) {
    const QAbstractItemModel* model = ScopeTree()->model();
    for (int i = 0; i < model->rowCount(parent); ++i) {
      const QModelIndex child = model->index(i, 0, parent);
      if (child.data().toString().toStdString() == text) return child;
    }
    ADD_FAILURE() << text << " is not in the tree";
    return {};
  }
  void Click(const QModelIndex& index) {
    ScopeTree()->scrollTo(index);
    QTest::mouseClick(ScopeTree()->viewport(), Qt::LeftButton, {},
                      ScopeTree()->visualRect(index).center() + QPoint(20, 0));
    QApplication::processEvents();
  }
  // A right click on the row choosing `command` from the pop-up; `whileOpen` runs while the
  // menu is open.
  void RightClickChoose(const QModelIndex& index, UINT command,
                        const std::function<void()>& whileOpen = {}) {
    ScopeTree()->scrollTo(index);
    std::vector<UINT> offered;
    const auto previous = ui::SetPopupMenuHook([&](QMenu* menu) {
      for (QAction* action : menu->actions()) offered.push_back(ui::CommandOf(action));
      if (whileOpen) whileOpen();
      return command;
    });
    QTest::mouseClick(ScopeTree()->viewport(), Qt::RightButton, {},
                      ScopeTree()->visualRect(index).center() + QPoint(20, 0));
    ui::SetPopupMenuHook(previous);
    EXPECT_NE(std::find(offered.begin(), offered.end(), command), offered.end());
    QApplication::processEvents();
  }
  std::string Word(UINT id) { return resources::LoadString(id); }
  static catalog::CCalendarDateRange TodayRange() {
    catalog::DBDateTime clock;
    clock.SetToNow();
    const SYSTEMTIME now = clock.ToSystemTime();
    return Range(now.wYear, now.wMonth, now.wDay, 0, now.wYear, now.wMonth, now.wDay, 23);
  }
  static std::string TodayLabel() { return FormatScopeRangeLabel(TodayRange(), false); }
  int PaneWidthNow() { return Pane()->width(); }

  app::COptions options{"Software\\PicoraTest\\SelectiveBrowsing"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root;
  CCategoryTreeNode* gardenNode = nullptr;
};

TEST_F(SelectiveBrowsing, AScopeShowsThePaneItsSectionsAndTheUnionInTheList) {
  OpenWithCatalogFacts();
  // Before any scope: hidden, and three empty headers.
  EXPECT_FALSE(Pane()->isVisible());
  EXPECT_EQ(ScopeTree()->GetHeaderText(Tree::ROOT_ORGANIZE), Word(795) + " [0]");
  EXPECT_EQ(ScopeTree()->GetHeaderText(Tree::ROOT_CALENDAR), Word(787) + " [0]");

  SetScope(FullScope(), kAll);
  CViewFilter* filter = browser->GetViewFilter();
  ASSERT_TRUE(filter->IsSelectiveMode());
  // The pane stands at the list's left, docked at its width; the list starts after it.
  ASSERT_TRUE(Pane()->isVisible());
  CWrapperWnd* area = browser->GetFileListArea();
  const QPoint paneLeft = Pane()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(paneLeft.x(), area->mapToGlobal(area->GetInnerRect().topLeft()).x());
  EXPECT_EQ(PaneWidthNow(), CSelectiveBrowsingPane::kMinWidth);
  EXPECT_EQ(List()->GetList()->mapToGlobal(QPoint(0, 0)).x(), paneLeft.x() + PaneWidthNow());
  EXPECT_EQ(ui::FindControl(browser.get(), CSelectiveBrowsingPane::kId), Pane());

  // The sections hold the entries, with their counts in the headers.
  Tree* tree = ScopeTree();
  EXPECT_EQ(tree->GetHeaderText(Tree::ROOT_FOLDER), Word(815) + " [3]");
  EXPECT_EQ(tree->GetHeaderText(Tree::ROOT_ORGANIZE), Word(825) + " [2]");
  EXPECT_EQ(tree->GetHeaderText(Tree::ROOT_CALENDAR), Word(787) + " [1]");
  EXPECT_EQ(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_FOLDER)),
            (std::vector<std::string>{"Alpha", "Beta", "Other"}));
  EXPECT_EQ(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_ORGANIZE)),
            (std::vector<std::string>{"[1] " + Word(797), "[1] " + Word(786)}));
  EXPECT_EQ(tree->GetEntryTexts(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY)),
            (std::vector<std::string>{"Garden"}));
  EXPECT_EQ(tree->GetEntryTexts(tree->GetGroupIndex(Tree::ITEM_GROUP_RATING)),
            (std::vector<std::string>{"五級"}));
  EXPECT_EQ(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_CALENDAR)),
            (std::vector<std::string>{"2004/09/05 - 2004/09/06"}));
  // Rows take whole multiples of the item height: three for a header, one for a group of
  // one entry, two for a group of more.
  EXPECT_EQ(tree->visualRect(tree->GetRootIndex(Tree::ROOT_FOLDER)).height(),
            3 * Tree::kItemHeight);
  EXPECT_EQ(tree->visualRect(tree->GetGroupIndex(Tree::ITEM_GROUP_RATING)).height(),
            Tree::kItemHeight);
  EXPECT_EQ(tree->visualRect(Entry(tree->GetRootIndex(Tree::ROOT_FOLDER), "Beta")).height(),
            Tree::kItemHeight);
  // Only the folders' part is in force: the other sections are dimmed until their bits are
  // set through the headers' menus.
  EXPECT_TRUE(tree->IsSectionLit(Tree::ROOT_FOLDER));
  EXPECT_FALSE(tree->IsSectionLit(Tree::ITEM_CATEGORY));
  EXPECT_FALSE(tree->IsSectionLit(Tree::ROOT_CALENDAR));
  // The strip says what the scope is.
  EXPECT_EQ(filter->GetStrip()->GetText(), filter->GetScopeText());
  EXPECT_NE(filter->GetStrip()->GetText().find("Alpha"), std::string::npos);

  const auto choose = [&](int root, UINT command) {
    const QRect area = tree->GetRootMenuArea(tree->GetRootIndex(root));
    const auto previous = ui::SetPopupMenuHook([&](QMenu*) { return command; });
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, area.center());
    ui::SetPopupMenuHook(previous);
  };
  choose(Tree::ROOT_CALENDAR, SBPANE_CALENDAR_INSCOPE);
  EXPECT_TRUE(filter->IsMode(CViewFilter::kModeCalendar));
  EXPECT_TRUE(tree->IsSectionLit(Tree::ITEM_CALENDAR));
  choose(Tree::ROOT_FOLDER, SBPANE_FOLDER_INSCOPE);
  EXPECT_FALSE(tree->IsSectionLit(Tree::ITEM_FOLDER));
}

// A click on a pane's easy-select strip beside a row, as the user ticks it.
void StripClick(CTreeCtrlSelector* strip, ui::TreeCtrl* tree, ui::HTREEITEM item) {
  tree->scrollToItem(item);
  QApplication::processEvents();
  const QPoint centre = tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier,
                    QPoint(strip->width() / 2, strip->mapFromGlobal(centre).y()));
  QApplication::processEvents();
}

TEST_F(SelectiveBrowsing, TheKeyAndThePanesStripsFillTheScopeTree) {
  OpenWithCatalogFacts();
  Browse(root / "Alpha", 2);
  browser->ShowPane(browser->GetFolderBar(), true, false, false);
  // Ctrl+Shift+L turns selective browsing on: the pane shows with the folder browsed.
  QTest::keyClick(browser.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetViewFilter()->IsSelectiveMode(); }));
  EXPECT_TRUE(PumpUntil([&] { return Pane()->isVisible(); }));
  Tree* tree = ScopeTree();
  const auto folders = [&] { return tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_FOLDER)); };
  EXPECT_TRUE(PumpUntil([&] { return folders() == std::vector<std::string>{"Alpha"}; }));

  // Ticking Beta on the Folders pane's strip adds it to the scope and to the tree.
  CFolderTreeMain& folderPane = browser->GetFolderBar()->GetTreeMain();
  CFolderTreeCtrl* folderTree = folderPane.GetTree();
  ui::HTREEITEM beta = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    const auto node = hub->GetFolderTree()->FindNode(FolderItem("Beta"));
    beta = node ? folderTree->ItemOfNodeId(node) : nullptr;
    return beta != nullptr;
  }));
  StripClick(folderPane.GetSelector(), folderTree, beta);
  EXPECT_TRUE(PumpUntil([&] {
    return folders() == std::vector<std::string>{"Alpha", "Beta"};
  })) << ::testing::PrintToString(folders());
  EXPECT_EQ(tree->GetHeaderText(Tree::ROOT_FOLDER), Word(815) + " [2]");
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Names() == std::set<std::string>{"a1.jpg", "a2.jpg", "b1.jpg"};
      },
      20000))
      << ::testing::PrintToString(Names());

  // Removing Beta from the scope through the tree's menu unticks it in the Folders pane too:
  // the next folder ticked there does not bring it back.
  RightClickChoose(Entry(tree->GetRootIndex(Tree::ROOT_FOLDER), "Beta"), SBPANE_FOLDER_CLEAR);
  EXPECT_TRUE(PumpUntil([&] { return folders() == std::vector<std::string>{"Alpha"}; }))
      << ::testing::PrintToString(folders());
  EXPECT_FALSE(folderTree->IsItemSelected(beta));
  ui::HTREEITEM other = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    const auto node = hub->GetFolderTree()->FindNode(FolderItem("Other"));
    other = node ? folderTree->ItemOfNodeId(node) : nullptr;
    return other != nullptr;
  }));
  StripClick(folderPane.GetSelector(), folderTree, other);
  EXPECT_TRUE(PumpUntil([&] {
    return folders() == std::vector<std::string>{"Alpha", "Other"};
  })) << ::testing::PrintToString(folders());
  // Clear all unticks every folder of the pane.
  const auto previous = ui::SetPopupMenuHook([&](QMenu*) { return SBPANE_FOLDER_CLEARALL; });
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->GetRootMenuArea(tree->GetRootIndex(Tree::ROOT_FOLDER)).center());
  ui::SetPopupMenuHook(previous);
  EXPECT_TRUE(PumpUntil([&] { return folders().empty(); }));
  EXPECT_EQ(folderTree->GetSelectionCount(), 0);
  StripClick(folderPane.GetSelector(), folderTree, beta);
  EXPECT_TRUE(PumpUntil([&] { return folders() == std::vector<std::string>{"Beta"}; }))
      << ::testing::PrintToString(folders());

  // Ticking a category on the Categories pane's strip puts it in the organise section.
  browser->ShowPane(browser->GetCategoryBar(), true, false, false);
  CCategoryTreeMain& categoryPane = browser->GetCategoryBar()->GetTreeMain();
  ui::HTREEITEM garden = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    CCategoryTreeCtrl* categories = categoryPane.GetTree();
    garden = categories ? categories->ItemOfCategoryNode(gardenNode) : nullptr;
    return garden != nullptr;
  }));
  StripClick(categoryPane.GetSelector(), categoryPane.GetTree(), garden);
  EXPECT_TRUE(PumpUntil([&] { return tree->GetCategoryCount() == 1; }));
  EXPECT_EQ(tree->GetEntryTexts(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY)),
            (std::vector<std::string>{"Garden"}));
}

TEST_F(SelectiveBrowsing, AClickOnAnEntrySelectsItsItemsAndEmptySpaceSelectsNone) {
  // The calendar goes by the files' creation dates, all of them today.
  {
    auto calendar = options.GetCalendarViewOptions().Access();
    calendar->groupName = 1;
    calendar->tagName = 11;
  }
  OpenWithCatalogFacts();
  // A subcategory's pictures belong to its parent's entry, as the options include them.
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* roses = model->CreateNode(gardenNode, "Roses", 0);
  ASSERT_TRUE(roses);
  ASSERT_TRUE(model->AddItemsToCategory(roses, {hub->GetItem((root / "Alpha/a1.jpg").string())}));
  CHistoryItem scope = FullScope();
  scope.categoryFlags |= CViewFilter::kCategoryImageWell | CViewFilter::kCategoryUncategorized;
  scope.dateRanges.push_back(TodayRange());
  SetScope(scope, kAll);
  Tree* tree = ScopeTree();
  Click(Entry(tree->GetRootIndex(Tree::ROOT_FOLDER), "Alpha"));
  EXPECT_EQ(Selected(), (std::set<std::string>{"a1.jpg", "a2.jpg"}));
  int kind = Tree::kNoKind;
  EXPECT_NE(tree->GetContextNode(&kind), nullptr);
  EXPECT_EQ(kind, Tree::ITEM_FOLDER);

  Click(Entry(tree->GetGroupIndex(Tree::ITEM_GROUP_RATING), "五級"));
  EXPECT_EQ(Selected(), (std::set<std::string>{"starred.jpg"}));
  Click(Entry(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY), "Garden"));
  EXPECT_EQ(Selected(), (std::set<std::string>{"garden.jpg", "a1.jpg"}));
  options.GetCategoryTreeOptions().Access()->includeSubCategories = 0;
  Click(Entry(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY), "Garden"));
  EXPECT_EQ(Selected(), (std::set<std::string>{"garden.jpg"}));
  // The image well's row selects the pictures, the uncategorized row those without a category.
  Click(Entry(tree->GetRootIndex(Tree::ROOT_ORGANIZE), Word(1398)));
  EXPECT_EQ(Selected(), kAll);
  Click(Entry(tree->GetRootIndex(Tree::ROOT_ORGANIZE), Word(1399)));
  EXPECT_EQ(Selected(),
            (std::set<std::string>{"a2.jpg", "b1.jpg", "starred.jpg", "dated.jpg", "plain.jpg"}));
  // The calendar's date is the items' creation date in the catalog: today's range holds
  // every picture, the range in 2004 none.
  const QModelIndex old = Entry(tree->GetRootIndex(Tree::ROOT_CALENDAR), "2004/09/05 - 2004/09/06");
  Click(old);
  EXPECT_TRUE(Selected().empty());
  EXPECT_NE(tree->GetContextRecord(), nullptr);
  EXPECT_EQ(tree->GetContextRecord()->kind, Tree::ITEM_CALENDAR);
  const QModelIndex today = Entry(tree->GetRootIndex(Tree::ROOT_CALENDAR), TodayLabel());
  Click(today);
  EXPECT_EQ(Selected(), kAll);
  // A tenth of a second later the list has the focus.
  EXPECT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));

  // Below the last row: nothing is the context any more and nothing stays selected.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    QPoint(30, tree->viewport()->height() - 3));
  EXPECT_TRUE(Selected().empty());
  kind = Tree::kNoKind;
  EXPECT_EQ(tree->GetContextNode(&kind), nullptr);
  EXPECT_EQ(kind, Tree::kNoKind);
}

TEST_F(SelectiveBrowsing, ADateRowSelectsThePicturesOfItsDaysByTheCalendarsDate) {
  // The calendar goes by the EXIF date the pictures were given.
  {
    auto calendar = options.GetCalendarViewOptions().Access();
    calendar->groupName = 8;
    calendar->tagName = 61;
  }
  OpenWithCatalogFacts();
  SetScope(FullScope(), kAll);
  Tree* tree = ScopeTree();
  Click(Entry(tree->GetRootIndex(Tree::ROOT_CALENDAR), "2004/09/05 - 2004/09/06"));
  EXPECT_EQ(Selected(), (std::set<std::string>{"a1.jpg", "dated.jpg"}));
}

TEST_F(SelectiveBrowsing, TheTreesMenuRemovesEntriesAndClearsSections) {
  OpenWithCatalogFacts();
  // Only the organise part is in force: the category is what the list shows, and removing
  // it from the scope takes its picture out of the list.
  CHistoryItem scope = FullScope();
  scope.categoryFlags = 0;
  scope.ratings.clear();
  scope.mode = CViewFilter::kModeSelective | CViewFilter::kModeCategories;
  SetScope(scope, {"garden.jpg"});
  Tree* tree = ScopeTree();
  CViewFilter* filter = browser->GetViewFilter();
  RightClickChoose(Entry(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY), "Garden"), 2455);
  std::vector<CCategory> categories;
  EXPECT_TRUE(PumpUntil([&] {
    filter->GetCategories(categories);
    return categories.empty();
  }));
  EXPECT_EQ(tree->GetCategoryCount(), 0);
  EXPECT_FALSE(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY).isValid());
  EXPECT_TRUE(PumpUntil([&] { return Names().empty(); }, 20000))
      << "listed: " << ::testing::PrintToString(Names());
  SetScope(FullScope(), kAll);

  // Clear all of each section, through the headers' pop-ups.
  const auto clearAll = [&](int root, UINT command) {
    const QRect area = tree->GetRootMenuArea(tree->GetRootIndex(root));
    const auto previous = ui::SetPopupMenuHook([&](QMenu*) { return command; });
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, area.center());
    ui::SetPopupMenuHook(previous);
  };
  clearAll(Tree::ROOT_ORGANIZE, SBPANE_ORGANIZE_CLEARALL);
  ASSERT_TRUE(PumpUntil([&] {
    filter->GetCategories(categories);
    return filter->GetRatings().empty() && categories.empty();
  }));
  EXPECT_EQ(tree->GetOrganizeCount(), 0);
  EXPECT_TRUE(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_ORGANIZE)).empty());
  clearAll(Tree::ROOT_CALENDAR, SBPANE_CALENDAR_CLEARALL);
  ASSERT_TRUE(PumpUntil([&] { return filter->GetDateRangeCount() == 0; }));
  EXPECT_EQ(tree->GetDateRangeCount(), 0);
  EXPECT_TRUE(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_CALENDAR)).empty());
  clearAll(Tree::ROOT_FOLDER, SBPANE_FOLDER_CLEARALL);
  ASSERT_TRUE(PumpUntil([&] { return filter->GetFolderCount() == 0; }));
  EXPECT_EQ(tree->GetFolderCount(), 0);
  EXPECT_TRUE(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_FOLDER)).empty());
  ASSERT_TRUE(PumpUntil([&] { return !Names().count("b1.jpg"); }, 20000));
}

TEST_F(SelectiveBrowsing, AScopeReplacedWhileTheMenuIsOpenLeavesNoNodeBehind) {
  OpenWithCatalogFacts();
  SetScope(FullScope(), kAll);
  Tree* tree = ScopeTree();
  CHistoryItem other = FullScope();
  other.folders = {FolderItem("Beta")};
  other.categoryIds.clear();
  // The category row goes while its menu is open: the command finds no node and the scope
  // stays as the new one says (run under asan this also shows nothing freed is read).
  RightClickChoose(Entry(tree->GetGroupIndex(Tree::ITEM_GRUOP_CATEGORY), "Garden"), 2455,
                   [&] { browser->SetSelectiveScope(other); });
  int kind = Tree::kNoKind;
  EXPECT_EQ(tree->GetContextNode(&kind), nullptr);
  EXPECT_EQ(browser->GetViewFilter()->GetFolderCount(), 1);
  EXPECT_EQ(tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_FOLDER)),
            (std::vector<std::string>{"Beta"}));
}

TEST_F(SelectiveBrowsing, AFolderGoneFromDiskIsShownAndTheFoldersAfterItStillFollow) {
  OpenWithCatalogFacts();
  fs::create_directories(root / "Gone");
  const DirEntryRefCountPtr gone = FolderItem("Gone");
  ASSERT_TRUE(gone);
  fs::remove_all(root / "Gone");
  CHistoryItem scope = FullScope();
  scope.folders = {FolderItem("Alpha"), gone, FolderItem("Beta")};
  browser->SetSelectiveScope(scope);
  Tree* tree = ScopeTree();
  EXPECT_EQ(tree->GetFolderCount(), 3);
  const std::vector<std::string> texts = tree->GetEntryTexts(tree->GetRootIndex(Tree::ROOT_FOLDER));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Beta"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), (root / "Gone").string()), texts.end());
  EXPECT_TRUE(PumpUntil([&] { return Names().count("b1.jpg") == 1; }, 20000));
}

TEST_F(SelectiveBrowsing, TipsNameTheEntryAndAreCutAtACharacterBoundary) {
  OpenWithCatalogFacts();
  // A folder whose long path of three-byte characters overflows the tip's buffer.
  std::string part;
  for (int i = 0; i < 40; ++i) part += "資料";
  const std::string longName = part + "/" + part + "/" + part;
  fs::create_directories(root / longName);
  CHistoryItem scope = FullScope();
  scope.folders = {FolderItem(longName)};
  browser->SetSelectiveScope(scope);
  Tree* tree = ScopeTree();
  const QModelIndex folderRow = tree->model()->index(0, 0, tree->GetRootIndex(Tree::ROOT_FOLDER));
  const std::string tip = tree->GetTipText(folderRow);
  EXPECT_LE(tip.size(), Tree::kTipTextBytes - 1);
  EXPECT_TRUE(QString::fromStdString(tip).toStdString() == tip);  // whole characters only
  EXPECT_EQ(tip.rfind(Word(785) + ": ", 0), 0u);
  const QModelIndex rangeRow = tree->model()->index(0, 0, tree->GetRootIndex(Tree::ROOT_CALENDAR));
  EXPECT_EQ(tree->GetTipText(rangeRow), Word(787) + ": 2004/09/05 - 2004/09/06\r\n\r\n" + Word(22));
  EXPECT_EQ(tree->GetTipText(tree->GetRootIndex(Tree::ROOT_FOLDER)), Word(16));
}

TEST_F(SelectiveBrowsing, AutoHideCollapsesOpensOnHoverClosesAfterLeavingAndDocksMidSlide) {
  OpenWithCatalogFacts();
  SetScope(FullScope(), kAll);
  CSelectiveBrowsingPane* pane = Pane();
  CWrapperWnd* area = browser->GetFileListArea();
  const int areaLeft = area->mapToGlobal(area->GetInnerRect().topLeft()).x();
  const auto listLeft = [&] { return List()->GetList()->mapToGlobal(QPoint(0, 0)).x() - areaLeft; };
  const auto step = [&](UINT timer) {
    EXPECT_TRUE(pane->HasTimer(timer)) << timer;
    pane->OnTimer(timer);
  };

  // The info pane's button switches auto-hide on: the pane slides shut, then the list
  // takes the freed width.
  CSelectiveBrowsingInfoPane* info = pane->GetInfoPane();
  EXPECT_EQ(info->GetButtonIcon(), CSelectiveBrowsingInfoPane::kIconAutoHideOff);
  info->GetButton()->click();
  EXPECT_TRUE(pane->IsAutoHide());
  EXPECT_EQ(info->GetButtonIcon(), CSelectiveBrowsingInfoPane::kIconAutoHideOn);
  EXPECT_EQ(listLeft(), 120);  // not yet
  std::vector<int> widths;
  while (pane->HasTimer(CSelectiveBrowsingPane::kCloseTimer)) {
    pane->OnTimer(CSelectiveBrowsingPane::kCloseTimer);
    widths.push_back(PaneWidthNow());
  }
  EXPECT_EQ(widths, (std::vector<int>{70, 20, 7, 7}));
  EXPECT_TRUE(pane->IsClosed());
  EXPECT_EQ(listLeft(), CSelectiveBrowsingPane::kCollapsedWidth);

  // Resting on the strip arms the hover timer; its tick opens the pane in 50-pixel steps.
  QEnterEvent enter(QPointF(3, 100), QPointF(3, 100), pane->mapToGlobal(QPointF(3, 100)));
  QApplication::sendEvent(pane, &enter);
  step(CSelectiveBrowsingPane::kHoverTimer);
  EXPECT_TRUE(pane->IsOpening());
  widths.clear();
  while (pane->HasTimer(CSelectiveBrowsingPane::kOpenTimer)) {
    pane->OnTimer(CSelectiveBrowsingPane::kOpenTimer);
    widths.push_back(PaneWidthNow());
  }
  EXPECT_EQ(widths, (std::vector<int>{57, 107, 120, 120}));
  EXPECT_TRUE(pane->IsOpen());
  // It covers the list, which stays where it was.
  EXPECT_EQ(listLeft(), CSelectiveBrowsingPane::kCollapsedWidth);
  // While the mouse is over it, the wait does not close it.
  step(CSelectiveBrowsingPane::kWaitTimer);
  EXPECT_TRUE(pane->IsOpen());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(pane, &leave);
  step(CSelectiveBrowsingPane::kWaitTimer);
  EXPECT_TRUE(pane->IsClosing());

  // Auto-hide off in the middle of the closing slide: no tick is left to shrink the docked
  // pane, which is laid out at its width at once.
  step(CSelectiveBrowsingPane::kCloseTimer);
  EXPECT_EQ(PaneWidthNow(), 70);
  info->GetButton()->click();
  EXPECT_FALSE(pane->IsAutoHide());
  for (UINT timer : {1u, 2u, 3u, 4u}) EXPECT_FALSE(pane->HasTimer(timer)) << timer;
  EXPECT_EQ(PaneWidthNow(), 120);
  EXPECT_EQ(listLeft(), 120);

  // A click on the strip of a closed auto-hidden pane opens it at once; so does the
  // selective-browsing command.
  pane->SetAutoHide(true);
  while (pane->HasTimer(CSelectiveBrowsingPane::kCloseTimer))
    pane->OnTimer(CSelectiveBrowsingPane::kCloseTimer);
  QTest::mouseClick(pane, Qt::LeftButton, {}, pane->GetSplitterRect().center());
  EXPECT_TRUE(pane->IsOpening());
  EXPECT_TRUE(pane->HasTimer(CSelectiveBrowsingPane::kOpenTimer));
}

TEST_F(SelectiveBrowsing, TheSplitterKeeps120PixelsFromBothEdgesAndTheWidthIsStored) {
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, options.GetKeyPath().c_str());
    key.SetDWORD(CSelectiveBrowsingPane::kWidthValue, 50);
  }
  OpenWithCatalogFacts();
  EXPECT_EQ(Pane()->GetPaneWidth(), 120);
  SetScope(FullScope(), kAll);
  CSelectiveBrowsingPane* pane = Pane();
  CWrapperWnd* area = browser->GetFileListArea();
  const auto drag = [&](int toAreaX) {
    const QPoint start = pane->GetSplitterRect().center();
    QTest::mousePress(pane, Qt::LeftButton, {}, start);
    EXPECT_TRUE(pane->IsDragging());
    ASSERT_TRUE(pane->GetDragBar());
    const QPoint to = pane->mapFromGlobal(area->mapToGlobal(QPoint(toAreaX, start.y())));
    QMouseEvent move(QEvent::MouseMove, to, pane->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(pane, &move);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, to);
    EXPECT_FALSE(pane->IsDragging());
  };
  // Widths from the pane's left edge, which stands inside the area's frame.
  const int left = area->mapFromGlobal(pane->mapToGlobal(QPoint(0, 0))).x();
  drag(300);
  EXPECT_EQ(pane->GetPaneWidth(), 300 - left);
  EXPECT_EQ(PaneWidthNow(), 300 - left);
  EXPECT_EQ(List()->GetList()->mapToGlobal(QPoint(0, 0)).x(),
            pane->mapToGlobal(QPoint(pane->width(), 0)).x());
  drag(5);
  EXPECT_EQ(pane->GetPaneWidth(), 120);
  drag(area->width() + 400);
  EXPECT_EQ(pane->GetPaneWidth(), area->width() - 120 - left);
  drag(250 + left);
  CloseWindow(browser);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, options.GetKeyPath().c_str());
  EXPECT_EQ(key.GetDWORD(CSelectiveBrowsingPane::kWidthValue, 0), 250u);
  // The next window opens the pane as wide.
  Open();
  EXPECT_EQ(Pane()->GetPaneWidth(), 250);
}

}  // namespace
