// The category tree: finding nodes and names (letter case of any script), unique names,
// root icons by the whole root ID; and its changes against a real catalog, after each of
// which a tree built fresh from the catalog has the cached tree's shape, and a change the
// catalog refuses leaves the tree as it was.
#include <gtest/gtest.h>

#include <set>

#include "../catalog/service_fixture.h"
#include "category_fixture.h"

namespace {

using catalog::kClientOk;
using model_test::CategoryTest;
using model_test::Shape;

// A tree of the model alone (no catalog): categories appended as they are given.
struct LooseTree {
  CCategoryTree tree{nullptr, nullptr, nullptr};
  std::int64_t nextId = 1;
  CCategoryTreeNode* Add(CCategoryTreeNode* parent, const std::string& name,
                         std::int32_t attributes = 0) {
    auto* node = new CCategoryTreeNode(
        std::make_unique<CCategory>(name, parent ? 100 : nextId, nextId, attributes));
    ++nextId;
    tree.AppendNode(parent, node);
    return node;
  }
};

std::int64_t IdOf(const CCategoryTreeNode* node) {
  return CCategoryTreeNode::GetCategory(node)->GetCategoryID();
}

TEST(CategoryTreeModel, UniqueNamesAddTheFirstFreeNumberToTheGivenName) {
  LooseTree t;
  CCategoryTreeNode* trips = t.Add(nullptr, "Trips");
  t.Add(trips, "Trip");
  t.Add(trips, "Trip (2)");
  t.Add(trips, "Été");
  t.Add(trips, "ΣΟΦΙΑ");
  struct Case {
    const char* given;
    const char* made;
  };
  const Case cases[] = {
      {"Trip", "Trip (3)"},                              // never "Trip (2) (2)"
      {"trip", "trip (3)"},                              // letter case does not tell names apart
      {"Trip (2)", "Trip (2) (2)"}, {"été", "été (2)"},  // nor does it beyond ASCII
      {"σοφια", "σοφια (2)"},                            // Greek, the final sigma's capital form
      {"Tripe", "Tripe"},
  };
  for (const Case& c : cases) {
    std::string name = c.given;
    t.tree.MakeUniqueName(trips, name);
    EXPECT_EQ(name, c.made) << c.given;
  }
  EXPECT_EQ(t.tree.FindChildByName(nullptr, "TRIPS"), trips) << "null is the root";
  EXPECT_EQ(t.tree.FindChildByName(trips, "Ete"), nullptr) << "accents count";
}

TEST(CategoryTreeModel, FindNodeSearchesChildrenOrWholeSubtreesInSiblingOrder) {
  LooseTree t;
  CCategoryTreeNode* a = t.Add(nullptr, "A");  // 1
  CCategoryTreeNode* a1 = t.Add(a, "A1");      // 2
  CCategoryTreeNode* a11 = t.Add(a1, "A11");   // 3
  CCategoryTreeNode* b = t.Add(nullptr, "B");  // 4
  EXPECT_EQ(t.tree.FindNode(a, 1, false), nullptr) << "never the start node itself";
  EXPECT_EQ(t.tree.FindNode(a, 2, false), a1);
  EXPECT_EQ(t.tree.FindNode(a, 3, false), nullptr) << "children only";
  EXPECT_EQ(t.tree.FindNode(a, 1, true), a);
  EXPECT_EQ(t.tree.FindNode(t.tree.GetRootNode(), 3, true), a11);
  EXPECT_EQ(t.tree.FindNode(a, 4, true), nullptr) << "not outside the start's subtree";
  EXPECT_EQ(t.tree.FindNode(t.tree.GetRootNode(), 0, true), t.tree.GetRootNode());
  EXPECT_EQ(t.tree.FindNode(nullptr, 1, true), nullptr);
  EXPECT_EQ(CCategoryTree::GetParent(a11), a1);
  EXPECT_EQ(CCategoryTree::GetPrevSibling(b), a);
  EXPECT_EQ(CCategoryTree::GetNodeName(nullptr), "");
  EXPECT_FALSE(CCategoryTree::IsModifiable(t.tree.GetRootNode())) << "the placeholder";
  EXPECT_TRUE(CCategoryTree::IsModifiable(a));
  EXPECT_FALSE(CCategoryTree::IsModifiable(nullptr));
  CCategoryTree::SetRootIdRecursive(a, 77);
  for (const CCategoryTreeNode* n : {a, a1, a11})
    EXPECT_EQ(CCategoryTreeNode::GetCategory(n)->GetRootID(), 77);
  EXPECT_EQ(CCategoryTreeNode::GetCategory(b)->GetRootID(), 4);
}

TEST(CategoryTreeModel, RootsWhoseIDsShareTheirLowBitsKeepIconsOfTheirOwn) {
  LooseTree t;
  const std::int64_t low = 5, high = (std::int64_t(1) << 32) + 5;
  t.tree.SetRootIconById(low, 342);
  t.tree.SetRootIconById(high, 352);
  int icon = 0;
  ASSERT_TRUE(t.tree.LookupRootIconById(low, icon));
  EXPECT_EQ(icon, 342);
  ASSERT_TRUE(t.tree.LookupRootIconById(high, icon));
  EXPECT_EQ(icon, 352);
  EXPECT_FALSE(t.tree.LookupRootIconById(6, icon));
}

TEST(CategoryTreeModel, ACopyOfACategoryWorksOutItsSharedStateAgain) {
  CCategory shared("Beach", 1, 2, 0);
  shared.SetShared(true);
  EXPECT_EQ(shared.GetSharedState(), CCategory::kShared);
  CCategory copy(shared);
  EXPECT_EQ(copy.GetSharedState(), CCategory::kSharedUnknown);
  EXPECT_EQ(copy.GetName(), "Beach");
  CCategory assigned("x", 0, 0, 0);
  assigned.SetShared(false);
  EXPECT_EQ(assigned.GetSharedState(), CCategory::kNotShared);
  assigned = shared;
  EXPECT_EQ(assigned.GetSharedState(), CCategory::kSharedUnknown);
  EXPECT_EQ(assigned.GetCategoryID(), 2);
}

// ---------------------------------------------------------------- against the catalog

using CategoryTreeCatalog = CategoryTest;

TEST_F(CategoryTreeCatalog, CreateRenameAndRootIconsReachTheCatalog) {
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* albums = tree.GetAttrib2Root();
  CCategoryTreeNode* summer = tree.CreateNode(albums, "Summer", 0);
  CCategoryTreeNode* winter = tree.CreateNode(albums, "Winter", 0);
  ASSERT_TRUE(summer && winter);
  EXPECT_EQ(CCategoryTree::GetParent(summer), albums);
  ExpectFreshEqualsCached();

  // Renamed to a sibling's name, the name is first made unique.
  std::string name = "summer";
  tree.MakeUniqueName(albums, name);
  ASSERT_TRUE(tree.RenameNode(winter, name));
  EXPECT_EQ(CCategoryTree::GetNodeName(winter), "summer (2)");
  ExpectFreshEqualsCached();

  // A new category root keeps its icon in the tree and in the catalog; renaming it renames
  // its root row.
  CCategoryTreeNode* pets = tree.CreateNode(nullptr, "Pets", 350);
  ASSERT_NE(pets, nullptr);
  EXPECT_TRUE(tree.IsCategoryRoot(pets));
  int icon = 0;
  ASSERT_TRUE(tree.LookupRootIcon(pets, icon));
  EXPECT_EQ(icon, 350);
  EXPECT_EQ(tree.GetRootIconFromCatalog(pets), 350);
  tree.SetRootIcon(pets, 351, true);
  EXPECT_EQ(tree.GetRootIconFromCatalog(pets), 351);
  ASSERT_TRUE(tree.RenameNode(pets, "Animals"));
  ExpectFreshEqualsCached();
  const std::unique_ptr<CCategoryTree> fresh = Manager().BuildFreshCategoryTree();
  ASSERT_TRUE(fresh->LookupRootIcon(fresh->FindChildByName(nullptr, "animals"), icon));
  EXPECT_EQ(icon, 351);
}

TEST_F(CategoryTreeCatalog, MovesGoBelowOtherCategoriesButNeverBelowThemselves) {
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* people = CCategoryTree::GetNextSibling(tree.GetAttrib2Root());
  CCategoryTreeNode* family = tree.CreateNode(people, "Family", 0);
  CCategoryTreeNode* kids = tree.CreateNode(family, "Kids", 0);
  const auto before = Shape(tree);
  EXPECT_FALSE(tree.MoveNode(kids, family)) << "below its own descendant";
  EXPECT_EQ(Shape(tree), before);

  // Into another root: the subtree takes that root's ID.
  CCategoryTreeNode* places = CCategoryTree::GetNextSibling(people);
  ASSERT_TRUE(tree.MoveNode(places, family));
  EXPECT_EQ(CCategoryTree::GetParent(family), places);
  EXPECT_EQ(CCategoryTreeNode::GetCategory(kids)->GetRootID(),
            CCategoryTreeNode::GetCategory(places)->GetRootID());
  ExpectFreshEqualsCached();

  // To the top level: a root of its own, named after it.
  ASSERT_TRUE(tree.MoveNode(nullptr, family));
  EXPECT_TRUE(tree.IsCategoryRoot(family));
  EXPECT_EQ(CCategoryTreeNode::GetCategory(kids)->GetRootID(),
            CCategoryTreeNode::GetCategory(family)->GetRootID());
  ExpectFreshEqualsCached();
}

TEST_F(CategoryTreeCatalog, CopiesBringTheirAssetsAndStayInsideTheirRoot) {
  const DirEntryRefCountPtr a = File("a.jpg"), b = File("b.jpg");
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* albums = tree.GetAttrib2Root();
  CCategoryTreeNode* people = CCategoryTree::GetNextSibling(albums);
  CCategoryTreeNode* trip = tree.CreateNode(albums, "Trip", 0);
  CCategoryTreeNode* day1 = tree.CreateNode(trip, "Day 1", 0);
  ASSERT_TRUE(tree.AddItemsToCategory(day1, {a, b}));

  CCategoryTreeNode* copy = nullptr;
  ASSERT_TRUE(tree.CopyNode(people, trip, &copy));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(CCategoryTree::GetParent(copy), people);
  EXPECT_NE(IdOf(copy), IdOf(trip));
  CCategoryTreeNode* copiedDay = CCategoryTree::GetFirstChild(copy);
  ASSERT_NE(copiedDay, nullptr);
  EXPECT_EQ(CCategoryTree::GetNodeName(copiedDay), "Day 1");
  const std::set<std::pair<std::int64_t, int>> statuses = {{IdOf(day1), 2}, {IdOf(copiedDay), 2}};
  const auto got = Statuses({a, b});
  EXPECT_EQ(std::set(got.begin(), got.end()), statuses);
  ExpectFreshEqualsCached();

  // The catalog refuses a copy below a parent of another root than the one named (1030);
  // the tree stays as it was.
  const auto before = Shape(tree);
  std::int64_t rootOfPeople = CCategoryTreeNode::GetCategory(people)->GetRootID();
  std::int64_t newId = -1;
  EXPECT_FALSE(Manager().CopyCategory(IdOf(day1), rootOfPeople, IdOf(trip), 0, &newId));
  EXPECT_EQ(newId, 0);
  catalog::CLocalDatabase db(catalogFolder);
  std::int64_t refusedId = 0;
  EXPECT_EQ(catalog::DBCopyCategoryTree(&db, IdOf(day1), rootOfPeople, IdOf(trip), 0, &refusedId),
            catalog::kDbInvalidArg);
  EXPECT_EQ(Shape(tree), before);
  ExpectFreshEqualsCached();

  // A copy to the top level becomes a root of its own, its top category no longer locked.
  ASSERT_TRUE(tree.CopyNode(nullptr, albums, &copy));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(tree.IsCategoryRoot(copy));
  EXPECT_TRUE(CCategoryTree::IsModifiable(copy));
  EXPECT_EQ(tree.GetRootIconFromCatalog(copy), 342);
  ExpectFreshEqualsCached();
}

TEST_F(CategoryTreeCatalog, MergeKeepsEveryAssetOnceAndDeleteTakesTheBranchsLinks) {
  const DirEntryRefCountPtr a = File("a.jpg"), b = File("b.jpg"), c = File("c.jpg");
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* places =
      CCategoryTree::GetNextSibling(CCategoryTree::GetNextSibling(tree.GetAttrib2Root()));
  CCategoryTreeNode* rome = tree.CreateNode(places, "Rome", 0);
  CCategoryTreeNode* roma = tree.CreateNode(places, "Roma", 0);
  CCategoryTreeNode* forum = tree.CreateNode(roma, "Forum", 0);
  ASSERT_TRUE(tree.AddItemsToCategory(rome, {a, b}));
  ASSERT_TRUE(tree.AddItemsToCategory(roma, {b, c}));
  ASSERT_TRUE(tree.AddItemsToCategory(forum, {c}));

  ASSERT_TRUE(tree.MergeNodes(rome, roma));
  const auto merged = Statuses({a, b, c});
  EXPECT_EQ(
      std::set(merged.begin(), merged.end()),
      (std::set<std::pair<std::int64_t, int>>{{IdOf(rome), 1}, {IdOf(roma), 2}, {IdOf(forum), 1}}));
  {
    // Every asset once in the merged category: b, in both before, has two links, not three.
    const catalog::test::ServiceCatalog direct(catalogFolder);
    EXPECT_EQ(direct.Links(a->GetAssetId(0)), 2);
    EXPECT_EQ(direct.Links(b->GetAssetId(0)), 2);
    EXPECT_EQ(direct.Links(c->GetAssetId(0)), 2);
  }
  ASSERT_TRUE(tree.RemoveItemsFromCategory(roma, {a, b, c}));
  const auto removed = Statuses({a, b, c});
  EXPECT_EQ(std::set(removed.begin(), removed.end()),
            (std::set<std::pair<std::int64_t, int>>{{IdOf(rome), 1}, {IdOf(forum), 1}}));
  EXPECT_TRUE(CategorisedFlag(a));
  ExpectFreshEqualsCached();

  // Deleting the branch Roma takes Forum and its links; c is in no category any more.
  const std::int64_t cId = c->GetAssetId(0);
  ASSERT_TRUE(tree.DeleteNode(roma, true));
  EXPECT_EQ(tree.FindNode(tree.GetRootNode(), IdOf(rome), true), rome);
  EXPECT_FALSE(Categorized(cId));
  EXPECT_TRUE(Categorized(a->GetAssetId(0)));
  ExpectFreshEqualsCached();

  // Without the write flag only the nodes go.
  ASSERT_TRUE(tree.DeleteNode(rome, false));
  const std::unique_ptr<CCategoryTree> fresh = Manager().BuildFreshCategoryTree();
  EXPECT_NE(fresh->FindChildByName(
                fresh->FindChildByName(nullptr, CCategoryTree::GetNodeName(places)), "Rome"),
            nullptr);
}

TEST_F(CategoryTreeCatalog, ACategoryRootDeletedGoesWithItsRootRow) {
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* pets = tree.CreateNode(nullptr, "Pets", 345);
  tree.CreateNode(pets, "Cats", 0);
  ASSERT_TRUE(tree.DeleteNode(pets, true));
  ExpectFreshEqualsCached();
  EXPECT_EQ(Shape(Tree()).size(), 5u);
}

}  // namespace
