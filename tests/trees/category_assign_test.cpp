// Giving pictures and folders categories and ratings from the category tree, and the category
// clipboard, in the real browser window over a real catalog: the busy dialog only for large
// jobs, Cancel keeping the done part, check boxes that cycle back to the first assignment,
// folders turned into categories, ratings from the rating rows, cut, copy and paste of
// categories, and the two busy dialogs themselves.
#include "trees/category_assign.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "model/category_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/drop_data.h"
#include "model/excluded_folders.h"
#include "model/file_folder.h"
#include "panes/pane_bars.h"
#include "platform/messages.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/busy_dialogs.h"
#include "trees/category_drag.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/drag_drop.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using HTREEITEM = ui::HTREEITEM;

// Counts the dialogs of a kind that were shown, and can act on each as it shows.
template <class Dialog>
struct ShowWatch : QObject {
  // Filtering on the application object lets the watch see the events of widgets the test holds no
  // pointer to, such as a dialog created deep inside a call. It needs a live QApplication and
  // counts from construction to destruction, so declare it just before the action under test.
  ShowWatch() { qApp->installEventFilter(this); }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  // Each Show event of a matching widget counts, so one dialog hidden and shown again counts
  // twice. The dynamic_cast also accepts classes derived from Dialog.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = dynamic_cast<Dialog*>(watched)) {
        ++shown;
        // A filter runs before the dialog has handled its own Show event, so a callback that wants
        // to press buttons should queue the work rather than do it here.
        if (onShow) onShow(dialog);
      }
    // False passes the event on; true would swallow the Show event, and the dialog would never get
    // it.
    return false;
  }
  int shown = 0;
  std::function<void(Dialog*)> onShow;
};
using BusyDialogWatch = ShowWatch<CGenericProgressDlg>;

// Counts the window's "attributes changed" events.
struct AttributeEvents : foundation::Observer {
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventItemAttributesChanged) ++count;
    return 0;
  }
  int count = 0;
};

// Fixture with two stages. SetUp makes the catalog, four pictures and the categories Travel >
// (Japan > Kyoto, Italy) and Work; Open then builds the window over them. A test that needs data
// in place before the window exists changes the model between the two.
class CategoryAssignTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("category-assign");
    photos = root / "Photos";
    fs::create_directories(photos);
    // ImageMagick draws one canvas and duplicates it three times, and %02d numbers the results
    // from zero: p_00.jpg to p_03.jpg. The loop below builds the same four names by hand, so a
    // change of count or pattern must be made in both places.
    const std::string command =
        "convert -size 16x12 xc:teal -duplicate 3 '" + (photos / "p_%02d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    model = hub->GetCategoryManager()->BuildCategoryTree();
    travel = model->CreateNode(nullptr, "Travel", 349);
    // Parents are made and checked before their children, because a null parent means the top
    // level here: a failed Travel would turn Japan into a root category instead of stopping the
    // setup.
    work = model->CreateNode(nullptr, "Work", 350);
    ASSERT_TRUE(travel && work);
    japan = model->CreateNode(travel, "Japan", 0);
    ASSERT_TRUE(japan);
    kyoto = model->CreateNode(japan, "Kyoto", 0);
    italy = model->CreateNode(travel, "Italy", 0);
    ASSERT_TRUE(kyoto && italy);
    for (int i = 0; i < 4; ++i) {
      pictures.push_back(hub->GetItem((photos / ("p_0" + std::to_string(i) + ".jpg")).string()));
      ASSERT_TRUE(pictures.back());
    }
    // This local hides the fixture's tree member, which is still null until Open sets it.
    auto tree = options.GetCategoryTreeOptions();
    tree.Access()->expandedStates = 0;
    tree.Access()->confirmFileRemoval = 0;
  }
  void TearDown() override {
    if (browser) {
      // The observer goes before the window closes, so nothing sent during closing reaches it. The
      // null check covers tests that never call Open.
      browser->RemoveObserver(&attributes);
      CloseWindow(browser);
    }
    BrowserWindowFixture::TearDown();
  }
  void Open() {
    // The tip has to be switched off before the window is first shown, or its dialog could get in
    // the way of the tests that count or answer dialogs.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 900);
    browser->ShowFirstTime();
    browser->BrowsePath(photos.string());
    // Added after browsing, so notifications sent while the folder was being opened are not in the
    // count. Tests still compare with an earlier count rather than with zero.
    browser->AddObserver(&attributes);
    CCategoryTreeBar* bar = browser->GetCategoryBar();
    ASSERT_TRUE(bar);
    browser->ShowPane(bar, true, false, true);
    tree = bar->GetTreeMain().GetTree();
    ASSERT_TRUE(tree);
    // Heads that this tree does not have come back null and are skipped.
    for (int head = 0; head < 4; ++head)
      if (HTREEITEM item = tree->GetHeadItem(head)) tree->Expand(item, ui::TVE_EXPAND);
    // Rows must be expanded because the tests aim at them by position: a row under a collapsed
    // parent has an empty rectangle, and Centre would give a meaningless point.
    tree->ExpandAll(tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
    ASSERT_TRUE(PumpUntil([&] { return tree->isVisible(); }));
  }
  HTREEITEM Row(const std::string& text, CCategoryTreeCtrl* in = nullptr) {
    CCategoryTreeCtrl* t = in ? in : tree;
    std::vector<HTREEITEM> pending;
    for (int i = 0; i < t->topLevelItemCount(); ++i) pending.push_back(t->topLevelItem(i));
    while (!pending.empty()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      if (t->GetItemText(item) == text) return item;
      for (int c = 0; c < item->childCount(); ++c) pending.push_back(item->child(c));
    }
    return nullptr;
  }
  // Asks the database, not the tree, so a result proves that the assignment was written. Files are
  // told apart by name alone: two files with the same name in different folders would count as
  // one. The folder test also relies on files of subcategories being left out.
  std::set<std::string> ItemsOf(CCategoryTreeNode* node) {
    CatalogQuery query;
    query.categoryIds = {CCategoryTreeNode::GetCategory(node)->GetCategoryID()};
    std::vector<std::shared_ptr<CDirEntry>> found;
    EXPECT_TRUE(hub->GetDatabase()->QueryItems(query, found));
    std::set<std::string> out;
    for (const auto& item : found) out.insert(item->GetName());
    return out;
  }
  // The names of the catalog's categories below the node (the roots for null).
  std::set<std::string> CatalogChildren(CCategoryTreeNode* node) {
    // A separately built tree shows what the catalog holds, even if the window's model has drifted
    // from it. Its nodes are different objects, so the given node is looked up by category id, and
    // the names are copied out before the tree is freed on return.
    std::unique_ptr<CCategoryTree> fresh = hub->GetCategoryManager()->BuildFreshCategoryTree();
    CCategoryTreeNode* at =
        node ? fresh->FindNode(fresh->GetRootNode(), Id(node), true) : fresh->GetRootNode();
    std::set<std::string> out;
    for (auto* c = CCategoryTree::GetFirstChild(at); c; c = CCategoryTree::GetNextSibling(c))
      out.insert(CCategoryTree::GetNodeName(c));
    return out;
  }
  static std::int64_t Id(CCategoryTreeNode* node) {
    return CCategoryTreeNode::GetCategory(node)->GetCategoryID();
  }
  // `count` copies of one small picture in a folder of their own.
  CDirRefTable Copies(const std::string& folder, int count) {
    const fs::path dir = root / folder;
    fs::create_directories(dir);
    CDirRefTable items;
    for (int i = 0; i < count; ++i) {
      const fs::path path = dir / ("c_" + std::to_string(i) + ".jpg");
      // copy_file throws when the target exists, so a test must use a new folder name for each
      // call. That is why the batch test builds the count into the name.
      fs::copy_file(photos / "p_00.jpg", path);
      items.push_back(hub->GetItem(path.string()));
    }
    return items;
  }
  // The caller owns the returned object; the tests wrap it in a unique_ptr.
  static QMimeData* Files(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    ui::SetFiles(*data, paths);
    return data;
  }
  // The point is in viewport coordinates and goes stale when the tree scrolls or rows are added,
  // so take it right before use.
  QPoint Centre(HTREEITEM item) { return tree->visualItemRect(item).center(); }
  void AnswerBoxes(int answer) {
    ui::SetMessageBoxHook([this, answer](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }

  // The window is given pointers to options and colors. Both are declared before browser, so they
  // are destroyed after it.
  app::COptions options{"Software\\PicoraTest\\CategoryAssign"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  // Declared after browser and so destroyed before it, which is one more reason TearDown must
  // unregister it first.
  AttributeEvents attributes;
  fs::path root, photos;
  std::vector<DirEntryRefCountPtr> pictures;
  CCategoryTree* model = nullptr;
  CCategoryTreeNode *travel = nullptr, *work = nullptr, *japan = nullptr, *kyoto = nullptr,
                    *italy = nullptr;
  // Belongs to the window's category bar; null until Open has run.
  CCategoryTreeCtrl* tree = nullptr;
};

TEST_F(CategoryAssignTest, OnlyMoreThanFiftyItemsShowTheBusyDialogAndEveryItemIsAssigned) {
  Open();
  // The two sides of the limit: 50 items are assigned without a dialog, 51 bring it up.
  const struct {
    int count;
    bool busy;
  } cases[] = {{50, false}, {51, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // A category of its own for each round keeps the counts apart; with a shared one, the second
    // round could find up to 101 items instead of 51.
    CCategoryTreeNode* target = model->CreateNode(work, "Batch " + std::to_string(c.count), 0);
    ASSERT_TRUE(target);
    // The node was made straight in the model, so its row is added by hand before
    // ItemOfCategoryNode is asked for it.
    tree->InsertCategoryItem(target, work);
    const CDirRefTable items = Copies("many" + std::to_string(c.count), c.count);
    // Created inside the loop so that each round counts from zero.
    BusyDialogWatch watch;
    tree->AssignItems(tree->ItemOfCategoryNode(target), &items);
    EXPECT_EQ(watch.shown, c.busy ? 1 : 0);
    EXPECT_EQ(ItemsOf(target).size(), std::size_t(c.count));
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_FALSE(browser->IsCategoryJobRunning());
  }
}

TEST_F(CategoryAssignTest, CancelStopsALargeJobKeepsTheDonePartAndTellsTheWindow) {
  Open();
  // The job must be long enough that the worker is still busy when Cancel arrives; with too few
  // items it could finish first and the check for a partial result would fail.
  const CDirRefTable items = Copies("large", 2000);
  BusyDialogWatch watch;
  // Cancel, pressed three times: the dialog stays until the worker has answered.
  watch.onShow = [](CGenericProgressDlg* dialog) {
    // The zero timer delays Cancel until the dialog's event loop runs, since this callback is
    // called from within the show. With the dialog as context, the timer is dropped if the dialog
    // goes first.
    QTimer::singleShot(0, dialog, [dialog] {
      for (int i = 0; i < 3; ++i) dialog->reject();
    });
  };
  const int before = attributes.count;
  tree->AssignItems(tree->ItemOfCategoryNode(work), &items);
  EXPECT_EQ(watch.shown, 1);
  // Read after AssignItems has returned, so the worker is no longer adding items and the number is
  // final.
  const std::size_t done = ItemsOf(work).size();
  EXPECT_LT(done, items.size());
  EXPECT_GT(attributes.count, before);
  EXPECT_FALSE(QApplication::activeModalWidget());
  // What was done stays: a second run without Cancel gives the rest.
  watch.onShow = nullptr;
  // The whole list goes in again, including the items already done, so assigning an item twice
  // must do no harm.
  tree->AssignItems(tree->ItemOfCategoryNode(work), &items);
  EXPECT_EQ(ItemsOf(work).size(), items.size());
}

TEST_F(CategoryAssignTest, ACheckBoxThatBeganPartlyCheckedReturnsToItsFirstAssignment) {
  // Two of the four pictures are assigned before the window opens. With all four selected later,
  // this gives the partly checked state the cycle has to start from.
  ASSERT_TRUE(model->AddItemsToCategory(travel, {pictures[0], pictures[1]}));
  Open();
  // The catalog page's tree: check boxes, over the window's model.
  CCategoryTreeCtrl checks(browser.get(), model, nullptr, false,
                           kCategoryTreeCategories | kCategoryTreeCheckBoxes | kCategoryTreeIcons);
  ASSERT_TRUE(checks.Create(nullptr, 7, ui::TVS_HASBUTTONS));
  ASSERT_TRUE(checks.Initialize());
  checks.resize(300, 400);
  checks.show();
  checks.ExpandAll(checks.GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
  browser->SelectItems(pictures);
  browser->FocusChanged(pictures);
  // The status follows the selection with a delay, so the test pumps events until it reads 1,
  // partly checked.
  ASSERT_TRUE(PumpUntil([&] { return checks.GetCategoryStatus(travel) == 1; }));
  // The show and the focus change each asked for a fresh start; both are handled before the
  // first click, so the state the click makes is kept.
  QCoreApplication::sendPostedEvents();
  HTREEITEM row = checks.ItemOfCategoryNode(travel);
  ASSERT_TRUE(row);
  // The state icon's place: the first point of the row that hits it.
  const QRect rect = checks.visualItemRect(row);
  // A negative x means not found yet. It ends the scan at the first hit and lets the assertion
  // below catch a row without a state icon.
  QPoint box(-1, -1);
  // Probing pixel by pixel avoids building indentation and icon widths into the test. The click
  // goes two pixels further right, inside the icon rather than on its edge.
  for (int x = rect.left(); x < rect.right() && box.x() < 0; ++x) {
    UINT where = 0;
    if (checks.HitTest(QPoint(x, rect.center().y()), &where) == row &&
        (where & ui::TVHT_ONITEMSTATEICON))
      box = QPoint(x + 2, rect.center().y());
  }
  ASSERT_GE(box.x(), 0);
  const std::set<std::string> firstTwo{"p_00.jpg", "p_01.jpg"};
  const std::set<std::string> all{"p_00.jpg", "p_01.jpg", "p_02.jpg", "p_03.jpg"};
  // Partly: its found items leave; none: all come; all (began partly): back to the first two;
  // and round again, each step written to the catalog.
  const struct {
    // 0 is none, 1 partly, 2 all of the selected pictures. Traced: two of four give 1, a click
    // empties the category and gives 0, the next assigns four and gives 2, the next restores p_00
    // and p_01 and gives 1 again.
    int statusBefore;
    std::set<std::string> after;
  } steps[] = {{1, {}}, {0, all}, {2, firstTwo}, {1, {}}, {0, all}, {2, firstTwo}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.statusBefore);
    // The click acts on the status the tree holds at that moment, so each round first waits until
    // the result of the previous click has arrived.
    ASSERT_TRUE(PumpUntil([&] { return checks.GetCategoryStatus(travel) == step.statusBefore; }));
    QTest::mouseClick(checks.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(ItemsOf(travel), step.after);
  }
  // The remembered first assignment must survive two full rounds, or a third could not return to
  // the first two pictures.
  EXPECT_TRUE(checks.FindAssignState(travel));
}

TEST_F(CategoryAssignTest, AFolderDroppedOnACategoryBecomesCategoriesWithTheirOwnFiles) {
  // Trips holds a.jpg and the folders Rome (b.jpg) and Paris (c.jpg); Travel already has a
  // "Trips".
  const fs::path trips = root / "Trips";
  fs::create_directories(trips / "Rome");
  fs::create_directories(trips / "Paris");
  fs::copy_file(photos / "p_00.jpg", trips / "a.jpg");
  fs::copy_file(photos / "p_00.jpg", trips / "Rome" / "b.jpg");
  fs::copy_file(photos / "p_00.jpg", trips / "Paris" / "c.jpg");
  // An existing category of the same name forces the new one to be called "Trips (2)" rather than
  // merging into it.
  ASSERT_TRUE(model->CreateNode(travel, "Trips", 0));
  Open();
  picora::test::DialogScript script;
  int folderDialogs = 0;
  script.Then([&](QWidget* modal) {
    if (auto* dialog = dynamic_cast<CCategoriesAddFolderDlg*>(modal)) {
      ++folderDialogs;
      // The dialog must open with the make-and-assign choice already set, since the script presses
      // OK without touching the radio buttons.
      EXPECT_EQ(dialog->GetCheckedRadioButton(CCategoriesAddFolderDlg::kAddFilesRadio,
                                              CCategoriesAddFolderDlg::kMakeAndAssignRadio),
                CCategoriesAddFolderDlg::kMakeAndAssignRadio);
      dialog->OnOK();
    }
  });
  BusyDialogWatch watch;
  // The window paints its trees all along while the worker makes the categories.
  QTimer painter;
  // repaint draws at once, where update would merge requests. The timer fires inside the busy
  // dialog's event loop, so painting reads the model while the worker is adding to it.
  QObject::connect(&painter, &QTimer::timeout, [&] { tree->viewport()->repaint(); });
  painter.start(1);
  std::unique_ptr<QMimeData> drop(Files({trips.string()}));
  // Link is the effect for assigning: the files stay in their folder and gain a category.
  EXPECT_EQ(tree->OnDragOver(drop.get(), 1, Centre(tree->ItemOfCategoryNode(travel))),
            ui::DROPEFFECT_LINK);
  EXPECT_TRUE(tree->DropOrPaste(drop.get(), tree->ItemOfCategoryNode(travel), ui::DROPEFFECT_LINK));
  painter.stop();
  EXPECT_EQ(folderDialogs, 1);
  // Three small files are enough for the dialog here; the limit of fifty applies to assigning
  // items, not to turning folders into categories.
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(CatalogChildren(travel),
            (std::set<std::string>{"Japan", "Italy", "Trips", "Trips (2)"}));
  // Looked up in the window's own model, while the check above read a fresh tree, so both must
  // know the new category.
  CCategoryTreeNode* made = model->FindChildByName(travel, "Trips (2)");
  ASSERT_TRUE(made);
  EXPECT_TRUE(tree->ItemOfCategoryNode(made)) << "the new category shows in the tree";
  EXPECT_EQ(CatalogChildren(made), (std::set<std::string>{"Paris", "Rome"}));
  EXPECT_EQ(ItemsOf(made), std::set<std::string>{"a.jpg"});
  EXPECT_EQ(ItemsOf(model->FindChildByName(made, "Rome")), std::set<std::string>{"b.jpg"});
  EXPECT_EQ(ItemsOf(model->FindChildByName(made, "Paris")), std::set<std::string>{"c.jpg"});
  EXPECT_TRUE(ItemsOf(travel).empty()) << "the folder's files went to their own categories";

  // My Computer is refused as a drop and never becomes a category.
  std::string name, computer;
  CFileFolder::GetMyComputerNames(name, computer);
  const DirEntryRefCountPtr item = hub->LookupItem(computer);
  ASSERT_TRUE(item);
  EXPECT_TRUE(IsComputerOrNetwork(item));
  std::unique_ptr<QMimeData> mine(Files({computer}));
  EXPECT_EQ(tree->OnDragOver(mine.get(), 1, Centre(tree->ItemOfCategoryNode(work))),
            ui::DROPEFFECT_NONE);
  // The job is called directly, past the tree's refusal of the drop, to show that the function
  // itself also turns My Computer away.
  CategoryJob job;
  job.model = model;
  job.hub = hub.get();
  ApplyFolderToCategory(job, item, work, CategoryJob::kMakeAndAssign);
  EXPECT_TRUE(job.made.empty());
  EXPECT_TRUE(CatalogChildren(work).empty());
}

TEST_F(CategoryAssignTest, FilesDroppedOnARatingRowTakeItAndRemovingClearsIt) {
  Open();
  HTREEITEM three = tree->FindRatingItem(3);
  ASSERT_TRUE(three);
  std::unique_ptr<QMimeData> drop(Files({pictures[0]->GetPath(), pictures[1]->GetPath()}));
  EXPECT_EQ(tree->OnDragOver(drop.get(), 1, Centre(three)), ui::DROPEFFECT_LINK);
  EXPECT_TRUE(tree->DropOrPaste(drop.get(), three, ui::DROPEFFECT_LINK));
  const int reload = 2;  // asks the catalog again
  EXPECT_EQ(pictures[0]->GetRating(reload), 3);
  EXPECT_EQ(pictures[1]->GetRating(reload), 3);
  // The third picture was not in the drop and serves as the control.
  EXPECT_EQ(pictures[2]->GetRating(reload), 0);
  const CDirRefTable one{pictures[0]};
  // On a rating row, removing sets the rating of the given items back to 0; the second picture
  // keeps its 3.
  tree->RemoveItems(three, &one);
  EXPECT_EQ(pictures[0]->GetRating(reload), 0);
  EXPECT_EQ(pictures[1]->GetRating(reload), 3);
  // The image well, the uncategorized row and other heads refuse files.
  for (HTREEITEM refusing : {tree->GetImageWellItem(), tree->GetUncategorizedItem(),
                             tree->GetHeadItem(CBaseCategoryTreeCtrl::kHeadRatings)}) {
    ASSERT_TRUE(refusing);
    EXPECT_EQ(tree->OnDragOver(drop.get(), 1, Centre(refusing)), ui::DROPEFFECT_NONE);
  }
  // The browser's rating commands set the rating of the selected pictures.
  browser->SelectItems({pictures[2]});
  // The rating command works on the selection, so it must wait until the window reports exactly
  // one selected picture.
  ASSERT_TRUE(PumpUntil([&] {
    int count = 0;
    browser->GetSelectionCount(kSelectionActivePart, count);
    return count == 1;
  }));
  // Rating commands are numbered upwards from RATING_ZERO, so adding 5 gives the command for
  // rating 5.
  ui::ExecuteCommand(browser.get(), RATING_ZERO + 5);
  EXPECT_EQ(pictures[2]->GetRating(reload), 5);
}

TEST_F(CategoryAssignTest, CategoriesAreCopiedCutAndPastedAndNeverBelowThemselves) {
  Open();
  // A copy pastes any number of times.
  ASSERT_TRUE(tree->PutCategoryOnClipboard(false, false, tree->ItemOfCategoryNode(italy)));
  EXPECT_EQ(categoryclip::PreferredEffectOf(ui::GetClipboardData()), ui::DROPEFFECT_COPY);
  // PasteFromClipboard takes no target; it pastes into the row set here as drop target, so this
  // call must come before each paste.
  tree->SelectDropTarget(tree->ItemOfCategoryNode(work));
  EXPECT_TRUE(tree->PasteFromClipboard());
  tree->SelectDropTarget(tree->ItemOfCategoryNode(kyoto));
  EXPECT_TRUE(tree->PasteFromClipboard());
  EXPECT_EQ(CatalogChildren(work), std::set<std::string>{"Italy"});
  EXPECT_EQ(CatalogChildren(kyoto), std::set<std::string>{"Italy"});
  EXPECT_TRUE(CatalogChildren(travel).count("Italy")) << "a copy leaves the original";

  // A cut onto its own grandchild is refused with 1487; nothing moves.
  boxes.clear();
  ASSERT_TRUE(tree->PutCategoryOnClipboard(false, true, tree->ItemOfCategoryNode(travel)));
  EXPECT_EQ(categoryclip::PreferredEffectOf(ui::GetClipboardData()), ui::DROPEFFECT_MOVE);
  // Kyoto lies below Japan, which lies below Travel, so the move would put Travel inside its own
  // subtree.
  tree->SelectDropTarget(tree->ItemOfCategoryNode(kyoto));
  EXPECT_FALSE(tree->PasteFromClipboard());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(kOverlapString));
  EXPECT_EQ(CatalogChildren(nullptr).count("Travel"), 1u);
  EXPECT_EQ(CatalogChildren(travel), (std::set<std::string>{"Japan", "Italy"}));

  // A cut pastes once and empties the clipboard.
  ASSERT_TRUE(tree->PutCategoryOnClipboard(false, true, tree->ItemOfCategoryNode(japan)));
  tree->SelectDropTarget(tree->ItemOfCategoryNode(work));
  EXPECT_TRUE(tree->PasteFromClipboard());
  EXPECT_EQ(CatalogChildren(work), (std::set<std::string>{"Italy", "Japan"}));
  EXPECT_EQ(CatalogChildren(travel), std::set<std::string>{"Italy"});
  // Emptying the clipboard is what makes a cut work once: the next paste finds no category and
  // returns false.
  EXPECT_FALSE(categoryclip::HasCategory(ui::GetClipboardData()));
  EXPECT_FALSE(tree->PasteFromClipboard());

  // A clip of another catalog's category never matches one of this catalog.
  ui::SetClipboardData(
      categoryclip::MakeCategoryData(Id(italy), ui::DROPEFFECT_COPY, "/elsewhere/catalog/"));
  // The id is that of a real category here, so the catalog path alone must cause the refusal. Ids
  // are unique only within one catalog.
  tree->SelectDropTarget(tree->ItemOfCategoryNode(kyoto));
  EXPECT_FALSE(tree->PasteFromClipboard());
  EXPECT_EQ(CatalogChildren(kyoto), std::set<std::string>{"Italy"});

  // The disc-creation root is dragged and cut as a copy only; special rows are not dragged.
  CCategoryTreeNode* discs = model->GetAttrib4Root();
  ASSERT_TRUE(discs);
  EXPECT_EQ(tree->GetDragEffects(tree->ItemOfCategoryNode(discs)), ui::DROPEFFECT_COPY);
  EXPECT_EQ(tree->GetDragEffects(tree->ItemOfCategoryNode(work)),
            ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE);
  EXPECT_EQ(tree->GetDragEffects(tree->GetImageWellItem()), ui::DROPEFFECT_NONE);
  EXPECT_FALSE(tree->PutCategoryOnClipboard(false, false, tree->GetImageWellItem()));
}

TEST_F(CategoryAssignTest, DraggingOverOwnParentOwnSubtreeOrItselfIsRefused) {
  Open();
  // The clipboard is just a handy way to get category drag data. Its preferred effect is copy, yet
  // Work answers with move below: while dragging, the target and the keys decide, not the
  // clipboard's preference.
  ASSERT_TRUE(tree->PutCategoryOnClipboard(false, false, tree->ItemOfCategoryNode(japan)));
  const QMimeData* data = ui::GetClipboardData();
  const struct {
    // Japan is dragged over itself, its parent Travel and its child Kyoto, each giving 0, no drop.
    // Work is a plain move, and the disc-creation root turns the default into a copy.
    CCategoryTreeNode* target;
    DWORD effect;
  } cases[] = {{japan, 0},
               {travel, 0},
               {kyoto, 0},
               {work, ui::DROPEFFECT_MOVE},
               {model->GetAttrib4Root(), ui::DROPEFFECT_COPY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CCategoryTree::GetNodeName(c.target));
    HTREEITEM item = tree->ItemOfCategoryNode(c.target);
    ASSERT_TRUE(item);
    // Scrolling first brings the row into the viewport, so that its centre is a point the drag can
    // hit.
    tree->scrollToItem(item);
    EXPECT_EQ(tree->OnDragOver(data, 1, Centre(item)), c.effect);
  }
  // Shift makes a move even onto the disc-creation branch; Ctrl a copy anywhere.
  const QPoint discs = Centre(tree->ItemOfCategoryNode(model->GetAttrib4Root()));
  // The point was measured after the loop's last round had scrolled this row into view; another
  // scroll in between would make it wrong.
  EXPECT_EQ(tree->OnDragOver(data, 1 | 4, discs), ui::DROPEFFECT_MOVE);
  EXPECT_EQ(tree->OnDragOver(data, 1 | 8, Centre(tree->ItemOfCategoryNode(work))),
            ui::DROPEFFECT_COPY);
}

// ---------------------------------------------------------------- busy dialogs

class BusyDialogsTest : public browser_test::BrowserWindowFixture {};

TEST_F(BusyDialogsTest, TheExclusionDialogClosesAtTheFirstTickForWorkDoneBeforeIt) {
  CExcludedFoldersProgressDialog dialog;
  // The work ends before the dialog is shown. The dialog must remember this and close by itself,
  // otherwise DoModal would never return.
  dialog.SetDone();
  EXPECT_FALSE(dialog.IsClosed());
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  // Zero means no waiting: the closed state must already be set when DoModal returns.
  EXPECT_TRUE(dialog.WaitClosed(0));
}

TEST_F(BusyDialogsTest, TheExclusionOfFoldersShowsTheDialogUntilTheWorkerIsDone) {
  OpenCatalog();
  const fs::path folder = picora::test::MakeTempDir("busy-exclusion") / "Private";
  fs::create_directories(folder);
  const DirEntryRefCountPtr item = hub->LookupItem(folder.string());
  ASSERT_TRUE(item);
  // The factory is shared by the whole process. It is copied here and put back right after the
  // call, so that later tests do not get this dialog.
  const auto saved = ExclusionBusyDialogFactory();
  InstallExclusionBusyDialog();
  ShowWatch<CExcludedFoldersProgressDialog> watch;
  EXPECT_EQ(SetFoldersExcluded(nullptr, true, {item}, hub.get(), nullptr, false), 1);
  ExclusionBusyDialogFactory() = saved;
  EXPECT_EQ(watch.shown, 1);
  EXPECT_TRUE(item->IsExcluded());
  EXPECT_FALSE(QApplication::activeModalWidget());
}

// The worker waits for Cancel, then for the test's word, before it reports.
struct GatedRecord : BusyWorkerRecord {
  // Both flags cross threads, hence atomic: the test sets release and the worker reads it, while
  // sawQuit goes the other way.
  std::atomic<bool> release{false};
  std::atomic<bool> sawQuit{false};
};

int GatedWorker(void* data) {
  // A void pointer must be cast back to the type it was made from, so it goes to the base record
  // first and from there to the derived one.
  auto* record = static_cast<GatedRecord*>(static_cast<BusyWorkerRecord*>(data));
  // Held once: read through the token on every turn, the optimiser sees a null path in the loop.
  const foundation::CThreadStore::CQuitThread* quit = record->quit.Get();
  if (!quit) return 1;
  while (!quit->IsQuitRequested()) std::this_thread::yield();
  // Set before the second wait, so the test can tell that the worker has seen Cancel but has not
  // yet reported.
  record->sawQuit = true;
  while (!record->release) std::this_thread::yield();
  // Posted, not sent: the worker does not touch the dialog from its own thread, and the dialog
  // handles the message in its event loop.
  platform::PostMessage(record->progressWindow, kWorkerDoneMessage);
  return 0;
}

TEST_F(BusyDialogsTest, CancelOnlyAsksTheWorkerAndTheDialogStaysUntilItReports) {
  // Declared before the dialog so that it outlives it; the worker reads and writes this record
  // while the dialog runs.
  GatedRecord record;
  CGenericProgressDlg dialog(nullptr, kAssignText, kAssignCaption, &GatedWorker, &record);
  bool stayed = false;
  // RunModal blocks, so the steps are queued beforehand and run inside its event loop.
  QTimer::singleShot(0, &dialog, [&] {
    for (int i = 0; i < 3; ++i) dialog.reject();
    PumpUntil([&] { return record.sawQuit.load(); });
    // A few more turns of the event loop give a dialog that closes on Cancel the chance to do so
    // before its visibility is read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    stayed = dialog.isVisible();
    EXPECT_EQ(dialog.GetDlgItemText(CGenericProgressDlg::kTextId),
              resources::LoadString(kAssignText));
    EXPECT_EQ(dialog.windowTitle().toStdString(), resources::LoadString(kAssignCaption));
    // Must come last: until then the worker cannot report, and without it RunModal would wait
    // forever.
    record.release = true;
  });
  // OK even though Cancel was pressed, because the worker's report ends the dialog, not the
  // button.
  EXPECT_EQ(dialog.RunModal(), ui::IDOK);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(record.sawQuit);
  EXPECT_TRUE(record.progressWindow);
}

}  // namespace
