/*
 * Connects to a catalog folder and gives tests short calls that add and read rows, partly through
 * the connection's services and partly straight through the storage tables. Construction makes the
 * connection, and the helpers rely on it being open. Rows build on one another by ID: a root
 * yields its root folder, a folder needs that root folder, an asset needs a folder, and keywords,
 * category links and thumbnails need an asset. Failed expectations in the helpers are recorded
 * without stopping the test, so a later failure may only follow from an earlier one. A separate
 * function takes a snapshot of a folder's files for comparison.
 */
#pragma once
// A new catalog reached through a connection with its services, and helpers that make
// roots, folders, assets and the rows that hang on assets through the storage tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "asset_fixture.h"
#include "catalog/services/interfaces.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/thumb_table.h"

namespace catalog::test {

inline constexpr std::int64_t kUnknownFileType = 2;

struct ServiceCatalog {
  std::string folder;
  CDBConnection conn;
  // By default this makes a new catalog; pass the folder of an existing one to reopen it, or
  // another type to change how it is connected. EXPECT is used because the ASSERT macros return
  // from the function, which a constructor cannot do with a value.
  explicit ServiceCatalog(std::string f = NewCatalog("svc"), int type = kConnNormal)
      : folder(std::move(f)) {
    EXPECT_EQ(conn.Connect(folder, type), kDbOk);
  }
  CDBCatalog* Catalog() const { return conn.Core()->GetCatalog(); }
  template <class T>
  T* Table(TableSlot slot) const {
    // The cast is unchecked, so T must be the class that really sits in this slot.
    return static_cast<T*>(Catalog()->GetTable(slot));
  }
  CDBAssetInterface* Assets() const { return conn.GetAssetInterface(); }
  CDBAssetTable* AssetRows() const { return Table<CDBAssetTable>(TableSlot::kAsset); }
  CDBFolderTable* Folders() const { return Table<CDBFolderTable>(TableSlot::kFolder); }

  // The root folder of a new root.
  std::int64_t Root(const std::string& name = "/") const {
    CDBFolderRootRec rec;
    rec.name = name;
    rec.rootType = kRootTypeLocal;
    std::int64_t rootFolder = 0;
    EXPECT_EQ(Table<CDBFolderRootTable>(TableSlot::kFolderRoot)
                  ->AddRecordWithRootFolder(Folders(), &rec, &rootFolder),
              kDbOk);
    // This is the ID of the folder row, not of the root. Folder() takes it and finds the way back
    // to the root through the row's rootId.
    return rootFolder;
  }
  // A folder below a root folder, made with its placeholder asset.
  std::int64_t Folder(std::int64_t rootFolder, const std::string& stored) const {
    CDBFolderRec root;
    root.id = rootFolder;
    // FindByPath wants the root's ID, while callers hold the root folder's ID, so the folder row
    // is read first to translate one into the other.
    EXPECT_EQ(Folders()->ReadByID(root), kDbOk);
    bool created = false;
    std::int64_t id = 0;
    EXPECT_EQ(Folders()->FindByPath(root.rootId, stored, true, false, created, id, AssetRows()),
              kDbOk);
    return id;
  }
  std::int64_t NewAsset(std::int64_t folderId, const std::string& name, int rating = 0) const {
    CDBAssetRec rec;
    rec.folderId = folderId;
    rec.fileTypeId = kUnknownFileType;
    rec.name = name;
    rec.rating = rating;
    rec.width = 640;
    EXPECT_EQ(Assets()->AddAsset(&rec), kDbOk) << name;
    // AddAsset has to fill in the record's ID, which the other helpers take as assetId.
    return rec.id;
  }
  // A result other than kDbOk counts as no row, so an engine error also gives false.
  bool HasRow(std::int64_t assetId) const { return AssetRows()->SeekAsset(assetId) == kDbOk; }

  // The keyword field (a list field over the "Keyword" list) and new keyword items.
  CDBFieldSetFieldRec KeywordField() const {
    CDBLookupListRec list;
    EXPECT_EQ(Table<CDBLookupListTable>(TableSlot::kLookupList)->FindByName("Keyword", list),
              kDbOk);
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    EXPECT_EQ(Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all), kDbOk);
    // The list ID alone is not enough: the field must also be of the ID list kind. It is returned
    // as a copy because the collection dies with this call.
    for (auto* f = all.GetFirst(); f; f = all.GetNext())
      if (f->lookupListId == list.id && f->dataType == kFieldIDList) return *f;
    ADD_FAILURE() << "no keyword field";
    return {};
  }
  std::int64_t KeywordItem(const std::string& word) const {
    CDBLookupListRec list;
    EXPECT_EQ(Table<CDBLookupListTable>(TableSlot::kLookupList)->FindByName("Keyword", list),
              kDbOk);
    CDBLookupListItemRec item;
    item.lookupListId = list.id;
    item.value = word;
    EXPECT_EQ(Table<CDBLookupListItemTable>(TableSlot::kLookupListItem)->AddRecord(true, item),
              kDbOk);
    return item.id;
  }
  // Gives the asset these keyword items.
  void SetKeywords(std::int64_t assetId, const std::vector<std::int64_t>& items) const {
    const CDBFieldSetFieldRec field = KeywordField();
    CDBIDVector ids;
    // The items go over as one list, so an empty vector passes an empty list.
    for (std::int64_t i : items) ids.Add(i);
    EXPECT_EQ(Table<CDBLookupValueItemTable>(TableSlot::kLookupValueItem)
                  ->ReplaceItems(assetId, field.id, ids),
              kDbOk);
  }
  std::vector<std::int64_t> Keywords(std::int64_t assetId) const {
    CDBIDVector ids;
    EXPECT_EQ(Table<CDBLookupValueItemTable>(TableSlot::kLookupValueItem)
                  ->GetItemIDs(assetId, KeywordField().id, ids),
              kDbOk);
    return ids.Ids();
  }
  // A new category tree's root category.
  std::int64_t Category(const std::string& name) const {
    CDBCategoryRootRec root;
    root.name = name;
    // The root row goes first because the category needs its ID. Each call therefore starts
    // another tree, even for a repeated name.
    EXPECT_EQ(Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot)->AddRecord(root), kDbOk);
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = root.id;
    EXPECT_EQ(Table<CDBCategoryTable>(TableSlot::kCategory)->AddRecord(0, cat, false), kDbOk);
    return cat.id;
  }
  void Link(std::int64_t assetId, std::int64_t categoryId) const {
    CDBJoinCategoryAssetRec rec;
    rec.assetId = assetId;
    rec.categoryId = categoryId;
    rec.sortOrder = 7;
    EXPECT_EQ(
        Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)->AddRecord(rec, false),
        kDbOk);
  }
  int Links(std::int64_t assetId) const {
    foundation::CollectionClass<CDBJoinCategoryAssetRec> list;
    // The result is not checked here, so a read that fails without filling the list counts as 0
    // links.
    Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)->GetByAsset(assetId, list);
    return list.GetCount();
  }
  // A thumbnail of the asset in every thumbnail table.
  void Thumbnails(std::int64_t assetId) const {
    for (const CDBThumbDefnRec& d : Catalog()->ThumbDefinitions()) {
      CDBThumbnailRec t;
      t.thumbDefnId = d.id;
      t.assetId = assetId;
      t.width = d.width;
      // The data is a short text, not an image: asset 42 gets "thumb-42" in each size.
      const std::string bytes = "thumb-" + std::to_string(assetId);
      t.SetData(bytes.data(), std::uint32_t(bytes.size()));
      EXPECT_EQ(conn.GetThumbnailInterface()->AddThumbnail(&t), kDbOk);
    }
  }
  int ThumbnailCount(std::int64_t assetId) const {
    int n = 0;
    for (const CDBThumbDefnRec& d : Catalog()->ThumbDefinitions()) {
      bool exists = false;
      EXPECT_EQ(Catalog()->GetThumbTable(d.id)->FindByAssetID(assetId, exists), kDbOk);
      // The bool adds 0 or 1, so the total is the number of sizes that have a thumbnail for this
      // asset, not a number of rows.
      n += exists;
    }
    return n;
  }
};

// The bytes of every file of a catalog folder, to show that nothing was written.
inline std::map<std::string, std::string> CatalogBytes(const std::string& folder) {
  // The map sorts by file name, while directory order is unspecified, so two snapshots can be
  // compared with ==. An added or missing file shows up as well as changed bytes. Subfolders are
  // not descended into.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out[e.path().filename().string()] = picora::test::ReadFile(e.path());
  return out;
}

}  // namespace catalog::test
