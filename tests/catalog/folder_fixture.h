/*
 * Reaches the folder and root tables directly through the connected core, below the service layer.
 * AddRoot makes a root and its root folder together; the root ID it returns is what Path needs to
 * find or make folders under it, and the folder IDs from Path feed BuiltPath and Read. Failed
 * calls are recorded without stopping the test.
 */
#pragma once
// A connected new catalog with its folder and root tables, and helpers that make roots and
// folders.
#include "asset_fixture.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"

namespace catalog::test {

struct FolderCatalog : AssetCatalog {
  explicit FolderCatalog(std::string f = NewCatalog("folders")) : AssetCatalog(std::move(f)) {}
  CDBFolderTable* Folders() const {
    return static_cast<CDBFolderTable*>(core.GetCatalog()->GetTable(TableSlot::kFolder));
  }
  CDBFolderRootTable* Roots() const {
    return static_cast<CDBFolderRootTable*>(core.GetCatalog()->GetTable(TableSlot::kFolderRoot));
  }
  // A new root with its root folder: (root ID, root folder ID).
  std::pair<std::int64_t, std::int64_t> AddRoot(const std::string& name,
                                                const std::string& type = kRootTypeLocal) const {
    CDBFolderRootRec rec;
    rec.name = name;
    rec.rootType = type;
    std::int64_t rootFolder = 0;
    EXPECT_EQ(Roots()->AddRecordWithRootFolder(Folders(), &rec, &rootFolder), kDbOk) << name;
    return {rec.id, rootFolder};
  }
  // Makes missing folders unless create is false. Whether anything was made is not reported, so
  // tests that need to know call FindByPath themselves.
  std::int64_t Path(std::int64_t root, const std::string& stored, bool create = true,
                    bool excluded = false, CDBAssetTable* assets = nullptr) const {
    bool created = false;
    std::int64_t id = 0;
    EXPECT_EQ(Folders()->FindByPath(root, stored, create, excluded, created, id, assets), kDbOk)
        << stored;
    return id;
  }
  std::string BuiltPath(std::int64_t folder) const {
    std::string path;
    EXPECT_EQ(Folders()->BuildPath(folder, path), kDbOk);
    return path;
  }
  // The ID set in the record is the search key, and the same record receives the row.
  CDBFolderRec Read(std::int64_t id) const {
    CDBFolderRec rec;
    rec.id = id;
    EXPECT_EQ(Folders()->ReadByID(rec), kDbOk) << id;
    return rec;
  }
};

}  // namespace catalog::test
