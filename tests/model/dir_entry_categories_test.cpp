// The categories text of an item over a real catalog and the real category manager: the
// names of the asset's categories in the order they were made, a category deleted meanwhile
// left out without a stray separator, and mode 3 answering only from what the item holds.
#include <gtest/gtest.h>

#include "browse/metadata_manager.h"
#include "category_fixture.h"
#include "model/metadata_value.h"

namespace {

// The category hub with a metadata manager to type the items' fields.
struct FieldsHub : model_test::CategoryHub {
  using CategoryHub::CategoryHub;
  ItemMetadata* GetMetadataManager() override { return &metadata; }
  CMetadataManager metadata{this, nullptr};
};

struct ItemCategories : model_test::CatalogHubTest<FieldsHub> {
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  }
  DirEntryRefCountPtr File(const std::string& name) {
    picora::test::WriteFile(t / "pics" / name, name);
    return hub->LookupItem((t / "pics" / name).string());
  }
  // The categories text as the field gives it, or "(none)" when it answers false.
  static std::string Text(const DirEntryRefCountPtr& item, int mode) {
    MetadataValue value;
    std::string text;
    if (!item->GetFieldValue(2, 23, value, mode)) return "(none)";
    value.FormatExifValue(text);
    return text;
  }
};

TEST_F(ItemCategories, ADeletedFirstCategoryLeavesNoSeparatorBehind) {
  const DirEntryRefCountPtr a = File("a.jpg"), b = File("b.jpg");
  ASSERT_NE(b->GetAssetId(2), 0);
  CCategoryTree& tree = *hub->manager.BuildCategoryTree();
  CCategoryTreeNode* harbour = tree.CreateNode(tree.GetAttrib2Root(), "Harbour", 0);
  CCategoryTreeNode* sunset = tree.CreateNode(tree.GetAttrib2Root(), "Sunset", 0);
  ASSERT_TRUE(harbour && sunset);
  ASSERT_TRUE(tree.AddItemsToCategory(sunset, {a}));
  ASSERT_TRUE(tree.AddItemsToCategory(harbour, {a}));
  EXPECT_EQ(Text(a, 3), "(none)") << "never asked: mode 3 has nothing to answer from";
  EXPECT_EQ(Text(a, 1), "Harbour, Sunset") << "in the order the categories were made";
  EXPECT_EQ(Text(b, 1), "") << "catalogued in no category";

  ASSERT_TRUE(tree.DeleteNode(harbour, true));
  // The IDs the item holds still name the deleted one; the tree no longer does.
  EXPECT_EQ(Text(a, 3), "Sunset");
  EXPECT_EQ(Text(a, 2), "Sunset");
}

}  // namespace
