#include "model/photodisc/disc_folders_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <map>

#include "bundled_plugins.h"
#include "model/photodisc/folder_selection.h"
#include "model/photodisc/photo_disc_index.h"
#include "test_env.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace model {
namespace {

namespace fs = std::filesystem;
using namespace picora::test;
using Dlg = CSpecifyFoldersDlg;

// A disc of three levels with pictures only in some folders:
//   root/ A/ (none) A1/ (pictures) A1x/ (pictures); A/A2/ (none); B/ (pictures); C/ (none)
struct SpecifyFoldersTest : BundledPlugInsSuite {
  fs::path root = MakeTempDir("specify-folders") / "disc";
  PhotoDiscIndex index;

  void SetUp() override {
    for (const char* folder : {"A/A1/A1x", "A/A2", "B", "C"}) fs::create_directories(root / folder);
    const fs::path jpeg = root / "B" / "1.jpg";
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + jpeg.string() + "'").c_str()), 0);
    fs::copy_file(jpeg, root / "A" / "A1" / "2.jpg");
    fs::copy_file(jpeg, root / "A" / "A1" / "A1x" / "3.jpg");
    WriteFile(root / "C" / "notes.txt", "no picture");
    BuildDiscFolderTable(root.string(), index);
  }

  ImageFolder* Folder(const std::string& name) {
    for (int i = 0; i < index.Folders().GetCount(); ++i)
      if (index.Folders().GetAt(i)->name == name) return index.Folders().GetAt(i);
    return nullptr;
  }
  ui::HTREEITEM Item(const std::string& name) {
    return static_cast<ui::HTREEITEM>(Folder(name)->treeItem);
  }
  std::map<std::string, int> States(Dlg& dlg) {
    std::map<std::string, int> states;
    for (const char* name : {"A", "A1", "A1x", "B"}) states[name] = dlg.GetState(Item(name));
    states["root"] = dlg.GetState(Item(root.string()));
    return states;
  }
  // A press on the item's state icon, as the user makes it.
  void ClickStateIcon(Dlg& dlg, ui::HTREEITEM item) {
    ui::TreeCtrl* tree = dlg.GetTree();
    tree->EnsureVisible(item);
    UINT flags = 0;
    QPoint at;
    for (int x = 0; x < 400 && !(flags & ui::TVHT_ONITEMSTATEICON); ++x) {
      at = QPoint(x, ui::ToQRect(tree->GetItemRect(item, false)).center().y());
      tree->HitTest(at, &flags);
    }
    ASSERT_TRUE(flags & ui::TVHT_ONITEMSTATEICON);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  }
};

TEST_F(SpecifyFoldersTest, TableKnowsWherePicturesLie) {
  const std::map<std::string, int> below = {{"A", 1},  {"A1", 1}, {"A1x", 1},
                                            {"A2", 0}, {"B", 1},  {"C", 0}};
  ASSERT_EQ(index.Folders().GetCount(), 7);
  EXPECT_EQ(index.Folders().GetAt(0)->picturesBelow, 1);
  for (const auto& [name, flag] : below) {
    ASSERT_TRUE(Folder(name)) << name;
    EXPECT_EQ(Folder(name)->picturesBelow, flag) << name;
    EXPECT_EQ(Folder(name)->selected, flag) << name;  // preselected: the folders with pictures
  }
  // Depth first: every folder is followed by its descendants.
  EXPECT_EQ(Folder("A1x")->parent, 2);
  EXPECT_EQ(Folder("A1x")->depth, 3);
  EXPECT_EQ(Folder("A1x")->FullPath(), (root / "A" / "A1" / "A1x").string());
  EXPECT_EQ(FolderHasPictures((root / "A").string()), 0);
  EXPECT_EQ(FolderHasPictures((root / "B").string()), 1);
}

TEST_F(SpecifyFoldersTest, ClicksOnStateIconsTickFoldersAndOkMarksTheIndex) {
  Dlg dlg;
  dlg.SetIndex(&index);
  dlg.Create();
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "指定資料夾");
  EXPECT_FALSE(dlg.GetDlgItem(ui::IDHELP)->isVisible());
  EXPECT_EQ(dlg.GetTree()->GetCount(), 5);  // A2 and C hold no pictures at all
  EXPECT_FALSE(Folder("A2")->treeItem);
  dlg.GetTree()->Expand(Item("A"), ui::TVE_EXPAND);
  dlg.GetTree()->Expand(Item("A1"), ui::TVE_EXPAND);
  using S = std::map<std::string, int>;
  EXPECT_EQ(States(dlg), (S{{"root", 3}, {"A", 3}, {"A1", 2}, {"A1x", 2}, {"B", 2}}));

  // A selected folder with a selected subfolder stays marked as holding a selection.
  ClickStateIcon(dlg, Item("A1"));
  EXPECT_EQ(dlg.GetState(Item("A1")), 3);
  // The last selection below A goes: A1 back to unticked, A to holding no pictures.
  ClickStateIcon(dlg, Item("A1x"));
  EXPECT_EQ(States(dlg), (S{{"root", 3}, {"A", 4}, {"A1", 1}, {"A1x", 1}, {"B", 2}}));
  ClickStateIcon(dlg, Item("A1x"));
  EXPECT_EQ(States(dlg), (S{{"root", 3}, {"A", 3}, {"A1", 3}, {"A1x", 2}, {"B", 2}}));

  dlg.OnOK();
  EXPECT_EQ(dlg.GetResult(), ui::IDOK);
  const std::map<std::string, int> chosen = {{"A", 0},  {"A1", 0}, {"A1x", 1},
                                             {"A2", 0}, {"B", 1},  {"C", 0}};
  for (const auto& [name, flag] : chosen) EXPECT_EQ(Folder(name)->selected, flag) << name;
  foundation::Table<int> selected;
  EXPECT_EQ(MarkSelectedPaths(selected, index), 2);
  for (const char* name : {"A", "A1", "A1x", "B"})
    EXPECT_EQ(Folder(name)->onSelectedPath, 1) << name;
  EXPECT_EQ(index.Folders().GetAt(0)->onSelectedPath, 1);
  EXPECT_EQ(Folder("C")->onSelectedPath, 0);
}

TEST_F(SpecifyFoldersTest, SelectAllDeselectAllAndCancel) {
  Dlg dlg;
  dlg.SetIndex(&index);
  dlg.Create();
  dlg.GetDlgItem<QAbstractButton>(IDC_DESELECT_ALL_FOLDERS)->click();
  using S = std::map<std::string, int>;
  EXPECT_EQ(States(dlg), (S{{"root", 4}, {"A", 4}, {"A1", 1}, {"A1x", 1}, {"B", 1}}));
  dlg.GetDlgItem<QAbstractButton>(IDC_SELECT_ALL_FOLDERS)->click();
  EXPECT_EQ(States(dlg), (S{{"root", 3}, {"A", 3}, {"A1", 2}, {"A1x", 2}, {"B", 2}}));
  dlg.GetDlgItem<QAbstractButton>(IDC_DESELECT_ALL_FOLDERS)->click();
  dlg.OnCancel();
  EXPECT_EQ(dlg.GetResult(), ui::IDCANCEL);
  EXPECT_EQ(Folder("B")->selected, 1);  // cancel leaves the table as it was
}

// Parent indexes come from the folder file: a chain that loops or leaves the table ends
// the walk up instead of running on.
TEST(MarkSelectedPaths, ParentChainsFromADamagedFileEnd) {
  PhotoDiscIndex index;
  const int parents[] = {0, 2, 1, 99, -5};
  for (int parent : parents) {
    auto folder = std::make_unique<ImageFolder>();
    folder->parent = parent;
    folder->selected = 1;
    index.Folders().Add(folder.release());
  }
  index.Folders().GetAt(0)->selected = 0;
  foundation::Table<int> selected;
  EXPECT_EQ(MarkSelectedPaths(selected, index), 4);
  EXPECT_EQ(*selected.GetAt(0), 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(index.Folders().GetAt(i)->onSelectedPath, 1) << i;
  EXPECT_EQ(index.Folders().GetAt(0)->onSelectedPath, 0);  // no chain reaches the root
}

TEST_F(SpecifyFoldersTest, DiscWithoutPicturesShowsAnEmptyTree) {
  const fs::path bare = root.parent_path() / "bare";
  fs::create_directories(bare / "x" / "y");
  PhotoDiscIndex empty;
  BuildDiscFolderTable(bare.string(), empty);
  Dlg dlg;
  dlg.SetIndex(&empty);
  dlg.Create();
  EXPECT_EQ(dlg.GetTree()->GetCount(), 0);
  dlg.OnOK();
  for (int i = 0; i < empty.Folders().GetCount(); ++i)
    EXPECT_EQ(empty.Folders().GetAt(i)->selected, 0);
}

}  // namespace
}  // namespace model
