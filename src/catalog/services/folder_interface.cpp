#include "catalog/services/folder_interface.h"

#include "catalog/services/asset_interface.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"

namespace catalog {
namespace {

// A stored name as the folder table compares it: with its case, trailing blanks ignored.
std::string Comparable(const std::string& storedName) {
  std::string name = storedName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

int CDBFolderInterface::Tables(CDBFolderTable*& folders) const {
  return GetTable(TableSlot::kFolder, folders);
}

int CDBFolderInterface::Tables(CDBFolderTable*& folders, CDBFolderRootTable*& roots) const {
  int rc = Tables(folders);
  if (rc == kDbOk) rc = GetTable(TableSlot::kFolderRoot, roots);
  return rc;
}

int CDBFolderInterface::ReadRoot(std::int64_t rootId, CDBFolderRootRec& root) const {
  CDBFolderRootTable* roots = nullptr;
  int rc = GetTable(TableSlot::kFolderRoot, roots);
  root.id = rootId;
  if (rc == kDbOk) rc = roots->ReadByID(root);
  return rc;
}

int CDBFolderInterface::FolderToWrite(std::int64_t folderId, CDBFolderTable*& folders,
                                      CDBFolderRec& folder) const {
  int rc = CheckWritable();
  if (rc == kDbOk) rc = Tables(folders);
  folder.id = folderId;
  if (rc == kDbOk) rc = folders->ReadByID(folder);
  return rc;
}

bool CDBFolderInterface::PathsOverlap(const std::string& a, const std::string& b) {
  const std::vector<std::string> pa = folder_path::SplitStored(a);
  const std::vector<std::string> pb = folder_path::SplitStored(b);
  const std::size_t n = std::min(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i)
    if (Comparable(pa[i]) != Comparable(pb[i])) return false;
  return true;
}

// ---------------------------------------------------------------- look-ups

int CDBFolderInterface::GetFolderInfo(std::int64_t folderId, CDBFolderRec* out) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::GetFolderInfo");
  int rc = CheckPointer(out);
  CDBFolderTable* folders = nullptr;
  if (rc == kDbOk) rc = Tables(folders);
  if (rc == kDbOk) {
    out->id = folderId;
    rc = folders->ReadByID(*out);
  }
  return rc;
}

int CDBFolderInterface::FindOrCreate(std::int64_t rootId, std::int64_t parentId,
                                     const std::string* name, const std::string* path, bool create,
                                     bool excluded, bool* created, std::int64_t& folderId) {
  // Making folders is a change; finding them is not.
  int rc = create ? CheckWritable() : kDbOk;
  if (rc == kDbOk && name && parentId == 0 && *name != folder_path::kRootFolderName)
    rc = kDbInvalidArg;
  CDBFolderTable* folders = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = Tables(folders);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  bool made = false;
  folderId = 0;
  if (rc == kDbOk) {
    if (path)
      rc = folders->FindByPath(rootId, *path, create, excluded, made, folderId, assets);
    else if (parentId == 0)
      rc = folders->SeekParent(rootId, folderId);
    else
      rc = folders->FindByName(rootId, parentId, *name, create, excluded, made, folderId);
  }
  if (created) *created = made;
  return rc;
}

int CDBFolderInterface::GetFolderInfo(std::int64_t rootId, const std::string& path, bool create,
                                      bool excluded, bool* created, CDBFolderRec* out) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::GetFolderInfo");
  int rc = CheckPointer(out);
  std::int64_t id = 0;
  if (rc == kDbOk) rc = FindOrCreate(rootId, 0, nullptr, &path, create, excluded, created, id);
  if (rc == kDbOk) rc = GetFolderInfo(id, out);
  return FinishResult(core_, rc, "GetFolderInfo", {kDbNotFound});
}

int CDBFolderInterface::GetFolderInfo(std::int64_t rootId, std::int64_t parentId,
                                      const std::string& name, bool create, bool excluded,
                                      bool* created, CDBFolderRec* out) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::GetFolderInfo");
  int rc = CheckPointer(out);
  std::int64_t id = 0;
  if (rc == kDbOk)
    rc = FindOrCreate(rootId, parentId, &name, nullptr, create, excluded, created, id);
  if (rc == kDbOk) rc = GetFolderInfo(id, out);
  return FinishResult(core_, rc, "GetFolderInfo", {kDbNotFound});
}

int CDBFolderInterface::GetFolderID(std::int64_t rootId, const std::string& path, bool create,
                                    bool excluded, bool* created, std::int64_t* folderId) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::GetFolderID");
  int rc = CheckPointer(folderId);
  if (rc == kDbOk)
    rc = FindOrCreate(rootId, 0, nullptr, &path, create, excluded, created, *folderId);
  return FinishResult(core_, rc, "GetFolderID", {kDbNotFound});
}

int CDBFolderInterface::GetFolderID(std::int64_t rootId, std::int64_t parentId,
                                    const std::string& name, bool create, bool excluded,
                                    bool* created, std::int64_t* folderId) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::GetFolderID");
  int rc = CheckPointer(folderId);
  if (rc == kDbOk)
    rc = FindOrCreate(rootId, parentId, &name, nullptr, create, excluded, created, *folderId);
  return FinishResult(core_, rc, "GetFolderID", {kDbNotFound});
}

int CDBFolderInterface::GetFolderPath(std::int64_t folderId, std::string* out) {
  return OnTable<CDBFolderTable>("CDBFolderInterface::GetFolderPath", out, kReads,
                                 TableSlot::kFolder,
                                 [&](CDBFolderTable& folders) {
                                   CDBFolderRec folder;
                                   folder.id = folderId;
                                   int rc = folders.ReadByID(folder);
                                   CDBFolderRootRec root;
                                   if (rc == kDbOk) rc = ReadRoot(folder.rootId, root);
                                   std::string stored;
                                   if (rc == kDbOk) rc = folders.BuildPath(folderId, stored);
                                   if (rc == kDbOk)
                                     *out += folder_path::NativeFromStored(root.name, stored);
                                   return rc;
                                 },
                                 {kDbNotFound});
}

int CDBFolderInterface::GetFolderRootList(foundation::CollectionClass<CDBFolderRootRec>* out) {
  return OnTable<CDBFolderRootTable>(
      "CDBFolderInterface::GetFolderRootList", out, kReads, TableSlot::kFolderRoot,
      [&](CDBFolderRootTable& roots) { return roots.GetRootList(out, false); });
}

int CDBFolderInterface::GetFolderTree(std::int64_t rootId, std::int64_t folderId,
                                      foundation::CollectionClass<CDBFolderRec>* out) {
  return OnTable<CDBFolderTable>("CDBFolderInterface::GetFolderTree", out, kReads,
                                 TableSlot::kFolder,
                                 [&](CDBFolderTable& folders) {
                                   int rc = kDbOk;
                                   if (folderId <= 0) rc = folders.SeekParent(rootId, folderId);
                                   if (rc == kDbOk) rc = folders.GetDescendants(folderId, *out);
                                   return rc;
                                 },
                                 {kDbNotFound});
}

int CDBFolderInterface::GetChildList(std::int64_t folderId,
                                     foundation::CollectionClass<CDBFolderRec>* out) {
  return OnTable<CDBFolderTable>(
      "CDBFolderInterface::GetChildList", out, kReads, TableSlot::kFolder,
      [&](CDBFolderTable& folders) { return folders.GetChildList(folderId, *out); }, {kDbNotFound});
}

int CDBFolderInterface::GetExclusionPaths(std::int64_t rootId, std::vector<std::string>* out) {
  return OnTable<CDBFolderTable>(
      "CDBFolderInterface::GetExclusionPaths", out, kReads, TableSlot::kFolder,
      [&](CDBFolderTable& folders) {
        CDBFolderRootRec root;
        int rc = ReadRoot(rootId, root);
        std::int64_t rootFolder = 0;
        if (rc == kDbOk) rc = folders.SeekParent(rootId, rootFolder);
        std::vector<std::string> stored;
        if (rc == kDbOk) rc = folders.GetExclusionPaths(rootFolder, "", stored);
        const std::string& base = root.systemPath.empty() ? root.name : root.systemPath;
        if (rc == kDbOk)
          for (const std::string& path : stored)
            out->push_back(folder_path::NativeFromStored(base, path));
        return rc;
      },
      {kDbNotFound});
}

// ---------------------------------------------------------------- roots

int CDBFolderInterface::AddFolderRoot(CDBFolderRootRec* rec, std::int64_t* rootFolderId) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::AddFolderRoot");
  int rc = CheckArgument(rec && rootFolderId);
  if (rc == kDbOk) rc = CheckWritable();
  CDBFolderTable* folders = nullptr;
  CDBFolderRootTable* roots = nullptr;
  if (rc == kDbOk) rc = Tables(folders, roots);
  if (rc == kDbOk) rc = roots->AddRecordWithRootFolder(folders, rec, rootFolderId);
  return FinishResult(core_, rc, "AddFolderRoot");
}

int CDBFolderInterface::AddFolderRootDirect(CDBFolderRootRec* rec) {
  return OnTable<CDBFolderRootTable>(
      "CDBFolderInterface::AddFolderRootDirect", rec, kWrites, TableSlot::kFolderRoot,
      [&](CDBFolderRootTable& roots) { return roots.AddRecordDirect(*rec); });
}

int CDBFolderInterface::EditFolderRoot(CDBFolderRootRec* rec) {
  return EditRow<CDBFolderRootTable>("CDBFolderInterface::EditFolderRoot", TableSlot::kFolderRoot,
                                     rec);
}

int CDBFolderInterface::DeleteFolderRoot(std::int64_t rootId) {
  return OnTables<CDBFolderTable, CDBFolderRootTable, CDBAssetTable>(
      "CDBFolderInterface::DeleteFolderRoot", true, kWrites,
      {TableSlot::kFolder, TableSlot::kFolderRoot, TableSlot::kAsset},
      [&](CDBFolderTable& folders, CDBFolderRootTable& roots, CDBAssetTable& assets) {
        std::int64_t rootFolder = 0;
        int rc = folders.SeekParent(rootId, rootFolder);
        std::int64_t count = 0;
        if (rc == kDbOk) rc = assets.CountFolderAssets(rootFolder, count);
        if (rc == kDbOk && count > 0) rc = kDbReferenced;
        if (rc == kDbOk) rc = folders.DeleteTree(rootFolder, false);
        if (rc == kDbOk) rc = roots.CDBTableBase::DeleteByID(rootId);
        return rc;
      });
}

// ---------------------------------------------------------------- folders

int CDBFolderInterface::AddFolder(std::int64_t parentId, CDBFolderRec* rec) {
  return OnTable<CDBFolderTable>(
      "CDBFolderInterface::AddFolder", rec, kWrites, TableSlot::kFolder,
      [&](CDBFolderTable& folders) { return folders.AddRecord(parentId, *rec); });
}

int CDBFolderInterface::AddFolderDirect(CDBFolderRec* rec) {
  return OnTable<CDBFolderTable>(
      "CDBFolderInterface::AddFolderDirect", rec, kWrites, TableSlot::kFolder,
      [&](CDBFolderTable& folders) { return folders.AddRecordDirect(*rec); });
}

int CDBFolderInterface::EditFolder(CDBFolderRec* rec) {
  return OnTable<CDBFolderTable>("CDBFolderInterface::EditFolder", rec, kWrites, TableSlot::kFolder,
                                 [&](CDBFolderTable& folders) {
                                   int rc = folders.EditRecord(*rec);
                                   if (rc == kDbOk) rc = folders.ReadByID(*rec);
                                   return rc;
                                 },
                                 {kDbChanged});
}

int CDBFolderInterface::DeleteAssetsUnder(const CDBIDVector& folderIds) {
  CDBAssetInterface* assets = core_->GetAssetInterface();
  if (!assets) return kDbNoTable;
  int rc = kDbOk;
  for (std::size_t i = 0; rc == kDbOk && i < folderIds.Ids().size(); ++i)
    rc = assets->DeleteAssetsByFolderID(folderIds.Ids()[i]);
  return rc;
}

int CDBFolderInterface::DeleteFolder(std::int64_t folderId, bool force) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::DeleteFolder");
  int rc = CheckWritable();
  CDBFolderTable* folders = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = Tables(folders);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  std::int64_t count = 0;
  if (rc == kDbOk) rc = assets->CountFolderAssets(folderId, count);
  if (rc == kDbOk && count > 0 && !force) rc = kDbReferenced;
  CDBFolderRec folder;
  folder.id = folderId;
  if (rc == kDbOk) rc = folders->ReadByID(folder);
  bool hasChildren = false;
  if (rc == kDbOk) rc = folders->HasChildren(folderId, hasChildren);
  if (rc == kDbOk && hasChildren && !force) rc = kDbReferenced;
  CDBIDVector tree;
  if (rc == kDbOk) rc = folders->GetChildren(folderId, tree);
  // The assets go before the folders: a refused asset delete then leaves every folder, and
  // no asset is left in a folder that is gone.
  if (rc == kDbOk) rc = DeleteAssetsUnder(tree);
  if (rc == kDbOk) rc = folders->DeleteTree(folderId, force);
  // A root folder stands for its root: it loses its content, never itself.
  if (rc == kDbOk && folder.parentId == 0) rc = folders->UndeleteByID(folderId);
  if (rc == kDbOk && folder.parentId == 0) rc = folders->ReadByID(folder);
  return FinishResult(core_, rc, "DeleteFolder", {kDbNotFound});
}

int CDBFolderInterface::MoveFolderTree(std::int64_t folderId, std::int64_t newRootId,
                                       std::int64_t newParentId) {
  return OnTable<CDBFolderTable>("CDBFolderInterface::MoveFolderTree", true, kWrites,
                                 TableSlot::kFolder, [&](CDBFolderTable& folders) {
                                   int rc = folders.MoveTree(folderId, newRootId, newParentId);
                                   CDBFolderRec moved;
                                   moved.id = folderId;
                                   if (rc == kDbOk) rc = folders.ReadByID(moved);
                                   return rc;
                                 });
}

int CDBFolderInterface::RebindFolder(std::int64_t folderId, std::int64_t rootId,
                                     const std::string& path) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::RebindFolder");
  CDBFolderTable* folders = nullptr;
  CDBFolderRec folder;
  int rc = FolderToWrite(folderId, folders, folder);
  // A root folder cannot move, and a target that is the folder, holds it or lies inside it
  // would delete the folder being rebound (or hang it below itself).
  if (rc == kDbOk && folder.parentId == 0) rc = kDbInvalidArg;
  std::string own;
  if (rc == kDbOk) rc = folders->BuildPath(folderId, own);
  if (rc == kDbOk && folder.rootId == rootId && PathsOverlap(own, path)) rc = kDbInvalidArg;
  std::int64_t targetId = 0;
  if (rc == kDbOk) rc = GetFolderID(rootId, path, true, false, nullptr, &targetId);
  CDBFolderRec target;
  target.id = targetId;
  if (rc == kDbOk) rc = folders->ReadByID(target);
  // Everything the rename and the move need is tested before the target goes: the rename
  // happens under the folder's present parent, where no other child may have the name. The
  // target itself may be that child (a sibling path): it goes before the rename.
  if (rc == kDbOk && (target.parentId == 0 || target.id == folderId)) rc = kDbInvalidArg;
  if (rc == kDbOk) {
    std::int64_t sibling = 0;
    rc = folders->FindChild(folder.parentId, target.name, sibling);
    if (rc == kDbOk && sibling != 0 && sibling != folderId && sibling != target.id) rc = kDbExists;
  }
  if (rc == kDbOk) rc = DeleteFolder(targetId, true);
  if (rc == kDbOk) {
    folder.name = target.name;
    rc = EditFolder(&folder);
  }
  if (rc == kDbOk) rc = MoveFolderTree(folderId, rootId, target.parentId);
  return FinishResult(core_, rc, "RebindFolder");
}

int CDBFolderInterface::SetFolderExclusionState(std::int64_t folderId, bool exclude) {
  const FunctionTimer timer = MethodTimer("CDBFolderInterface::SetFolderExclusionState");
  const std::uint8_t state = exclude ? CDBFolderTable::kExcluded : CDBFolderTable::kIncluded;
  CDBFolderTable* folders = nullptr;
  CDBFolderRec folder;
  int rc = FolderToWrite(folderId, folders, folder);
  if (rc == kDbOk && folder.isExclude == state)
    return FinishResult(core_, rc, "SetFolderExclusionState");
  CDBIDVector tree;
  if (rc == kDbOk) rc = folders->GetChildren(folderId, tree);
  {
    // The assets and folders changed here are told once, as one change of everything.
    const SilentNotifications quiet(core_);
    CDBAssetInterface* assetService = core_->GetAssetInterface();
    CDBAssetTable* assets = nullptr;
    if (rc == kDbOk && exclude) rc = GetTable(TableSlot::kAsset, assets);
    if (rc == kDbOk && exclude && !assetService) rc = kDbNoTable;
    for (std::size_t i = 0; rc == kDbOk && exclude && i < tree.Ids().size(); ++i) {
      AssetCollection list;
      rc = assets->GetAssetsInFolder(tree.Ids()[i], true, list);
      for (CDBAssetRec* a = list.GetFirst(); rc == kDbOk && a; a = list.GetNext())
        rc = assetService->DeleteAssetNoFolderCheck(a->id);
    }
    for (std::size_t i = 0; rc == kDbOk && i < tree.Ids().size(); ++i) {
      CDBFolderRec rec;
      rec.id = tree.Ids()[i];
      rc = folders->ReadByID(rec);
      rec.isExclude = state;
      if (rc == kDbOk) rc = folders->EditRecord(rec);
    }
  }
  if (rc == kDbOk) GetCatalog()->FireChangeNotification(255);
  return FinishResult(core_, rc, "SetFolderExclusionState");
}

}  // namespace catalog
