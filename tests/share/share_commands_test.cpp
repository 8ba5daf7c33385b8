// The share commands' entries over a real catalog: a category asks the catalog once and keeps
// the answer, and unsharing a folder or a category clears its share and moves the home page
// off it only when the home page redirected to it.
#include "share/dialogs/share_commands.h"

#include <gtest/gtest.h>

#include "model/category_tree.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"
#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

class ShareCommands : public ShareFixture {
 protected:
  static void PointHomePageAt(std::int64_t shareId) {
    PhotoServerSettings settings;
    settings.Load();
    settings.html.homePage.type = 1;
    settings.html.homePage.shareId = shareId;
    ASSERT_TRUE(settings.Save());
  }
  static std::pair<int, std::int64_t> HomePage() {
    PhotoServerSettings settings;
    settings.Load();
    return {settings.html.homePage.type, settings.html.homePage.shareId};
  }
};

TEST_F(ShareCommands, ACategoryIsAskedOnceAndUnsharedWhole) {
  std::unique_ptr<CCategoryTreeNode> node;
  ASSERT_TRUE(hub->GetCategoryManager()->CreateCategory(nullptr, "Trips", node, 0));
  CCategory* category = CCategoryTreeNode::GetCategory(node.get());
  EXPECT_FALSE(IsCategoryShared(*hub, nullptr));
  EXPECT_FALSE(IsCategoryShared(*hub, category));
  EXPECT_EQ(category->GetSharedState(), CCategory::kNotShared);

  CShareHelper helper(hub.get());
  catalog::CDBShareDefinitionRec record;
  CShareHelper::InitCategoryShare(record, "Trips");
  ASSERT_TRUE(helper.ShareCategory(record, category->GetCategoryID()));
  // The kept answer stands until a share command changes it.
  EXPECT_FALSE(IsCategoryShared(*hub, category));
  category->SetShared(true);
  EXPECT_TRUE(IsCategoryShared(*hub, category));

  PointHomePageAt(record.id);
  ASSERT_TRUE(UnshareCategory(*hub, category));
  EXPECT_EQ(category->GetSharedState(), CCategory::kNotShared);
  EXPECT_FALSE(helper.IsCategorySharedById(category->GetCategoryID()));
  EXPECT_EQ(HomePage(), (std::pair<int, std::int64_t>{0, 0}));
  EXPECT_FALSE(UnshareCategory(*hub, category));
}

TEST_F(ShareCommands, UnsharingAFolderMovesTheHomePageOnlyOffItsOwnShare) {
  for (const bool homePageOnIt : {true, false}) {
    const fs::path folder = MakePictures(homePageOnIt ? "home" : "other", 1);
    CShareHelper helper(hub.get());
    catalog::CDBShareDefinitionRec record;
    CShareHelper::InitFolderShare(record, folder.string() + "/");
    ASSERT_TRUE(helper.ShareFolder(record, folder.string()));
    const std::int64_t homeShare = homePageOnIt ? record.id : record.id + 1000;
    PointHomePageAt(homeShare);

    ASSERT_TRUE(UnshareFolderPath(*hub, folder.string())) << homePageOnIt;
    EXPECT_FALSE(helper.IsFolderPathShared(folder.string()));
    using HomeState = std::pair<int, std::int64_t>;
    const HomeState expected = homePageOnIt ? HomeState{0, 0} : HomeState{1, homeShare};
    EXPECT_EQ(HomePage(), expected);
    EXPECT_FALSE(UnshareFolderPath(*hub, folder.string()));
  }
}

}  // namespace
}  // namespace share_test
