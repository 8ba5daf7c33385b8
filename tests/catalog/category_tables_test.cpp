// Category trees: the tree convention, deleting and moving subtrees, paths, and the walks
// over a damaged file whose parent links form a cycle.
#include "catalog/storage/tables/category_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "asset_fixture.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/small_tables.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Each accessor looks its table up by slot and casts it with static_cast, which checks nothing at
// run time, so a slot and its class must be changed together.
struct Trees : AssetCatalog {
  Trees() : AssetCatalog(NewCatalog("cat")) {}
  CDBCategoryTable* Cats() const {
    return static_cast<CDBCategoryTable*>(core.GetCatalog()->GetTable(TableSlot::kCategory));
  }
  CDBCategoryRootTable* Roots() const {
    return static_cast<CDBCategoryRootTable*>(
        core.GetCatalog()->GetTable(TableSlot::kCategoryRoot));
  }
  CDBJoinCategoryAssetTable* Links() const {
    return static_cast<CDBJoinCategoryAssetTable*>(
        core.GetCatalog()->GetTable(TableSlot::kJoinCategoryAsset));
  }
  CDBShareDefinitionTable* Shares() const {
    return static_cast<CDBShareDefinitionTable*>(
        core.GetCatalog()->GetTable(TableSlot::kShareDefinition));
  }
  // A tree; returns its root category, `rootId` its CategoryRoot row.
  std::int64_t Tree(const std::string& name, std::int64_t* rootId = nullptr) const {
    CDBCategoryRootRec root;
    root.name = name;
    root.iconId = 3;
    // The root row goes in first because AddRecord fills in root.id, which the category below
    // stores as its rootId.
    EXPECT_EQ(Roots()->AddRecord(root), kDbOk);
    if (rootId) *rootId = root.id;
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = root.id;
    // Parent 0 makes this category the top of its tree; AddRecord writes the new id back into cat.
    EXPECT_EQ(Cats()->AddRecord(0, cat, false), kDbOk);
    return cat.id;
  }
  // The new row copies its root from the parent row, so callers name only the parent and cannot
  // mix two trees.
  std::int64_t Child(std::int64_t parent, const std::string& name, std::int64_t share = 0) const {
    CDBCategoryRec p;
    p.id = parent;
    // ReadByID takes the id from the record it is given and fills in the rest.
    EXPECT_EQ(Cats()->ReadByID(p), kDbOk);
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = p.rootId;
    cat.shareDefinitionId = share;
    EXPECT_EQ(Cats()->AddRecord(parent, cat, false), kDbOk);
    // cat went in without a parentId, so this checks that AddRecord also writes the parent into
    // the caller's record.
    EXPECT_EQ(cat.parentId, parent);
    return cat.id;
  }
  CDBCategoryRec Read(std::int64_t id) const {
    CDBCategoryRec r;
    r.id = id;
    // The helpers use EXPECT because gtest's ASSERT macros need a function returning void. A
    // missing row is thus reported, and the test goes on with the record as it stands.
    EXPECT_EQ(Cats()->ReadByID(r), kDbOk);
    return r;
  }
  std::string Path(std::int64_t id) const {
    // The string must start empty, since GetPath appends to what it already holds.
    std::string p;
    EXPECT_EQ(Cats()->GetPath(id, p), kDbOk);
    return p;
  }
  std::vector<std::int64_t> Subtree(std::int64_t id) const {
    CDBIDVector ids;
    EXPECT_EQ(Cats()->CollectSubtreeIDs(id, ids), kDbOk);
    return ids.Ids();
  }
  // Every row's (root, parent), deleted rows included, in record order.
  std::vector<std::pair<std::int64_t, std::int64_t>> Links2() const {
    // The move test takes this list before and after a refused move, so a change to the root or
    // parent of any row shows up.
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    xbase::Table* t = Cats()->GetDataHandle();
    EXPECT_EQ(t->SelectTag(""), 0);
    // The loop ends on an error code as well as at the end of the table. GetInt64 reads the record
    // the handle stands on, so nothing inside the loop may move it.
    for (int rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip())
      out.emplace_back(Cats()->GetInt64("CAT_ROOTID"), Cats()->GetInt64("PRNT_ID"));
    return out;
  }
};

}  // namespace

TEST(CatalogCategories, TreeWalksAndPaths) {
  Trees c;
  std::int64_t rootId = 0;
  const std::int64_t places = c.Tree("Places", &rootId);
  const std::int64_t europe = c.Child(places, "Europe");
  const std::int64_t asia = c.Child(places, "Asia");
  const std::int64_t paris = c.Child(europe, "Paris");
  // A name that is itself the path separator: Tokyo below it gets the path Places\Asia\Tokyo, with
  // no part for this level.
  const std::int64_t slash = c.Child(asia, "\\");
  const std::int64_t tokyo = c.Child(slash, "Tokyo");

  // The walk goes depth first: Paris comes right after Europe and before Asia. Siblings come in
  // the order they were added, not by name, as Europe precedes Asia.
  EXPECT_EQ(c.Subtree(places),
            (std::vector<std::int64_t>{places, europe, paris, asia, slash, tokyo}));
  CDBCategoryRec root;
  ASSERT_EQ(c.Cats()->FindRootCategory(rootId, root), kDbOk);
  EXPECT_EQ(root.id, places);
  // The catalog has one root here, so rootId + 7 belongs to none.
  EXPECT_EQ(c.Cats()->FindRootCategory(rootId + 7, root), kDbNotFound);

  const struct {
    std::int64_t id;
    const char* path;
  } paths[] = {
      {places, "Places"}, {paris, "Places\\Europe\\Paris"}, {tokyo, "Places\\Asia\\Tokyo"}};
  for (const auto& p : paths) EXPECT_EQ(c.Path(p.id), p.path);
  // On success GetPath keeps the text already in the string and adds the path behind it.
  std::string appended = "x:";
  EXPECT_EQ(c.Cats()->GetPath(paris, appended), kDbOk);
  EXPECT_EQ(appended, "x:Places\\Europe\\Paris");

  foundation::CollectionClass<CDBCategoryRec> tree, children;
  ASSERT_EQ(c.Cats()->GetTree(europe, tree), kDbOk);
  // The count includes the starting category: Europe and Paris.
  EXPECT_EQ(tree.GetCount(), 2);
  EXPECT_EQ(c.Cats()->GetTree(9999, tree), kDbNotFound);
  ASSERT_EQ(c.Cats()->ListChildren(places, children), kDbOk);
  // Direct children only: Europe and Asia count, the three categories deeper down do not.
  EXPECT_EQ(children.GetCount(), 2);
  bool has = false;
  // Having no children is an answer, not an error: the code stays kDbOk and the flag is false.
  EXPECT_EQ(c.Cats()->HasChildren(paris, has), kDbOk);
  EXPECT_FALSE(has);
  EXPECT_EQ(c.Cats()->HasChildren(europe, has), kDbOk);
  EXPECT_TRUE(has);
}

// Names are compared without regard to case, so Red and red are equal for the search. AddRecord
// still accepts both under one parent, and even the exact spelling red yields the row added first.
TEST(CatalogCategories, SiblingNamesMayRepeatAndTheFirstIsFound) {
  Trees c;
  const std::int64_t top = c.Tree("Tags");
  const std::int64_t first = c.Child(top, "Red");
  c.Child(top, "red");
  const struct {
    const char* name;
    std::int64_t id;
  } cases[] = {{"Red", first}, {"RED", first}, {"red", first}, {"Blue", 0}};
  for (const auto& cs : cases) {
    // Starting at -1 shows that the search writes 0 itself for Blue; a missing name is kDbOk with
    // id 0, not kDbNotFound.
    std::int64_t id = -1;
    EXPECT_EQ(c.Cats()->FindChildID(top, cs.name, id), kDbOk);
    EXPECT_EQ(id, cs.id) << cs.name;
    bool found = false;
    EXPECT_EQ(c.Cats()->FindChildByName(top, cs.name, found, id), kDbOk);
    // This variant gives the same id and says in a separate flag whether there was a match.
    EXPECT_EQ(found, cs.id != 0);
    EXPECT_EQ(id, cs.id);
  }
}

TEST(CatalogCategories, EditChecksTheTimeStamp) {
  Trees c;
  const std::int64_t top = c.Tree("Work");
  // Both copies are read before the edit, so stale stands for a second user who still holds the
  // old row.
  CDBCategoryRec a = c.Read(top), stale = c.Read(top);
  a.name = "Job";
  a.attrs = 4;
  EXPECT_EQ(NotifiedMask(c.core.GetCatalog(), [&] { EXPECT_EQ(c.Cats()->EditRecord(a), kDbOk); }),
            16u);
  EXPECT_EQ(c.Read(top).name, "Job");
  // A default time stamp differs from the stored one for certain, whereas two edits in quick
  // succession might carry equal stamps.
  stale.ts = DBDateTime();
  stale.name = "Lost";
  EXPECT_EQ(c.Cats()->EditRecord(stale), kDbChanged);
  // The refused edit must leave the first user's name in place.
  EXPECT_EQ(c.Read(top).name, "Job");
}

TEST(CatalogCategories, DeletingATreeTakesLinksAndSharesButNotTheRoot) {
  Trees c;
  std::int64_t rootId = 0;
  const std::int64_t top = c.Tree("Family", &rootId);
  CDBShareDefinitionRec share;
  share.name = "album";
  ASSERT_EQ(c.Shares()->AddRecord(share), kDbOk);
  // Only Kids carries the share, so the share goes only if the delete handles the rows below the
  // top as well.
  const std::int64_t kids = c.Child(top, "Kids", share.id);
  const std::int64_t anna = c.Child(kids, "Anna");
  const std::int64_t other = c.Tree("Other");
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  // One asset is linked into the doomed tree and into another one, to show that just the first
  // link goes.
  for (std::int64_t cat : {anna, other}) {
    CDBJoinCategoryAssetRec link;
    link.categoryId = cat;
    link.assetId = asset;
    ASSERT_EQ(c.Links()->AddRecord(link, false), kDbOk);
  }
  bool has = false;
  // The link hangs on Anna, two levels below top, so the test has to search the whole subtree.
  EXPECT_EQ(c.Cats()->HasAssetsInTree(top, has), kDbOk);
  EXPECT_TRUE(has);

  // The links' own notification comes with the categories'.
  EXPECT_EQ(NotifiedMask(c.core.GetCatalog(), [&] { EXPECT_EQ(c.Cats()->DeleteByID(top), kDbOk); }),
            48u);
  for (std::int64_t id : {top, kids, anna}) {
    CDBCategoryRec r;
    r.id = id;
    EXPECT_EQ(c.Cats()->ReadByID(r), kDbNotFound) << id;
  }
  // The flag starts true, so a false afterwards was written by the call.
  bool found = true;
  EXPECT_EQ(c.Links()->FindByCategoryAndAsset(anna, asset, found), kDbOk);
  EXPECT_FALSE(found);
  EXPECT_EQ(c.Links()->FindByCategoryAndAsset(other, asset, found), kDbOk);
  EXPECT_TRUE(found);
  CDBShareDefinitionRec gone;
  EXPECT_EQ(c.Shares()->ReadByID(share.id, gone), kDbNotFound);
  CDBCategoryRootRec root;
  // DeleteByID removes categories; the CategoryRoot row of the tree stays and must be deleted
  // separately.
  root.id = rootId;
  EXPECT_EQ(c.Roots()->ReadByID(root), kDbOk);

  // The root row alone goes without its categories.
  std::int64_t lonelyRoot = 0;
  const std::int64_t lonely = c.Tree("Lonely", &lonelyRoot);
  EXPECT_EQ(c.Roots()->DeleteByID(lonelyRoot), kDbOk);
  // The reverse holds too: deleting the root row does not cascade, and the category can still be
  // read.
  EXPECT_EQ(c.Read(lonely).name, "Lonely");
}

TEST(CatalogCategories, MoveTreeWithinAndAcrossTrees) {
  Trees c;
  std::int64_t rootA = 0, rootB = 0;
  const std::int64_t a = c.Tree("A", &rootA);
  const std::int64_t a1 = c.Child(a, "a1");
  const std::int64_t a2 = c.Child(a, "a2");
  const std::int64_t a11 = c.Child(a1, "a11");
  const std::int64_t b = c.Tree("B", &rootB);

  // Within the tree only the moved category changes.
  EXPECT_EQ(NotifiedMask(c.core.GetCatalog(),
                         [&] { EXPECT_EQ(c.Cats()->MoveTree(a1, rootA, a2), kDbOk); }),
            16u);
  // Only a1 got a new parent, yet the path of a11 changes with it, because paths are built by
  // following the parent links.
  EXPECT_EQ(c.Path(a11), "A\\a2\\a1\\a11");
  // Into another tree every descendant follows.
  ASSERT_EQ(c.Cats()->MoveTree(a1, rootB, b), kDbOk);
  EXPECT_EQ(c.Path(a11), "B\\a1\\a11");
  // Every row stores its own rootId, so a move to another tree must rewrite a11 as well, although
  // its parent is still a1.
  for (std::int64_t id : {a1, a11}) EXPECT_EQ(c.Read(id).rootId, rootB);
  // The former parent a2 was not part of the moved subtree and stays in tree A.
  EXPECT_EQ(c.Read(a2).rootId, rootA);

  // A parent inside the moved subtree is refused and nothing changes.
  const auto before = c.Links2();
  // By now B holds b, a1 and a11 in one line, so a11 lies below b as well as below a1. A category
  // also counts as inside its own subtree, which rules out a1 under a1 and b under b.
  const struct {
    std::int64_t cat, root, parent;
  } refused[] = {{a1, rootB, a11}, {a1, rootB, a1}, {b, rootA, a11}, {b, rootB, b}};
  for (const auto& r : refused) {
    EXPECT_EQ(NotifiedMask(c.core.GetCatalog(),
                           [&] {
                             EXPECT_EQ(c.Cats()->MoveTree(r.cat, r.root, r.parent), kDbInvalidArg)
                                 << r.cat << " " << r.parent;
                           }),
              0u);
    // Comparing all rows catches a move that changed some of them before it was refused.
    EXPECT_EQ(c.Links2(), before);
  }
  // An unknown category is reported as not found, apart from the invalid argument given for a bad
  // parent.
  EXPECT_EQ(c.Cats()->MoveTree(9999, rootA, a), kDbNotFound);
}

TEST(CatalogCategories, ACycleInTheFileEndsEveryWalk) {
  Trees c;
  const std::int64_t top = c.Tree("Loop");
  const std::int64_t x = c.Child(top, "x");
  const std::int64_t y = c.Child(x, "y");
  // Damage: x's parent becomes y, so x and y only reach each other.
  xbase::Table* t = c.Cats()->GetDataHandle();
  // The parent is written straight into the row, as MoveTree refuses a parent inside the moved
  // subtree. The seek must come first, because SetInt64 changes the record the table stands on.
  ASSERT_EQ(t->SelectTag(kIdNdTag), 0);
  ASSERT_EQ(t->Seek(double(x)), 0);
  ASSERT_EQ(c.Cats()->SetInt64("PRNT_ID", y), kDbOk);
  // WriteRecord is the argument, so it runs before UnlockAll, and its result is handed on to that
  // call.
  ASSERT_EQ(c.Cats()->UnlockAll(c.Cats()->WriteRecord()), kDbOk);

  CDBIDVector ids;
  // Going down from x leads to y and back to x. The walk must notice this and report damage
  // instead of running on.
  EXPECT_EQ(c.Cats()->CollectSubtreeIDs(x, ids), kDbDamaged);
  // No partial list is left behind: x and y were reachable, but the vector stays empty.
  EXPECT_EQ(ids.GetCount(), 0);
  // The string starts with text to show that a failed GetPath clears it, while a successful one
  // appends.
  std::string path = "kept?";
  // Climbing from y goes to x and back to y and never meets a category with parent 0.
  EXPECT_EQ(c.Cats()->GetPath(y, path), kDbDamaged);
  EXPECT_EQ(path, "");
  foundation::CollectionClass<CDBCategoryRec> tree;
  EXPECT_EQ(c.Cats()->GetTree(y, tree), kDbDamaged);
  bool has = false;
  EXPECT_EQ(c.Cats()->HasAssetsInTree(x, has), kDbDamaged);
  EXPECT_EQ(c.Cats()->DeleteByID(x), kDbDamaged);
  // The delete gives up before removing anything, so x is still there to read.
  EXPECT_EQ(c.Read(x).name, "x");
  // The rest of the tree is unaffected.
  EXPECT_EQ(c.Subtree(top), std::vector<std::int64_t>{top});
}

TEST(CatalogCategories, FindOrCreateByPath) {
  Trees c;
  const std::int64_t top = c.Tree("Animals");
  const std::int64_t cats = c.Child(top, "Cats");
  const std::int64_t lion = c.Child(cats, "Lion");
  const std::int64_t tiger = c.Child(top, "Tiger");

  // The order of the cases matters: Plants\Tree must be looked up before the last case creates
  // Plants. Without create, a missing last part yields the deepest category found, so Animals\Dogs
  // gives top, but an unknown first part is kDbNotFound.
  const struct {
    const char* path;
    bool create;
    int expected;
    bool created;
    std::int64_t id;  // -1: a new category
  } cases[] = {
      {"Animals", false, kDbOk, false, top},
      {"Animals\\cats\\LION", false, kDbOk, false, lion},
      // A middle part that is missing is skipped; the last is then a child of the first.
      {"Animals\\Big\\Tiger", false, kDbOk, false, tiger},
      {"Animals\\Dogs", false, kDbOk, false, top},
      {"Plants\\Tree", false, kDbNotFound, false, 0},
      {"Animals\\Cats\\", true, kDbOk, true, -1},  // a trailing backslash adds an empty name
      {"Plants\\Tree\\Oak", true, kDbOk, true, -1},
  };
  for (const auto& cs : cases) {
    // The flag starts as the opposite of the expected value, so the call has to set it.
    bool created = !cs.created;
    std::int64_t id = 0;
    EXPECT_EQ(c.Cats()->FindOrCreateByPath(cs.path, cs.create, 9, created, id), cs.expected)
        << cs.path;
    // After a failure only the code is checked; created and id are not compared.
    if (cs.expected != kDbOk) continue;
    EXPECT_EQ(created, cs.created) << cs.path;
    if (cs.id >= 0) {
      EXPECT_EQ(id, cs.id) << cs.path;
    }
  }
  bool created = false;
  std::int64_t empty = 0;
  // The same path without create now finds the row that the loop added, directly below Cats.
  ASSERT_EQ(c.Cats()->FindOrCreateByPath("Animals\\Cats\\", false, 0, created, empty), kDbOk);
  EXPECT_EQ(c.Read(empty).name, "");
  EXPECT_EQ(c.Read(empty).parentId, cats);
  std::int64_t oak = 0;
  ASSERT_EQ(c.Cats()->FindOrCreateByPath("Plants\\Tree\\Oak", false, 0, created, oak), kDbOk);
  EXPECT_FALSE(created);
  EXPECT_EQ(c.Path(oak), "Plants\\Tree\\Oak");
  CDBCategoryRootRec plants;
  ASSERT_EQ(c.Roots()->FindByName("Plants", plants), kDbOk);
  // An unknown first part gets a CategoryRoot row too, and the icon number 9 passed by the loop
  // ends up in it.
  EXPECT_EQ(plants.iconId, 9);
  bool again = false;
  // Two new categories and a root are made here, yet the mask stays 0: this call notifies nobody,
  // unlike an edit or a move.
  EXPECT_EQ(NotifiedMask(c.core.GetCatalog(),
                         [&] {
                           EXPECT_EQ(c.Cats()->FindOrCreateByPath("New\\Path", true, 0, again, oak),
                                     kDbOk);
                         }),
            0u);
  EXPECT_TRUE(again);
}

TEST(CatalogCategories, RootsFoundByExactNameWhateverItHolds) {
  Trees c;
  // Quotes, a backslash and text that looks like a filter expression must all be matched as plain
  // characters. The pair plain and Plain shows that root names, unlike child names, are told apart
  // by case.
  const char* names[] = {"Quote \" inside", "it's", "plain",
                         "Plain",           "a\\b", "x') .OR. .T. .OR. ('"};
  std::vector<std::int64_t> ids;
  for (const char* n : names) {
    std::int64_t root = 0;
    c.Tree(n, &root);
    // ids runs parallel to names, so ids[2] further down is the root called plain.
    ids.push_back(root);
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    CDBCategoryRootRec r;
    EXPECT_EQ(c.Roots()->FindByName(names[i], r), kDbOk) << names[i];
    EXPECT_EQ(r.id, ids[i]) << names[i];
    EXPECT_EQ(r.name, names[i]);
  }
  CDBCategoryRootRec r;
  // Neither another case nor a mere beginning of the name is a match.
  EXPECT_EQ(c.Roots()->FindByName("PLAIN", r), kDbNotFound);
  EXPECT_EQ(c.Roots()->FindByName("plai", r), kDbNotFound);

  foundation::CollectionClass<CDBCategoryRootRec> list;
  EXPECT_EQ(c.Roots()->GetList(nullptr), kDbInvalidArg);
  ASSERT_EQ(c.Roots()->GetList(&list), kDbOk);
  EXPECT_EQ(list.GetCount(), int(std::size(names)));

  CDBCategoryRootRec edit;
  edit.id = ids[2];
  ASSERT_EQ(c.Roots()->ReadByID(edit), kDbOk);
  // The copy is taken before the edit; its stamp is then reset so that it cannot equal the stored
  // one.
  CDBCategoryRootRec stale = edit;
  edit.name = "renamed";
  edit.iconId = 12;
  EXPECT_EQ(c.Roots()->EditRecord(edit), kDbOk);
  stale.ts = DBDateTime();
  EXPECT_EQ(c.Roots()->EditRecord(stale), kDbChanged);
  EXPECT_EQ(c.Roots()->FindByName("renamed", r), kDbOk);
  EXPECT_EQ(r.iconId, 12);
}
