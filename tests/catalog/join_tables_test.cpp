// The join tables: sync-device copies, category links and the fields of each field set,
// with their notifications, the duplicate test between processes and the import hooks.
#include "catalog/storage/tables/join_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "asset_fixture.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/small_tables.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Gives each test a catalog of its own: the default argument runs NewCatalog again for every
// instance, so the import tests can hold a source and a target side by side. The accessors ask the
// core for the table on each call and keep no pointer, so they still work after a test disconnects
// and connects again.
struct JoinCatalog : AssetCatalog {
  explicit JoinCatalog(std::string f = NewCatalog("join")) : AssetCatalog(std::move(f)) {}
  // The cast is unchecked, so T must be the class that really sits in the slot, or a base of it
  // such as CDBTableBase.
  template <class T>
  T* Table(TableSlot slot) const {
    return static_cast<T*>(core.GetCatalog()->GetTable(slot));
  }
  CDBJoinCategoryAssetTable* Links() const {
    return Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset);
  }
  CDBJoinSyncDeviceAssetTable* Copies() const {
    return Table<CDBJoinSyncDeviceAssetTable>(TableSlot::kJoinSyncDeviceAsset);
  }
  CDBJoinFieldDefnTable* FieldJoins() const {
    return Table<CDBJoinFieldDefnTable>(TableSlot::kJoinFieldDefn);
  }
  CDBCategoryTable* Categories() const { return Table<CDBCategoryTable>(TableSlot::kCategory); }
  CDBCategoryRootTable* Roots() const {
    return Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot);
  }
  // A new tree with its root category; the root category's ID.
  std::int64_t NewTree(const std::string& name) const {
    CDBCategoryRootRec root;
    root.name = name;
    EXPECT_EQ(Roots()->AddRecord(root), kDbOk);
    CDBCategoryRec cat;
    // The root record has to go in first: AddRecord fills in root.id, and the category needs it as
    // its rootId. Parent 0 then puts the category at the top of that tree.
    cat.name = name;
    cat.rootId = root.id;
    EXPECT_EQ(Categories()->AddRecord(0, cat, false), kDbOk);
    return cat.id;
  }
  std::int64_t NewDevice() const {
    CDBSyncDeviceRec dev;
    dev.name = "phone";
    EXPECT_EQ(Table<CDBSyncDeviceTable>(TableSlot::kSyncDevice)->AddRecord(dev), kDbOk);
    return dev.id;
  }
  // Looks the set up by its client number, because the set's own ID is assigned by the catalog. A
  // client that is not in the map yields 0, since operator[] inserts a zero entry.
  std::int64_t FieldSet(std::int32_t client) const {
    std::map<std::int32_t, std::int64_t> sets;
    EXPECT_EQ(Table<CDBFieldSetDefnTable>(TableSlot::kFieldSetDefn)->GetIDsOrderByClientID(sets),
              kDbOk);
    return sets[client];
  }
  // Counts matching rows in a full walk instead of seeking one, so a pair stored twice shows up as
  // 2. Tests rely on that to prove that no duplicate row was written.
  int LiveLinks(std::int64_t categoryId, std::int64_t assetId) const {
    int n = 0;
    Links()->ForEachWhere("", [&] {
      n += Links()->GetInt64("CAT_ID") == categoryId && Links()->GetInt64("ASSET_ID") == assetId;
      // Returning true keeps the walk going to the last row; PositionSource below returns false to
      // stop early.
      return true;
    });
    return n;
  }
};

}  // namespace

// ---------------------------------------------------------------- sync-device copies

TEST(CatalogJoinSyncDevice, AddChecksPairsAndReferences) {
  JoinCatalog c;
  const std::int64_t dev = c.NewDevice();
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  // The order of the cases matters: they share one catalog, and the second is a duplicate only
  // because the first has stored its row.
  const struct {
    std::int64_t device, asset;
    int expected;
  } cases[] = {
      {dev, asset, kDbOk},
      {dev, asset, kDbExists},  // one row per pair
      {dev, 0, kDbOk},
      {dev, 0, kDbOk},  // asset 0 is never a duplicate
      {dev, 999, kDbNoReference},
      {dev + 5, asset, kDbNoReference},
      {dev + 5, 0, kDbNoReference},  // the device always counts
  };
  for (const auto& cs : cases) {
    CDBJoinSyncDeviceAssetRec rec;
    rec.syncDeviceId = cs.device;
    rec.assetId = cs.asset;
    rec.devicePath = "/DCIM/a.jpg";
    EXPECT_EQ(c.Copies()->AddRecord(rec), cs.expected) << cs.device << " " << cs.asset;
    if (cs.expected == kDbOk) {
      CDBJoinSyncDeviceAssetRec back;
      // rec.id was filled in by the successful add, so the row is read back by the ID it was
      // really given. The deleted flag was never set here and must come back as unset, not as 0.
      ASSERT_EQ(c.Copies()->GetRecord(rec.id, back), kDbOk);
      EXPECT_EQ(back.devicePath, "/DCIM/a.jpg");
      EXPECT_EQ(back.deleted, kFlagUnset);
    }
  }
}

TEST(CatalogJoinSyncDevice, EditMarkListAndDelete) {
  JoinCatalog c;
  const std::int64_t dev = c.NewDevice();
  std::vector<std::int64_t> assets;
  for (int i = 0; i < 3; ++i) assets.push_back(c.AddAsset(1, "f" + std::to_string(i)));
  for (std::int64_t a : assets) {
    CDBJoinSyncDeviceAssetRec rec;
    rec.syncDeviceId = dev;
    rec.assetId = a;
    ASSERT_EQ(c.Copies()->AddRecord(rec), kDbOk);
  }
  // EditRecord gets no row ID here; it finds the row by its device and asset. The unknown asset
  // 12345 therefore gives kDbNotFound and adds no row.
  CDBJoinSyncDeviceAssetRec edit;
  edit.syncDeviceId = dev;
  edit.assetId = 12345;
  EXPECT_EQ(c.Copies()->EditRecord(edit), kDbNotFound);
  edit.assetId = assets[0];
  // From here the three rows hold the three states of the flag: assets[0] an explicit 0, assets[1]
  // the mark, assets[2] still unset.
  edit.deleted = 0;
  edit.devicePath = "/new";
  EXPECT_EQ(c.Copies()->EditRecord(edit), kDbOk);
  // Marking only sets the flag. The row stays in the table, which is why the unfiltered list below
  // still counts 3.
  EXPECT_EQ(c.Copies()->MarkDeletedByAsset(assets[1]), kDbOk);

  foundation::CollectionClass<CDBJoinSyncDeviceAssetRec> all, marked;
  ASSERT_EQ(c.Copies()->GetListBySyncDevice(dev, false, all), kDbOk);
  ASSERT_EQ(c.Copies()->GetListBySyncDevice(dev, true, marked), kDbOk);
  EXPECT_EQ(all.GetCount(), 3);
  // Only the row marked 1 is listed: 0 and the unset 255 are not marks.
  ASSERT_EQ(marked.GetCount(), 1);
  EXPECT_EQ(marked.GetFirst()->assetId, assets[1]);

  // Only the marked row goes, so 3 - 1 = 2 remain. The row with the explicit 0 must survive with
  // its edited path.
  EXPECT_EQ(c.Copies()->DeleteMarkedRecords(dev), kDbOk);
  foundation::CollectionClass<CDBJoinSyncDeviceAssetRec> left;
  ASSERT_EQ(c.Copies()->GetListBySyncDevice(dev, false, left), kDbOk);
  EXPECT_EQ(left.GetCount(), 2);
  for (auto* r = left.GetFirst(); r; r = left.GetNext())
    if (r->assetId == assets[0]) {
      EXPECT_EQ(r->devicePath, "/new");
    }

  // The first call removes the two rows left, so the second finds none and says so with
  // kDbNotFound instead of kDbOk.
  EXPECT_EQ(c.Copies()->DeleteBySyncDevice(dev), kDbOk);
  EXPECT_EQ(c.Copies()->DeleteBySyncDevice(dev), kDbNotFound);
}

// ---------------------------------------------------------------- category links

TEST(CatalogJoinCategory, AddRefusesDuplicatesAndUnknownRows) {
  JoinCatalog c;
  const std::int64_t cat = c.NewTree("Places");
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  // The mask is what the add should announce: a refused add announces nothing, and neither does a
  // successful one with notify off. The asset b.jpg is created while this array is built, so its
  // creation falls outside the calls measured in the loop.
  const struct {
    std::int64_t category, asset;
    bool notify;
    int expected;
    std::uint32_t mask;
  } cases[] = {
      {cat, asset, true, kDbOk, 32},
      {cat, asset, true, kDbExists, 0},
      {cat, 777, true, kDbNoReference, 0},
      {cat + 50, asset, true, kDbNoReference, 0},
      {cat, c.AddAsset(1, "b.jpg"), false, kDbOk, 0},
  };
  for (const auto& cs : cases) {
    CDBJoinCategoryAssetRec rec;
    rec.categoryId = cs.category;
    rec.assetId = cs.asset;
    rec.sortOrder = 7;
    const std::uint32_t mask = NotifiedMask(c.core.GetCatalog(), [&] {
      EXPECT_EQ(c.Links()->AddRecord(rec, cs.notify), cs.expected)
          << cs.category << " " << cs.asset;
    });
    EXPECT_EQ(mask, cs.mask);
  }
  std::int32_t order = 0;
  EXPECT_EQ(c.Links()->GetSortOrder(cat, asset, order), kDbOk);
  EXPECT_EQ(order, 7);
  EXPECT_EQ(c.Links()->SetSortOrder(cat, asset, 3), kDbOk);
  EXPECT_EQ(c.Links()->GetSortOrder(cat, asset, order), kDbOk);
  EXPECT_EQ(order, 3);
  // Setting the order of a pair that has no link fails; it does not create the link.
  EXPECT_EQ(c.Links()->SetSortOrder(cat, 999, 3), kDbNotFound);
}

TEST(CatalogJoinCategory, ListOperationsAndTheirNotifications) {
  JoinCatalog c;
  const std::int64_t cat = c.NewTree("People");
  std::vector<std::int64_t> a;
  // The links change step by step below: a[0] is linked first, then a[0] to a[2] in one call, and
  // a[0], a[1] and a[2] are each unlinked by a different method. a[3] is never linked and serves
  // as the missing case.
  for (int i = 0; i < 4; ++i) a.push_back(c.AddAsset(1, "p" + std::to_string(i)));
  CDBJoinCategoryAssetRec first;
  first.categoryId = cat;
  first.assetId = a[0];
  ASSERT_EQ(c.Links()->AddRecord(first, false), kDbOk);

  CDBCatalog* catalog = c.core.GetCatalog();
  // One already linked: the others are added all the same.
  EXPECT_EQ(
      NotifiedMask(catalog,
                   [&] { EXPECT_EQ(c.Links()->AddAssetsToCategory(cat, a.data(), 3), kDbOk); }),
      32u);
  // a[0] was linked before the call, so a count of 1 for it shows that the list call skipped the
  // pair and did not store it twice.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.LiveLinks(cat, a[std::size_t(i)]), 1);

  foundation::CollectionClass<CDBAssetRec> assets;
  ASSERT_EQ(c.Links()->GetAssetsOfCategory(cat, assets), kDbOk);
  EXPECT_EQ(assets.GetCount(), 3);
  // A fatal check, because the next line dereferences the result of the lookup.
  ASSERT_TRUE(assets.Lookup(a[1]));
  EXPECT_EQ(assets.Lookup(a[1])->name, "p1");

  // Assets without a link are no failure, and the call still tells of a change.
  const std::int64_t absent[] = {a[3], 4242};
  EXPECT_EQ(
      NotifiedMask(catalog,
                   [&] { EXPECT_EQ(c.Links()->RemoveAssetsFromCategory(cat, absent, 2), kDbOk); }),
      32u);
  EXPECT_EQ(c.Links()->RemoveAssetsFromCategory(cat, a.data(), 1), kDbOk);
  EXPECT_EQ(c.LiveLinks(cat, a[0]), 0);

  // Unlike RemoveAssetsFromCategory above, DeleteByAsset reports an asset without links as
  // kDbNotFound and announces nothing.
  EXPECT_EQ(NotifiedMask(catalog, [&] { EXPECT_EQ(c.Links()->DeleteByAsset(a[3]), kDbNotFound); }),
            0u);
  EXPECT_EQ(
      NotifiedMask(catalog, [&] { EXPECT_EQ(c.Links()->UncategorizeAssets(&a[1], 1), kDbOk); }),
      32u);
  // This takes away the last live link of the category, so the use test below has only deleted
  // rows to go by.
  EXPECT_EQ(NotifiedMask(catalog, [&] { EXPECT_EQ(c.Links()->DeleteByAsset(a[2]), kDbOk); }), 32u);

  // Deleted links still count as use until the table is packed.
  bool used = false;
  EXPECT_EQ(c.Links()->IsCategoryUsed(cat, used), kDbOk);
  EXPECT_TRUE(used);
  EXPECT_EQ(c.Links()->IsCategoryUsed(cat + 1, used), kDbOk);
  EXPECT_FALSE(used);
}

TEST(CatalogJoinCategory, CategorisedBitOfAnAssetRead) {
  JoinCatalog c;
  const std::int64_t cat = c.NewTree("Events");
  const std::int64_t linked = c.AddAsset(1, "in.jpg");
  const std::int64_t unlinked = c.AddAsset(1, "out.jpg");
  const std::int64_t removed = c.AddAsset(1, "gone.jpg");
  for (std::int64_t a : {linked, removed}) {
    CDBJoinCategoryAssetRec rec;
    rec.categoryId = cat;
    rec.assetId = a;
    ASSERT_EQ(c.Links()->AddRecord(rec, false), kDbOk);
  }
  // The deleted link must not count for the categorised bit, although IsCategoryUsed does count
  // deleted links.
  ASSERT_EQ(c.Links()->DeleteByAsset(removed), kDbOk);
  foundation::CollectionClass<CDBJoinCategoryAssetRec> links;
  ASSERT_EQ(c.Links()->GetByAsset(linked, links), kDbOk);
  ASSERT_EQ(links.GetCount(), 1);
  EXPECT_EQ(links.GetFirst()->categoryId, cat);
  const struct {
    std::int64_t asset;
    bool categorised;
  } cases[] = {{linked, true}, {unlinked, false}, {removed, false}};
  for (const auto& cs : cases) {
    // ReadColumns is given no asset ID, so the table must be positioned on the asset's row first.
    ASSERT_EQ(c.Assets()->SeekAsset(cs.asset), kDbOk);
    CDBAssetRec rec;
    // Starts from the opposite of the expected value, so a read that leaves the field untouched
    // fails the test.
    rec.categorised = !cs.categorised;
    ASSERT_EQ(c.Assets()->ReadColumns(rec, asset_column::kCategorised, 1), kDbOk);
    EXPECT_EQ(rec.categorised, cs.categorised) << cs.asset;
    EXPECT_TRUE(rec.columnMask & asset_column::kCategorised);
  }
}

TEST(CatalogJoinCategory, TwoProcessesAddingTheSamePairsLeaveOneRowEach) {
  JoinCatalog c;
  const std::int64_t cat = c.NewTree("Shared");
  std::vector<std::int64_t> assets;
  for (int i = 0; i < 60; ++i) assets.push_back(c.AddAsset(1, "s" + std::to_string(i)));
  // The parent closes its connection before the children start, so each child works only through
  // the one it opens itself.
  c.core.Disconnect(true);
  std::vector<pid_t> children;
  for (int k = 0; k < 2; ++k) {
    children.push_back(SpawnChild([&] {
      CDBConnectionCore core(nullptr);
      if (core.Connect(c.folder, kConnNormal, false) != kDbOk) return 1;
      auto* links = static_cast<CDBJoinCategoryAssetTable*>(
          core.GetCatalog()->GetTable(TableSlot::kJoinCategoryAsset));
      // Both children go through the same 60 assets in the same order, which makes them likely to
      // try the same pair at nearly the same time.
      for (std::int64_t a : assets) {
        CDBJoinCategoryAssetRec rec;
        rec.categoryId = cat;
        rec.assetId = a;
        const int rc = links->AddRecord(rec, false);
        // Either child may come second for a pair, so kDbExists is as good as kDbOk here. Anything
        // else ends the child with code 2; a failed connection ends it with 1. The exit code is
        // how the parent learns of a failure.
        if (rc != kDbOk && rc != kDbExists) return 2;
      }
      core.Disconnect(true);
      return 0;
    }));
  }
  // Both children must have ended before the parent connects again and counts, or it could count
  // before all pairs are written.
  for (pid_t p : children) EXPECT_EQ(WaitChild(p), 0);
  ASSERT_EQ(c.core.Connect(c.folder, kConnNormal, false), kDbOk);
  for (std::int64_t a : assets) EXPECT_EQ(c.LiveLinks(cat, a), 1) << a;
}

// ---------------------------------------------------------------- fields of field sets

TEST(CatalogJoinFieldDefn, NewCatalogJoinsEveryColumnToItsSet) {
  JoinCatalog c;
  foundation::CollectionClass<CDBFieldSetFieldRec> fields;
  // The database-information set (client 2).
  ASSERT_EQ(c.FieldJoins()->GetFieldsOfDefinition(c.FieldSet(2), fields), kDbOk);
  std::set<std::string> columns;
  for (auto* f = fields.GetFirst(); f; f = fields.GetNext()) columns.insert(f->columnName);
  for (const char* col : {"SORT_ORDER", "CAPTION", "RATING", "NOTES", "AUTHOR", "ZAVDATE", "CRC"})
    EXPECT_TRUE(columns.count(col)) << col;
  EXPECT_EQ(fields.GetCount(), 8);  // the seven columns and the keyword list
  // Every set a column names has its rows; a set nobody uses has none.
  for (std::int32_t client : {1, 3, 8}) {
    foundation::CollectionClass<CDBFieldSetFieldRec> of;
    EXPECT_EQ(c.FieldJoins()->GetFieldsOfDefinition(c.FieldSet(client), of), kDbOk) << client;
    EXPECT_GT(of.GetCount(), 0);
  }
  // A definition without rows is reported as kDbNotFound, not as success with an empty list.
  foundation::CollectionClass<CDBFieldSetFieldRec> none;
  EXPECT_EQ(c.FieldJoins()->GetFieldsOfDefinition(99999, none), kDbNotFound);
}

TEST(CatalogJoinFieldDefn, PairsAreUniqueAndTheCacheFollowsChanges) {
  JoinCatalog c;
  const std::int64_t set = c.FieldSet(2);
  const CDBFieldSetFieldRec width = c.Field(29);
  std::int64_t id = 0;
  ASSERT_EQ(c.FieldJoins()->AddRecord(width.id, set, id), kDbOk);
  std::int64_t again = 0;
  EXPECT_EQ(c.FieldJoins()->AddRecord(width.id, set, again), kDbExists);
  EXPECT_EQ(c.FieldJoins()->AddRecord(99999, set, again), kDbNoReference);
  EXPECT_EQ(c.FieldJoins()->AddRecord(width.id, 99999, again), kDbNoReference);

  CDBIDVector ofField;
  ASSERT_EQ(c.FieldJoins()->GetJoinIDsOfField(width.id, ofField), kDbOk);
  EXPECT_EQ(ofField.GetCount(), 2);  // its own set (image attributes) and this one

  // A second connection's change is seen here, though this table's cache was built.
  CDBConnectionCore other(nullptr);
  // This connection has its own table objects, so the delete below does not pass through the table
  // whose cache is being tested.
  ASSERT_EQ(other.Connect(c.folder, kConnNormal, false), kDbOk);
  ASSERT_EQ(other.GetCatalog()->GetTable(TableSlot::kJoinFieldDefn)->DeleteByID(id), kDbOk);
  CDBIDVector ofSet;
  ASSERT_EQ(c.FieldJoins()->GetJoinIDsOfDefinition(set, ofSet), kDbOk);
  for (std::int64_t j : ofSet.Ids()) EXPECT_NE(j, id);
  other.Disconnect(true);

  // The pair was refused as a duplicate earlier; with its row deleted it can be added again.
  EXPECT_EQ(c.FieldJoins()->AddRecord(width.id, set, again), kDbOk);
}

// ---------------------------------------------------------------- import hooks

namespace {

// The current row of a source table: its first live row with `column` = `value`.
void PositionSource(CDBTableBase* source, const char* column, std::int64_t value) {
  bool found = false;
  // Stopping the walk at the match leaves the source table on that row, and the import hooks read
  // their values from the current row.
  source->ForEachWhere("", [&] {
    found = source->GetInt64(column) == value;
    return !found;
  });
  // A fatal failure returns only from this helper; the calling test carries on.
  ASSERT_TRUE(found) << column << " " << value;
}

}  // namespace

TEST(CatalogJoinCategory, ImportMatchesRemappedPairsAndSkipsLeftOutAssets) {
  JoinCatalog source, target;
  const std::int64_t srcCat = source.NewTree("Trips");
  const std::int64_t srcAsset = source.AddAsset(1, "trip.jpg");
  const std::int64_t srcLeftOut = source.AddAsset(1, "skip.jpg");
  for (std::int64_t a : {srcAsset, srcLeftOut}) {
    CDBJoinCategoryAssetRec rec;
    rec.categoryId = srcCat;
    rec.assetId = a;
    rec.sortOrder = 5;
    ASSERT_EQ(source.Links()->AddRecord(rec, false), kDbOk);
  }
  target.AddAsset(1, "filler");  // the IDs of the two catalogs differ
  const std::int64_t dstCat = target.NewTree("Trips");
  const std::int64_t dstAsset = target.AddAsset(1, "trip.jpg");
  // The hooks translate the source's IDs through these maps, so the maps must be filled before any
  // import call. The value -1 marks an asset that was left out of the import.
  target.Categories()->SetRemappedID(srcCat, dstCat);
  target.Assets()->SetRemappedID(srcAsset, dstAsset);
  target.Assets()->SetRemappedID(srcLeftOut, -1);

  PositionSource(source.Links(), "ASSET_ID", srcAsset);
  // Starts at -5 so that the 0 expected below, meaning no match, must have been written by the
  // call.
  std::int64_t match = -5, added = 0;
  EXPECT_EQ(target.Links()->ImportMatch(source.Links(), match), kDbOk);
  EXPECT_EQ(match, 0);
  ASSERT_EQ(target.Links()->ImportAdd(source.Links(), added), kDbOk);
  EXPECT_EQ(target.LiveLinks(dstCat, dstAsset), 1);
  std::int32_t order = 0;
  EXPECT_EQ(target.Links()->GetSortOrder(dstCat, dstAsset, order), kDbOk);
  EXPECT_EQ(order, 5);
  // A deleted match is brought back by the update rather than a second row added.
  ASSERT_EQ(target.Links()->DeleteByAsset(dstAsset), kDbOk);
  EXPECT_EQ(target.Links()->ImportMatch(source.Links(), match), kDbOk);
  // The match is the row added above even though it is now deleted, which lets ImportUpdate revive
  // it.
  EXPECT_EQ(match, added);
  EXPECT_EQ(target.Links()->ImportUpdate(source.Links(), match), kDbOk);
  EXPECT_EQ(target.LiveLinks(dstCat, dstAsset), 1);

  PositionSource(source.Links(), "ASSET_ID", srcLeftOut);
  EXPECT_EQ(target.Links()->ImportMatch(source.Links(), match), kDbRemapExcluded);
  EXPECT_EQ(target.Links()->ImportAdd(source.Links(), added), kDbRemapExcluded);
  // The refused asset must not have left a link that carries the -1 marker as its asset ID.
  EXPECT_EQ(target.LiveLinks(dstCat, -1), 0);
}

TEST(CatalogJoinFieldDefn, ImportFindsTheFieldByNameAndType) {
  JoinCatalog source, target;
  auto addField = [](JoinCatalog& c, const std::string& name, std::int32_t type) {
    CDBFieldSetFieldRec f;
    f.displayName = name;
    f.dataType = type;
    EXPECT_EQ(c.Fields()->AddRecord(f, true), kDbOk);
    return f.id;
  };
  addField(target, "Only here", kFieldInt);  // the field IDs of the catalogs differ
  const std::int64_t dstMood = addField(target, "Mood", kFieldString);
  addField(target, "Weather", kFieldInt);
  const std::int64_t srcMood = addField(source, "Mood", kFieldString);
  const std::int64_t srcWeather = addField(source, "Weather", kFieldString);
  const std::int64_t srcOnly = addField(source, "Only there", kFieldString);
  ASSERT_NE(srcMood, dstMood);
  const std::int64_t srcSet = source.FieldSet(2), dstSet = target.FieldSet(2);
  // Only the set gets a remapped ID. No field is remapped, so the hooks have to find the target
  // field by its name and type.
  target.Table<CDBTableBase>(TableSlot::kFieldSetDefn)->SetRemappedID(srcSet, dstSet);

  const struct {
    std::int64_t sourceField;
    int expected;
    std::int64_t field;
  } cases[] = {
      {srcMood, kDbOk, dstMood},
      {srcWeather, kDbRemapExcluded, 0},  // same name, another type
      {srcOnly, kDbRemapExcluded, 0},
  };
  for (const auto& cs : cases) {
    std::int64_t joinId = 0;
    ASSERT_EQ(source.FieldJoins()->AddRecord(cs.sourceField, srcSet, joinId), kDbOk);
    PositionSource(source.FieldJoins(), "ID", joinId);
    std::int64_t match = 0, added = 0;
    EXPECT_EQ(target.FieldJoins()->ImportMatch(source.FieldJoins(), match), cs.expected);
    // Zero is expected in every case: for Mood because the pair is not in the target yet, for the
    // others because the import is refused.
    EXPECT_EQ(match, 0);
    EXPECT_EQ(target.FieldJoins()->ImportAdd(source.FieldJoins(), added), cs.expected);
    if (cs.expected != kDbOk) continue;
    bool found = false;
    std::int64_t id = 0;
    EXPECT_EQ(target.FieldJoins()->FindByFieldAndDefinition(cs.field, dstSet, found, id), kDbOk);
    EXPECT_TRUE(found);
    EXPECT_EQ(id, added);
    // The same source row now matches the join just added, so importing it again would find that
    // row.
    EXPECT_EQ(target.FieldJoins()->ImportMatch(source.FieldJoins(), match), kDbOk);
    EXPECT_EQ(match, added);
  }
}
