// The recent paths of an extended combo box read back as reachable items, and a text file of
// paths imported as a category.
#include "model/path_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/util/ui_helpers.h"
#include "model/category.h"
#include "model/data_manager.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"

namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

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
  ASSERT_TRUE(foundation::SaveMruList(&combo, false, 0, 10, "Software\\Test\\Mru", "List"));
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
  ASSERT_TRUE(foundation::SaveMruList(&combo, false, 0, 0, "Software\\Test\\Mru", "Reach"));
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
