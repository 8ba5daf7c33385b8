// The recent paths of an extended combo box read back as reachable items, and a text file of
// paths imported as a category.
#include "model/path_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "category_fixture.h"
#include "foundation/util/ui_helpers.h"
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
  // The value is filled in even when the call returns false, so a caller that looks at the value
  // alone would take an unreadable folder for a known one. The entry "/catalogued/unreadable"
  // below relies on this with 9 and false.
  bool GetFolderRecord(FolderRecord& r) const override {
    r.value = value_;
    return readable_;
  }

 private:
  int kind_, drive_;
  std::int64_t value_;
  bool readable_;
};

// An entry whose folder is fixed at construction. Both flags of GetFolder are ignored, and a null
// folder stands for a path that no virtual folder answers for.
class FakeEntry : public CDirEntry {
 public:
  FakeEntry(std::string path, std::shared_ptr<CVirtualFolder> folder)
      : CDirEntry(path, nullptr), folder_(std::move(folder)) {}
  std::shared_ptr<CVirtualFolder> GetFolder(bool, bool) override { return folder_; }

 private:
  std::shared_ptr<CVirtualFolder> folder_;
};

class FakeDataManager : public DataManager {
 public:
  // Returns an entry for any path, with a null folder when the path is not in folders. Each call
  // is recorded in order, so a test can tell which texts were read back even when none of them was
  // loaded.
  DirEntryRefCountPtr LookupItem(const std::string& path) override {
    lookedUp.push_back(path);
    auto it = folders.find(path);
    return std::make_shared<FakeEntry>(path, it == folders.end() ? nullptr : it->second);
  }
  std::map<std::string, std::shared_ptr<CVirtualFolder>> folders;
  std::vector<std::string> lookedUp;
};

TEST(MruListTest, TheByteLimitLeavesTheClosingNulOut) {
  ui::ComboBox combo(ui::ComboBox::Kind::DropDown);
  combo.AddString("abcd");
  combo.AddString("efgh");
  // Each text takes 4 bytes and a NUL, so the two need 2 * 5 = 10 bytes, which is exactly the
  // limit. The NUL that closes the whole list would be the 11th; if it counted, "efgh" would be
  // dropped.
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
  // Drives with removable media count as reachable by their drive type alone: the CD-ROM and the
  // card have value 0 and an unreadable record, and are still expected back.
  dm.folders["/media/cd/photos"] =
      std::make_shared<FakeFolder>(1, CVirtualFolder::kDriveCdRom, 0, false);
  dm.folders["/media/card"] =
      std::make_shared<FakeFolder>(1, CVirtualFolder::kDriveRemovable, 0, false);
  // A catalogued folder comes back only if its record can be read and holds a value other than 0.
  // The three entries cover 7 with a readable record, 0 with a readable record, and 9 with an
  // unreadable one.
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
  // A byte limit of 0 does not cut the list: the sixth text is still expected back after the load.
  ASSERT_TRUE(foundation::SaveMruList(&combo, false, 0, 0, "Software\\Test\\Mru", "Reach"));
  ui::ComboBox back(ui::ComboBox::Kind::DropDown);
  ASSERT_TRUE(LoadMruListIntoCombo(&back, "Software\\Test\\Mru", "Reach", &dm));
  std::vector<std::string> loaded;
  for (int i = 0; i < back.GetCount(); ++i) loaded.push_back(back.GetLBText(i));
  // The two directories have no virtual folder, so the disk decides: "exists" was created and
  // stays, "gone" was not and is left out. The saved order is kept.
  EXPECT_EQ(loaded, (std::vector<std::string>{"/media/cd/photos", "/media/card",
                                              "/catalogued/known", (dir / "exists").string()}));
  EXPECT_FALSE(LoadMruListIntoCombo(&back, "Software\\Test\\Mru", "Missing", &dm));
}

// The album file imports into a new category below the albums root of a real catalog.
struct ListHub : model_test::CategoryHub {
  using CategoryHub::CategoryHub;
  // Counts the calls in place of the refresh, so that the import test can require exactly one.
  void RefreshCataloguedFolderPaths() override { ++refreshed; }
  int refreshed = 0;
};

struct LoadItemListFileTest : model_test::CatalogHubTest<ListHub> {
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  }
  // The names of the files the catalog holds in the category.
  std::vector<std::string> Members(CCategoryTreeNode* node, const std::vector<fs::path>& files) {
    // Membership is read from the file's side: each file is asked for its categories and kept if
    // this id is among them. The result therefore follows the order of the files passed in, and a
    // member that is not among them goes unnoticed.
    const std::int64_t id = CCategoryTreeNode::GetCategory(node)->GetCategoryID();
    std::vector<std::string> names;
    for (const fs::path& file : files) {
      const DirEntryRefCountPtr item = hub->LookupItem(file.string());
      std::unique_ptr<catalog::CategoryStatusEntry[]> list;
      int count = 0;
      EXPECT_TRUE(hub->manager.GetCategoryStatusList({item}, list, count));
      for (int i = 0; i < count; ++i)
        if (list[i].categoryId == id) names.push_back(file.filename().string());
    }
    return names;
  }
};

TEST_F(LoadItemListFileTest, ImportsUpToTheFirstEmptyLineAndKeepsLongPaths) {
  const fs::path dir = t / "list";
  fs::path deep = dir;
  for (int i = 0; i < 8; ++i) deep /= std::string(40, char('a' + i));  // past 260 characters
  WriteFile(deep / "long.jpg", "x");
  WriteFile(dir / "my photo.jpg", "x");
  WriteFile(dir / "plain.jpg", "x");
  WriteFile(dir / "after.jpg", "x");
  // The lines cover the forms a path can take: quoted because of its space and followed by a note,
  // ended by a tab, naming a missing file, and long with a CR before the line feed. The empty line
  // then ends the list, so after.jpg is not imported although it exists.
  WriteFile(dir / "假期.txt",
            "\"" + (dir / "my photo.jpg").string() + "\" a note\n" + (dir / "plain.jpg").string() +
                "\tcomment\n" + (dir / "missing.jpg").string() + "\n" +
                (deep / "long.jpg").string() + "\r\n\n" + (dir / "after.jpg").string() + "\n");
  // An album of the name is there already: the new one is made unique.
  CCategoryTree* tree = hub->manager.BuildCategoryTree();
  ASSERT_NE(tree->CreateNode(tree->GetAttrib2Root(), "假期", 0), nullptr);
  const std::vector<fs::path> files = {dir / "my photo.jpg", dir / "plain.jpg", deep / "long.jpg",
                                       dir / "after.jpg"};

  // The new category takes the file's name without its extension. That name is already in use
  // below the albums root, which gives "假期 (2)".
  CCategoryTreeNode* node = LoadItemListFile(hub.get(), (dir / "假期.txt").string());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(hub->refreshed, 1);
  EXPECT_EQ(CCategoryTree::GetParent(node), tree->GetAttrib2Root());
  EXPECT_EQ(CCategoryTree::GetNodeName(node), "假期 (2)");
  EXPECT_EQ(Members(node, files),
            (std::vector<std::string>{"my photo.jpg", "plain.jpg", "long.jpg"}));

  // The first quote has no partner, so neither this path nor the one on the next line is taken.
  // The category is still created, with no members.
  WriteFile(dir / "broken.txt",
            "\"" + (dir / "plain.jpg").string() + "\n" + (dir / "after.jpg").string());
  node = LoadItemListFile(hub.get(), (dir / "broken.txt").string());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(CCategoryTree::GetNodeName(node), "broken");
  EXPECT_TRUE(Members(node, files).empty()) << "an unclosed quote ends the list";
}

TEST_F(LoadItemListFileTest, ACatalogWithoutAnAlbumsRootImportsNothing) {
  // A catalog that has a root of its own gets no default roots, so no albums root.
  catalog::CLocalDatabase db(catalogFolder);
  catalog::CDBCategoryRootRec root;
  root.name = "Mine";
  std::int64_t top = 0;
  ASSERT_EQ(catalog::DBAddCategoryRoot(&db, &root, &top, 1), catalog::kClientOk);
  // The list names itself, a file that certainly exists, so the null result cannot come from an
  // unreachable item.
  WriteFile(t / "album.txt", (t / "album.txt").string() + "\n");
  EXPECT_EQ(LoadItemListFile(hub.get(), (t / "album.txt").string()), nullptr);
}

}  // namespace
