// Changes that reach beyond one row: lookup value items, deleting an asset with its side
// rows, packing through the side tables, and columns added or dropped at run time, also
// while another process holds the tables.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/context.h"
#include "xbase/field.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// A child that holds something until the parent writes to `release`; it has written to
// `ready` once it holds it.
struct Holder {
  // `ready` carries a byte from child to parent and `release` one from parent to child. Both pipes
  // are made before the child is spawned, so that it inherits them.
  int ready[2]{-1, -1}, release[2]{-1, -1};
  pid_t pid = -1;
  template <class F>
  explicit Holder(F hold) {
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    // `hold` runs in the child and returns 0 once it has what it should hold. Another value ends
    // the child with that value as its exit code and without the ready byte.
    pid = SpawnChild([&] {
      const int rc = hold();
      if (rc != 0) return rc;
      (void)!write(ready[1], "r", 1);
      // Blocks until Release writes. Staying alive is what keeps the locks and open files, since
      // they end with the process.
      char c;
      (void)!read(release[0], &c, 1);
      return 0;
    });
    char c = 0;
    // Blocks until the child reports, so a test that has constructed a Holder can count on the
    // lock or open file being there already.
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "the child holds it";
  }
  // Lets the child go and waits for its end before returning, so what it held is free for the
  // caller's next step. Returns the child's exit code, 0 if it held what it should. Call it once:
  // it closes the pipes, and there is no destructor that would do so.
  int Release() {
    (void)!write(release[1], "x", 1);
    const int rc = WaitChild(pid);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
    return rc;
  }
};

// An asset with one value in each of three side tables.
std::int64_t AssetWithSideRows(AssetCatalog& c, const std::string& name, std::int64_t folder = 1) {
  const std::int64_t id = c.AddAsset(folder, name);
  FieldValueSet v;
  // These three fields live in three different side tables, so writing one value for each creates
  // three side rows. Other tests count on that number.
  for (std::int32_t client : {40, 57, 221}) {
    auto value = FieldValue::Create(kFieldMemo, c.Field(client).id);
    // The cast is valid because Create was asked for a memo value just above.
    static_cast<FieldValueMemo&>(*value).SetValue(std::string_view("v"));
    v.Add(std::move(value));
  }
  CDBIDVector lists;
  // WriteFieldValues takes no asset ID and works on the current record, so the asset has to be
  // sought first.
  EXPECT_EQ(c.Assets()->SeekAsset(id), kDbOk);
  EXPECT_EQ(c.Assets()->WriteFieldValues(v, lists), kDbOk);
  return id;
}

// Counts the side tables that have a row for the asset, not the rows in them. An asset made by
// AssetWithSideRows gives 3, a deleted one 0.
int SideRowsOf(AssetCatalog& c, std::int64_t id) {
  int n = 0;
  for (const auto& [sideId, side] : c.Assets()->SideTables()) {
    bool found = false;
    EXPECT_EQ(side->FindByID(id, found, true), kDbOk);
    n += found;
  }
  return n;
}

// Keeps the table's own column order, so comparing two results also shows a column that moved.
std::vector<std::string> ColumnNames(const CDBTableBase& t) {
  std::vector<std::string> out;
  for (const auto& f : t.GetDataHandle()->FieldInfos()) out.push_back(f.name);
  return out;
}

}  // namespace

TEST(CatalogLookupValueItems, ReplaceReusesRowsAndDeletesTheRest) {
  AssetCatalog c;
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  const std::int64_t field = c.Field(22).id;
  std::vector<std::int64_t> item;
  for (const char* w : {"w1", "w2", "w3", "w4", "w5"}) item.push_back(c.KeywordItem(w));
  CDBLookupValueItemTable* v = c.Values();
  // Filters by asset alone, which is enough here because the test gives the asset items in a
  // single field. Returning true carries the walk on to the next row.
  auto rowsOfPair = [&] {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;  // (row ID, item)
    v->ForEachWhere("ASSET_ID = " + std::to_string(asset), [&] {
      out.emplace_back(v->GetInt64("LV_ITEM_ID"), v->GetInt64("LLITEM_ID"));
      return true;
    });
    return out;
  };
  auto list = [](std::vector<std::int64_t> ids) {
    CDBIDVector out;
    for (auto i : ids) out.Add(i);
    return out;
  };
  for (int i : {0, 1}) {
    CDBLookupValueItemRec rec;
    rec.assetId = asset;
    rec.fieldSetFieldId = field;
    rec.lookupItemId = item[std::size_t(i)];
    ASSERT_EQ(v->AddRecord(rec), kDbOk);
  }
  const auto before = rowsOfPair();
  ASSERT_EQ(before.size(), 2u);

  // Two rows meet three new items: the first row changes from w1 to w3, the second from w2 to w4,
  // and a third row is added for w5. The reused rows keep their row IDs.
  ASSERT_EQ(v->ReplaceItems(asset, field, list({item[2], item[3], item[4]})), kDbOk);
  auto after = rowsOfPair();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], std::make_pair(before[0].first, item[2])) << "the first row reused";
  EXPECT_EQ(after[1], std::make_pair(before[1].first, item[3])) << "the second row reused";
  EXPECT_EQ(after[2].second, item[4]);
  // FSF_LLI_CB is a key made from field and item, so a reused row needs it rewritten along with
  // its item; a stale key would still name w1. Returning false ends the walk after this row.
  v->ForEachWhere("LV_ITEM_ID = " + std::to_string(after[0].first), [&] {
    EXPECT_EQ(v->GetString("FSF_LLI_CB"), CDBLookupValueItemTable::FieldItemKey(field, item[2]));
    return false;
  });

  // With one item for three rows, the first row already fits and stays, and the other two are
  // deleted.
  ASSERT_EQ(v->ReplaceItems(asset, field, list({item[2]})), kDbOk);
  after = rowsOfPair();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], std::make_pair(before[0].first, item[2]));
  // To remove all items of a pair, use DeleteByAssetAndField; replacing them with an empty list
  // leaves the row in place.
  ASSERT_EQ(v->ReplaceItems(asset, field, list({})), kDbOk);
  EXPECT_EQ(rowsOfPair(), after) << "an empty list changes nothing";

  bool found = false;
  EXPECT_EQ(v->Exists(asset, field, item[2], found), kDbOk);
  EXPECT_TRUE(found);
  EXPECT_EQ(v->Exists(asset, field, item[3], found), kDbOk);
  EXPECT_FALSE(found);
  EXPECT_EQ(v->HasItems(asset, field, found), kDbOk);
  EXPECT_TRUE(found);
  EXPECT_EQ(v->HasItems(asset, field + 1, found), kDbOk);
  EXPECT_FALSE(found);
  // The same item twice is two rows.
  CDBLookupValueItemRec twice;
  twice.assetId = asset;
  twice.fieldSetFieldId = field;
  twice.lookupItemId = item[2];
  // AddRecord doesn't look for an existing row with the same asset, field and item. GetItemIDs
  // returns the item once for each row, so callers can see duplicates.
  ASSERT_EQ(v->AddRecord(twice), kDbOk);
  CDBIDVector ids;
  ASSERT_EQ(v->GetItemIDs(asset, field, ids), kDbOk);
  EXPECT_EQ(ids.Ids(), (std::vector<std::int64_t>{item[2], item[2]}));
}

TEST(CatalogLookupValueItems, ReferencesDeletesAndLargeIds) {
  AssetCatalog c;
  CDBLookupValueItemTable* v = c.Values();
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  const std::int64_t field = c.Field(22).id;
  const std::int64_t word = c.KeywordItem("w");
  // The first entry is valid; each of the others replaces one of its three references with an ID
  // that doesn't exist, so all three are shown to be checked.
  const struct {
    std::int64_t field, asset, item;
    int rc;
  } adds[] = {
      {field, asset, word, kDbOk},
      {777777, asset, word, kDbNoReference},
      {field, 888888, word, kDbNoReference},
      {field, asset, 999999, kDbNoReference},
  };
  for (const auto& a : adds) {
    CDBLookupValueItemRec rec;
    rec.fieldSetFieldId = a.field;
    rec.assetId = a.asset;
    rec.lookupItemId = a.item;
    EXPECT_EQ(v->AddRecord(rec), a.rc) << a.field << " " << a.asset << " " << a.item;
  }
  EXPECT_EQ(v->GetDataHandle()->RecCount(), 1) << "a refused reference leaves no row";

  const std::int64_t none = c.AddAsset(1, "none.jpg");
  CDBIDVector empty;
  EXPECT_EQ(v->GetItemIDs(none, field, empty), kDbOk);
  EXPECT_EQ(empty.GetCount(), 0);
  // The entries run in order and depend on it: "by pair" deletes the one row, and "by asset,
  // after" then finds nothing. DeleteByAsset reports an empty result as kDbNotFound, while the
  // other two deletes return kDbOk for it.
  const struct {
    const char* what;
    std::function<int()> run;
    int rc;
  } deletes[] = {
      {"by asset, none", [&] { return v->DeleteByAsset(none); }, kDbNotFound},
      {"by item, none", [&] { return v->DeleteByItem(123456); }, kDbOk},
      {"by pair, none", [&] { return v->DeleteByAssetAndField(none, field); }, kDbOk},
      {"by pair", [&] { return v->DeleteByAssetAndField(asset, field); }, kDbOk},
      {"by asset, after", [&] { return v->DeleteByAsset(asset); }, kDbNotFound},
  };
  for (const auto& d : deletes) EXPECT_EQ(d.run(), d.rc) << d.what;

  // Row IDs past 32 bits come back whole.
  ASSERT_EQ(v->GetDataHandle()->SetNextAutoValue(3000000000LL), 0);
  CDBLookupValueItemRec big;
  big.fieldSetFieldId = field;
  big.assetId = asset;
  big.lookupItemId = word;
  ASSERT_EQ(v->AddRecord(big), kDbOk);
  // AddRecord puts the new row's ID into the record. 3000000000 is above 2147483647, the largest
  // signed 32-bit value; squeezed into 32 signed bits it would come back as -1294967296.
  EXPECT_EQ(big.id, 3000000000LL);
  CDBIDVector rows;
  ASSERT_EQ(v->GetIDsOfField(field, rows), kDbOk);
  EXPECT_EQ(rows.Ids(), (std::vector<std::int64_t>{3000000000LL}));
  ASSERT_EQ(v->DeleteByItem(word), kDbOk);
  // The vector still has the ID from the query before, so it is emptied to make the count of 0
  // speak for the new query.
  rows.Clear();
  ASSERT_EQ(v->GetIDsOfField(field, rows), kDbOk);
  EXPECT_EQ(rows.GetCount(), 0);
}

TEST(CatalogAssetChanges, DeleteRecordTakesTheSideRowsWithIt) {
  AssetCatalog c;
  const std::int64_t id = AssetWithSideRows(c, "del.jpg");
  const std::int64_t keep = AssetWithSideRows(c, "keep.jpg");
  ASSERT_EQ(SideRowsOf(c, id), 3);
  // Drains what the set-up caused, so the count taken after the delete belongs to the delete
  // alone.
  TakeNotifications(c.folder);
  ASSERT_EQ(c.Assets()->DeleteRecord(id), kDbOk);
  EXPECT_EQ(SideRowsOf(c, id), 0);
  EXPECT_EQ(SideRowsOf(c, keep), 3);
  const Delivered d = TakeNotifications(c.folder);
  // The asset and its three side rows go in one announcement, not one for each table. The failed
  // second delete below announces nothing.
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.mask, 255u);
  EXPECT_EQ(c.Assets()->SeekAsset(id), kDbNotFound);
  EXPECT_EQ(c.Assets()->DeleteRecord(id), kDbNotFound);
  EXPECT_EQ(TakeNotifications(c.folder).count, 0);
  // An asset without side rows goes too.
  const std::int64_t bare = c.AddAsset(1, "bare.jpg");
  EXPECT_EQ(c.Assets()->DeleteRecord(bare), kDbOk);
}

TEST(CatalogAssetChanges, DeleteRefusedByAnotherProcessChangesNothing) {
  AssetCatalog c;
  const std::int64_t id = AssetWithSideRows(c, "held.jpg");
  const std::string folder = c.folder;
  // The child opens the catalog through a connection of its own and locks the asset's record. The
  // values 1, 2 and 3 tell which step failed: connecting, finding the asset or locking it.
  Holder holder([&] {
    // The connection lives until the child ends, holding its lock.
    auto* other = new CDBConnectionCore(nullptr);
    if (other->Connect(folder, kConnNormal, false) != kDbOk) return 1;
    auto* t = static_cast<CDBAssetTable*>(other->GetCatalog()->GetTable(TableSlot::kAsset));
    if (t->SeekAsset(id) != kDbOk) return 2;
    return t->LockRecord(t->GetDataHandle()->RecNo()) == kDbOk ? 0 : 3;
  });
  TakeNotifications(c.folder);
  // The refusal has to come before the side rows are touched. If they went first, a locked asset
  // would survive without its metadata.
  EXPECT_EQ(c.Assets()->DeleteRecord(id), kDbLocked);
  EXPECT_EQ(SideRowsOf(c, id), 3) << "the asset keeps its metadata";
  EXPECT_EQ(c.Assets()->SeekAsset(id), kDbOk);
  EXPECT_EQ(TakeNotifications(c.folder).count, 0);
  EXPECT_EQ(holder.Release(), 0);
  // The same call succeeds once the other process has ended, so the refused attempt left no lock
  // behind that would block it.
  EXPECT_EQ(c.Assets()->DeleteRecord(id), kDbOk);
}

// A folder of two photos and a sub-folder placeholder, each with side rows, a thumbnail,
// a keyword and a category link; a photo of another folder with the same.
struct FolderContents {
  // A reference: the catalog must outlive this object.
  AssetCatalog& c;
  std::int64_t photo1, photo2, sub, elsewhere, keyword = 0, category = 0;
  explicit FolderContents(AssetCatalog& cat) : c(cat) {
    CDBCategoryRootRec root;
    root.name = "Trips";
    // Adding the root fills in root.id, which the category needs as its rootId, and the category's
    // ID is needed by the links in turn. Category and keyword are therefore created before the
    // first Add.
    EXPECT_EQ(Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot)->AddRecord(root), kDbOk);
    CDBCategoryRec cr;
    cr.name = "Trips";
    cr.rootId = root.id;
    EXPECT_EQ(Table<CDBCategoryTable>(TableSlot::kCategory)->AddRecord(0, cr, false), kDbOk);
    category = cr.id;
    keyword = c.KeywordItem("sea");
    photo1 = Add("1.jpg", 7);
    photo2 = Add("2.jpg", 7);
    sub = Add("Sub", 7);
    // Turns the third asset into a sub-folder placeholder by setting FILE_TP_ID to 1. The order is
    // seek, lock, change, write, unlock; UnlockAll gets the result of WriteRecord, so the write
    // has happened before the lock is released.
    EXPECT_EQ(c.Assets()->SeekAsset(sub), kDbOk);
    EXPECT_EQ(c.Assets()->LockRecord(c.Assets()->GetDataHandle()->RecNo()), kDbOk);
    EXPECT_EQ(c.Assets()->SetInt64("FILE_TP_ID", 1), kDbOk);
    EXPECT_EQ(c.Assets()->UnlockAll(c.Assets()->WriteRecord()), kDbOk);
    elsewhere = Add("3.jpg", 8);
  }
  // The cast isn't checked, so T has to be the class that belongs to the slot.
  template <class T>
  T* Table(TableSlot slot) const {
    return static_cast<T*>(c.core.GetCatalog()->GetTable(slot));
  }
  // Gives the asset a row of each kind that RowsOf looks for, so a new asset reads "astvc".
  std::int64_t Add(const std::string& name, std::int64_t folder) {
    const std::int64_t id = AssetWithSideRows(c, name, folder);
    CDBThumbnailRec thumb;
    thumb.assetId = id;
    thumb.width = 160;
    thumb.height = 120;
    thumb.SetData("jpeg", 4);
    EXPECT_EQ(c.core.GetCatalog()->GetThumbTable(1)->AddRecord(thumb), kDbOk);
    CDBLookupValueItemRec value;
    value.fieldSetFieldId = c.Field(22).id;
    value.assetId = id;
    value.lookupItemId = keyword;
    EXPECT_EQ(c.Values()->AddRecord(value), kDbOk);
    CDBJoinCategoryAssetRec link;
    link.assetId = id;
    link.categoryId = category;
    EXPECT_EQ(
        Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)->AddRecord(link, false),
        kDbOk);
    return id;
  }
  // "a" asset row, "s" side rows, "t" thumbnail, "v" list value, "c" category link.
  std::string RowsOf(std::int64_t id) const {
    // The letters are appended in a fixed order, so results can be compared as strings; an empty
    // string means that nothing of the asset is left. The seek moves the Asset table's current
    // record, so callers must not rely on their position afterwards.
    std::string out;
    if (c.Assets()->SeekAsset(id) == kDbOk) out += 'a';
    if (SideRowsOf(c, id) > 0) out += 's';
    bool thumb = false;
    EXPECT_EQ(c.core.GetCatalog()->GetThumbTable(1)->FindByAssetID(id, thumb), kDbOk);
    if (thumb) out += 't';
    CDBIDVector items;
    EXPECT_EQ(c.Values()->GetItemIDs(id, c.Field(22).id, items), kDbOk);
    if (items.GetCount() > 0) out += 'v';
    bool linked = false;
    EXPECT_EQ(Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)
                  ->IsAssetCategorized(id, linked, 1),
              kDbOk);
    if (linked) out += 'c';
    return out;
  }
};

TEST(CatalogAssetChanges, RemoveFolderContents) {
  // `photo` and `sub` are the rows expected to remain. With keepFolders the placeholder keeps all
  // its rows. Without `related`, the asset and side rows go while the thumbnail, list value and
  // category link stay, which reads "tvc".
  const struct {
    const char* name;
    bool keepFolders, related;
    const char *photo, *sub;
  } cases[] = {
      {"keeping folder assets, with related rows", true, true, "", "astvc"},
      {"everything, with related rows", false, true, "", ""},
      {"side rows only", false, false, "tvc", "tvc"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    // Each case removes rows, so it starts from a new catalog.
    AssetCatalog c;
    FolderContents f(c);
    // The ASSERT inside leaves the lambda and not the test, so the checks on the remaining rows
    // still run after a failure.
    const std::uint32_t mask = NotifiedMask(c.core.GetCatalog(), [&] {
      ASSERT_EQ(c.Assets()->RemoveFolderContents(7, cs.keepFolders, cs.related), kDbOk);
    });
    EXPECT_EQ(mask, 255u);
    EXPECT_EQ(f.RowsOf(f.photo1), cs.photo);
    EXPECT_EQ(f.RowsOf(f.photo2), cs.photo);
    EXPECT_EQ(f.RowsOf(f.sub), cs.sub);
    EXPECT_EQ(f.RowsOf(f.elsewhere), "astvc") << "another folder's asset";
  }
}

TEST(CatalogAssetChanges, RemoveFolderContentsStopsAtAnAssetAnotherProcessHolds) {
  AssetCatalog c;
  FolderContents f(c);
  const std::string folder = c.folder;
  const std::int64_t held = f.photo2;
  Holder holder([&] {
    auto* other = new CDBConnectionCore(nullptr);
    if (other->Connect(folder, kConnNormal, false) != kDbOk) return 1;
    auto* t = static_cast<CDBAssetTable*>(other->GetCatalog()->GetTable(TableSlot::kAsset));
    if (t->SeekAsset(held) != kDbOk) return 2;
    return t->LockRecord(t->GetDataHandle()->RecNo()) == kDbOk ? 0 : 3;
  });
  // The removal goes asset by asset and isn't undone: photo1 is gone by the time the lock on
  // photo2 stops the call. Listeners therefore have to be told even though it returns an error.
  const std::uint32_t mask = NotifiedMask(c.core.GetCatalog(), [&] {
    EXPECT_EQ(c.Assets()->RemoveFolderContents(7, false, true), kDbLocked);
  });
  EXPECT_EQ(mask, 255u) << "the removed one is announced";
  EXPECT_EQ(f.RowsOf(f.photo1), "") << "the asset before the held one is gone";
  EXPECT_EQ(f.RowsOf(held), "astvc") << "the held asset keeps every row";
  EXPECT_EQ(holder.Release(), 0);
  // Calling again after the lock is released picks up what was left, here the held photo and the
  // placeholder.
  EXPECT_EQ(c.Assets()->RemoveFolderContents(7, false, true), kDbOk);
  EXPECT_EQ(f.RowsOf(held), "");
  EXPECT_EQ(f.RowsOf(f.sub), "");
}

TEST(CatalogAssetChanges, PackFollowsTheAssetTable) {
  AssetCatalog c;
  const std::int64_t gone = AssetWithSideRows(c, "gone.jpg");
  AssetWithSideRows(c, "kept.jpg");
  ASSERT_EQ(c.Assets()->DeleteRecord(gone), kDbOk);
  // Side tables are walked in the same order on both calls, so the two vectors can be compared
  // index by index. Deleted rows still count until a pack, which is why the counts are taken after
  // the delete.
  auto counts = [&] {
    std::vector<std::int64_t> out;
    for (const auto& [id, side] : c.Assets()->SideTables())
      out.push_back(side->GetDataHandle()->RecCount());
    return out;
  };
  const auto before = counts();
  // Another process with the Asset table open (and nothing else): the pack is refused
  // there, and the side tables, free as they are, stay as they were.
  const std::string asset = c.folder + "Asset.dbf";
  // The child opens the one file directly and not through a connection, since a connection could
  // have the side tables open too and the refusal might then come from them.
  Holder holder([&] {
    auto* ctx = new xbase::Context;
    int rc = 0;
    return ctx->Open(asset, &rc) ? 0 : 1;
  });
  EXPECT_EQ(c.Assets()->Pack(), kDbLocked);
  // The Asset table has to be secured before the side tables are packed; otherwise they would be
  // packed although the call as a whole is refused.
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(c.Assets()->PackMemo(), kDbLocked);
  EXPECT_EQ(holder.Release(), 0);

  ASSERT_EQ(c.Assets()->Pack(), kDbOk);
  const auto after = counts();
  int packed = 0;
  // Adds 1 for each side table that lost exactly one row. The kept asset's rows stay, and tables
  // without a row of the deleted asset add nothing.
  for (std::size_t i = 0; i < after.size(); ++i) packed += after[i] == before[i] - 1;
  EXPECT_EQ(packed, 3) << "the three side tables that had the deleted asset's rows";
  EXPECT_EQ(c.Assets()->GetDataHandle()->RecCount(), 1);
  EXPECT_EQ(c.Assets()->PackMemo(), kDbOk);
  EXPECT_EQ(c.Assets()->Reindex(), kDbOk);
}

TEST(CatalogAssetChanges, RunTimeColumnsComeAndGo) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  const std::int64_t id = c.AddAsset(1, "keep.jpg");
  // Adds a field definition and returns it as AddRecord left it, with the column name filled in. A
  // side table ID of 0 puts the field in the Asset table itself.
  auto field = [&](const char* display, std::int32_t type, std::int64_t side, std::int32_t size,
                   std::uint8_t indexed) {
    CDBFieldSetFieldRec f;
    f.displayName = display;
    f.dataType = type;
    f.sideTableId = side;
    f.size = size;
    f.indexed = indexed;
    EXPECT_EQ(c.Fields()->AddRecord(f, true), kDbOk);
    return f;
  };
  const std::int64_t exifId = c.Field(40).sideTableId;
  // Expected columns: three for the rational, one for the string and none for the ID list, so the
  // Asset table grows by 3 + 1 + 0 = 4. The last field goes to the side table that also has field
  // 40, which grows by one.
  const std::vector<CDBFieldSetFieldRec> fields = {
      field("Shutter count", kFieldRational, 0, 0, 255),
      field("Lens serial", kFieldString, 0, 12, 1),
      field("Tags of mine", kFieldIDList, 0, 0, 255),
      field("Exif extra", kFieldInt, exifId, 4, 255),
  };
  const auto assetBefore = ColumnNames(*t);
  const auto exifBefore = ColumnNames(*t->SideTable(exifId));
  ASSERT_EQ(t->AddFieldSetColumns(&fields), kDbOk);
  auto assetAfter = ColumnNames(*t);
  ASSERT_EQ(assetAfter.size(), assetBefore.size() + 4);
  // The rational's main column has the field's column name, and its companions add -N and -D to
  // it.
  const std::string r = fields[0].columnName;
  EXPECT_EQ(std::vector<std::string>(assetAfter.end() - 4, assetAfter.end()),
            (std::vector<std::string>{r, r + "-N", r + "-D", fields[1].columnName}));
  EXPECT_NE(t->GetTag(fields[1].columnName), nullptr) << "an indexed field has its tag";
  EXPECT_EQ(ColumnNames(*t->SideTable(exifId)).size(), exifBefore.size() + 1);
  // The field's size of 12 becomes a column length of 24, twice the declared size.
  EXPECT_EQ(t->GetField(fields[1].columnName)->Length(), 24);
  // The rows are still there and the new columns can be written.
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  EXPECT_EQ(t->GetString("NAME"), "keep.jpg");
  FieldValueSet v;
  auto ratio = FieldValue::Create(kFieldRational, fields[0].id);
  static_cast<FieldValueRational&>(*ratio).SetNumerator(3);
  static_cast<FieldValueRational&>(*ratio).SetDenominator(4);
  v.Add(std::move(ratio));
  CDBIDVector lists;
  // The current record is locked before the write and released after it, and the seek that follows
  // reads the values back from the table.
  ASSERT_EQ(t->LockRecord(t->GetDataHandle()->RecNo()), kDbOk);
  ASSERT_EQ(t->WriteFieldValues(v, lists), kDbOk);
  ASSERT_EQ(t->UnlockAll(kDbOk), kDbOk);
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  // The main column holds the quotient, 3 / 4 = 0.75, and the -D column the denominator, 4.
  EXPECT_EQ(t->GetDouble(r), 0.75);
  EXPECT_EQ(t->GetInt(r + "-D"), 4);

  // With the Asset table open in another process nothing changes.
  const std::string folder = c.folder;
  {
    Holder holder([&] {
      auto* other = new CDBConnectionCore(nullptr);
      return other->Connect(folder, kConnNormal, false) == kDbOk ? 0 : 1;
    });
    // This adds the field's definition, which works while the other process is connected; it is
    // changing the columns that needs the tables to itself.
    const std::vector<CDBFieldSetFieldRec> more = {field("More", kFieldRational, 0, 0, 255)};
    EXPECT_EQ(t->AddFieldSetColumns(&more), kDbLocked);
    EXPECT_EQ(t->DropFieldSetColumns(&fields), kDbLocked);
    // Both refused calls are covered by this one comparison, since an added or a dropped column
    // would change the list.
    EXPECT_EQ(ColumnNames(*t), assetAfter);
    EXPECT_EQ(holder.Release(), 0);
  }
  ASSERT_EQ(t->DropFieldSetColumns(&fields), kDbOk);
  // Dropping must also take the rational's companion columns, otherwise the list would still end
  // with the -N and -D names.
  EXPECT_EQ(ColumnNames(*t), assetBefore);
  EXPECT_EQ(ColumnNames(*t->SideTable(exifId)), exifBefore);
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  EXPECT_EQ(t->GetString("NAME"), "keep.jpg");
  EXPECT_EQ(t->AddFieldSetColumns(nullptr), kDbInvalidArg);
  EXPECT_EQ(t->DropFieldSetColumns(nullptr), kDbInvalidArg);
}

TEST(CatalogAssetChanges, RationalNamesThatCannotTakeTheirCompanions) {
  // Column names in this format hold at most 10 characters, and a rational needs two of them for
  // its suffix. COL99999 has 8 and just fits with -N, COL100000 would need 11. A memo or integer
  // adds no suffix, so names of 9 and 10 characters pass there.
  const struct {
    std::string column;
    std::int32_t type;
    int rc;
    std::size_t columns;
  } cases[] = {
      {"COL99999", kFieldRational, kDbOk, 3}, {"COL100000", kFieldRational, kDbInvalidArg, 0},
      {"COL100000", kFieldMemo, kDbOk, 1},    {"COL1000000", kFieldInt, kDbOk, 1},
      {"", kFieldInt, kDbInvalidArg, 0},      {"X", 11, kDbInvalidArg, 0},
      {"", kFieldIDList, kDbOk, 0},
  };
  for (const auto& cs : cases) {
    CDBFieldSetFieldRec f;
    f.columnName = cs.column;
    f.dataType = cs.type;
    xbase::FieldList out;
    EXPECT_EQ(DescribeFieldColumns(f, false, out), cs.rc) << cs.column << " " << cs.type;
    // A refused description leaves the list empty. The ID list is accepted without a column name
    // because it describes no column at all.
    EXPECT_EQ(out.size(), cs.columns) << cs.column;
  }
}

TEST(CatalogAssetChanges, EmptyCopyKeepsNumbering) {
  AssetCatalog c;
  c.AddAsset(1, "a.jpg");
  // The copy is named without an extension, and the table is then found under that name with .dbf
  // added.
  const std::string copy = picora::test::MakeTempDir("copy").string() + "/Asset";
  ASSERT_EQ(c.Assets()->CreateEmptyCopyWithAutoIDs(copy, true), kDbOk);
  xbase::Context ctx;
  int rc = 0;
  xbase::Table* t = ctx.Open(copy + ".dbf", &rc);
  ASSERT_NE(t, nullptr) << rc;
  EXPECT_EQ(t->RecCount(), 0);
  for (const auto& f : t->FieldInfos()) {
    // ASSET_ID must still count up and TS must still stamp itself in the copy, and no other column
    // may have gained an attribute. Without them, rows added to the copy would get neither their
    // IDs nor their time stamps.
    const int expected = f.name == "ASSET_ID" ? xbase::kAttrAutoIncrement
                         : f.name == "TS"     ? xbase::kAttrAutoTimeStamp
                                              : xbase::kAttrNone;
    EXPECT_EQ(f.attribute, expected) << f.name;
  }
  // The index tags are part of the copy even though it has no rows.
  EXPECT_NE(t->GetTag("NAME_TAG"), nullptr);
}
