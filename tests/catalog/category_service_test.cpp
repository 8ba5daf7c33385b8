// The category service on real catalogs: roots and their top categories, the checks that
// keep every tree whole (a move below its own descendant, a parent of another tree, a
// second top category), copies and merges with their asset links, the status list a
// selection of assets gets (also after another connection or process changed the links),
// and a read-only connection that writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "catalog/services/category_interface.h"
#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Runs the category service against real catalog files, building trees through the service itself.
// A tree is a CategoryRoot row plus one top category with parent 0, and much of the checking is
// that no call leaves the one without the other, or puts a category under a parent of a different
// root. Refusals are proved by comparing the bytes of the catalog folder before and after the
// call. Failures in the middle of an operation are forced through CategoryFaults, set directly
// before the call that should meet them. Asset links are read back through link counts, asset
// lists and the status list, also after a second connection or a forked process has changed them.
struct Tree {
  std::int64_t root = 0;  // CategoryRoot row
  std::int64_t top = 0;   // its top category
};

// A catalog with its category service and helpers that build trees through it.
struct Categories : ServiceCatalog {
  // Without arguments a new catalog is made; given a folder and a connection type, an existing one
  // is opened, which is how the read-only test gets at rows written earlier.
  explicit Categories(std::string f = NewCatalog("cats"), int type = kConnNormal)
      : ServiceCatalog(std::move(f), type) {}
  CDBCategoryInterface* Svc() const { return conn.GetCategoryInterface(); }
  CDBCategoryTable* Rows() const { return Table<CDBCategoryTable>(TableSlot::kCategory); }

  Tree NewTree(const std::string& name) const {
    CDBCategoryRootRec root;
    root.name = name;
    // A fixed icon that a later test relies on: a root made by a move has to inherit this 4 from
    // the root its category came from.
    root.iconId = 4;
    Tree t;
    // The last argument asks for a top category as well, whose ID comes back in t.top; the ID of
    // the root row itself is left in root.id.
    EXPECT_EQ(Svc()->AddCategoryRoot(&root, &t.top, true), kDbOk);
    t.root = root.id;
    return t;
  }
  std::int64_t Child(const Tree& tree, std::int64_t parent, const std::string& name) const {
    CDBCategoryRec rec;
    rec.rootId = tree.root;
    rec.name = name;
    // The parent has to belong to tree.root; a parent of another tree is answered with
    // kDbInvalidArg.
    EXPECT_EQ(Svc()->AddCategory(parent, 0, &rec), kDbOk) << name;
    return rec.id;
  }
  CDBCategoryRec Read(std::int64_t id) const {
    CDBCategoryRec rec;
    EXPECT_EQ(Svc()->GetCategoryInfo(id, &rec), kDbOk) << id;
    return rec;
  }
  // "name<root,parent>" of each category of the tree, pre-order.
  std::vector<std::string> Shape(std::int64_t id) const {
    foundation::CollectionClass<CDBCategoryRec> tree;
    EXPECT_EQ(Svc()->GetCategoryTree(0, id, 0, &tree), kDbOk);
    std::vector<std::string> out;
    for (CDBCategoryRec* r = tree.GetFirst(); r; r = tree.GetNext())
      out.push_back(r->name + "<" + std::to_string(r->rootId) + "," + std::to_string(r->parentId) +
                    ">");
    return out;
  }
  // IDs stay in the order the service lists them, and tests compare whole vectors, so a change in
  // that order fails them too.
  std::vector<std::int64_t> RootIds() const {
    foundation::CollectionClass<CDBCategoryRootRec> roots;
    EXPECT_EQ(Svc()->GetCategoryRootList(&roots), kDbOk);
    std::vector<std::int64_t> out;
    for (CDBCategoryRootRec* r = roots.GetFirst(); r; r = roots.GetNext()) out.push_back(r->id);
    return out;
  }
  std::vector<std::int64_t> AssetsOf(std::int64_t category) const {
    foundation::CollectionClass<CDBAssetRec> assets;
    EXPECT_EQ(Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)
                  ->GetAssetsOfCategory(category, assets),
              kDbOk);
    std::vector<std::int64_t> out;
    for (CDBAssetRec* a = assets.GetFirst(); a; a = assets.GetNext()) out.push_back(a->id);
    // Sorted so that the comparison does not depend on the order in which links were added. The
    // expected lists must therefore be in ascending ID order, as Assets returns them.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::int64_t> Assets(int n) const {
    const std::int64_t folder = Folder(Root(), "\\pics\\");
    std::vector<std::int64_t> out;
    // Assets are created one after another and their IDs kept in that order, so index 0 is
    // "a0.jpg", index 1 is "a1.jpg" and so on.
    for (int i = 0; i < n; ++i) out.push_back(NewAsset(folder, "a" + std::to_string(i) + ".jpg"));
    return out;
  }
  // Maps a category ID to 1 when some of the given assets are in it and to 2 when all are; a
  // category holding none of them has no entry.
  CategoryStatusMap Status(const std::vector<std::int64_t>& ids) const {
    CategoryStatusMap out;
    EXPECT_EQ(Svc()->GetCategoryStatusList(0, int(ids.size()), ids.data(), &out), kDbOk);
    return out;
  }
};

TEST(CategoryService, RootsKeepOneTopCategoryNamedAfterThem) {
  Categories c;
  const Tree people = c.NewTree("People");
  EXPECT_EQ(c.Read(people.top).name, "People");
  EXPECT_EQ(c.Read(people.top).parentId, 0);
  std::int64_t found = 0;
  EXPECT_EQ(c.Svc()->GetCategoryIDByRootID(people.root, &found), kDbOk);
  EXPECT_EQ(found, people.top);

  // Without a top category the out ID is 0 and the look-up finds nothing.
  CDBCategoryRootRec bare;
  bare.name = "Bare";
  // Starts at -1 so that the 0 expected below proves that the call wrote to it.
  std::int64_t top = -1;
  ASSERT_EQ(c.Svc()->AddCategoryRoot(&bare, &top, false), kDbOk);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(c.Svc()->GetCategoryIDByRootID(bare.id, &found), kDbNotFound);

  // A root whose top category cannot be added goes again: without its top category no
  // delete could ever find it.
  const std::vector<std::int64_t> roots = c.RootIds();
  CDBCategoryRootRec failing;
  failing.name = "Failing";
  // The forced code strikes after the root row has been made, so the service has to take that row
  // back, reset failing.id to 0 and still return kDbLocked.
  CategoryFaults::NextAddTopCode() = kDbLocked;
  EXPECT_EQ(c.Svc()->AddCategoryRoot(&failing, &top, true), kDbLocked);
  EXPECT_EQ(failing.id, 0);
  // The list was taken before the failed call; equality shows both that the new row is gone and
  // that no other root went with it.
  EXPECT_EQ(c.RootIds(), roots);

  // Renaming the root renames its top category.
  CDBCategoryRootRec root;
  root.id = people.root;
  // The stored row is read first so that the edit changes the name alone and keeps the icon.
  ASSERT_EQ(c.Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot)->ReadByID(root), kDbOk);
  root.name = "Family";
  EXPECT_EQ(c.Svc()->EditCategoryRoot(&root), kDbOk);
  EXPECT_EQ(c.Read(people.top).name, "Family");

  // Deleting the root takes its whole tree and the tree's links.
  const std::int64_t kids = c.Child(people, people.top, "Kids");
  const std::vector<std::int64_t> assets = c.Assets(1);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(kids, assets.data(), 1), kDbOk);
  EXPECT_EQ(c.Svc()->DeleteCategoryRoot(people.root), kDbOk);
  CDBCategoryRec gone;
  EXPECT_EQ(c.Svc()->GetCategoryInfo(kids, &gone), kDbNotFound);
  // The link sat on a child, not on the top category, so a delete that cleaned up only the top
  // category's links would leave this count at 1.
  EXPECT_EQ(c.Links(assets[0]), 0);
  EXPECT_EQ(c.RootIds(), std::vector<std::int64_t>{bare.id});
  // A root without a top category stays, refused.
  EXPECT_EQ(c.Svc()->DeleteCategoryRoot(bare.id), kDbNotFound);
  EXPECT_EQ(c.RootIds(), std::vector<std::int64_t>{bare.id});
}

TEST(CategoryService, BadArgumentsChangeNothing) {
  Categories c;
  const Tree a = c.NewTree("A");
  const Tree b = c.NewTree("B");
  const std::int64_t a1 = c.Child(a, a.top, "a1");
  // Builds a fresh record on each call, so nothing that one case writes into it can reach the
  // next.
  auto add = [&](std::int64_t parent, std::int64_t root) {
    CDBCategoryRec rec;
    rec.rootId = root;
    rec.name = "new";
    return c.Svc()->AddCategory(parent, 0, &rec);
  };
  // A valid flag and ID for the two IsAssetCategorized cases, which leaves the null pointer as the
  // only thing wrong with each call.
  std::int32_t flag = 0;
  const std::int64_t id = 1;
  // Each case breaks one rule: parent and root must be non-zero, the parent must exist and lie in
  // the named root, and pointers must be given. In the last case root 0 asks for a new root, which
  // cannot be combined with an existing parent.
  const struct {
    const char* name;
    std::function<int()> call;
    int answer;
  } cases[] = {
      {"add with parent 0", [&] { return add(0, a.root); }, kDbInvalidArg},
      {"add with root 0", [&] { return add(a1, 0); }, kDbInvalidArg},
      {"add below an absent parent", [&] { return add(999999, a.root); }, kDbNotFound},
      {"add below a parent of another tree", [&] { return add(a1, b.root); }, kDbInvalidArg},
      {"add without a record", [&] { return c.Svc()->AddCategory(a1, 0, nullptr); }, kDbInvalidArg},
      {"merge from 0", [&] { return c.Svc()->MergeCategories(0, a1); }, kDbInvalidArg},
      {"merge into -1", [&] { return c.Svc()->MergeCategories(a1, -1); }, kDbInvalidArg},
      {"categorized without flags", [&] { return c.Svc()->IsAssetCategorized(&id, nullptr, 1); },
       kDbInvalidArg},
      {"categorized without IDs", [&] { return c.Svc()->IsAssetCategorized(nullptr, &flag, 1); },
       kDbInvalidArg},
      {"root list without a list", [&] { return c.Svc()->GetCategoryRootList(nullptr); },
       kDbInvalidArg},
      {"add root without a record",
       [&] { return c.Svc()->AddCategoryRoot(nullptr, nullptr, true); }, kDbInvalidArg},
      {"move to a new root below a parent",
       [&] { return c.Svc()->MoveCategoryTree(a1, 0, b.top, 0); }, kDbInvalidArg},
  };
  // Taken once after the setup and compared once after the loop, so a difference tells that some
  // call wrote, but not which one.
  const auto before = CatalogBytes(c.folder);
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    EXPECT_EQ(cs.call(), cs.answer);
  }
  EXPECT_EQ(CatalogBytes(c.folder), before);
}

TEST(CategoryService, DeleteRefusesChildrenUnlessForced) {
  Categories c;
  const Tree t = c.NewTree("Places");
  const std::int64_t europe = c.Child(t, t.top, "Europe");
  const std::int64_t paris = c.Child(t, europe, "Paris");
  const std::vector<std::int64_t> assets = c.Assets(2);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(europe, &assets[0], 1), kDbOk);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(paris, &assets[1], 1), kDbOk);

  // "Europe" still has "Paris" below it, so the unforced delete is refused and the tree keeps its
  // 3 categories: top, "Europe" and "Paris".
  EXPECT_EQ(c.Svc()->DeleteCategory(europe, false), kDbReferenced);
  EXPECT_EQ(c.Shape(t.top).size(), 3u);
  EXPECT_EQ(c.Svc()->DeleteCategory(europe, true), kDbOk);
  // The forced delete takes "Paris" along, which leaves only the top category.
  EXPECT_EQ(c.Shape(t.top).size(), 1u);
  // One asset hung on the parent and one on the child, so a sum of 0 needs the links of both
  // deleted levels to be gone.
  EXPECT_EQ(c.Links(assets[0]) + c.Links(assets[1]), 0);
  // A leaf goes without force.
  const std::int64_t leaf = c.Child(t, t.top, "Leaf");
  EXPECT_EQ(c.Svc()->DeleteCategory(leaf, false), kDbOk);
}

TEST(CategoryService, MovesKeepEveryTreeWhole) {
  // The IDs exist only once a catalog has been built, so a case holds a function that picks its
  // move from them, not fixed numbers.
  struct Case {
    const char* name;
    // Returns the move's (category, new root, new parent) on a catalog with trees A
    // (top, a1, a1/a2) and B (top, b1).
    std::function<std::array<std::int64_t, 3>(const Tree&, const Tree&, std::int64_t, std::int64_t,
                                              std::int64_t)>
        move;
    int answer;
  };
  const Case cases[] = {
      {"below its own child",
       [](const Tree& a, const Tree&, std::int64_t a1, std::int64_t a2, std::int64_t) {
         // a2 lies below a1, so this move would tie the two into a ring cut off from the top
         // category, and a walk down from the top would reach neither.
         return std::array<std::int64_t, 3>{a1, a.root, a2};
       },
       kDbInvalidArg},
      {"below itself",
       [](const Tree& a, const Tree&, std::int64_t a1, std::int64_t, std::int64_t) {
         return std::array<std::int64_t, 3>{a1, a.root, a1};
       },
       kDbInvalidArg},
      {"top below its own descendant",
       [](const Tree& a, const Tree&, std::int64_t, std::int64_t a2, std::int64_t) {
         return std::array<std::int64_t, 3>{a.top, a.root, a2};
       },
       kDbInvalidArg},
      {"below a parent of another tree than the new root",
       [](const Tree& a, const Tree&, std::int64_t a1, std::int64_t, std::int64_t b1) {
         // Root A is named while b1 belongs to B; accepting it would store a category whose rootId
         // differs from its parent's.
         return std::array<std::int64_t, 3>{a1, a.root, b1};
       },
       kDbInvalidArg},
      {"below an absent parent",
       [](const Tree&, const Tree& b, std::int64_t a1, std::int64_t, std::int64_t) {
         // Root B is real, so the kDbNotFound can only be about the parent.
         return std::array<std::int64_t, 3>{a1, b.root, 987654};
       },
       kDbNotFound},
      {"a second top category for a root that has one",
       [](const Tree&, const Tree& b, std::int64_t a1, std::int64_t, std::int64_t) {
         // Parent 0 asks for the place of the top category, which B already has; a root can have
         // only one.
         return std::array<std::int64_t, 3>{a1, b.root, 0};
       },
       kDbInvalidArg},
      {"an absent category",
       [](const Tree&, const Tree& b, std::int64_t, std::int64_t, std::int64_t b1) {
         // Root and parent are a valid pair here, so the answer has to come from the missing
         // category.
         return std::array<std::int64_t, 3>{555555, b.root, b1};
       },
       kDbNotFound},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    // A new catalog per case, so a move that wrongly succeeds cannot change the starting point of
    // the cases after it.
    Categories c;
    const Tree a = c.NewTree("A");
    const Tree b = c.NewTree("B");
    const std::int64_t a1 = c.Child(a, a.top, "a1");
    const std::int64_t a2 = c.Child(a, a1, "a2");
    const std::int64_t b1 = c.Child(b, b.top, "b1");
    const auto before = CatalogBytes(c.folder);
    const auto m = cs.move(a, b, a1, a2, b1);
    EXPECT_EQ(c.Svc()->MoveCategoryTree(m[0], m[1], m[2], 0), cs.answer);
    EXPECT_EQ(CatalogBytes(c.folder), before);
  }
}

TEST(CategoryService, TopCategoryMovedUnderAnotherRootTakesItsRootRowAlong) {
  Categories c;
  const Tree a = c.NewTree("A");
  const Tree b = c.NewTree("B");
  const std::int64_t a1 = c.Child(a, a.top, "a1");
  const std::int64_t b1 = c.Child(b, b.top, "b1");
  // A's top category becomes an ordinary child of b1. That leaves the root row of A without a top
  // category, so the service has to remove the row.
  ASSERT_EQ(c.Svc()->MoveCategoryTree(a.top, b.root, b1, 0), kDbOk);
  EXPECT_EQ(c.RootIds(), std::vector<std::int64_t>{b.root});
  const std::string r = std::to_string(b.root);
  // "a1" keeps its parent but must get B's root ID: the new root has to be written to the whole
  // subtree, not just to the category that was moved.
  EXPECT_EQ(c.Shape(b.top), (std::vector<std::string>{
                                "B<" + r + ",0>", "b1<" + r + "," + std::to_string(b.top) + ">",
                                "A<" + r + "," + std::to_string(b1) + ">",
                                "a1<" + r + "," + std::to_string(a.top) + ">"}));
  (void)a1;

  // A top category moved to where it stands keeps its root.
  EXPECT_EQ(c.Svc()->MoveCategoryTree(b.top, b.root, 0, 0), kDbOk);
  EXPECT_EQ(c.RootIds(), std::vector<std::int64_t>{b.root});
}

TEST(CategoryService, MoveToNewRootMakesARootNamedAfterTheCategory) {
  Categories c;
  const Tree a = c.NewTree("A");
  const std::int64_t a1 = c.Child(a, a.top, "Trips");
  const std::int64_t a2 = c.Child(a, a1, "2024");
  // Root 0 with parent 0 asks the service to make a new root and put the category at its top.
  ASSERT_EQ(c.Svc()->MoveCategoryTree(a1, 0, 0, 0), kDbOk);
  const std::vector<std::int64_t> roots = c.RootIds();
  ASSERT_EQ(roots.size(), 2u);
  // Relies on the list giving A's root first and the newly made one second; the size check before
  // it keeps the index in range.
  const std::int64_t made = roots[1];
  std::int64_t top = 0;
  EXPECT_EQ(c.Svc()->GetCategoryIDByRootID(made, &top), kDbOk);
  // The new top is a1 itself, so the category was moved with its ID and not copied.
  EXPECT_EQ(top, a1);
  CDBCategoryRootRec root;
  root.id = made;
  ASSERT_EQ(c.Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot)->ReadByID(root), kDbOk);
  EXPECT_EQ(root.name, "Trips");
  EXPECT_EQ(root.iconId, 4) << "the icon of the root it came from";
  // "2024" was not named in the call, yet it has to follow its parent into the new root.
  EXPECT_EQ(c.Read(a2).rootId, made);
  EXPECT_EQ(c.Shape(a.top).size(), 1u);

  // A new root made for a move that then fails goes again: a root left without its top
  // category could never be deleted.
  const std::int64_t a3 = c.Child(a, a.top, "Work");
  // The fault hits the move after the new root has been made, so the test can see whether that
  // root is taken back.
  CategoryFaults::NextMoveTreeCode() = kDbEngineError;
  EXPECT_EQ(c.Svc()->MoveCategoryTree(a3, 0, 0, 0), kDbEngineError);
  EXPECT_EQ(c.RootIds(), roots);
  // The category has to stay where it was as well, not only the list of roots.
  EXPECT_EQ(c.Read(a3).rootId, a.root);
  // Into a root that has no top category yet, as the category pane makes one.
  CDBCategoryRootRec bare;
  bare.name = "Bare";
  std::int64_t none = 0;
  ASSERT_EQ(c.Svc()->AddCategoryRoot(&bare, &none, false), kDbOk);
  // Parent 0 is allowed here because this root has no top category; the same call on a root that
  // has one is refused with kDbInvalidArg.
  EXPECT_EQ(c.Svc()->MoveCategoryTree(a3, bare.id, 0, 0), kDbOk);
  EXPECT_EQ(c.Svc()->GetCategoryIDByRootID(bare.id, &top), kDbOk);
  EXPECT_EQ(top, a3);
}

TEST(CategoryService, CopyMakesNewCategoriesWithTheSameAssets) {
  Categories c;
  const Tree a = c.NewTree("A");
  const Tree b = c.NewTree("B");
  const std::int64_t src = c.Child(a, a.top, "Trips");
  const std::int64_t sub = c.Child(a, src, "Rome");
  const std::vector<std::int64_t> assets = c.Assets(3);
  // Two assets go to the source and a different one to its child, so links attached to the wrong
  // copy would show.
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(src, &assets[0], 2), kDbOk);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(sub, &assets[2], 1), kDbOk);

  std::int64_t copy = 0;
  // The mask gathers the change notifications sent while the call runs. Any bit besides 32 would
  // mean that the copy also announced something other than links.
  const std::uint32_t mask = NotifiedMask(c.Catalog(), [&] {
    EXPECT_EQ(c.Svc()->CopyCategoryTree(src, b.root, b.top, 0, &copy), kDbOk);
  });
  EXPECT_EQ(mask, 32u) << "links notify; the new categories do not";
  // Asserted, not just expected, because the checks below read the tree by this ID.
  ASSERT_NE(copy, 0);
  EXPECT_NE(copy, src);
  const std::string r = std::to_string(b.root);
  EXPECT_EQ(c.Shape(copy),
            (std::vector<std::string>{"Trips<" + r + "," + std::to_string(b.top) + ">",
                                      "Rome<" + r + "," + std::to_string(copy) + ">"}));
  foundation::CollectionClass<CDBCategoryRec> tree;
  ASSERT_EQ(c.Svc()->GetCategoryTree(0, copy, 0, &tree), kDbOk);
  // GetFirst only places the cursor on the copied "Trips"; GetNext then yields its child, the copy
  // of "Rome", as the tree comes in pre-order.
  tree.GetFirst();
  const std::int64_t subCopy = tree.GetNext()->id;
  EXPECT_EQ(c.AssetsOf(copy), (std::vector<std::int64_t>{assets[0], assets[1]}));
  EXPECT_EQ(c.AssetsOf(subCopy), std::vector<std::int64_t>{assets[2]});
  EXPECT_EQ(c.AssetsOf(src).size(), 2u) << "the source keeps its links";

  // A copy whose links cannot be added reports it instead of a copy without assets.
  CategoryFaults::NextAddAssetsCode() = kDbEngineError;
  EXPECT_EQ(c.Svc()->CopyCategoryTree(src, b.root, b.top, 0, &copy), kDbEngineError);
  // ... and a copy below a parent of another tree is refused before anything is copied.
  const auto before = CatalogBytes(c.folder);
  // The parent is A's top category while the named root is B, so the pair contradicts itself.
  EXPECT_EQ(c.Svc()->CopyCategoryTree(src, b.root, a.top, 0, &copy), kDbInvalidArg);
  EXPECT_EQ(CatalogBytes(c.folder), before);
}

TEST(CategoryService, MergeAddsTheSourceAssetsToTheTarget) {
  Categories c;
  const Tree t = c.NewTree("T");
  const std::int64_t from = c.Child(t, t.top, "from");
  const std::int64_t to = c.Child(t, t.top, "to");
  const std::vector<std::int64_t> assets = c.Assets(3);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(from, assets.data(), 3), kDbOk);
  // One of the three assets is already in the target, so the merge has to accept an existing link
  // as done and go on with the rest.
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(to, &assets[1], 1), kDbOk);
  EXPECT_EQ(c.Svc()->MergeCategories(from, to), kDbOk);
  // Whole lists are compared, so an asset listed twice in the target would fail as surely as a
  // missing one.
  EXPECT_EQ(c.AssetsOf(to), assets);
  EXPECT_EQ(c.AssetsOf(from), assets);
  EXPECT_EQ(c.Read(from).name, "from") << "the source stays";
}

TEST(CategoryService, LinksSortOrdersAndCategorizedFlags) {
  Categories c;
  const Tree t = c.NewTree("T");
  const std::int64_t cat = c.Child(t, t.top, "c");
  const std::vector<std::int64_t> assets = c.Assets(3);
  // Only the first two are linked here; the next call passes all three and so mixes existing links
  // with a new one.
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(cat, assets.data(), 2), kDbOk);
  // Adding again counts as done, one notification for the batch.
  EXPECT_EQ(
      NotifiedMask(c.Catalog(),
                   [&] { EXPECT_EQ(c.Svc()->AddAssetsToCategory(cat, assets.data(), 3), kDbOk); }),
      32u);
  // Preset to 7, a value the service does not answer with, so a flag that was left unwritten would
  // be noticed.
  std::int32_t flags[3] = {7, 7, 7};
  ASSERT_EQ(c.Svc()->IsAssetCategorized(assets.data(), flags, 3), kDbOk);
  EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 3), (std::vector<std::int32_t>{1, 1, 1}));

  EXPECT_EQ(c.Svc()->SetSortOrder(cat, assets[1], 42), kDbOk);
  std::int32_t order = 0;
  EXPECT_EQ(c.Svc()->GetSortOrder(cat, assets[1], &order), kDbOk);
  EXPECT_EQ(order, 42);
  EXPECT_EQ(c.Svc()->RemoveAssetsFromCategory(cat, &assets[1], 1), kDbOk);
  // The sort order is kept with the link, so once the link is removed, reading and setting it both
  // answer kDbNotFound; setting must not bring the link back.
  EXPECT_EQ(c.Svc()->GetSortOrder(cat, assets[1], &order), kDbNotFound);
  EXPECT_EQ(c.Svc()->SetSortOrder(cat, assets[1], 1), kDbNotFound);
  EXPECT_EQ(c.Svc()->UncategorizeAssets(&assets[2], 1), kDbOk);
  ASSERT_EQ(c.Svc()->IsAssetCategorized(assets.data(), flags, 3), kDbOk);
  // assets[1] lost its link by removal and assets[2] by uncategorizing; assets[0] was named in
  // neither call and stays linked.
  EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 3), (std::vector<std::int32_t>{1, 0, 0}));
}

TEST(CategoryService, StatusListSaysSomeOrAllOfTheAssets) {
  Categories c;
  const Tree t = c.NewTree("T");
  const std::int64_t a = c.Child(t, t.top, "A");
  const std::int64_t b = c.Child(t, t.top, "B");
  // Has no links at all, so it must not appear in any map below, not even with a 0.
  const std::int64_t unused = c.Child(t, t.top, "unused");
  const std::vector<std::int64_t> x = c.Assets(3);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(a, &x[0], 1), kDbOk);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(b, &x[0], 2), kDbOk);
  // x[0] is in A and B, x[1] only in B. Asked for both, A holds 1 of 2 and gets 1, B holds 2 of 2
  // and gets 2. Repeated IDs are reduced to distinct ones before comparing, while an unknown ID
  // still counts as asked for and so lowers "all" to "some".
  const struct {
    const char* name;
    std::vector<std::int64_t> ids;
    CategoryStatusMap expected;
  } cases[] = {
      {"one in A, both in B", {x[0], x[1]}, {{a, 1}, {b, 2}}},
      {"one asset", {x[0]}, {{a, 2}, {b, 2}}},
      {"a repeated ID counts once", {x[1], x[0], x[1]}, {{a, 1}, {b, 2}}},
      {"an asset in no category", {x[2]}, {}},
      {"no assets", {}, {}},
      {"an unknown asset", {x[0], 99999}, {{a, 1}, {b, 1}}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    EXPECT_EQ(c.Status(cs.ids), cs.expected);
  }
  (void)unused;
  // A removed link is a deleted row the walk skips.
  ASSERT_EQ(c.Svc()->RemoveAssetsFromCategory(b, &x[1], 1), kDbOk);
  // B now holds x[0] alone, 1 of the 2 asked for, so it drops from 2 to 1.
  EXPECT_EQ(c.Status({x[0], x[1]}), (CategoryStatusMap{{a, 1}, {b, 1}}));
}

TEST(CategoryService, StatusListSeesLinksChangedByAnotherConnection) {
  Categories c;
  const Tree t = c.NewTree("T");
  const std::int64_t a = c.Child(t, t.top, "A");
  const std::vector<std::int64_t> x = c.Assets(2);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(a, &x[0], 1), kDbOk);
  // Asked once before the other connection writes, so that anything this connection kept from the
  // first answer would be out of date for the next one.
  EXPECT_EQ(c.Status(x), (CategoryStatusMap{{a, 1}}));

  CDBConnection other;
  ASSERT_EQ(other.Connect(c.folder, kConnNormal), kDbOk);
  ASSERT_EQ(other.GetCategoryInterface()->AddAssetsToCategory(a, &x[1], 1), kDbOk);
  // The second asset was linked elsewhere, yet A must now count 2 of 2. A stale answer would still
  // be 1.
  EXPECT_EQ(c.Status(x), (CategoryStatusMap{{a, 2}}));
  ASSERT_EQ(other.GetCategoryInterface()->UncategorizeAssets(x.data(), 2), kDbOk);
  EXPECT_EQ(c.Status(x), CategoryStatusMap{});
}

TEST(CategoryService, StatusListSeesLinksChangedByAnotherProcess) {
  Categories c;
  const Tree t = c.NewTree("T");
  const std::int64_t a = c.Child(t, t.top, "A");
  const std::int64_t b = c.Child(t, t.top, "B");
  const std::vector<std::int64_t> x = c.Assets(2);
  ASSERT_EQ(c.Svc()->AddAssetsToCategory(a, x.data(), 2), kDbOk);
  EXPECT_EQ(c.Status(x), (CategoryStatusMap{{a, 2}}));

  const std::string folder = c.folder;
  // The child inherits a copy of the open connection in c but does not use it; it opens a
  // connection of its own, as an unrelated program would.
  const pid_t pid = fork();
  if (pid == 0) {
    CDBConnection writer;
    int rc = writer.Connect(folder, kConnNormal);
    // Each step runs only if the one before succeeded, so the first failing code is what reaches
    // the parent.
    if (rc == kDbOk) rc = writer.GetCategoryInterface()->RemoveAssetsFromCategory(a, &x[1], 1);
    if (rc == kDbOk) rc = writer.GetCategoryInterface()->AddAssetsToCategory(b, &x[1], 1);
    // Closed by hand, because _exit runs no destructors.
    writer.Disconnect();
    // Only the low 8 bits of an exit status reach the parent, so 1000 is taken off the result code
    // and the same is done to kDbOk in the check. _exit also keeps the child from running on into
    // the rest of the tests.
    _exit(rc - 1000);
  }
  int status = 0;
  // Waiting here makes sure that the other process has finished its writes before the status is
  // read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), kDbOk - 1000);
  // x[1] went from A to B while x[0] stayed, so each category holds 1 of the 2.
  EXPECT_EQ(c.Status(x), (CategoryStatusMap{{a, 1}, {b, 1}}));
}

TEST(CategoryService, ReadOnlyConnectionWritesNothing) {
  std::string folder;
  Tree t;
  std::int64_t cat = 0, child = 0;
  std::vector<std::int64_t> x;
  {
    // Lives only in this block, so the writing connection is gone before the read-only one opens
    // the same folder; the IDs needed later are kept outside.
    Categories writer;
    folder = writer.folder;
    t = writer.NewTree("T");
    cat = writer.Child(t, t.top, "c");
    child = writer.Child(t, cat, "d");
    x = writer.Assets(2);
    ASSERT_EQ(writer.Svc()->AddAssetsToCategory(cat, x.data(), 1), kDbOk);
  }
  Categories c(folder, kConnReadOnly);
  CDBCategoryInterface* s = c.Svc();
  // Taken once the read-only connection is open, so the comparison covers the calls below and not
  // the opening itself.
  const auto before = CatalogBytes(folder);
  CDBCategoryRootRec root;
  root.id = t.root;
  root.name = "R";
  // A record read from the catalog, with only its name changed, so the refused edit would
  // otherwise have had something real to write.
  CDBCategoryRec rec = c.Read(cat);
  rec.name = "renamed";
  CDBJoinCategoryAssetRec join;
  join.categoryId = cat;
  join.assetId = x[1];
  std::int64_t out = 0;
  // The calls name existing rows and pass real pointers, so kDbReadOnly has to come from the kind
  // of connection and not from a bad argument.
  const struct {
    const char* name;
    std::function<int()> call;
  } writes[] = {
      {"AddCategoryRoot", [&] { return s->AddCategoryRoot(&root, &out, true); }},
      {"EditCategoryRoot", [&] { return s->EditCategoryRoot(&root); }},
      {"DeleteCategoryRoot", [&] { return s->DeleteCategoryRoot(t.root); }},
      {"AddCategory", [&] { return s->AddCategory(cat, 0, &rec); }},
      {"EditCategory", [&] { return s->EditCategory(&rec); }},
      {"DeleteCategory", [&] { return s->DeleteCategory(cat, true); }},
      {"MoveCategoryTree", [&] { return s->MoveCategoryTree(child, 0, 0, 0); }},
      {"CopyCategoryTree", [&] { return s->CopyCategoryTree(cat, t.root, t.top, 0, &out); }},
      {"MergeCategories", [&] { return s->MergeCategories(cat, child); }},
      {"AddAssetsToCategory", [&] { return s->AddAssetsToCategory(child, x.data(), 2); }},
      {"RemoveAssetsFromCategory", [&] { return s->RemoveAssetsFromCategory(cat, x.data(), 2); }},
      {"UncategorizeAssets", [&] { return s->UncategorizeAssets(x.data(), 2); }},
      {"SetSortOrder", [&] { return s->SetSortOrder(cat, x[0], 9); }},
      {"AddCategoryJoinRecord", [&] { return s->AddCategoryJoinRecord(&join); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(w.call(), kDbReadOnly);
  }
  // Reads still answer, the status list with its private table included.
  EXPECT_EQ(c.Status(x), (CategoryStatusMap{{cat, 1}}));
  // Compared after the status list too, so its private table may leave no trace in the catalog
  // folder either.
  EXPECT_EQ(CatalogBytes(folder), before);
}

}  // namespace
