// The Folders pane in the real browser window over real folders of pictures: the tree opens
// on the window's folder, a click browses a folder, Ctrl adds one, keys browse only where
// they stop, and the easy-select strip follows the options. The folder chooser borrows the
// model's answers while it is open and gives them back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "model/folder_tree.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"
#include "tree_drawing.h"
#include "trees/folder_tree_chooser.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "trees/tree_selector.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using HTREEITEM = ui::HTREEITEM;

// Counts the window's folder scopes (event 18) and keeps the last one's paths.
struct ScopeCounter : foundation::Observer {
  // Returns 0 on every path, for scopes and for other events alike. `last` is cleared at each
  // scope, so it describes only the newest one, while `count` keeps growing.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code != kBrowserEventFolderScope) return 0;
    ++count;
    last.clear();
    // The cast depends on the code check above it. Null entries are skipped, and only the last
    // path component is kept, so ".../Photos/A" is stored as "A".
    for (const auto& f : static_cast<BrowserFolderScopeEvent*>(event)->folders)
      if (f) last.insert(fs::path(f->GetPath()).filename().string());
    return 0;
  }
  // Nothing resets this, so a test reads it before an action and compares with that value
  // afterwards.
  int count = 0;
  std::set<std::string> last;
};

// Fills a folder with teal JPEGs through one ImageMagick call. A count of 0 gives an empty folder
// and must return early, because the command asks for count - 1 duplicates.
void MakePictures(const fs::path& folder, int count) {
  fs::create_directories(folder);
  if (count == 0) return;
  // One canvas plus its duplicates makes the total: a count of 3 becomes "-duplicate 2" and writes
  // p_00.jpg, p_01.jpg and p_02.jpg.
  const std::string command = "convert -size 32x24 xc:teal -duplicate " +
                              std::to_string(count - 1) + " '" + (folder / "p_%02d.jpg").string() +
                              "'";
  // A fatal failure here leaves only this helper, but since it runs within SetUp, gtest then skips
  // the test body.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

class FoldersPaneTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    photos = picora::test::MakeTempDir("folders-pane") / "Photos";
    MakePictures(photos / "A", 2);
    MakePictures(photos / "B", 3);
    // With A and B these make seven subfolders. Open() waits for exactly that number, so a folder
    // added here must be counted there too.
    for (const char* name : {"C", "D", "E", "F", "G"}) MakePictures(photos / name, 0);
  }
  // The window is null when a test failed before Open() built it. The counter is detached first,
  // so nothing the window sends while closing reaches it.
  void TearDown() override {
    if (browser) {
      browser->RemoveObserver(&scopes);
      CloseWindow(browser);
    }
    BrowserWindowFixture::TearDown();
  }
  // Called by each test instead of SetUp. Its assertions return only from Open() itself. The tip
  // option is set before the window exists, so it already holds when ShowFirstTime() runs.
  void Open() {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->BrowsePath(photos.string());
    // Attached after BrowsePath(), so scopes sent during that call are not in the count.
    browser->AddObserver(&scopes);
    // `main` and `tree` point into the window and are not owned here. They must not be used after
    // CloseWindow().
    main = &browser->GetFolderBar()->GetTreeMain();
    tree = main->GetTree();
    ASSERT_TRUE(tree);
    // The test's folders lie deep below the temporary folder; the narrow pane shows them all.
    tree->setIndentation(6);
    // The tree opens down to the window's folder and selects it.
    ASSERT_TRUE(PumpUntil([&] { return Path(tree->GetSelectedItem()) == photos.string(); }, 15000));
    HTREEITEM item = tree->GetSelectedItem();
    tree->Expand(item, ui::TVE_EXPAND);
    // All seven children have to be there before a test starts, because Child() searches only what
    // the tree holds at that moment.
    ASSERT_TRUE(PumpUntil([&] { return item->isExpanded() && item->childCount() == 7; }));
    photosItem = item;
  }
  // A node without a folder gives an empty string, which equals no path in these tests, so a
  // waiting predicate can call this repeatedly.
  std::string Path(HTREEITEM item) {
    DirEntryRefCountPtr folder = tree->GetNodeItem(item);
    return folder ? folder->GetPath() : std::string();
  }
  // Finds a direct child of the window's folder by its exact label, letter case included, and
  // returns null if there is none. The rename test uses this to see whether the label changed.
  HTREEITEM Child(const std::string& name) {
    for (int i = 0; i < photosItem->childCount(); ++i)
      if (tree->GetItemText(photosItem->child(i)) == name) return photosItem->child(i);
    return nullptr;
  }
  void Click(const std::string& name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    HTREEITEM item = Child(name);
    ASSERT_TRUE(item) << name;
    // Scrolling comes before the rectangle is read, since a scroll moves the row and an earlier
    // rectangle would put the click elsewhere.
    tree->scrollToItem(item);
    const RECT label = tree->GetItemRect(item, true);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys,
                      QPoint(label.left + 4, (label.top + label.bottom) / 2));
  }
  // Names each listed item with its parent folder, as in "A/p_00.jpg". A and B both hold p_00.jpg
  // and p_01.jpg, so bare names would merge in the set and give 3 entries for the two folders
  // instead of 5.
  std::set<std::string> Listed() {
    std::set<std::string> out;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; list && i < list->GetItemCount(true); ++i)
      if (DirEntryRefCountPtr item = list->GetItem(i))
        out.insert(fs::path(item->GetPath()).parent_path().filename().string() + "/" +
                   item->GetName());
    return out;
  }

  app::COptions options{"Software\\PicoraTest\\FoldersPane"};
  app::CPicoraColorManager colors;
  // Declared after `options` and `colors`, whose addresses the window receives, so it is destroyed
  // before them.
  std::unique_ptr<CBrowser> browser;
  ScopeCounter scopes;
  fs::path photos;
  CFolderTreeMain* main = nullptr;
  CFolderTreeCtrl* tree = nullptr;
  HTREEITEM photosItem = nullptr;
};

TEST_F(FoldersPaneTest, AClickBrowsesAFolderAndCtrlAddsAnother) {
  Open();
  Click("A");
  ASSERT_TRUE(PumpUntil([&] {
    return Listed() == std::set<std::string>{"A/p_00.jpg", "A/p_01.jpg"};
  })) << Listed().size();
  EXPECT_EQ(main->GetSelectedFolderItem()->GetPath(), (photos / "A").string());

  Click("B", Qt::ControlModifier);
  // Two pictures from A and three from B: Ctrl has to add to the listing, not replace it, to reach
  // 5.
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 5; })) << Listed().size();
  // The newest scope must carry both folders, not just the one that was added.
  EXPECT_EQ(scopes.last, (std::set<std::string>{"A", "B"}));
  ASSERT_EQ(main->GetSelectedItems()->size(), 2u);
  // The strip marks both rows.
  EXPECT_TRUE(tree->IsItemSelected(Child("A")) && tree->IsItemSelected(Child("B")));
}

TEST_F(FoldersPaneTest, TheTreeDrawsItsNamesBesideTheIconsOverTheBaseColour) {
  Open();
  tree->setIndentation(16);
  // The places stand at the top of the tree.
  tree->scrollToTop();
  QApplication::processEvents();
  std::vector<std::string> top;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    top.push_back(tree->GetItemText(tree->topLevelItem(i)));
  EXPECT_NE(std::find(top.begin(), top.end(), "我的最愛"), top.end());
  EXPECT_NE(std::find(top.begin(), top.end(), "Offline Media"), top.end());
  EXPECT_GE(trees_test::ExpectRowsDrawnWithNames(tree), 3);
  // And deep in the tree, around the window's folder with its selected row.
  tree->scrollToItem(photosItem);
  QApplication::processEvents();
  EXPECT_GE(trees_test::ExpectRowsDrawnWithNames(tree), 3);
}

// From A, five presses pass B, C, D and E and stop on F. The browse must wait for the timer and
// then happen once, for F alone.
TEST_F(FoldersPaneTest, ArrowingDownFiveFoldersBrowsesOnceWhereTheKeysStop) {
  Open();
  Click("A");
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 2; }));
  // Taken after A's pictures are listed, so the browse caused by the click is already counted.
  const int before = scopes.count;
  tree->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(Path(tree->GetSelectedItem()), (photos / "F").string());
  EXPECT_TRUE(tree->HasTimer(kTimerBrowseKeyed));
  EXPECT_EQ(scopes.count, before) << "nothing browsed while the keys move";
  ASSERT_TRUE(PumpUntil([&] { return scopes.count > before; }));
  EXPECT_EQ(scopes.last, std::set<std::string>{"F"});
  // The predicate is never true, so this pumps events for the whole timeout and gives an unwanted
  // second browse the time to show up.
  PumpUntil([] { return false; }, 600);
  EXPECT_EQ(scopes.count, before + 1);
  // F was made without pictures, so an empty list shows that A's two are gone from it.
  EXPECT_TRUE(Listed().empty());
}

TEST_F(FoldersPaneTest, F2RenamesAFolderOnDiskAndInTheCatalog) {
  Open();
  Click("A");
  // A's pictures are catalogued: its folder has a record.
  std::int64_t folderId = 0, assetId = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Polled until the record exists. The id obtained here is used again after the rename, to
        // check that the same record now carries the new path.
        FolderPtr folder = hub->GetFolder((photos / "A").string(), nullptr, {});
        return folder && folder->GetFolderRecord(folderId, assetId, hub.get(), false) &&
               folderId > 0;
      },
      20000));
  // Returns false if the row or its editor is missing. True means only that the text was entered,
  // so a refused name also gives true and the caller has to check the disk.
  const auto rename = [&](const std::string& from, const std::string& to) {
    HTREEITEM item = Child(from);
    if (!item) return false;
    tree->setFocus();
    tree->SelectItem(item);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* edit = tree->GetEditControl();
    if (!edit) return false;
    edit->setText(QString::fromStdString(to));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    return true;
  };

  ASSERT_TRUE(rename("A", "Apples"));
  EXPECT_TRUE(fs::is_directory(photos / "Apples"));
  EXPECT_FALSE(fs::exists(photos / "A"));
  ASSERT_TRUE(Child("Apples"));
  EXPECT_EQ(Path(Child("Apples")), (photos / "Apples").string());
  std::string stored;
  ASSERT_TRUE(hub->GetDatabase()->GetFolderPath(folderId, stored));
  EXPECT_NE(stored.find("Apples"), std::string::npos) << stored;
  // Sorted among its siblings by the new name.
  EXPECT_EQ(photosItem->indexOfChild(Child("Apples")), 0);

  // The same text: nothing happens; another letter case: a real rename.
  ASSERT_TRUE(rename("Apples", "Apples"));
  EXPECT_TRUE(fs::is_directory(photos / "Apples"));
  ASSERT_TRUE(rename("Apples", "apples"));
  EXPECT_TRUE(fs::is_directory(photos / "apples"));
  // On a file system that tells letter case apart, the old spelling must be gone, which a change
  // of label alone would not achieve.
  EXPECT_FALSE(fs::exists(photos / "Apples"));
  EXPECT_TRUE(Child("apples"));

  // A name taken already is refused, and nothing is replaced.
  ASSERT_TRUE(rename("B", "apples"));
  EXPECT_TRUE(fs::is_directory(photos / "B"));
  // The folder still holds the two pictures that came from A. Had B's p_00 to p_02 replaced or
  // joined them, there would be 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(photos / "apples"), fs::directory_iterator()), 2);
  EXPECT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }))
      << "the editor opens again on the refused name";
}

// Checks the layout with the options as they start, then switches both off and on again. The tree
// begins where the 20 pixel strip ends, and takes the full width when the strip is hidden.
TEST_F(FoldersPaneTest, TheStripFollowsTheEasySelectOption) {
  Open();
  CTreeCtrlSelector* strip = main->GetSelector();
  ASSERT_TRUE(PumpUntil([&] { return strip->isVisible(); }));
  EXPECT_EQ(strip->width(), 20);
  EXPECT_EQ(tree->geometry().left(), 20);
  EXPECT_EQ(tree->width(), main->width() - 20);
  EXPECT_TRUE(strip->tooltipEnabled);

  for (const int on : {0, 1}) {
    SCOPED_TRACE(on);
    {
      // The inner block ends the group's life before the window is told about the change.
      auto group = options.GetFolderTreeOptions();
      group.Access()->easySelect = on;
      group.Access()->easySelectTooltip = on;
    }
    browser->OptionsChanged(0x20);
    EXPECT_EQ(strip->isVisible(), on == 1);
    EXPECT_EQ(strip->tooltipEnabled, on == 1);
    EXPECT_EQ(tree->geometry().left(), on ? 20 : 0);
    EXPECT_EQ(tree->width(), on ? main->width() - 20 : main->width());
  }
}

TEST_F(FoldersPaneTest, TheChooserBorrowsTheModelsAnswersAndGivesThemBack) {
  Open();
  CFolderTree* model = hub->GetFolderTree();
  const HWND browserTree = tree->GetSafeHwnd();
  ASSERT_EQ(model->GetNotifyWindow(), browserTree);
  Click("A");
  ASSERT_TRUE(PumpUntil([&] { return Listed().size() == 2; }));

  {
    // Cancel: no result, and the answers go back.
    CFolderTreeChooserDlg chooser(browser.get(), browser.get());
    ASSERT_TRUE(chooser.Create(browser.get()));
    EXPECT_FALSE(chooser.GetDlgItem(ui::IDOK)->isEnabled());
    EXPECT_EQ(model->GetNotifyWindow(), chooser.GetTree()->GetSafeHwnd());
    // A reveal meanwhile answers the chooser's tree, not the browser's.
    main->SelectPath((photos / "D").string());
    // Waits out the full time, because the point is that the browser's tree does not move to D.
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(Path(tree->GetSelectedItem()), (photos / "A").string());
    EXPECT_FALSE(chooser.GetDlgItem(ui::IDOK)->isEnabled());
    chooser.reject();
    EXPECT_FALSE(chooser.GetResultItem());
    // Checked while the chooser object still exists, so it is reject() that gives the answers back
    // and not the destructor.
    EXPECT_EQ(model->GetNotifyWindow(), browserTree);
  }
  // Asks for E and not D again, so a late answer to the earlier request cannot satisfy the wait.
  main->SelectPath((photos / "E").string());
  ASSERT_TRUE(PumpUntil([&] { return Path(tree->GetSelectedItem()) == (photos / "E").string(); }));

  // OK: the folder picked.
  CFolderTreeChooserDlg chooser(browser.get(), browser.get());
  ASSERT_TRUE(chooser.Create(browser.get()));
  CBaseFolderTreeCtrl* picker = chooser.GetTree();
  ASSERT_TRUE(PumpUntil([&] { return picker->topLevelItemCount() > 0; }));
  HTREEITEM first = picker->topLevelItem(0);
  const RECT label = picker->GetItemRect(first, true);
  QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(label.left + 4, (label.top + label.bottom) / 2));
  ASSERT_TRUE(chooser.GetDlgItem(ui::IDOK)->isEnabled());
  chooser.OnOK();
  ASSERT_TRUE(chooser.GetResultItem());
  // Compared with the picker's own first node, so the test does not depend on which place stands
  // at the top.
  EXPECT_EQ(chooser.GetResultItem()->GetPath(), picker->GetNodeItem(first)->GetPath());
  EXPECT_EQ(model->GetNotifyWindow(), browserTree);
}

}  // namespace
