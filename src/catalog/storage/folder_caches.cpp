/*
 * Fills in what an asset record takes from its folder, keeping each answer in a map by folder ID.
 * A miss reads the folder row, then the row of the root it names, and derives either the native
 * path or the removable flag; a hit touches no table. The Fill methods go through these lookups
 * and change the record only when they return kDbOk.
 */
#include "catalog/storage/folder_caches.h"

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"

namespace catalog {
namespace {

// The folder row of an ID and the row of its root.
int ReadFolderAndRoot(CDBConnectionCore* core, std::int64_t folderId, CDBFolderTable*& folders,
                      CDBFolderRootRec& root) {
  CDBCatalog* catalog = core ? core->GetCatalog() : nullptr;
  if (!catalog) return kDbNotOpen;
  // Both tables are checked before any read. `folders` also goes back to the caller, as GetPath
  // needs it for BuildPath.
  folders = static_cast<CDBFolderTable*>(catalog->GetTable(TableSlot::kFolder));
  auto* roots = static_cast<CDBFolderRootTable*>(catalog->GetTable(TableSlot::kFolderRoot));
  if (!folders || !roots) return kDbNoTable;
  CDBFolderRec folder;
  folder.id = folderId;
  if (const int rc = folders->ReadByID(folder); rc != kDbOk) return rc;
  root.id = folder.rootId;
  return roots->ReadByID(root);
}

}  // namespace

int FolderPathCache::GetPath(std::int64_t folderId, std::string& path) {
  if (auto it = paths_.find(folderId); it != paths_.end()) {
    path = it->second;
    return kDbOk;
  }
  CDBFolderTable* folders = nullptr;
  CDBFolderRootRec root;
  if (const int rc = ReadFolderAndRoot(core_, folderId, folders, root); rc != kDbOk) return rc;
  std::string stored;
  if (const int rc = folders->BuildPath(folderId, stored); rc != kDbOk) return rc;
  path += folder_path::NativeFromStored(root.name, stored);
  // Reached only after success, so a folder that failed is read again on the next call.
  paths_.emplace(folderId, path);
  return kDbOk;
}

int FolderPathCache::FillAssetPath(CDBAssetRec& rec) {
  // Must start empty, because on a first read GetPath appends to it.
  std::string path;
  const int rc = GetPath(rec.folderId, path);
  // The mask bit goes with the value, so a failed lookup leaves both as they were.
  if (rc == kDbOk) {
    rec.fullPath = std::move(path);
    rec.columnMask |= kAssetMaskFullPath;
  }
  return rc;
}

int FolderRootTypeCache::IsRemovable(std::int64_t folderId, bool& removable) {
  if (auto it = removable_.find(folderId); it != removable_.end()) {
    removable = it->second;
    return kDbOk;
  }
  CDBFolderTable* folders = nullptr;
  CDBFolderRootRec root;
  if (const int rc = ReadFolderAndRoot(core_, folderId, folders, root); rc != kDbOk) return rc;
  removable = IsRemovableRootType(root.rootType);
  removable_.emplace(folderId, removable);
  return kDbOk;
}

int FolderRootTypeCache::FillAssetRemovable(CDBAssetRec& rec) {
  bool removable = false;
  const int rc = IsRemovable(rec.folderId, removable);
  if (rc == kDbOk) {
    rec.removable = removable;
    rec.columnMask |= kAssetMaskRemovable;
  }
  return rc;
}

}  // namespace catalog
