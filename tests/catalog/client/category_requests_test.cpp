// The category requests on real catalogs through the client entry points: the rows of the
// root list and of the status list (their order, what an empty answer leaves, a failed
// allocation), and every other request reaching the category service with its codes.
#include "../service_fixture.h"
#include "request_family_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

using CategoryRequests = RequestFamilyTest;

CDBProtocolsBase& Protocol() {
  return CDBCommunicationLayer::Instance().RequestProtocol();
}

// A tree made through the requests: its root row and its top category.
struct NewTree {
  std::int64_t root = 0, top = 0;
};

NewTree AddTree(CLocalDatabase& db, const std::string& name, std::int32_t icon = 0) {
  CDBCategoryRootRec root;
  root.name = name;
  root.iconId = icon;
  NewTree t;
  EXPECT_EQ(DBAddCategoryRoot(&db, &root, &t.top, 1), kClientOk);
  t.root = root.id;
  return t;
}

std::int64_t AddChild(CLocalDatabase& db, const NewTree& t, std::int64_t parent,
                      const std::string& name) {
  CDBCategoryRec rec;
  rec.rootId = t.root;
  rec.name = name;
  EXPECT_EQ(DBAddCategory(&db, parent, 0, &rec), kClientOk);
  return rec.id;
}

TEST_F(CategoryRequests, StatusRowsComeInAscendingCategoryID) {
  ServiceCatalog c(NewCatalog("catreq"));
  CLocalDatabase db(c.folder);
  const NewTree t = AddTree(db, "T");
  const std::int64_t low = AddChild(db, t, t.top, "low");
  const std::int64_t mid = AddChild(db, t, t.top, "mid");
  const std::int64_t high = AddChild(db, t, t.top, "high");
  const std::int64_t folder = c.Folder(c.Root(), "\\p\\");
  const std::int64_t x[] = {c.NewAsset(folder, "x.jpg"), c.NewAsset(folder, "y.jpg"),
                            c.NewAsset(folder, "z.jpg")};
  // x in all three, y in the middle one only: the middle one holds all of them.
  ASSERT_EQ(DBAddAssetsToCategory(&db, high, &x[0], 1), kClientOk);
  ASSERT_EQ(DBAddAssetsToCategory(&db, low, &x[0], 1), kClientOk);
  ASSERT_EQ(DBAddAssetsToCategory(&db, mid, x, 2), kClientOk);

  CategoryStatusEntry* rows = nullptr;
  std::int32_t count = -1;
  ASSERT_EQ(DBGetCategoryStatusList(&db, 0, x, 2, &rows, &count), kClientOk);
  ASSERT_EQ(count, 3);
  ASSERT_NE(rows, nullptr);
  const std::vector<std::pair<std::int64_t, std::int32_t>> got = {
      {rows[0].categoryId, rows[0].status},
      {rows[1].categoryId, rows[1].status},
      {rows[2].categoryId, rows[2].status}};
  EXPECT_EQ(got,
            (std::vector<std::pair<std::int64_t, std::int32_t>>{{low, 1}, {mid, 2}, {high, 1}}));
  delete[] rows;

  // Assets in no category: 513, no rows, and the caller's pointer as it was.
  CategoryStatusEntry sentinel;
  rows = &sentinel;
  count = -1;
  EXPECT_EQ(DBGetCategoryStatusList(&db, 0, &x[2], 1, &rows, &count), kClientOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, &sentinel);

  // No memory for the rows: 615 and a count of 0.
  FrameFaults::FailNextRowArray() = true;
  rows = nullptr;
  count = -1;
  EXPECT_EQ(DBGetCategoryStatusList(&db, 0, x, 2, &rows, &count), kClientNoResultMemory);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, nullptr);
}

TEST_F(CategoryRequests, RootListRowsCarryEveryField) {
  CLocalDatabase db(NewCatalog("catroots"));
  CDBCategoryRootRec sentinel;
  CDBCategoryRootRec* rows = &sentinel;
  std::int32_t count = -1;
  // An empty list clears the caller's outputs.
  ASSERT_EQ(DBGetCategoryRootList(&db, &rows, &count), kClientOk);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);

  const NewTree a = AddTree(db, "People", 3);
  const NewTree b = AddTree(db, "Places", 8);
  ASSERT_EQ(DBGetCategoryRootList(&db, &rows, &count), kClientOk);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(rows[0].id, a.root);
  EXPECT_EQ(rows[0].name, "People");
  EXPECT_EQ(rows[0].iconId, 3);
  EXPECT_EQ(rows[1].id, b.root);
  EXPECT_EQ(rows[1].name, "Places");
  EXPECT_EQ(rows[1].iconId, 8);
  EXPECT_FALSE(rows[1].ts.IsEmpty());

  // The time stamp is the stored one: an edit made with the row succeeds.
  CDBCategoryRootRec edit = rows[1];
  edit.name = "Where";
  EXPECT_EQ(DBEditCategoryRoot(&db, &edit), kClientOk);
  CDBCategoryRec top;
  ASSERT_EQ(DBGetCategoryInfo(&db, b.top, &top), kClientOk);
  EXPECT_EQ(top.name, "Where");
  delete[] rows;

  FrameFaults::FailNextRowArray() = true;
  rows = &sentinel;
  EXPECT_EQ(DBGetCategoryRootList(&db, &rows, &count), kClientNoResultMemory);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, nullptr);
}

TEST_F(CategoryRequests, EveryRequestReachesTheService) {
  ServiceCatalog c(NewCatalog("catall"));
  CLocalDatabase db(c.folder);
  const NewTree t = AddTree(db, "T");
  const NewTree u = AddTree(db, "U");
  const std::int64_t a = AddChild(db, t, t.top, "a");
  const std::int64_t b = AddChild(db, t, a, "b");
  const std::int64_t folder = c.Folder(c.Root(), "\\p\\");
  const std::int64_t x[] = {c.NewAsset(folder, "x.jpg"), c.NewAsset(folder, "y.jpg")};

  std::int64_t id = 0;
  EXPECT_EQ(DBGetCategoryIDByRootID(&db, t.root, &id), kClientOk);
  EXPECT_EQ(id, t.top);
  EXPECT_EQ(DBGetCategoryIDByRootID(&db, 4242, &id), kDbNotFound);

  CDBCategoryRec rec;
  ASSERT_EQ(DBGetCategoryInfo(&db, b, &rec), kClientOk);
  EXPECT_EQ(rec.parentId, a);
  rec.name = "b2";
  EXPECT_EQ(DBEditCategory(&db, &rec), kClientOk);
  CDBCategoryRec stale = rec;
  stale.ts = DBDateTime();
  EXPECT_EQ(DBEditCategory(&db, &stale), kDbChanged);

  CollectionClass<CDBCategoryRec> tree;
  EXPECT_EQ(DBGetCategoryTree(&db, 0, t.top, -1, &tree), kClientOk);
  EXPECT_EQ(tree.GetCount(), 3);
  EXPECT_EQ(DBGetCategoryTree(&db, 0, t.top, -1, nullptr), kDbInvalidArg);

  EXPECT_EQ(DBAddAssetsToCategory(&db, a, x, 2), kClientOk);
  EXPECT_EQ(Protocol().SetSortOrder(&db, a, x[1], 12), kClientOk);
  std::int32_t order = 0;
  EXPECT_EQ(Protocol().GetSortOrder(&db, a, x[1], &order), kClientOk);
  EXPECT_EQ(order, 12);
  EXPECT_EQ(Protocol().GetSortOrder(&db, b, x[1], &order), kDbNotFound);
  EXPECT_EQ(DBRemoveAssetsFromCategory(&db, a, &x[1], 1), kClientOk);
  std::int32_t flags[2] = {-1, -1};
  EXPECT_EQ(DBIsAssetCategorized(&db, x, flags, 2), kClientOk);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);

  EXPECT_EQ(DBMergeCategories(&db, a, b), kClientOk);
  EXPECT_EQ(DBMergeCategories(&db, a, 0), kDbInvalidArg);
  std::int64_t copy = 0;
  EXPECT_EQ(DBCopyCategoryTree(&db, a, u.root, u.top, 0, &copy), kClientOk);
  EXPECT_NE(copy, 0);
  EXPECT_EQ(DBMoveCategoryTree(&db, a, t.root, b, 0), kDbInvalidArg) << "below its own child";
  EXPECT_EQ(DBMoveCategoryTree(&db, copy, t.root, t.top, 0), kClientOk);
  EXPECT_EQ(DBUncategorizeAssets(&db, x, 2), kClientOk);
  EXPECT_EQ(DBIsAssetCategorized(&db, x, flags, 2), kClientOk);
  EXPECT_EQ(flags[0], 0);

  EXPECT_EQ(DBDeleteCategory(&db, a, 0), kDbReferenced);
  EXPECT_EQ(DBDeleteCategory(&db, a, 1), kClientOk);
  EXPECT_EQ(DBDeleteCategoryRoot(&db, u.root), kClientOk);
  CDBCategoryRootRec* rows = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(DBGetCategoryRootList(&db, &rows, &count), kClientOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rows[0].id, t.root);
  delete[] rows;
}

}  // namespace
