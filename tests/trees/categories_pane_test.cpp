// The Categories pane in the real browser window over a real catalog whose categories are made
// through the category manager: its heads and special rows, browsing by category (any or all),
// the rules of the image well and the ratings, browsing once where the keys stop, the markers
// of the selected pictures' categories, and the category commands and dialogs (new, edit,
// move, merge, delete, re-synchronising) against the catalog's own rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/icon_controls.h"
#include "model/category_manager.h"
#include "model/database_session.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/category_dialogs.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "trees/tree_selector.h"
#include "ui/controls/edit.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using HTREEITEM = ui::HTREEITEM;

// Counts the window's category scopes (event 41).
struct ScopeCounter : foundation::Observer {
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventCategoryScope) ++count;
    return 0;
  }
  // Tests take the value at a chosen moment and compare with it later, since earlier clicks have
  // already added to it.
  int count = 0;
};

class CategoriesPaneTest : public browser_test::BrowserWindowFixture {
 protected:
  // Prepares the catalog but opens no window: each test calls Open() itself, after setting any
  // options that must be in place when the pane is built.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    photos = picora::test::MakeTempDir("categories-pane") / "Photos";
    fs::create_directories(photos);
    // One teal picture and three duplicates make four frames, which ImageMagick numbers p_00.jpg
    // to p_03.jpg.
    const std::string command =
        "convert -size 32x24 xc:teal -duplicate 3 '" + (photos / "p_%02d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The categories: Travel (Japan with Kyoto, Italy), Family (Kids), Work.
    model = hub->GetCategoryManager()->BuildCategoryTree();
    // A null parent makes a top-level category. Its last argument is the icon, which the tests
    // find again in the tree: Travel's 349 shows as image 349 - 342 = 7.
    travel = model->CreateNode(nullptr, "Travel", 349);
    family = model->CreateNode(nullptr, "Family", 348);
    work = model->CreateNode(nullptr, "Work", 350);
    ASSERT_TRUE(travel && family && work);
    japan = model->CreateNode(travel, "Japan", 0);
    // Checked before it serves as a parent, because a null parent would quietly put Kyoto at the
    // top level.
    ASSERT_TRUE(japan);
    kyoto = model->CreateNode(japan, "Kyoto", 0);
    italy = model->CreateNode(travel, "Italy", 0);
    kids = model->CreateNode(family, "Kids", 0);
    ASSERT_TRUE(kyoto && italy && kids);
    // Travel holds p_00 and p_01, Family p_01 and p_02.
    for (int i = 0; i < 4; ++i) {
      const std::string path = (photos / ("p_0" + std::to_string(i) + ".jpg")).string();
      pictures.push_back(hub->GetItem(path));
      ASSERT_TRUE(pictures.back()) << path;
    }
    // The overlap is deliberate: p_01 lies in both categories, which tells "any" from "all" and
    // full from partial markers, and p_03 is left free for tests that need a picture in neither.
    ASSERT_TRUE(model->AddItemsToCategory(travel, {pictures[0], pictures[1]}));
    ASSERT_TRUE(model->AddItemsToCategory(family, {pictures[1], pictures[2]}));
    // Every test starts from the same tree options (the options of the last test stay in
    // the test's registry key).
    auto tree = options.GetCategoryTreeOptions();
    // `tree` here is the local handle to the options. It hides the fixture's member of the same
    // name, which is null until Open() sets it.
    tree.Access()->matchAll = 0;
    tree.Access()->includeSubCategories = 1;
    tree.Access()->easySelect = 1;
    tree.Access()->expandedStates = 0;
    // With these questions off, clicks on the special rows open no dialog. A test that wants one
    // switches it on again before Open().
    tree.Access()->showImageWellDlg = 0;
    tree.Access()->showUncategorizedDlg = 0;
    tree.Access()->showUnratedDlg = 0;
  }
  void TearDown() override {
    // A test, or a setup that failed, can end without a window. When there is one, the counter is
    // taken off it before it closes.
    if (browser) {
      browser->RemoveObserver(&scopes);
      CloseWindow(browser);
    }
    BrowserWindowFixture::TearDown();
  }
  // Opens the window on the photos folder and brings the Categories pane forward before asking for
  // its tree. `main` and `tree` are set here, so the helpers that use them work only after this
  // call.
  void Open() {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 900);
    browser->ShowFirstTime();
    browser->BrowsePath(photos.string());
    // Added after the folder has been asked for, so scopes sent up to this point are not counted.
    browser->AddObserver(&scopes);
    CCategoryTreeBar* bar = browser->GetCategoryBar();
    ASSERT_TRUE(bar);
    browser->ShowPane(bar, true, false, true);
    main = &bar->GetTreeMain();
    tree = main->GetTree();
    ASSERT_TRUE(tree);
    // Asks for head numbers 0 to 3 and passes over one that does not exist. With the heads and all
    // categories open, tests can click rows at any depth and step through them with the arrow
    // keys.
    for (int head = 0; head < 4; ++head)
      if (HTREEITEM item = tree->GetHeadItem(head)) tree->Expand(item, ui::TVE_EXPAND);
    tree->ExpandAll(tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
    ASSERT_TRUE(PumpUntil([&] { return tree->isVisible(); }));
  }
  // Walks the whole tree with a stack of its own, collapsed branches included, and compares the
  // text exactly, so "Kids" and "kids" are different rows. Null means no such row, which tests
  // also use to see that one is gone. Rows can vanish with a change of the tree, so look them up
  // again afterwards.
  HTREEITEM Row(const std::string& text) {
    std::vector<HTREEITEM> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      if (tree->GetItemText(item) == text) return item;
      for (int c = 0; c < item->childCount(); ++c) pending.push_back(item->child(c));
    }
    return nullptr;
  }
  void Click(HTREEITEM item, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    // Read after the scrolling, which moves the rows. The click lands 4 pixels inside the label
    // and halfway down it: a label from 36 to 54 is hit at 45.
    const RECT label = tree->GetItemRect(item, true);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys,
                      QPoint(label.left + 4, (label.top + label.bottom) / 2));
  }
  void Click(const std::string& text, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    HTREEITEM item = Row(text);
    // Stops here with the text in the message, which the overload taking an item could not give.
    ASSERT_TRUE(item) << text;
    Click(item, keys);
  }
  // Returns a set, so the order of the list does not matter. It is polled while the list is still
  // changing, hence the tests for a missing list and for empty items.
  std::set<std::string> Listed() {
    std::set<std::string> out;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; list && i < list->GetItemCount(true); ++i)
      if (DirEntryRefCountPtr item = list->GetItem(i)) out.insert(item->GetName());
    return out;
  }
  std::set<std::string> SelectedTexts() {
    std::set<std::string> out;
    for (HTREEITEM item : tree->GetSelectedItems()) out.insert(tree->GetItemText(item));
    return out;
  }
  // The names of the categories the catalog holds below the node of `id` (the roots for 0).
  std::set<std::string> CatalogChildren(std::int64_t id) {
    // Builds a separate model for each call, so the answer does not rest on what `model` holds in
    // memory. The names are copied out before that model is freed at the return.
    std::unique_ptr<CCategoryTree> fresh = hub->GetCategoryManager()->BuildFreshCategoryTree();
    CCategoryTreeNode* node =
        id ? fresh->FindNode(fresh->GetRootNode(), id, true) : fresh->GetRootNode();
    std::set<std::string> out;
    for (auto* c = CCategoryTree::GetFirstChild(node); c; c = CCategoryTree::GetNextSibling(c))
      out.insert(CCategoryTree::GetNodeName(c));
    return out;
  }
  std::set<std::string> ItemsOf(CCategoryTreeNode* node) {
    CatalogQuery query;
    query.categoryIds = {CCategoryTreeNode::GetCategory(node)->GetCategoryID()};
    std::vector<std::shared_ptr<CDirEntry>> found;
    // A failed query is reported but does not end the helper: the caller then compares an empty
    // set.
    EXPECT_TRUE(hub->GetDatabase()->QueryItems(query, found));
    std::set<std::string> out;
    for (const auto& item : found) out.insert(item->GetName());
    return out;
  }
  // Ids carry a category from one model to another, where the same category has a different node
  // object.
  static std::int64_t Id(CCategoryTreeNode* node) {
    return CCategoryTreeNode::GetCategory(node)->GetCategoryID();
  }
  // Message boxes answered with `answer`, their texts kept in `boxes`.
  void AnswerBoxes(int answer) {
    // Replaces the hook in use, so a test can change its answer halfway. The texts pile up over
    // all answers until the test clears `boxes`.
    ui::SetMessageBoxHook([this, answer](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }

  app::COptions options{"Software\\PicoraTest\\CategoriesPane"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  ScopeCounter scopes;
  fs::path photos;
  std::vector<DirEntryRefCountPtr> pictures;
  // Comes from the category manager as a plain pointer and is not freed here, unlike the models
  // from BuildFreshCategoryTree, which their callers own. The nodes below belong to this model.
  CCategoryTree* model = nullptr;
  CCategoryTreeNode *travel = nullptr, *family = nullptr, *work = nullptr, *japan = nullptr,
                    *kyoto = nullptr, *italy = nullptr, *kids = nullptr;
  // Both belong to the window: null before Open(), and not to be used once the window has closed.
  CCategoryTreeMain* main = nullptr;
  CCategoryTreeCtrl* tree = nullptr;
};

TEST_F(CategoriesPaneTest, ThePaneShowsHeadsCategoriesRatingsAndTheSpecialRows) {
  Open();
  // The stand-in is gone: the pane holds the strip and the tree beside it.
  EXPECT_TRUE(main->GetSelector()->isVisible());
  // The selector strip takes the first 20 pixels. Another test switches the strip off and finds
  // the tree at 0.
  EXPECT_EQ(tree->x(), 20);
  EXPECT_EQ(tree->GetItemHeight(), 18);
  std::vector<std::string> heads;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    heads.push_back(tree->GetItemText(tree->topLevelItem(i)));
  EXPECT_EQ(heads, (std::vector<std::string>{"類別", "光碟建立", "等級", "指定項目"}));
  HTREEITEM categories = tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories);
  std::vector<std::string> top;
  for (int i = 0; i < categories->childCount(); ++i)
    top.push_back(tree->GetItemText(categories->child(i)));
  // Sorted by name; the default roots are there too, the disc-creation root is not.
  EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
  // Looked up one by one, because the full list also holds default categories that this fixture
  // did not create.
  for (const char* name : {"Family", "Travel", "Work"})
    EXPECT_NE(std::find(top.begin(), top.end(), name), top.end()) << name;
  HTREEITEM discs = tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadDiscs);
  // Asserted, not merely expected, because the next line takes child 0.
  ASSERT_EQ(discs->childCount(), 1);
  EXPECT_EQ(tree->NodeOf(discs->child(0)), model->GetAttrib4Root());
  HTREEITEM ratings = tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadRatings);
  std::vector<std::string> rows;
  for (int i = 0; i < ratings->childCount(); ++i)
    rows.push_back(tree->GetItemText(ratings->child(i)));
  // Five grades in rising order, then the row for pictures without a rating.
  EXPECT_EQ(rows, (std::vector<std::string>{"一級", "二級", "三級", "四級", "五級", "無等級"}));
  EXPECT_EQ(tree->GetItemText(tree->GetImageWellItem()), "不錯的圖片");
  EXPECT_EQ(tree->GetItemText(tree->GetUncategorizedItem()), "未編目項目");
  // Rows are 18 pixels high (the pane has no tall heads); heads take no part in the selection.
  EXPECT_EQ(tree->visualItemRect(categories).height(), 18);
  EXPECT_EQ(tree->visualItemRect(Row("Travel")).height(), 18);
  EXPECT_FALSE(tree->CanSelectItem(categories));
  // A subcategory shows its top category's icon.
  int image = -1, selected = -1;
  // Kyoto was created with icon 0 two levels below Travel, so the image found here can only be
  // taken over from Travel.
  ASSERT_TRUE(tree->GetItemImage(Row("Kyoto"), image, selected));
  EXPECT_EQ(image, 349 - 342);
  // The pane's window draws (heads with their gradient, markers) without fault.
  EXPECT_FALSE(main->grab().isNull());
}

// The pane starts as a tab behind the Folders pane: the window is built and shown without
// the tree, which is made when its tab comes forward (by the command that shows the pane),
// when a command uses it while it is still hidden, or at once where a saved layout brings
// its tab forward.
TEST_F(CategoriesPaneTest, TheTreeWaitsForItsTabAndIsThereForWhatReachesIt) {
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  // Used in place of Open(), which would show the pane and so create the very tree whose absence
  // is checked. The lambda returns a value, so it uses EXPECT: a GoogleTest ASSERT needs a void
  // function.
  const auto openWindow = [&] {
    auto window = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    EXPECT_TRUE(window->LoadFrame());
    window->resize(1200, 900);
    window->ShowFirstTime();
    return window;
  };
  // Reaches for the tree and opens its categories, so call it after the checks on whether the
  // content exists. The iterator visits rows at every depth.
  const auto rowsOf = [](CCategoryTreeBar* bar) {
    std::set<std::string> rows;
    CCategoryTreeCtrl* ctrl = bar->GetTreeMain().GetTree();
    ctrl->ExpandAll(ctrl->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
    for (QTreeWidgetItemIterator it(ctrl); *it; ++it) rows.insert(ctrl->GetItemText(*it));
    return rows;
  };
  {
    SCOPED_TRACE("shown by its command");
    browser = openWindow();
    CCategoryTreeBar* bar = browser->GetCategoryBar();
    ASSERT_TRUE(bar->IsBehindTab());
    EXPECT_EQ(bar->IsContentCreated(), 0);
    browser->SendMessage(ui::WM_COMMAND, SBPANE_SHOWORGANIZEPANE, 0);
    // Both are awaited: the content has to exist and the tab has to have come forward.
    ASSERT_TRUE(PumpUntil([&] { return bar->IsContentCreated() && !bar->IsBehindTab(); }));
    CCategoryTreeCtrl* ctrl = bar->GetTreeMain().GetTree();
    ASSERT_TRUE(PumpUntil([&] { return ctrl->isVisible(); }));
    EXPECT_TRUE(bar->isAncestorOf(ctrl));
    // Kyoto lies three levels down, so finding it shows that the tree was filled and not merely
    // created.
    EXPECT_TRUE(rowsOf(bar).count("Kyoto"));
    // Out of the tab group, it floats in the layout the window saves as it closes.
    bar->setFloating(true);
    ASSERT_TRUE(PumpUntil([&] { return bar->isFloating() && bar->isVisible(); }));
    browser->close();  // saves the layout
    CloseWindow(browser);
  }
  {
    SCOPED_TRACE("shown on its own by the saved layout");
    // Depends on the block before, whose closing window saved the pane as floating. No command is
    // sent this time: the saved layout alone has to bring up the tree.
    browser = openWindow();
    CCategoryTreeBar* bar = browser->GetCategoryBar();
    ASSERT_TRUE(PumpUntil([&] { return bar->isFloating() && bar->isVisible(); }));
    EXPECT_FALSE(bar->IsBehindTab());
    EXPECT_EQ(bar->IsContentCreated(), 1);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetTreeMain().GetTree()->isVisible(); }));
    EXPECT_TRUE(bar->isAncestorOf(bar->GetTreeMain().GetTree()));
    EXPECT_TRUE(rowsOf(bar).count("Italy"));
    CloseWindow(browser);
    // The next window starts from the default layout again.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  }
  {
    SCOPED_TRACE("used by a command while behind its tab");
    browser = openWindow();
    browser->BrowsePath(photos.string());
    CCategoryTreeBar* bar = browser->GetCategoryBar();
    EXPECT_TRUE(bar->IsBehindTab());
    EXPECT_EQ(bar->IsContentCreated(), 0);
    // The Search pane reaches the window's category model through the tree.
    ASSERT_NE(bar->GetCategoryTree(), nullptr);
    // Asking for the category tree was enough to create the content, yet the next check finds the
    // pane still behind its tab: making the tree does not bring it forward.
    EXPECT_EQ(bar->IsContentCreated(), 1);
    EXPECT_TRUE(bar->IsBehindTab());
    EXPECT_TRUE(bar->isAncestorOf(bar->GetTreeMain().GetTree()));
    EXPECT_TRUE(rowsOf(bar).count("Kids"));
  }
}

TEST_F(CategoriesPaneTest, ClicksBrowseByCategoryMatchingAnyOrAll) {
  Open();
  Click("Travel");
  ASSERT_TRUE(PumpUntil([&] {
    return Listed() == std::set<std::string>{"p_00.jpg", "p_01.jpg"};
  })) << Listed().size();
  // Ctrl adds Family to the selection. Matching any, {p_00, p_01} and {p_01, p_02} together give
  // three pictures.
  Click("Family", Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] {
    return Listed() == std::set<std::string>{"p_00.jpg", "p_01.jpg", "p_02.jpg"};
  })) << Listed().size();
  EXPECT_EQ(SelectedTexts(), (std::set<std::string>{"Travel", "Family"}));
  // Matching all: only the picture in both.
  tree->SetMatchAll(1);
  // The switch is written to the options as well as applied to the tree.
  EXPECT_EQ(options.GetCategoryTreeOptions().Access()->matchAll, 1);
  // Browses the same two categories again under the new rule; p_01 is the one picture both hold.
  tree->BrowseSelection(0);
  ASSERT_TRUE(PumpUntil([&] { return Listed() == std::set<std::string>{"p_01.jpg"}; }))
      << Listed().size();
}

TEST_F(CategoriesPaneTest, TheImageWellStandsAloneAndTheRatingsExcludeNoRating) {
  Open();
  Click("Travel");
  Click("Family", Qt::ControlModifier);
  // Ctrl would normally add the row, but the image well replaces both selected categories.
  Click(tree->GetImageWellItem(), Qt::ControlModifier);
  EXPECT_EQ(SelectedTexts(), std::set<std::string>{"不錯的圖片"});
  // A category afterwards takes the image well out.
  Click("Work", Qt::ControlModifier);
  EXPECT_EQ(SelectedTexts(), std::set<std::string>{"Work"});
  // Ratings join one another and the category. "No rating" then pushes out the other ratings but
  // leaves Work, and the five-star row pushes "no rating" out in turn.
  Click("一級", Qt::ControlModifier);
  Click("三級", Qt::ControlModifier);
  EXPECT_EQ(SelectedTexts(), (std::set<std::string>{"Work", "一級", "三級"}));
  Click("無等級", Qt::ControlModifier);
  EXPECT_EQ(SelectedTexts(), (std::set<std::string>{"Work", "無等級"}));
  Click("五級", Qt::ControlModifier);
  EXPECT_EQ(SelectedTexts(), (std::set<std::string>{"Work", "五級"}));
  std::vector<CCategory> categories;
  std::vector<int> ratings;
  unsigned flags = 0;
  tree->CollectScope(categories, ratings, flags);
  // The category sets no flag of its own: it comes back in `categories`, while the flags here
  // speak of the ratings alone.
  EXPECT_EQ(flags, kScopeRatings);
  EXPECT_EQ(ratings, std::vector<int>{5});
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].GetName(), "Work");
}

TEST_F(CategoriesPaneTest, TheImageWellQuestionCanBeDeclinedOrSwitchedOff) {
  // The setup switches this question off, so it is turned on again before the pane is built.
  options.GetCategoryTreeOptions().Access()->showImageWellDlg = 1;
  Open();
  Click("Travel");
  {
    // The braces end this script's life before the next one is made, so each click meets only the
    // script meant for it.
    picora::test::DialogScript script;
    script.Then([](QWidget* box) { static_cast<ui::Dialog*>(box)->EndDialog(ui::IDCANCEL); });
    Click(tree->GetImageWellItem(), Qt::ControlModifier);
    EXPECT_EQ(script.Left(), 0u);
  }
  // Declining leaves the selection as it was before the click, with Travel still in it.
  EXPECT_EQ(SelectedTexts(), std::set<std::string>{"Travel"});
  {
    picora::test::DialogScript script;
    script.Then([](QWidget* box) {
      auto* dialog = static_cast<ui::Dialog*>(box);
      // The do-not-show box (the box's only check box) ticked by a click.
      auto* check = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(31002));
      ASSERT_TRUE(check);
      // A real click, so that the dialog itself notices the tick and can store it. The check after
      // the block expects the option to have gone from 1 to 0.
      check->click();
      dialog->EndDialog(ui::IDOK);
    });
    Click(tree->GetImageWellItem(), Qt::ControlModifier);
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_EQ(SelectedTexts(), std::set<std::string>{"不錯的圖片"});
  EXPECT_EQ(options.GetCategoryTreeOptions().Access()->showImageWellDlg, 0);
}

TEST_F(CategoriesPaneTest, ArrowingDownBrowsesOnceWhereTheKeysStop) {
  Open();
  Click("Family");
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 2; }));
  // Taken once Family's two pictures are listed, so the browse for that click is already in the
  // count.
  const int before = scopes.count;
  tree->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(tree, Qt::Key_Down);
  // No events are pumped between the keys and this line, so a browse started directly by a key
  // press would show here.
  EXPECT_EQ(scopes.count, before) << "nothing browsed while the keys move";
  ASSERT_TRUE(PumpUntil([&] { return scopes.count > before; }));
  // A condition that never holds turns PumpUntil into a plain wait. A second, late browse would
  // arrive in that time and break the count of exactly one.
  PumpUntil([] { return false; }, 600);
  EXPECT_EQ(scopes.count, before + 1);
  EXPECT_EQ(tree->GetSelectedItems().size(), 1u);
  EXPECT_EQ(tree->GetSelectedItems()[0], tree->GetSelectedItem());
}

TEST_F(CategoriesPaneTest, SelectedPicturesMarkTheirCategories) {
  Open();
  Click("Travel");
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 2; }));
  // Both categories are opened so that all the pictures to be selected are in the list first.
  Click("Family", Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 3; })) << Listed().size();
  browser->SelectItems({pictures[0], pictures[1]});
  browser->FocusChanged({pictures[0], pictures[1]});
  // Both selected pictures are in Travel, giving 2; only p_01 is in Family, giving 1; neither is
  // in Work, giving 0.
  ASSERT_TRUE(PumpUntil([&] { return tree->GetCategoryStatus(travel) == 2; }));
  EXPECT_EQ(tree->GetCategoryStatus(family), 1);
  EXPECT_EQ(tree->GetCategoryStatus(work), 0);
  EXPECT_FALSE(main->grab().isNull());
}

TEST_F(CategoriesPaneTest, NewCategoryProposesUniqueNamesAndRefusesForbiddenOnes) {
  Open();
  Click("Travel");
  std::vector<std::string> proposed;
  // One step serves both rounds of the loop and notes the name each dialog proposes before
  // accepting it unchanged.
  const auto accept = [&](QWidget* w) {
    auto* dialog = static_cast<CCategoryCreateDlg*>(w);
    proposed.push_back(dialog->GetDlgItemText(CCategoryCreateDlg::kNameEdit));
    // Travel is selected, so the dialog starts out offering a subcategory, for which no icon can
    // be chosen.
    EXPECT_EQ(dialog->IsDlgButtonChecked(CCategoryCreateDlg::kSubcategoryRadio), 1);
    EXPECT_FALSE(dialog->GetDlgItem(CCategoryCreateDlg::kIconCombo)->isEnabled());
    dialog->OnOK();
  };
  for (int i = 0; i < 2; ++i) {
    picora::test::DialogScript script;
    script.Then(accept);
    ASSERT_TRUE(ui::ExecuteCommand(tree, 2083));
  }
  EXPECT_EQ(proposed, (std::vector<std::string>{"新增類別", "新增類別 (2)"}));
  // Both new categories lie directly below Travel: the first one did not become the parent of the
  // second.
  EXPECT_EQ(CatalogChildren(Id(travel)),
            (std::set<std::string>{"Japan", "Italy", "新增類別", "新增類別 (2)"}));
  ASSERT_TRUE(Row("新增類別 (2)"));
  EXPECT_EQ(tree->GetItemText(tree->GetParentItem(Row("新增類別 (2)"))), "Travel");

  // A forbidden character is refused with its message; blanks keep OK disabled.
  picora::test::DialogScript script;
  script.Then([&](QWidget* w) {
    auto* dialog = static_cast<CCategoryCreateDlg*>(w);
    dialog->SetDlgItemText(CCategoryCreateDlg::kNameEdit, "   ");
    EXPECT_FALSE(dialog->GetDlgItem(ui::IDOK)->isEnabled());
    dialog->SetDlgItemText(CCategoryCreateDlg::kNameEdit, "a/b");
    EXPECT_TRUE(dialog->GetDlgItem(ui::IDOK)->isEnabled());
    dialog->OnOK();
    // Still being open after OK is how the dialog shows that it refused the name.
    EXPECT_TRUE(dialog->isVisible());
    // A name a sibling has in other letter case: the default name made unique instead.
    dialog->SetDlgItemText(CCategoryCreateDlg::kNameEdit, "JAPAN");
    dialog->OnOK();
    // The plain default name and "(2)" were taken in the loop above, so the next free one is
    // "(3)".
    EXPECT_EQ(dialog->GetDlgItemText(CCategoryCreateDlg::kNameEdit), "新增類別 (3)");
    // Letter case beyond ASCII compares folded too.
    dialog->SetDlgItemText(CCategoryCreateDlg::kNameEdit, "ÉTÉ");
    dialog->OnOK();
    EXPECT_EQ(dialog->GetDlgItemText(CCategoryCreateDlg::kNameEdit), "新增類別 (3)");
    dialog->EndDialog(ui::IDCANCEL);
  });
  // Created after the step was written but before it runs: the step waits for the dialog that
  // NewCategory() opens below. This sibling is what "ÉTÉ" collides with.
  ASSERT_TRUE(model->CreateNode(travel, "été", 0));
  boxes.clear();
  tree->NewCategory();
  // One box each for "a/b", "JAPAN" and "ÉTÉ". The blanks raise none, because OK was disabled and
  // never pressed.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], resources::LoadString(1369));
  EXPECT_EQ(boxes[1], resources::LoadString(1246));
  EXPECT_EQ(boxes[2], resources::LoadString(1246));
  // Japan, Italy, the two accepted names and "été" make five. The cancelled dialog added nothing.
  EXPECT_EQ(CatalogChildren(Id(travel)).size(), 5u);
}

TEST_F(CategoriesPaneTest, EditRenamesRefusesCaseOnlyChangesAndSetsTopLevelIcons) {
  Open();
  // A subcategory cannot change its icon.
  tree->SelectItem(Row("Japan"));
  // Held by a pointer so that it can be released before the second script is made further down.
  auto first = std::make_unique<picora::test::DialogScript>();
  first->Then([&](QWidget* w) {
    auto* dialog = static_cast<CCategoryEditDlg*>(w);
    EXPECT_FALSE(dialog->GetDlgItem(CCategoryEditDlg::kIconCombo)->isEnabled());
    dialog->SetDlgItemText(CCategoryEditDlg::kNameEdit, "Nippon");
    dialog->OnOK();
  });
  ASSERT_TRUE(ui::ExecuteCommand(tree, 2032));
  first.reset();
  EXPECT_EQ(CatalogChildren(Id(travel)), (std::set<std::string>{"Nippon", "Italy"}));
  ASSERT_TRUE(Row("Nippon"));

  // Only the letter case: refused, the old name back.
  tree->SelectItem(Row("Travel"));
  boxes.clear();
  picora::test::DialogScript script;
  script.Then([&](QWidget* w) {
    auto* dialog = static_cast<CCategoryEditDlg*>(w);
    EXPECT_TRUE(dialog->GetDlgItem(CCategoryEditDlg::kIconCombo)->isEnabled());
    dialog->SetDlgItemText(CCategoryEditDlg::kNameEdit, "TRAVEL");
    dialog->OnOK();
    EXPECT_EQ(dialog->GetDlgItemText(CCategoryEditDlg::kNameEdit), "Travel");
    auto* combo = static_cast<foundation::CSmallIconComboBox*>(
        dialog->GetDlgItem(CCategoryEditDlg::kIconCombo));
    combo->SelectIcon(352);
    // The name is back to "Travel" and only the icon differs, so this second OK is accepted. That
    // is why a single message box is expected afterwards.
    dialog->OnOK();
  });
  ASSERT_TRUE(ui::ExecuteCommand(tree, 2032));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1246));
  EXPECT_EQ(
      hub->GetCategoryManager()->GetRootIcon(CCategoryTreeNode::GetCategory(travel)->GetRootID()),
      352);
  int image = -1, selected = -1;
  // Kyoto has no icon of its own, so its image follows Travel's new one: 352 - 342 = 10.
  ASSERT_TRUE(tree->GetItemImage(Row("Kyoto"), image, selected));
  EXPECT_EQ(image, 352 - 342);
}

TEST_F(CategoriesPaneTest, MovingACategoryBelowItselfIsRefusedAndMergingKeepsBothItemSets) {
  Open();
  boxes.clear();
  // Three refused moves: Travel below its own grandchild, once with each value of the last
  // argument, and Japan onto Travel, which is already its parent. Each gives the same message, and
  // the catalog must be unchanged afterwards.
  EXPECT_FALSE(tree->MoveOrCopyCategory(travel, kyoto, 2));
  EXPECT_FALSE(tree->MoveOrCopyCategory(travel, kyoto, 1));
  EXPECT_FALSE(tree->MoveOrCopyCategory(japan, travel, 2));
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& box : boxes) EXPECT_EQ(box, resources::LoadString(1487));
  EXPECT_EQ(CatalogChildren(Id(travel)), (std::set<std::string>{"Japan", "Italy"}));
  EXPECT_EQ(CatalogChildren(Id(japan)), std::set<std::string>{"Kyoto"});
  EXPECT_EQ(CatalogChildren(Id(kyoto)), std::set<std::string>{});

  // A "Kids" below Travel moved onto Family meets Family's "Kids": merged when agreed.
  CCategoryTreeNode* otherKids = model->CreateNode(travel, "kids", 0);
  ASSERT_TRUE(otherKids);
  // The two categories get different pictures, p_03 here and p_02 below, so the merged set shows
  // whether either side lost its own.
  ASSERT_TRUE(model->AddItemsToCategory(otherKids, {pictures[3]}));
  ASSERT_TRUE(model->AddItemsToCategory(kids, {pictures[2]}));
  // The node was added to the model behind the tree's back; this gives it a row, which the next
  // line confirms.
  tree->ResyncWithCatalog();
  ASSERT_TRUE(tree->ItemOfCategoryNode(otherKids));
  AnswerBoxes(ui::IDYES);
  // "kids" meets "Kids", so the clash is found whatever the letter case. After the merge Travel
  // has lost the moved category and Family still has just one.
  EXPECT_TRUE(tree->MoveOrCopyCategory(otherKids, family, 2));
  EXPECT_EQ(ItemsOf(kids), (std::set<std::string>{"p_02.jpg", "p_03.jpg"}));
  EXPECT_EQ(CatalogChildren(Id(travel)), (std::set<std::string>{"Japan", "Italy"}));
  EXPECT_EQ(CatalogChildren(Id(family)), std::set<std::string>{"Kids"});
}

TEST_F(CategoriesPaneTest, DeletingAskOnlyAboutSubcategoriesAndNoKeepsEverything) {
  options.GetCategoryTreeOptions().Access()->confirmDelWithSubDirs = 1;
  options.GetCategoryTreeOptions().Access()->confirmDelWithAssigned = 1;
  Open();
  // Japan now has both a subcategory and a picture, so either question could apply. One box, with
  // text 1300, shows that the one about subcategories is asked alone.
  ASSERT_TRUE(model->AddItemsToCategory(japan, {pictures[0]}));
  tree->SelectItem(Row("Japan"));
  AnswerBoxes(ui::IDNO);
  ASSERT_TRUE(ui::ExecuteCommand(tree, 2086));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1300));
  EXPECT_EQ(CatalogChildren(Id(travel)), (std::set<std::string>{"Japan", "Italy"}));
  EXPECT_TRUE(Row("Japan"));

  boxes.clear();
  AnswerBoxes(ui::IDYES);
  tree->SelectItem(Row("Japan"));
  // A different command from the one above, leading to the same question and the same deletion.
  ASSERT_TRUE(ui::ExecuteCommand(tree, 2031));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1300));
  EXPECT_EQ(CatalogChildren(Id(travel)), std::set<std::string>{"Italy"});
  EXPECT_FALSE(Row("Japan"));
  // Kyoto goes with its parent.
  EXPECT_FALSE(Row("Kyoto"));

  // A category with items only: question 1301.
  ASSERT_TRUE(model->AddItemsToCategory(work, {pictures[3]}));
  boxes.clear();
  tree->SelectItem(Row("Work"));
  // Declined, so that the row must still be there at the end. Work has a picture but no
  // subcategories, which leads to the other question.
  AnswerBoxes(ui::IDNO);
  ASSERT_TRUE(ui::ExecuteCommand(tree, 2086));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1301));
  EXPECT_TRUE(Row("Work"));
}

TEST_F(CategoriesPaneTest, ResyncMergesTheCatalogInWithoutFreeingHeldNodes) {
  Open();
  // Another window changes the catalog through a fresh model of its own.
  std::unique_ptr<CCategoryTree> other = hub->GetCategoryManager()->BuildFreshCategoryTree();
  // Found by id, since this separate model has node objects of its own and `travel` means nothing
  // to it.
  CCategoryTreeNode* otherTravel = other->FindNode(other->GetRootNode(), Id(travel), true);
  CCategoryTreeNode* otherWork = other->FindNode(other->GetRootNode(), Id(work), true);
  ASSERT_TRUE(other->RenameNode(otherTravel, "Trips"));
  ASSERT_TRUE(other->CreateNode(otherTravel, "Spain", 0));
  ASSERT_TRUE(other->DeleteNode(otherWork, true));
  // Noted before the window takes in the change, for the final check that the held model still
  // finds the node under it.
  const std::int64_t workId = Id(work);
  // The window knows nothing of changes made through the other model until this notice; the new
  // row then appears once events have run.
  browser->NotifyEvent42(0);
  ASSERT_TRUE(PumpUntil([&] { return Row("Spain") != nullptr; }));
  // The held node is the same object, with the catalog's name.
  EXPECT_EQ(CCategoryTree::GetNodeName(travel), "Trips");
  // The new category hangs below the row of the node the fixture already held, not below a second
  // Travel.
  EXPECT_EQ(tree->GetParentItem(Row("Spain")), tree->ItemOfCategoryNode(travel));
  EXPECT_FALSE(Row("Work"));
  // The pane has a strip: the vanished category's row goes, its node stays for its holders.
  EXPECT_EQ(model->FindNode(model->GetRootNode(), workId, true), work);
}

TEST_F(CategoriesPaneTest, TheStripFollowsTheOptionsAndFocusGoesToTheTree) {
  Open();
  options.GetCategoryTreeOptions().Access()->easySelect = 0;
  // Changing the stored option does not move anything by itself in this test; the window is told
  // afterwards and lays the pane out again.
  browser->OptionsChanged(0x4);
  EXPECT_FALSE(main->GetSelector()->isVisible());
  EXPECT_EQ(tree->x(), 0);
  EXPECT_EQ(tree->width(), main->width());
  main->setFocus();
  // Asks the window for its focus widget and not the application, so the check holds even when the
  // window is not the active one.
  ASSERT_TRUE(PumpUntil([&] { return tree->window()->focusWidget() == tree; }));
}

TEST_F(CategoriesPaneTest, TheContextMenuOffersWhatTheRowAllows) {
  Open();
  std::vector<UINT> shown;
  // Stands in for showing the menu: it notes the commands and answers 0, so nothing is chosen and
  // the test does not block. Entries without a command id, such as separators, are left out.
  const auto previous = ui::SetPopupMenuHook([&](QMenu* menu) {
    shown.clear();
    for (QAction* action : menu->actions())
      if (UINT id = ui::CommandOf(action)) shown.push_back(id);
    return 0u;
  });
  const auto at = [&](HTREEITEM item) {
    tree->scrollToItem(item);
    // The menu is asked for at a screen position, so the middle of the label is converted from
    // viewport coordinates after scrolling the row into view.
    return tree->viewport()->mapToGlobal(ui::ToQRect(tree->GetItemRect(item, true)).center());
  };
  tree->ShowContextMenu(at(Row("一級")));
  EXPECT_EQ(shown, (std::vector<UINT>{2084, 2547}));
  tree->ShowContextMenu(at(Row("Travel")));
  EXPECT_EQ(shown, (std::vector<UINT>{2084, 2547, 2083, 2035, 2103, 2104, 2105, 2086, 2032}));
  // If no menu opens, the hook does not run and the list from the Travel row would remain, so it
  // is emptied by hand first.
  shown.clear();
  tree->ShowContextMenu(at(tree->GetImageWellItem()));
  EXPECT_TRUE(shown.empty());
  // The hook refers to the local `shown` and must not stay installed once the test has returned.
  ui::SetPopupMenuHook(previous);
}

// ---------------------------------------------------------------- without the window

class CategoryTreeFlagsTest : public CategoriesPaneTest {};

TEST_F(CategoryTreeFlagsTest, FlagsChooseTheHeadsAndScopesCollectInAnyOrder) {
  Open();
  // Without the disc-creation flag the disc root is nowhere.
  CCategoryTreeCtrl bare(browser.get(), model, nullptr, false,
                         kCategoryTreeCategories | kCategoryTreeRatings | kCategoryTreeAssigned);
  // These trees are built by hand on the fixture's model, without a pane. They are locals, so they
  // are gone before TearDown closes the window they were given.
  ASSERT_TRUE(bare.Create(nullptr, 5, ui::TVS_HASBUTTONS));
  ASSERT_TRUE(bare.Initialize());
  EXPECT_FALSE(bare.GetHeadItem(CBaseCategoryTreeCtrl::kHeadDiscs));
  EXPECT_FALSE(bare.ItemOfCategoryNode(model->GetAttrib4Root()));
  EXPECT_TRUE(bare.ItemOfCategoryNode(travel));
  // Without icons no image list and no images.
  int image = 0, selected = 0;
  // Both outputs start at 0, so the -1 has to be written by the call.
  bare.GetItemImage(bare.ItemOfCategoryNode(travel), image, selected);
  EXPECT_EQ(image, -1);
  // A row whose data is in neither map has no text.
  HTREEITEM stray = bare.InsertItem(ui::kTextCallback);
  bare.SetItemData(stray, 0x1234);
  EXPECT_EQ(bare.GetItemText(stray), "");
  // Image well and ratings: flags 1 | 4 whatever the order they were added in.
  for (bool wellFirst : {true, false}) {
    // The qualified name calls the base class's version itself, past any override in the derived
    // tree.
    bare.CBaseTreeCtrl::ClearSelection();
    if (wellFirst) bare.AddToSelection(bare.GetImageWellItem());
    bare.AddToSelection(bare.FindRatingItem(4));
    bare.AddToSelection(bare.FindRatingItem(2));
    if (!wellFirst) bare.AddToSelection(bare.GetImageWellItem());
    std::vector<CCategory> categories;
    std::vector<int> ratings;
    unsigned flags = 0;
    bare.CollectScope(categories, ratings, flags);
    EXPECT_EQ(flags, kScopeImageWell | kScopeRatings);
    // The ratings were added as 4 then 2, and their order in the result is not part of what is
    // tested.
    std::sort(ratings.begin(), ratings.end());
    EXPECT_EQ(ratings, (std::vector<int>{2, 4}));
    EXPECT_TRUE(categories.empty());
  }
  // Without the Categories flag no top-level category is shown.
  CBaseCategoryTreeCtrl discsOnly(browser.get(), model, nullptr, kCategoryTreeDiscs);
  ASSERT_TRUE(discsOnly.Create(nullptr, 6, ui::TVS_HASBUTTONS));
  ASSERT_TRUE(discsOnly.Initialize());
  EXPECT_FALSE(discsOnly.ItemOfCategoryNode(travel));
  EXPECT_TRUE(discsOnly.ItemOfCategoryNode(model->GetAttrib4Root()));
}

TEST_F(CategoryTreeFlagsTest, NewCategoryNamesFollowTheTargetAndMenusSortAndDoubleAmpersands) {
  Open();
  for (const auto& [node, expected] : std::vector<std::pair<CCategoryTreeNode*, std::string>>{
           {model->GetAttrib2Root(), "新增相簿"},
           {model->GetAttrib4Root(), "新增光碟資料夾"},
           {work, "新增類別"}}) {
    ASSERT_TRUE(node);
    tree->SelectItem(tree->ItemOfCategoryNode(node));
    // Declared inside the loop, so a dialog that fails to open leaves it empty instead of holding
    // the name from the round before.
    std::string proposed;
    picora::test::DialogScript script;
    script.Then([&](QWidget* w) {
      proposed = static_cast<ui::Dialog*>(w)->GetDlgItemText(CCategoryCreateDlg::kNameEdit);
      // Cancelled each time, so no round adds a category that could change the next proposal.
      static_cast<ui::Dialog*>(w)->EndDialog(ui::IDCANCEL);
    });
    tree->NewCategory();
    EXPECT_EQ(proposed, expected);
  }
  // Created out of alphabetical order, so a menu listing them as they were made would fail the
  // comparison below.
  ASSERT_TRUE(model->CreateNode(work, "b&w", 0));
  ASSERT_TRUE(model->CreateNode(work, "Alpha", 0));
  ASSERT_TRUE(model->CreateNode(work, "beta", 0));
  std::unordered_map<UINT, CCategoryTreeNode*> ids;
  UINT next = kCategoryMenuFirstId;
  std::unique_ptr<QMenu> menu(tree->BuildCategoryMenu(work, ids, next, tree));
  std::vector<std::string> texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts.push_back(action->text().toStdString());
  // The category itself comes first, then its children sorted. In a Qt menu a single ampersand
  // marks a shortcut letter, so "b&w" has to be written "b&&w" to show one.
  EXPECT_EQ(texts, (std::vector<std::string>{"Work", "Alpha", "b&&w", "beta"}));
  // Work and its three children each take a command id, and the first id belongs to Work.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[kCategoryMenuFirstId], work);
}

TEST_F(CategoryTreeFlagsTest, TheChooserConfirmsOnlyACategory) {
  Open();
  CCategoryTreeChooserDlg chooser(browser.get(), browser.get());
  // Each starts at the opposite of what is expected, so a step that never ran cannot pass the
  // checks below.
  bool headOk = true, categoryOk = false;
  picora::test::DialogScript script;
  script.Then([&](QWidget* w) {
    auto* dialog = static_cast<CCategoryTreeChooserDlg*>(w);
    CBaseCategoryTreeCtrl* t = dialog->GetTree();
    ASSERT_TRUE(t);
    // Every branch is open; the chooser shows no ratings and no special rows.
    EXPECT_TRUE(t->ItemOfCategoryNode(kyoto)->parent()->isExpanded());
    EXPECT_FALSE(t->GetHeadItem(CBaseCategoryTreeCtrl::kHeadRatings));
    // A head is a row but no category, so OK must be disabled on it and enabled once Italy is
    // selected. Both states are noted here and checked after the dialog has closed.
    t->SelectItem(t->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
    headOk = dialog->GetDlgItem(ui::IDOK)->isEnabled();
    t->SelectItem(t->ItemOfCategoryNode(italy));
    categoryOk = dialog->GetDlgItem(ui::IDOK)->isEnabled();
    dialog->OnOK();
  });
  ASSERT_EQ(chooser.DoModal(), ui::IDOK);
  EXPECT_FALSE(headOk);
  EXPECT_TRUE(categoryOk);
  // Read after DoModal() has returned, so the choice has to outlast the closing of the dialog's
  // window.
  ASSERT_TRUE(chooser.GetChosenCategory());
  EXPECT_EQ(chooser.GetChosenCategory()->GetName(), "Italy");
}

}  // namespace
