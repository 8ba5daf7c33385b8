// The file-type, asset-type and lookup-list requests through the client entry points: the
// rows they copy out whole and in order, which outputs they clear, and the codes they answer.
#include <gtest/gtest.h>

#include <vector>

#include "../service_fixture.h"
#include "request_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Owned copy of what one list request returned. The tests can go on reading it after the request's
// own array has been freed.
struct Rows {
  std::vector<CDBFileTypeRec> rows;
  int rc = 0;
};

// Runs the request and turns its raw array into a vector, freeing the array here so that no caller
// has to. The pointer starts as null because a filter that matches nothing leaves it unwritten.
// The copy is then skipped, the -1 in count is never used as a length, and delete[] on null does
// nothing.
Rows FileTypes(CLocalDatabase& db, const char* filter) {
  CDBFileTypeRec* rows = nullptr;
  std::int32_t count = -1;
  Rows out;
  out.rc = DBGetFileTypeList(&db, filter, &rows, &count);
  if (rows) out.rows.assign(rows, rows + count);
  delete[] rows;
  return out;
}

// Returns the id that the request writes into the record. EXPECT is used because gtest's ASSERT
// macros need a function returning void, so after a refused add the test runs on with whatever id
// the record holds.
std::int64_t AddFileType(CLocalDatabase& db, const std::string& name, const std::string& ext) {
  CDBFileTypeRec rec;
  rec.name = name;
  rec.extensions = ext;
  EXPECT_EQ(DBAddFileType(&db, &rec), kClientOk);
  return rec.id;
}

}  // namespace

using FileTypeRequests = RequestTest;
using LookupListRequests = RequestTest;

TEST_F(FileTypeRequests, ListsCopyEveryFieldInOrder) {
  CLocalDatabase db(NewCatalog("ftreq"));
  const std::int64_t raw = AddFileType(db, "Raw", "*.nef;*.cr2");
  const std::int64_t tiff = AddFileType(db, "Tiff", "*.tif");
  const Rows all = FileTypes(db, "");
  ASSERT_EQ(all.rc, kClientOk);
  // Rows are checked from the end, so file types that a new catalog already holds do not matter.
  // The size must be at least 2 here, because size() - 2 is unsigned and would wrap round for a
  // shorter list.
  ASSERT_GE(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[all.rows.size() - 2].id, raw);
  EXPECT_EQ(all.rows.back().id, tiff);
  EXPECT_EQ(all.rows.back().name, "Tiff");
  EXPECT_EQ(all.rows.back().extensions, "*.tif");
  EXPECT_FALSE(all.rows.back().ts.IsEmpty());
  // The filter finds text inside the extension list: "cr2" is part of "*.nef;*.cr2" but not of
  // "*.tif", so just the first type comes back.
  const Rows filtered = FileTypes(db, "cr2");
  ASSERT_EQ(filtered.rows.size(), 1u);
  EXPECT_EQ(filtered.rows[0].id, raw);

  // Nothing matches: 513 with count 0, and the row pointer is not written.
  CDBFileTypeRec* rows = Untouched<CDBFileTypeRec>();
  // Starting from -1 shows that the request itself wrote the 0.
  std::int32_t count = -1;
  EXPECT_EQ(DBGetFileTypeList(&db, "zzz", &rows, &count), kClientOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, Untouched<CDBFileTypeRec>());

  // A row array that cannot be made: 615 and count 0.
  FrameFaults::FailNextRowArray() = true;
  // The call before left 0 here, so the preset is needed again to prove that the failing request
  // clears the count.
  count = -1;
  EXPECT_EQ(DBGetFileTypeList(&db, "", &rows, &count), kClientNoResultMemory);
  EXPECT_EQ(count, 0);
}

TEST_F(FileTypeRequests, AssetTypesAndTheirJoins) {
  CLocalDatabase db(NewCatalog("atreq"));
  CDBProtocolsBase& p = Protocol(db);
  const std::int64_t raw = AddFileType(db, "Raw", "*.nef");
  CDBAssetTypeRec photos;
  photos.name = "Photos";
  photos.description = "Still pictures";
  ASSERT_EQ(DBAddAssetType(&db, &photos), kClientOk);

  // The new asset type is looked for in the last row, whatever rows come before it.
  CDBAssetTypeRec* types = nullptr;
  std::int32_t typeCount = 0;
  ASSERT_EQ(DBGetAssetTypeList(&db, &types, &typeCount), kClientOk);
  ASSERT_GE(typeCount, 1);
  EXPECT_EQ(types[typeCount - 1].id, photos.id);
  EXPECT_EQ(types[typeCount - 1].description, "Still pictures");
  delete[] types;

  // Without file types: 513, and the outputs cleared.
  CDBFileTypeRec* rows = Untouched<CDBFileTypeRec>();
  std::int32_t count = -1;
  // Unlike DBGetFileTypeList, this request does write the pointer when there are no rows: the
  // marker value must be replaced by null.
  EXPECT_EQ(p.GetFileTypeListForAssetType(&db, photos.id, &rows, &count), kClientOk);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);

  // The steps share one catalog and must run in this order, as each starts from the join the last
  // one left. Adding twice answers success both times, yet one removal is enough to make the next
  // answer kDbNotFound, so the second add made no second join. The last step leaves the join in
  // place for the list below.
  const struct {
    const char* name;
    bool add;
    std::int64_t assetType;
    int expected;
  } steps[] = {
      {"add", true, photos.id, kClientOk},
      {"add again", true, photos.id, kClientOk},
      {"absent asset type", true, 4242, kDbNotFound},
      {"remove", false, photos.id, kClientOk},
      {"remove again", false, photos.id, kDbNotFound},
      {"add back", true, photos.id, kClientOk},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.add ? DBAddFileTypeToAssetType(&db, raw, s.assetType)
                    : p.RemoveFileTypeFromAssetType(&db, raw, s.assetType),
              s.expected);
  }
  ASSERT_EQ(p.GetFileTypeListForAssetType(&db, photos.id, &rows, &count), kClientOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rows[0].id, raw);
  EXPECT_EQ(rows[0].extensions, "*.nef");
  delete[] rows;

  // A file type in use is refused as such and kept.
  std::int64_t asset = 0;
  {
    // The asset is added through the service on the same catalog folder. The block ends this
    // access before the client requests go on.
    ServiceCatalog c(db.GetPath());
    CDBAssetRec rec;
    rec.name = "a.nef";
    rec.fileTypeId = raw;
    rec.folderId = c.Root();
    ASSERT_EQ(c.Assets()->AddAsset(&rec), kDbOk);
    asset = rec.id;
  }
  EXPECT_EQ(DBDeleteFileType(&db, raw), kDbReferenced);
  EXPECT_EQ(FileTypes(db, "nef").rows.size(), 1u);
  // With the asset gone the file type can be deleted, although it is still joined to the asset
  // type: a join does not hold it back as an asset does.
  ASSERT_EQ(DBDeleteAsset(&db, asset), kClientOk);
  EXPECT_EQ(DBDeleteFileType(&db, raw), kClientOk);
  EXPECT_TRUE(FileTypes(db, "nef").rows.empty());
  EXPECT_EQ(p.DeleteAssetType(&db, photos.id), kClientOk);

  // No file type has the id 4242, so the edit has no row to change. A null record is refused as an
  // argument instead.
  CDBFileTypeRec edit;
  edit.id = 4242;
  EXPECT_EQ(DBEditFileType(&db, &edit), kDbNotFound);
  EXPECT_EQ(DBAddFileType(&db, nullptr), kDbInvalidArg);
}

TEST_F(LookupListRequests, ItemArrayAndItemListAgree) {
  CLocalDatabase db(NewCatalog("lulreq"));
  CDBProtocolsBase& p = Protocol(db);
  CDBLookupListRec list;
  list.name = "Places";
  list.keyName = "Key";
  list.valueName = "Value";
  list.keyHidden = 255;
  list.keyAutomatic = 255;
  ASSERT_EQ(p.AddLookupList(&db, &list), kClientOk);
  ASSERT_GT(list.id, 0);

  // An empty item array behaves like an empty file type list: success, count 0 and the pointer
  // left as it was.
  CDBLookupListItemRec* rows = Untouched<CDBLookupListItemRec>();
  std::int32_t count = -1;
  EXPECT_EQ(DBGetLookupListItemArray(&db, list.id, &rows, &count), kClientOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, Untouched<CDBLookupListItemRec>());

  for (const char* key : {"rome", "paris", "oslo"}) {
    CDBLookupListItemRec item;
    item.lookupListId = list.id;
    item.key = key;
    item.value = std::string(key) + "!";
    ASSERT_EQ(DBAddLookupListItem(&db, &item), kClientOk) << key;
  }
  // The same items are read in both forms. The loop below compares them position by position, so
  // the two must agree on order, but no particular order is demanded.
  ASSERT_EQ(DBGetLookupListItemArray(&db, list.id, &rows, &count), kClientOk);
  CollectionClass<CDBLookupListItemRec> items;
  ASSERT_EQ(DBGetLookupListItemList(&db, list.id, &items), kClientOk);
  // Both counts are asserted before the loop, since the walk over the collection also indexes the
  // array and must not run past its three rows.
  ASSERT_EQ(count, 3);
  ASSERT_EQ(items.GetCount(), 3);
  int i = 0;
  for (auto* item = items.GetFirst(); item; item = items.GetNext(), ++i) {
    EXPECT_EQ(rows[i].id, item->id);
    EXPECT_EQ(rows[i].key, item->key);
    EXPECT_EQ(rows[i].value, item->value);
    EXPECT_EQ(rows[i].lookupListId, list.id);
  }

  CDBLookupListItemRec info;
  ASSERT_EQ(DBGetLookupListItemInfo(&db, rows[1].id, &info), kClientOk);
  EXPECT_EQ(info.key, rows[1].key);
  info.value = "changed";
  EXPECT_EQ(DBEditLookupListItem(&db, &info), kClientOk);
  // One of the three items goes, which leaves two to keep the list itself from being deleted
  // further down. The array is a copy, so its ids stay usable until it is freed.
  EXPECT_EQ(DBDeleteLookupListItem(&db, rows[0].id), kClientOk);
  EXPECT_EQ(DBGetLookupListItemInfo(&db, rows[0].id, &info), kDbNotFound);
  delete[] rows;

  // A list that still has items is kept; the list of lists carries it whole.
  EXPECT_EQ(p.DeleteLookupList(&db, list.id), kDbReferenced);
  CDBLookupListRec* lists = nullptr;
  std::int32_t listCount = 0;
  ASSERT_EQ(p.GetLookupListList(&db, &lists, &listCount), kClientOk);
  ASSERT_GE(listCount, 1);
  EXPECT_EQ(lists[listCount - 1].id, list.id);
  EXPECT_EQ(lists[listCount - 1].keyName, "Key");
  delete[] lists;
}
