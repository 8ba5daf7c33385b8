// The hub's category manager over a real catalog through the client: the default roots of
// a new catalog (and no half set of them after a failure), the cached and fresh trees,
// items given to, taken from and counted in categories, moves to the top level, root
// icons, the quit token, whether the photo web server shares a category, and the hub's
// creation table making the real manager.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/client/request_frame.h"
#include "category_fixture.h"
#include "model/data_manager.h"
#include "resources/strings.h"

namespace {

using catalog::kClientOk;
using model_test::CategoryTest;

// The client allocates the rows and the caller owns them as an array; RootNames puts them straight
// into a unique_ptr that frees them so.
catalog::CDBCategoryRootRec* RootList(catalog::CLocalDatabase& db, std::int32_t& count) {
  catalog::CDBCategoryRootRec* rows = nullptr;
  EXPECT_EQ(catalog::DBGetCategoryRootList(&db, &rows, &count), kClientOk);
  return rows;
}

// Opens the catalog by itself instead of asking the manager, so the names are the stored ones and
// not those of a cached tree. They keep the order in which the catalog lists them.
std::vector<std::string> RootNames(const std::string& catalogFolder) {
  catalog::CLocalDatabase db(catalogFolder);
  std::int32_t count = 0;
  std::unique_ptr<catalog::CDBCategoryRootRec[]> rows(RootList(db, count));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(rows[i].name);
  return names;
}

// The five names come from the string resources, in the order in which the roots are made, so a
// comparison with RootNames checks the order as well.
std::vector<std::string> DefaultNames() {
  std::vector<std::string> names;
  for (UINT id = 1240; id <= 1244; ++id) names.push_back(resources::LoadString(id));
  return names;
}

// How many service calls the client runs while `work` runs.
template <class Work>
int ServiceCalls(Work&& work) {
  // The fault counter serves as a meter: it starts at 1048576, drops by one with each service
  // call, and the difference is the answer. After three calls 1048573 is left, which gives 3. The
  // work must stay below that number of calls, or the fault itself would strike. Putting 0 back
  // switches the counter off for whatever follows.
  constexpr int kPlenty = 1 << 20;
  catalog::FrameFaults::ServiceCallsBeforeFault() = kPlenty;
  work();
  return kPlenty - catalog::FrameFaults::ServiceCallsBeforeFault().exchange(0);
}

// ---------------------------------------------------------------- the manager's edge cases

struct EdgeCase {
  const char* name;
  // A plain function pointer, so the cases cannot capture anything and reach the catalog only
  // through the fixture they are given.
  void (*run)(CategoryTest& f);
};

// Each case runs as a test of its own with a new fixture, and so with a new catalog; no case sees
// the categories of another.
struct CategoryManagerEdges : CategoryTest, ::testing::WithParamInterface<EdgeCase> {};

const EdgeCase kEdgeCases[] = {
    {"FiveDefaultRootsInOrderOnTheFirstBuild",
     [](CategoryTest& f) {
       CCategoryTree& tree = f.Tree();
       struct Root {
         std::string name;
         std::int32_t attributes;
         int icon;
         bool operator==(const Root&) const = default;
       };
       std::vector<Root> roots;
       for (CCategoryTreeNode* n = CCategoryTree::GetFirstChild(tree.GetRootNode()); n;
            n = CCategoryTree::GetNextSibling(n)) {
         // No root has the icon -1, so a look-up that answers true without writing the icon shows
         // up in the comparison.
         int icon = -1;
         EXPECT_TRUE(tree.LookupRootIcon(n, icon));
         // The icon is reached in two ways, by the node in the tree and by the root's ID in the
         // manager, and both must agree.
         EXPECT_EQ(f.Manager().GetRootIcon(CCategoryTreeNode::GetCategory(n)->GetRootID()), icon);
         roots.push_back({CCategoryTree::GetNodeName(n),
                          CCategoryTreeNode::GetCategory(n)->GetAttributes(), icon});
       }
       const std::vector<std::string> names = DefaultNames();
       EXPECT_EQ(names[3], "其它");
       EXPECT_EQ(roots, (std::vector<Root>{{names[0], 3, 342},
                                           {names[1], 0, 343},
                                           {names[2], 0, 344},
                                           {names[3], 0, 345},
                                           {names[4], 5, 352}}));
       // The attributes are bits: 3 is 1 + 2 and 5 is 1 + 4. Only the first root carries 2 and
       // only the last one 4, which is how the tree finds these two again.
       EXPECT_EQ(tree.GetAttrib2Root(), CCategoryTree::GetFirstChild(tree.GetRootNode()));
       EXPECT_EQ(CCategoryTree::GetNodeName(tree.GetAttrib4Root()), names[4]);
       EXPECT_FALSE(CCategoryTree::IsModifiable(tree.GetAttrib2Root()));
     }},
    {"TheCachedTreeIsOneObjectAFreshTreeANewOne",
     [](CategoryTest& f) {
       // The manager keeps this tree and answers the same pointer each time; a fresh tree belongs
       // to the caller, who gets it in a unique_ptr.
       CCategoryTree* cached = f.Manager().BuildCategoryTree();
       EXPECT_EQ(f.Manager().BuildCategoryTree(), cached);
       const std::unique_ptr<CCategoryTree> one = f.Manager().BuildFreshCategoryTree();
       const std::unique_ptr<CCategoryTree> two = f.Manager().BuildFreshCategoryTree();
       EXPECT_NE(one.get(), cached);
       EXPECT_NE(one.get(), two.get());
       EXPECT_EQ(model_test::Shape(*one), model_test::Shape(*cached));
       EXPECT_EQ(RootNames(f.catalogFolder), DefaultNames()) << "the defaults are made once";
     }},
    {"TwoFilesAndAShortcutAddThreeAGoneTargetNone",
     [](CategoryTest& f) {
       // c.jpg is never added directly. It gets into the category only through the shortcut that
       // points to it, while gone.jpg is never written at all.
       const DirEntryRefCountPtr a = f.File("a.jpg"), b = f.File("b.jpg"), c = f.File("c.jpg");
       const DirEntryRefCountPtr toC = f.Shortcut("c.url", f.t / "pics" / "c.jpg");
       const DirEntryRefCountPtr toNothing = f.Shortcut("gone.url", f.t / "pics" / "gone.jpg");
       CCategoryTree& tree = f.Tree();
       CCategoryTreeNode* trip = tree.CreateNode(tree.GetAttrib2Root(), "Trip", 0);
       ASSERT_NE(trip, nullptr);
       // A shortcut without a target is passed over and does not make the call fail.
       ASSERT_TRUE(tree.AddItemsToCategory(trip, {a, b, toC, toNothing}));
       const std::int64_t tripId = CCategoryTreeNode::GetCategory(trip)->GetCategoryID();
       // The 2 is a status and not a count: it comes back here for three items and in the worker
       // test for two, each time with all the items in the category.
       EXPECT_EQ(f.Statuses({a, b, c}), (std::vector<std::pair<std::int64_t, int>>{{tripId, 2}}));
       EXPECT_EQ(toC->GetAssetId(1), 0) << "the shortcut itself got no record";
       EXPECT_EQ(toNothing->GetAssetId(1), 0);
       for (const auto& item : {a, b, c}) EXPECT_TRUE(CategoryTest::CategorisedFlag(item));
     }},
    {"UncategorisingLeavesTheItemOfAnExcludedFolderAlone",
     [](CategoryTest& f) {
       const DirEntryRefCountPtr out = f.File("out/x.jpg"), in = f.File("in/y.jpg");
       CCategoryTree& tree = f.Tree();
       CCategoryTreeNode* both = tree.CreateNode(tree.GetAttrib2Root(), "Both", 0);
       ASSERT_TRUE(tree.AddItemsToCategory(both, {out, in}));
       // The IDs are taken while both items are still ordinary ones. The links are then checked in
       // the catalog by these IDs, without asking the excluded item again.
       const std::int64_t outId = out->GetAssetId(0), inId = in->GetAssetId(0);
       // The window learns that the folder is excluded; its asset row is still there.
       out->GetParentFolder()->SetExcludedState(true);
       ASSERT_TRUE(out->IsExcluded());
       // Leaving out an excluded item is no failure; the call still answers true and does its work
       // for the other one.
       ASSERT_TRUE(f.Manager().UncategorizeItems({out, in}));
       EXPECT_TRUE(f.Categorized(outId)) << "the excluded item's ID was not sent";
       EXPECT_FALSE(f.Categorized(inId));
       EXPECT_FALSE(CategoryTest::CategorisedFlag(in));
     }},
    {"AStatusQueryOverUncataloguedItemsAsksNoStatus",
     [](CategoryTest& f) {
       const DirEntryRefCountPtr a = f.File("new1.jpg"), b = f.File("new2.jpg");
       // The look-ups of the items' IDs alone (once their folder is known), then the query:
       // no call more.
       const auto lookUp = [&] {
         a->GetAssetId(1);
         b->GetAssetId(1);
       };
       // This first round is not counted. It makes the folder known, so that the measured round
       // below holds nothing but the look-ups of the two IDs.
       lookUp();
       const int lookups = ServiceCalls(lookUp);
       // The list and the count start out filled, so that the checks below prove the query clears
       // them when there is nothing to report.
       std::unique_ptr<catalog::CategoryStatusEntry[]> list(new catalog::CategoryStatusEntry[1]);
       int count = 7;
       const int calls = ServiceCalls([&] {
         // The null item between the two is skipped and costs no service call.
         EXPECT_TRUE(f.Manager().GetCategoryStatusList({a, nullptr, b}, list, count));
       });
       EXPECT_EQ(calls, lookups);
       EXPECT_EQ(list, nullptr);
       EXPECT_EQ(count, 0);
       EXPECT_EQ(a->GetAssetId(1), 0) << "no record was made";
       // With one catalogued item the status is asked once more.
       ASSERT_GT(a->GetAssetId(2), 0);
       // The ID is known by now and needs no look-up, so the one call left is the status query
       // itself.
       EXPECT_EQ(ServiceCalls([&] { f.Manager().GetCategoryStatusList({a}, list, count); }), 1);
     }},
    {"AMoveToTheTopLevelAnswersTheNewRoot",
     [](CategoryTest& f) {
       CCategoryTree& tree = f.Tree();
       // Two steps on from the first root, this is the third default root, the one with icon 344.
       CCategoryTreeNode* places = CCategoryTree::GetNextSibling(
           CCategoryTree::GetNextSibling(CCategoryTree::GetFirstChild(tree.GetRootNode())));
       CCategoryTreeNode* paris = tree.CreateNode(places, "Paris", 0);
       const std::int64_t parisId = CCategoryTreeNode::GetCategory(paris)->GetCategoryID();
       // 0 as the destination asks for the top level; the call replaces it with the ID of the root
       // it made.
       std::int64_t destination = 0;
       ASSERT_TRUE(f.Manager().MoveCategory(parisId, destination, 0, 344));
       EXPECT_NE(destination, 0);
       // Reads the row from the catalog itself, so the check does not depend on what the manager
       // remembers.
       catalog::CLocalDatabase db(f.catalogFolder);
       catalog::CDBCategoryRec rec;
       ASSERT_EQ(catalog::DBGetCategoryInfo(&db, parisId, &rec), kClientOk);
       EXPECT_EQ(rec.rootId, destination);
       // The category keeps its own ID through the move. It now hangs directly below the new root,
       // and a parent of 0 says that no category lies between.
       EXPECT_EQ(rec.parentId, 0);
       EXPECT_EQ(f.Manager().GetRootIcon(destination), 344);
       // The new root is listed behind the five default ones.
       EXPECT_EQ(RootNames(f.catalogFolder).back(), "Paris");
     }},
    {"AnUnknownRootHasIconZeroAndTakesNoChange",
     [](CategoryTest& f) {
       // The build makes the default roots; without it the catalog would hold none, and the last
       // comparison could not show that they are unchanged.
       f.Tree();
       constexpr std::int64_t kUnknown = 987654321;
       EXPECT_EQ(f.Manager().GetRootIcon(kUnknown), 0);
       EXPECT_FALSE(f.Manager().SetRootIcon(kUnknown, 350));
       EXPECT_FALSE(f.Manager().RenameCategory(kUnknown, "Renamed", true));
       EXPECT_EQ(RootNames(f.catalogFolder), DefaultNames());
     }},
};

TEST_P(CategoryManagerEdges, Hold) {
  GetParam().run(*this);
}
// GoogleTest accepts only letters, digits and underscores in these names, so the case names are
// written as one word.
INSTANTIATE_TEST_SUITE_P(Cases, CategoryManagerEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failures and threads

using CategoryManager = CategoryTest;

TEST_F(CategoryManager, DefaultRootsThatFailHalfwayLeaveNoneBehind) {
  // Albums takes three calls (root, read, attributes), People one; Places is refused
  // after the catalog added it.
  catalog::FrameFaults::ServiceCallsBeforeFault() = 4;
  // The three calls for Albums and the one for People use up the four that may pass, so the fifth,
  // the one for Places, answers this code.
  catalog::FrameFaults::NextServiceCode() = catalog::kDbLocked;
  EXPECT_FALSE(Manager().CreateDefaultRoots());
  // Both settings are shared by the whole process. They are reset before the catalog is read, so
  // that the checks and the second build run without a fault.
  catalog::FrameFaults::ServiceCallsBeforeFault() = 0;
  catalog::FrameFaults::NextServiceCode() = 0;
  EXPECT_TRUE(RootNames(catalogFolder).empty());
  // A later start makes all five, in order.
  const std::unique_ptr<CCategoryTree> tree = Manager().BuildFreshCategoryTree();
  // The first two roots had been stored and were taken out again. Had they stayed, the second
  // build would find a catalog that is not empty, or the names would appear twice.
  EXPECT_EQ(RootNames(catalogFolder), DefaultNames());
  EXPECT_EQ(model_test::Shape(*tree).size(), 5u);
}

TEST_F(CategoryManager, AQuitTokenSetBeforehandStopsEveryCatalogCall) {
  const DirEntryRefCountPtr a = File("a.jpg"), b = File("b.jpg");
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* album = tree.CreateNode(tree.GetAttrib2Root(), "Album", 0);
  foundation::CThreadStore::CQuitThread quit;
  // Set before the call, so the work must notice it ahead of its first request. The album is
  // created earlier and outside the measurement, which leaves 0 as the expected number of calls.
  quit.SetQuit(1);
  EXPECT_EQ(ServiceCalls([&] { EXPECT_FALSE(tree.AddItemsToCategory(album, {a, b}, &quit)); }), 0);
  EXPECT_EQ(a->GetAssetId(1), 0) << "no record was made";
}

// A worker assigns items while the window's thread asks for the cached tree: both see one
// tree, built once (run under the thread sanitizer, the cache's lock shows).
TEST_F(CategoryManager, AWorkerAssigningItemsMeetsTheTreeBeingBuilt) {
  const DirEntryRefCountPtr a = File("w/a.jpg"), b = File("w/b.jpg");
  std::int64_t peopleId = 0;
  {
    // The ID of People is taken from a fresh tree on purpose: the cached one would then be built
    // already, and the two threads below would no longer meet while it is being made.
    const std::unique_ptr<CCategoryTree> fresh = Manager().BuildFreshCategoryTree();
    peopleId =
        CCategoryTreeNode::GetCategory(
            CCategoryTree::GetNextSibling(CCategoryTree::GetFirstChild(fresh->GetRootNode())))
            ->GetCategoryID();
  }
  // Atomic because the worker stores it; the value is compared only after the join, when the
  // worker is certain to have written it.
  std::atomic<CCategoryTree*> seenByWorker{nullptr};
  std::thread worker([&] {
    EXPECT_TRUE(Manager().AddItemsToCategory(peopleId, {a, b}, nullptr));
    seenByWorker = Manager().BuildCategoryTree();
  });
  CCategoryTree* seenHere = Manager().BuildCategoryTree();
  // The worker refers to locals of this test, so it has to end before they go, and before the
  // statuses are asked, since it may still be adding the items.
  worker.join();
  EXPECT_EQ(seenByWorker.load(), seenHere);
  EXPECT_EQ(Statuses({a, b}), (std::vector<std::pair<std::int64_t, int>>{{peopleId, 2}}));
}

// ---------------------------------------------------------------- sharing

TEST_F(CategoryManager, ACategoryIsSharedWhenACategoryShareNamesIt) {
  CCategoryTree& tree = Tree();
  CCategoryTreeNode* sharedNode = tree.CreateNode(tree.GetAttrib2Root(), "Shared", 0);
  CCategoryTreeNode* privateNode = tree.CreateNode(tree.GetAttrib2Root(), "Private", 0);
  CCategory* shared = CCategoryTreeNode::GetCategory(sharedNode);
  CCategory* alone = CCategoryTreeNode::GetCategory(privateNode);
  catalog::CLocalDatabase db(catalogFolder);
  // A folder share carrying the private category's ID in the category row does not count.
  for (auto [category, type] : {std::pair{shared, 2}, std::pair{alone, 1}}) {
    // The share is stored first because only that gives it an ID; the category row is then read
    // whole, gets this ID and is written back, so its other columns keep their values. Only type 2
    // makes the category count as shared.
    catalog::CDBShareDefinitionRec share;
    share.name = category->GetName();
    share.shareType = type;
    ASSERT_EQ(catalog::DBAddShareDefinition(&db, &share), kClientOk);
    catalog::CDBCategoryRec rec;
    ASSERT_EQ(catalog::DBGetCategoryInfo(&db, category->GetCategoryID(), &rec), kClientOk);
    rec.shareDefinitionId = share.id;
    ASSERT_EQ(catalog::DBEditCategory(&db, &rec), kClientOk);
  }
  // A null category is allowed and is simply not shared.
  EXPECT_FALSE(IsCategoryShared(hub.get(), nullptr));
  EXPECT_TRUE(IsCategoryShared(hub.get(), shared));
  EXPECT_EQ(shared->GetSharedState(), CCategory::kShared);
  EXPECT_FALSE(IsCategoryShared(hub.get(), alone));
  EXPECT_EQ(alone->GetSharedState(), CCategory::kNotShared);
  // The answer is kept; a copy of the category works it out again.
  EXPECT_EQ(ServiceCalls([&] { IsCategoryShared(hub.get(), shared); }), 0);
  // The copy constructor does not take the stored answer along: the copy starts as unknown and has
  // to ask the catalog for itself.
  CCategory copy(*shared);
  EXPECT_EQ(copy.GetSharedState(), CCategory::kSharedUnknown);
  EXPECT_TRUE(IsCategoryShared(hub.get(), &copy));
}

// ---------------------------------------------------------------- the hub's entry

TEST_F(CategoryManager, TheHubsCreationTableMakesTheRealManager) {
  // The table is shared by the whole process, so it is saved here and put back at the end for the
  // tests that run later.
  const DataManagerServiceTable saved = DataManagerServices();
  CCategoryManager::InstallServices();
  {
    // A plain DataManager without the fixture's overrides, so its manager can only come from the
    // table that was just filled. The inner block ends the window's life before the old table
    // returns.
    DataManager window(catalogFolder);
    CCategoryManager* manager = window.GetCategoryManager();
    ASSERT_NE(manager, nullptr);
    // The manager is made on the first request and kept; a second request answers the same object.
    EXPECT_EQ(window.GetCategoryManager(), manager);
    EXPECT_EQ(manager->GetHub(), &window);
    EXPECT_EQ(manager->GetCatalogPath(), catalogFolder);
    CCategoryTree* tree = manager->BuildCategoryTree();
    EXPECT_EQ(tree->GetManager(), manager);
    EXPECT_EQ(model_test::Shape(*tree).size(), 5u);
  }
  DataManagerServices() = saved;
}

}  // namespace
