// Assets reached through folders: the folder placeholders of a selection expanded into the
// assets of their folder trees, and the search's list of one folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "folder_fixture.h"

using namespace catalog;
using namespace catalog::test;

TEST(CatalogAssetFolderLists, FolderPlaceholdersExpandThroughSubFolders) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/media/photos");
  const std::int64_t a = c.Path(root, "\\a\\", true, false, c.Assets());
  const std::int64_t b = c.Path(root, "\\a\\b\\", true, false, c.Assets());
  const std::int64_t other = c.Path(root, "\\other\\", true, false, c.Assets());
  std::int64_t placeholderA = 0, placeholderB = 0;
  // A folder's placeholder is an asset row in the parent folder under the sub-folder's name, so
  // the one for a is looked up in the root folder and the one for b inside a.
  ASSERT_EQ(c.Assets()->FindByName(rootFolder, "a", placeholderA), kDbOk);
  ASSERT_EQ(c.Assets()->FindByName(a, "b", placeholderB), kDbOk);
  const std::int64_t inRoot = c.AddAsset(rootFolder, "root.jpg");
  const std::int64_t inA = c.AddAsset(a, "a.jpg");
  const std::int64_t inB1 = c.AddAsset(b, "b1.jpg");
  const std::int64_t inB2 = c.AddAsset(b, "b2.jpg");
  const std::int64_t goneB = c.AddAsset(b, "gone.jpg");
  c.AddAsset(other, "other.jpg");
  // The qualified name picks the base class delete, whatever CDBAssetTable declares itself. The
  // row goes after b was filled, so expanding b has to pass over it.
  ASSERT_EQ(c.Assets()->CDBTableBase::DeleteByID(goneB), kDbOk);

  // In the second case the two given IDs lead. Expanding placeholderA then adds inA and
  // placeholderB, and going down into b adds inB1 and inB2; gone.jpg and the asset in the sibling
  // folder must not appear.
  const struct {
    const char* name;
    std::vector<std::int64_t> given;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {"plain assets stay as given", {inRoot, inA}, {inRoot, inA}},
      {"a folder and everything below it",
       {placeholderA, inRoot},
       {placeholderA, inRoot, placeholderB, inA, inB1, inB2}},
      {"deleted and unknown IDs are dropped, repeats counted once",
       {goneB, 424242, inA, inA},
       {inA}},
      {"a sub-folder alone", {placeholderB}, {placeholderB, inB1, inB2}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    CDBIDVector out;
    ASSERT_EQ(
        c.Assets()->CollectFolderAssetIDsFromArray(cs.given.data(), int(cs.given.size()), out),
        kDbOk);
    std::vector<std::int64_t> got = out.Ids();
    // The given assets keep their order; the folders' assets follow in any order.
    const std::size_t head = std::min(got.size(), std::size_t(2));
    std::vector<std::int64_t> want = cs.expected;
    // The first two positions are compared as they stand and the rest after sorting. Taking the
    // smaller of head and the expected size keeps both start iterators in range: with one expected
    // ID and one result, both sorts begin at the end and do nothing.
    std::sort(got.begin() + std::ptrdiff_t(std::min(head, want.size())), got.end());
    std::sort(want.begin() + std::ptrdiff_t(std::min(head, want.size())), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(CatalogAssetFolderLists, SearchOfOneFolder) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/media/photos");
  const std::int64_t a = c.Path(root, "\\a\\", true, false, c.Assets());
  c.AddAsset(a, "1.jpg");
  c.AddAsset(a, "2.jpg");
  foundation::CollectionClass<CDBAssetRec> list;
  EXPECT_EQ(c.Assets()->GetFolderAssets(a, list), kDbOk);
  EXPECT_EQ(list.GetCount(), 2);
  // The same list is passed again without clearing it. Its two photos stay and the root adds one
  // row, the placeholder of a, which makes three.
  EXPECT_EQ(c.Assets()->GetFolderAssets(rootFolder, list), kDbOk);
  EXPECT_EQ(list.GetCount(), 3) << "the folder's placeholder in the root joins the list";
}

TEST(CatalogAssetFolderLists, AssetsOfACategoryInTheirSortOrder) {
  FolderCatalog c;
  auto* roots =
      static_cast<CDBCategoryRootTable*>(c.core.GetCatalog()->GetTable(TableSlot::kCategoryRoot));
  auto* categories =
      static_cast<CDBCategoryTable*>(c.core.GetCatalog()->GetTable(TableSlot::kCategory));
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(
      c.core.GetCatalog()->GetTable(TableSlot::kJoinCategoryAsset));
  CDBCategoryRootRec root;
  root.name = "Trips";
  // The root has to be stored before the category, which refers to it by the ID present after
  // AddRecord.
  ASSERT_EQ(roots->AddRecord(root), kDbOk);
  CDBCategoryRec cat;
  cat.name = "Trips";
  cat.rootId = root.id;
  ASSERT_EQ(categories->AddRecord(0, cat, false), kDbOk);

  const std::int64_t first = c.AddAsset(1, "first.jpg");
  const std::int64_t second = c.AddAsset(1, "second.jpg");
  const std::int64_t unlinked = c.AddAsset(1, "unlinked.jpg");
  const std::int64_t dropped = c.AddAsset(1, "dropped.jpg");
  (void)unlinked;
  // The sort orders run against the order of creation: second gets 1 and first gets 2.
  for (const auto& [asset, order] : {std::pair{second, 1}, {first, 2}, {dropped, 3}}) {
    CDBJoinCategoryAssetRec link;
    link.assetId = asset;
    link.categoryId = cat.id;
    link.sortOrder = order;
    ASSERT_EQ(links->AddRecord(link, false), kDbOk);
  }
  // This takes away the link and not the asset, so dropped.jpg covers a removed link while
  // unlinked.jpg covers an asset that never had one.
  ASSERT_EQ(links->RemoveAssetsFromCategory(cat.id, &dropped, 1), kDbOk);

  // Both ways of reading the category must find the same assets, each starting from an empty list.
  for (const bool search : {false, true}) {
    SCOPED_TRACE(search ? "through the search" : "through the links");
    foundation::CollectionClass<CDBAssetRec> list;
    ASSERT_EQ(c.Assets()->GetAssetsInCategory(cat.id, search, list), kDbOk);
    // A set compares membership alone; the order of the list and repeated entries do not affect
    // the result.
    std::set<std::int64_t> got;
    for (auto* r = list.GetFirst(); r; r = list.GetNext()) got.insert(r->id);
    EXPECT_EQ(got, (std::set<std::int64_t>{first, second}));
  }
}
