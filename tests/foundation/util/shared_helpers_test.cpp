// The rename dialog, menu updates, history lists of extended combo boxes and list-file import.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <map>

#include "foundation/util/message_box.h"
#include "foundation/util/ui_helpers.h"
#include "model/category.h"
#include "model/data_manager.h"
#include "platform/registry.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

void Click(ui::Dialog* d, int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(d->GetDlgItem(UINT(id)))) button->click();
}

// Runs `step` on the rename dialog once it is shown.
void OnRenameDialog(std::function<void(ui::Dialog*)> step) {
  QTimer::singleShot(0, [step] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<ui::Dialog*>(w); d && d->isVisible()) step(d);
  });
}

TEST(RenameDialogTest, UnchangedNameKeepsOkOffAndAColonIsRefused) {
  std::vector<std::string> shown;
  auto previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
    shown.push_back(r.text);
    return 1;
  });
  std::string name = "beach.jpg";
  bool okAtStart = true, okAfterSame = true, stayedOpen = false;
  OnRenameDialog([&](ui::Dialog* d) {
    EXPECT_EQ(d->windowTitle(), "檔案更名");
    okAtStart = d->GetDlgItem(ui::IDOK)->isEnabled();
    d->SetDlgItemText(kRenameEditId, "beach.jpg");
    okAfterSame = d->GetDlgItem(ui::IDOK)->isEnabled();
    d->SetDlgItemText(kRenameEditId, "a:b.jpg");
    EXPECT_TRUE(d->GetDlgItem(ui::IDOK)->isEnabled());
    Click(d, ui::IDOK);
    stayedOpen = d->isVisible();
    d->SetDlgItemText(kRenameEditId, "海灘 2004.jpg");
    Click(d, ui::IDOK);
  });
  EXPECT_EQ(RunRenameDialog(nullptr, name), ui::IDOK);
  EXPECT_FALSE(okAtStart);
  EXPECT_FALSE(okAfterSame);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(shown.size(), 1u) << "the invalid-character message";
  EXPECT_EQ(name, "海灘 2004.jpg");

  std::string kept = "x.jpg";
  OnRenameDialog([](ui::Dialog* d) {
    d->SetDlgItemText(kRenameEditId, "y.jpg");
    Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(RunRenameDialog(nullptr, kept), 0);
  EXPECT_EQ(kept, "x.jpg");
  SetMessageBoxHook(previous);
}

// A target whose update handlers enable 100 and disable 101.
class MenuTarget : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<MenuTarget>(ui::Window::BaseMap())
                                .Command(100, &MenuTarget::OnCommand)
                                .Command(101, &MenuTarget::OnCommand)
                                .Update(100, &MenuTarget::OnUpdateOn)
                                .Update(101, &MenuTarget::OnUpdateOff);
    return map;
  }
  void OnCommand() {}
  void OnUpdateOn(ui::CmdUI& cmd) { cmd.Enable(true); }
  void OnUpdateOff(ui::CmdUI& cmd) { cmd.Enable(false); }
};

TEST(UpdateMenuCommandUITest, DisabledAndUnhandledCommandsLeaveTheMenu) {
  MenuTarget target;
  QMenu menu;
  ui::AppendMenuItem(&menu, 100, "開啟", &target);
  menu.addSeparator();
  ui::AppendMenuItem(&menu, 101, "刪除", &target);
  ui::AppendMenuItem(&menu, 102, "沒有處理", &target);
  QMenu* sub = menu.addMenu("更多");
  ui::AppendMenuItem(sub, 101, "刪除", &target);
  UpdateMenuCommandUI(&menu, &target);
  EXPECT_NE(ui::FindMenuItem(&menu, 100), nullptr);
  ASSERT_EQ(menu.actions().size(), 3) << "open, the separator and the sub-menu stay";
  EXPECT_TRUE(menu.actions()[1]->isSeparator());
  EXPECT_EQ(sub->actions().size(), 1) << "sub-menus are not touched";
}

// ---- doubles of the item model

class FakeFolder : public CVirtualFolder {
 public:
  FakeFolder(int kind, int drive, std::int64_t value, bool readable)
      : kind_(kind), drive_(drive), value_(value), readable_(readable) {}
  int GetKind() const override { return kind_; }
  int GetDriveType() const override { return drive_; }
  bool GetFolderRecord(FolderRecord& r) const override {
    r.value = value_;
    return readable_;
  }

 private:
  int kind_, drive_;
  std::int64_t value_;
  bool readable_;
};

class FakeEntry : public CDirEntry {
 public:
  FakeEntry(std::string path, std::shared_ptr<CVirtualFolder> folder)
      : CDirEntry(path, nullptr), folder_(std::move(folder)) {}
  std::shared_ptr<CVirtualFolder> GetFolder(bool, bool) override { return folder_; }

 private:
  std::shared_ptr<CVirtualFolder> folder_;
};

// The tree's nodes are the model's own type; the double hands out its own records as them.
struct FakeNode {
  std::string name;
  std::vector<DirEntryRefCountPtr> items;
};
FakeNode* AsFake(CCategoryNode* node) {
  return reinterpret_cast<FakeNode*>(node);
}
CCategoryNode* AsNode(FakeNode* node) {
  return reinterpret_cast<CCategoryNode*>(node);
}

class FakeTree : public CCategoryTree {
 public:
  CCategoryNode* AddCategory(CCategoryNode*, const std::string& name, unsigned) override {
    nodes.push_back(std::make_unique<FakeNode>(FakeNode{name, {}}));
    return AsNode(nodes.back().get());
  }
  void AddItemsToCategory(CCategoryNode* node,
                          const std::vector<DirEntryRefCountPtr>& items) override {
    AsFake(node)->items = items;
  }
  CCategoryNode* GetAttrib2Root() override { return hasRoot ? AsNode(&root) : nullptr; }
  std::string MakeUniqueName(CCategoryNode*, const std::string& name) override {
    return name + " (2)";
  }
  FakeNode root{"Imported", {}};
  bool hasRoot = true;
  std::vector<std::unique_ptr<FakeNode>> nodes;
};

class FakeManager : public CCategoryManager {
 public:
  CCategoryTree* BuildCategoryTree(bool) override { return &tree; }
  FakeTree tree;
};

class FakeDataManager : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string& path) override {
    lookedUp.push_back(path);
    auto it = folders.find(path);
    return std::make_shared<FakeEntry>(path, it == folders.end() ? nullptr : it->second);
  }
  CCategoryManager* GetCategoryManager() override { return &manager; }
  void RefreshCataloguedFolderPaths() override { ++refreshed; }
  std::map<std::string, std::shared_ptr<CVirtualFolder>> folders;
  std::vector<std::string> lookedUp;
  FakeManager manager;
  int refreshed = 0;
};

TEST(MruListTest, TheByteLimitLeavesTheClosingNulOut) {
  ui::ComboBox combo(ui::ComboBox::Kind::DropDown);
  combo.AddString("abcd");
  combo.AddString("efgh");
  ASSERT_TRUE(SaveMruList(&combo, false, 0, 10, "Software\\Test\\Mru", "List"));
  ui::ComboBox back(ui::ComboBox::Kind::DropDown);
  FakeDataManager dm;
  // Both texts name no reachable item: nothing comes back, but the value was read.
  EXPECT_TRUE(LoadMruListIntoCombo(&back, "Software\\Test\\Mru", "List", &dm));
  EXPECT_EQ(dm.lookedUp, (std::vector<std::string>{"abcd", "efgh"}));
}

TEST(MruListTest, OnlyReachableEntriesAreLoaded) {
  const fs::path dir = MakeTempDir("reach");
  fs::create_directories(dir / "exists");
  FakeDataManager dm;
  dm.folders["/media/cd/photos"] =
      std::make_shared<FakeFolder>(1, CVirtualFolder::kDriveCdRom, 0, false);
  dm.folders["/media/card"] =
      std::make_shared<FakeFolder>(1, CVirtualFolder::kDriveRemovable, 0, false);
  dm.folders["/catalogued/known"] =
      std::make_shared<FakeFolder>(CVirtualFolder::kCatalogued, 3, 7, true);
  dm.folders["/catalogued/unknown"] =
      std::make_shared<FakeFolder>(CVirtualFolder::kCatalogued, 3, 0, true);
  dm.folders["/catalogued/unreadable"] =
      std::make_shared<FakeFolder>(CVirtualFolder::kCatalogued, 3, 9, false);
  ui::ComboBox combo(ui::ComboBox::Kind::DropDown);
  for (const std::string& text :
       {std::string("/media/cd/photos"), std::string("/media/card"),
        std::string("/catalogued/known"), std::string("/catalogued/unknown"),
        std::string("/catalogued/unreadable"), (dir / "exists").string(), (dir / "gone").string()})
    combo.AddString(text);
  ASSERT_TRUE(SaveMruList(&combo, false, 0, 0, "Software\\Test\\Mru", "Reach"));
  ui::ComboBox back(ui::ComboBox::Kind::DropDown);
  ASSERT_TRUE(LoadMruListIntoCombo(&back, "Software\\Test\\Mru", "Reach", &dm));
  std::vector<std::string> loaded;
  for (int i = 0; i < back.GetCount(); ++i) loaded.push_back(back.GetLBText(i));
  EXPECT_EQ(loaded, (std::vector<std::string>{"/media/cd/photos", "/media/card",
                                              "/catalogued/known", (dir / "exists").string()}));
  EXPECT_FALSE(LoadMruListIntoCombo(&back, "Software\\Test\\Mru", "Missing", &dm));
}

TEST(LoadItemListFileTest, ImportsUpToTheFirstEmptyLineAndKeepsLongPaths) {
  const fs::path dir = MakeTempDir("list");
  fs::path deep = dir;
  for (int i = 0; i < 8; ++i) deep /= std::string(40, char('a' + i));  // past 260 characters
  fs::create_directories(deep);
  WriteFile(deep / "long.jpg", "x");
  WriteFile(dir / "my photo.jpg", "x");
  WriteFile(dir / "plain.jpg", "x");
  WriteFile(dir / "after.jpg", "x");
  WriteFile(dir / "假期.txt",
            "\"" + (dir / "my photo.jpg").string() + "\" a note\n" + (dir / "plain.jpg").string() +
                "\tcomment\n" + (dir / "missing.jpg").string() + "\n" +
                (deep / "long.jpg").string() + "\r\n\n" + (dir / "after.jpg").string() + "\n");
  FakeDataManager dm;
  FakeNode* node = AsFake(LoadItemListFile(&dm, (dir / "假期.txt").string()));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(dm.refreshed, 1);
  EXPECT_EQ(node->name, "假期 (2)");
  std::vector<std::string> paths;
  for (const auto& item : node->items) paths.push_back(item->GetPath());
  EXPECT_EQ(paths,
            (std::vector<std::string>{(dir / "my photo.jpg").string(), (dir / "plain.jpg").string(),
                                      (deep / "long.jpg").string()}));

  WriteFile(dir / "broken.txt",
            "\"" + (dir / "plain.jpg").string() + "\n" + (dir / "after.jpg").string());
  node = AsFake(LoadItemListFile(&dm, (dir / "broken.txt").string()));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->items.empty()) << "an unclosed quote ends the list";

  dm.manager.tree.hasRoot = false;
  EXPECT_EQ(LoadItemListFile(&dm, (dir / "假期.txt").string()), nullptr);
}

}  // namespace
}  // namespace foundation
