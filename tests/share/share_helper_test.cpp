// Share definitions as the share commands make them: a folder or a category shared once,
// its catalog link and the hub's cached share state kept in step, an unshare that clears
// both, and the names a share takes from its location.
#include <gtest/gtest.h>

#include "catalog/storage/tables/small_tables.h"
#include "model/category_tree.h"
#include "model/virtual_folder.h"
#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

// The two helpers read share state from the hub's own cached objects, while the tests change it
// through CShareHelper. Each test then asks both sides after a share and after an unshare, so a
// cache left behind by the catalog shows up as a mismatch.
class ShareDefinitions : public ShareFixture {
 protected:
  // Gives -1 when the hub has no such folder, so an expected 0 means the folder was found and
  // carries no share.
  std::int64_t CachedFolderShare(const fs::path& folder) {
    const FolderPtr cached = hub->GetFolder(folder.string(), nullptr, FolderPtr());
    return cached ? cached->GetShareDefinitionId() : -1;
  }
  // A category missing from the tree gives 0, which matches neither the 1 expected while shared
  // nor the 255 expected after the unshare.
  std::uint8_t CachedCategoryState(std::int64_t categoryId) {
    CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
    CCategoryTreeNode* node =
        tree ? tree->FindNode(tree->GetRootNode(), categoryId, true) : nullptr;
    CCategory* category = node ? CCategoryTreeNode::GetCategory(node) : nullptr;
    return category ? category->GetSharedState() : 0;
  }
};

TEST_F(ShareDefinitions, AFolderIsSharedOnceAndUnsharedWhole) {
  const fs::path folder = MakePictures("garden", 1);
  CShareHelper helper(hub.get());
  EXPECT_FALSE(helper.IsFolderPathShared(folder.string()));
  EXPECT_EQ(CachedFolderShare(folder), 0);

  catalog::CDBShareDefinitionRec record;
  // The slash is added on purpose: for a path ending in "garden/" the name must still be "garden",
  // not empty.
  CShareHelper::InitFolderShare(record, folder.string() + "/");
  EXPECT_EQ(record.name, folder.filename().string());
  EXPECT_EQ(record.fullResolutionDownload, 1);
  EXPECT_EQ(record.recursive, 1);
  // ShareFolder writes the new definition's id into the record, and the later edit, lookup and
  // unshare all go by that id.
  ASSERT_TRUE(helper.ShareFolder(record, folder.string()));
  ASSERT_NE(record.id, 0);
  EXPECT_TRUE(helper.IsFolderPathShared(folder.string()));
  EXPECT_EQ(CachedFolderShare(folder), record.id);
  std::int64_t folderId = 0, shareId = 0;
  ASSERT_TRUE(helper.GetFolderShareInfo(folder.string(), folderId, shareId));
  EXPECT_EQ(shareId, record.id);
  EXPECT_EQ(helper.GetShareFolderPath(record), folder.string());
  EXPECT_NE(helper.GetFolderRootId(folder.string()), 0);

  // A folder carries one share: a second is refused and adds no definition.
  catalog::CDBShareDefinitionRec second;
  CShareHelper::InitFolderShare(second, folder.string());
  EXPECT_FALSE(helper.ShareFolder(second, folder.string()));
  ShareDefinitionList shares;
  ASSERT_TRUE(helper.GetShareDefinitionList(shares));
  EXPECT_EQ(shares.GetCount(), 1);

  // A password is kept as its hash only.
  record.newPassword = "pw-for-garden";
  // The plain text goes in through newPassword. The list is then read again, so the checks look at
  // what was stored and not at the record held here.
  ASSERT_TRUE(helper.EditShareDefinition(record));
  ShareDefinitionList edited;
  ASSERT_TRUE(helper.GetShareDefinitionList(edited));
  const catalog::CDBShareDefinitionRec* stored = edited.Lookup(record.id);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->HasPassword());
  EXPECT_EQ(stored->passwordHash.find("pw-for-garden"), std::string::npos);
  EXPECT_TRUE(catalog::VerifySharePassword(stored->passwordHash, "pw-for-garden"));

  ASSERT_TRUE(helper.Unshare(record.id));
  EXPECT_FALSE(helper.IsFolderPathShared(folder.string()));
  EXPECT_EQ(CachedFolderShare(folder), 0);
  ShareDefinitionList left;
  ASSERT_TRUE(helper.GetShareDefinitionList(left));
  EXPECT_EQ(left.GetCount(), 0);
  // The definition is already gone, so a repeated unshare reports failure instead of succeeding
  // silently.
  EXPECT_FALSE(helper.Unshare(record.id));
}

TEST_F(ShareDefinitions, ACategorysCachedShareStateFollowsItsShare) {
  CCategoryManager* manager = hub->GetCategoryManager();
  ASSERT_NE(manager, nullptr);
  std::unique_ptr<CCategoryTreeNode> node;
  ASSERT_TRUE(manager->CreateCategory(nullptr, "Trips", node, 0));
  const std::int64_t categoryId = CCategoryTreeNode::GetCategory(node.get())->GetCategoryID();
  ASSERT_NE(categoryId, 0);
  CShareHelper helper(hub.get());
  EXPECT_FALSE(helper.IsCategorySharedById(categoryId));

  catalog::CDBShareDefinitionRec record;
  CShareHelper::InitCategoryShare(record, "Trips");
  ASSERT_TRUE(helper.ShareCategory(record, categoryId));
  EXPECT_TRUE(helper.IsCategorySharedById(categoryId));
  std::int64_t shareId = 0;
  ASSERT_TRUE(helper.GetCategoryShareId(categoryId, shareId));
  EXPECT_EQ(shareId, record.id);
  EXPECT_EQ(helper.GetShareCategoryName(record), "Trips");
  EXPECT_EQ(CachedCategoryState(categoryId), 1);

  ASSERT_TRUE(helper.Unshare(record.id));
  EXPECT_FALSE(helper.IsCategorySharedById(categoryId));
  EXPECT_EQ(CachedCategoryState(categoryId), 255);
}

TEST_F(ShareDefinitions, NamesFollowTheLocationUnlessGivenTheirOwn) {
  // An empty name or title stands for "follow the location"; the filled members are what the
  // record holds after FillShareNamesFromPath.
  struct Case {
    std::string name, title, location;
    std::string filledName, filledTitle;
  };
  // A path gives its last component with or without a closing slash, and a bare category name such
  // as "Trips" is taken whole. The name and the title are filled independently of each other.
  const std::vector<Case> cases = {
      {"", "", "/photos/Summer/", "Summer", "Summer"},
      {"Mine", "", "/photos/Summer", "Mine", "Summer"},
      {"", "Page", "Trips", "Trips", "Page"},
  };
  for (const Case& c : cases) {
    catalog::CDBShareDefinitionRec record;
    record.name = c.name;
    record.htmlTitle = c.title;
    FillShareNamesFromPath(record, c.location);
    EXPECT_EQ(record.name, c.filledName) << c.location;
    EXPECT_EQ(record.htmlTitle, c.filledTitle) << c.location;
    // Stored again, a name equal to the location's is emptied so it follows the location.
    ClearShareNamesFromPath(record, c.location);
    // In the second row "Mine" differs from the location's "Summer" and stays, while the title,
    // filled with "Summer", goes back to empty. Filling and clearing must therefore bring every
    // row back to its start.
    EXPECT_EQ(record.name, c.name) << c.location;
    EXPECT_EQ(record.htmlTitle, c.title) << c.location;
  }
}

}  // namespace
}  // namespace share_test
