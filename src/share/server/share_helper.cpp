/*
 * Makes, reads and removes the catalog's share definitions for folders and categories through one
 * database session. A folder path is first resolved to its volume's folder root and then to the
 * path stored below that root; the folder row found there carries the id of its share. Sharing
 * stores the definition first and then writes its id into the row, while unsharing clears the row
 * first and then deletes the definition. After either, the hub's folder object or category is
 * given the new state. The functions at the end derive a share's name and page title from its
 * location.
 */
#include "share/server/share_helper.h"

#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "model/catalog_ids.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/virtual_folder.h"

namespace share {
namespace {

// The catalog's form of a native path below its volume's root ("\a\b", "\" for the root).
bool StoredPath(const std::string& path, catalog_ids::Volume& volume, std::string& below) {
  if (!catalog_ids::VolumeForPath(path, volume)) return false;
  below = catalog_ids::CatalogPathBelowRoot(path, volume);
  return true;
}

// "/photos/trip//" becomes "/photos/trip", while a lone "/" is kept because the loop stops at one
// character.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// A null hub gives a null session; lookups and changes then answer false, 0 or an empty string
// without reaching the catalog.
CShareHelper::CShareHelper(DataManager* hub)
    : hub_(hub), session_(hub ? hub->GetDatabase() : nullptr) {}

bool CShareHelper::GetShareDefinitionList(ShareDefinitionList& out) {
  return session_ &&
         catalog::DBGetShareDefinitionList(session_->GetHandle(), &out) == catalog::kClientOk;
}

bool CShareHelper::EditShareDefinition(catalog::CDBShareDefinitionRec& record) {
  return session_ &&
         catalog::DBEditShareDefinition(session_->GetHandle(), &record) == catalog::kClientOk;
}

bool CShareHelper::GetShareFolderId(std::int64_t shareId, std::int64_t& folderId) {
  return session_ && session_->GetShareDefinitionFolderID(shareId, folderId);
}

bool CShareHelper::GetShareCategoryId(std::int64_t shareId, std::int64_t& categoryId) {
  return session_ && session_->GetShareDefinitionCategoryID(shareId, categoryId);
}

std::string CShareHelper::GetShareFolderPath(const catalog::CDBShareDefinitionRec& record) {
  std::int64_t folderId = 0;
  std::string path;
  // GetShareFolderId is true only with a session, so the session is used here without another
  // test.
  if (!GetShareFolderId(record.id, folderId) || !session_->GetFolderPath(folderId, path)) return {};
  return WithoutTrailingSlash(path);
}

std::string CShareHelper::GetShareCategoryName(const catalog::CDBShareDefinitionRec& record) {
  std::int64_t categoryId = 0;
  catalog::CDBCategoryRec category;
  if (!GetShareCategoryId(record.id, categoryId) ||
      !session_->GetCategoryInfo(categoryId, category))
    return {};
  return category.name;
}

std::int64_t CShareHelper::GetFolderRootId(const std::string& path) {
  catalog_ids::Volume volume;
  std::vector<catalog::CDBFolderRootRec> roots;
  if (!session_ || !catalog_ids::VolumeForPath(path, volume) || !session_->GetFolderRootList(roots))
    return 0;
  for (const catalog::CDBFolderRootRec& root : roots) {
    // A removable volume is known by its serial wherever it is mounted now.
    const bool match =
        volume.type == catalog_ids::kRootTypeRemovable
            ? root.rootType == catalog_ids::kRootTypeRemovable && root.discId == volume.serialText
            : root.systemPath == volume.systemPath;
    // The first match ends the search. A removable volume that moved to another mount folder still
    // matches by its serial, while a volume of another type has to be listed under the same system
    // path.
    if (match) return root.id;
  }
  return 0;
}

// Finds the folder row in two steps: the root's id, then the path below that root. With `create` a
// missing row may be added on the way; without it a volume that has no root ends the search.
bool CShareHelper::FolderRecord(const std::string& path, bool create, catalog::CDBFolderRec& out) {
  // A folder shared before its volume was ever browsed gets the volume's root as well.
  const std::int64_t rootId =
      create && hub_ ? catalog_ids::CatalogIdForPath(path, hub_) : GetFolderRootId(path);
  catalog_ids::Volume volume;
  std::string below;
  if (rootId == 0 || !StoredPath(path, volume, below)) return false;
  // A successful call that leaves id 0 counts as no record.
  return session_->GetFolderInfoByPath(rootId, below, create, false, out) && out.id != 0;
}

bool CShareHelper::IsFolderPathShared(const std::string& path) {
  catalog::CDBFolderRec folder;
  // Asked without `create`, so testing a folder does not add a record for it.
  return FolderRecord(path, false, folder) && folder.shareDefinitionId != 0;
}

bool CShareHelper::GetFolderShareInfo(const std::string& path, std::int64_t& folderId,
                                      std::int64_t& shareId) {
  // Both ids are filled in even when the answer is false for want of a share: a folder with record
  // 7 and no share gives folderId 7, shareId 0 and false.
  return GetFolderRecordIds(path, folderId, shareId) && shareId != 0;
}

bool CShareHelper::GetFolderRecordIds(const std::string& path, std::int64_t& folderId,
                                      std::int64_t& shareId) {
  catalog::CDBFolderRec folder;
  if (!FolderRecord(path, true, folder)) return false;
  folderId = folder.id;
  shareId = folder.shareDefinitionId;
  return true;
}

bool CShareHelper::IsCategorySharedById(std::int64_t categoryId) {
  std::int64_t shareId = 0;
  return GetCategoryShareId(categoryId, shareId);
}

bool CShareHelper::GetCategoryShareId(std::int64_t categoryId, std::int64_t& shareId) {
  catalog::CDBCategoryRec category;
  if (!session_ || !session_->GetCategoryInfo(categoryId, category) ||
      category.shareDefinitionId == 0)
    return false;
  // Written only on success; a category without a share leaves the caller's value alone.
  shareId = category.shareDefinitionId;
  return true;
}

bool CShareHelper::ShareFolder(catalog::CDBShareDefinitionRec& record, const std::string& path) {
  catalog::CDBFolderRec folder;
  // A folder row holds a single share id, so a folder already linked is refused before any
  // definition is stored.
  if (!session_ || !FolderRecord(path, true, folder) || folder.shareDefinitionId != 0) return false;
  record.shareType = kFolderShareType;
  if (!session_->AddShareDefinition(record)) {
    // An add that failed but left an id in the record is undone, so that no definition stays
    // behind without a folder.
    if (record.id) session_->DeleteShareDefinition(record.id);
    return false;
  }
  // The row can be linked only now, because the id comes from the stored definition.
  folder.shareDefinitionId = record.id;
  session_->EditFolder(folder);
  CacheFolderShare(path, record.id);
  return true;
}

bool CShareHelper::ShareCategory(catalog::CDBShareDefinitionRec& record, std::int64_t categoryId) {
  catalog::CDBCategoryRec category;
  // An existing share id is not tested here and would be overwritten below, which is why callers
  // have to ask first.
  if (!session_ || !session_->GetCategoryInfo(categoryId, category)) return false;
  record.shareType = kCategoryShareType;
  if (!session_->AddShareDefinition(record)) {
    if (record.id) session_->DeleteShareDefinition(record.id);
    return false;
  }
  category.shareDefinitionId = record.id;
  session_->EditCategory(category);
  // The cached category keeps only a shared flag, where the cached folder is given the share's id.
  CacheCategoryShare(categoryId, true);
  return true;
}

// Tries the folder link, then the category link, then the bare definition. Clearing the row before
// deleting the definition means that a failed delete leaves a share without a link, not a row that
// names a deleted share.
bool CShareHelper::Unshare(std::int64_t shareId) {
  if (!session_) return false;
  std::int64_t folderId = 0, categoryId = 0;
  if (session_->GetShareDefinitionFolderID(shareId, folderId)) {
    std::string path;
    // Without a path the folder's row cannot be found and cleared, so the share stays.
    if (!session_->GetFolderPath(folderId, path)) return false;
    path = WithoutTrailingSlash(path);
    catalog::CDBFolderRec folder;
    // A share whose folder record is gone is deleted all the same.
    if (!FolderRecord(path, false, folder)) return session_->DeleteShareDefinition(shareId);
    folder.shareDefinitionId = 0;
    if (!session_->EditFolder(folder)) return false;
    // Share id 0 marks the cached folder as not shared.
    CacheFolderShare(path, 0);
    return session_->DeleteShareDefinition(shareId);
  }
  if (session_->GetShareDefinitionCategoryID(shareId, categoryId)) {
    catalog::CDBCategoryRec category;
    // A category that cannot be read has nothing to unlink; its share is deleted anyway.
    if (session_->GetCategoryInfo(categoryId, category)) {
      category.shareDefinitionId = 0;
      if (!session_->EditCategory(category)) return false;
      CacheCategoryShare(categoryId, false);
    }
    return session_->DeleteShareDefinition(shareId);
  }
  // A share whose folder or category is gone from the catalog links nothing any more: it is
  // deleted, else it would stay in every list with no way to remove it.
  ShareDefinitionList shares;
  if (GetShareDefinitionList(shares) && shares.Lookup(shareId))
    return session_->DeleteShareDefinition(shareId);
  return false;
}

// Sets the defaults of a new share: for "/photos/trip" both name and title become "trip", no
// password is set and both options are on. The record's id is not touched.
void CShareHelper::InitFolderShare(catalog::CDBShareDefinitionRec& record,
                                   const std::string& path) {
  record.shareType = kFolderShareType;
  record.name = record.htmlTitle = LastLocationComponent(path);
  record.passwordHash.clear();
  record.newPassword.reset();
  record.fullResolutionDownload = 1;
  record.recursive = 1;
}

// The category name is taken whole, even when it contains a '/'.
void CShareHelper::InitCategoryShare(catalog::CDBShareDefinitionRec& record,
                                     const std::string& categoryName) {
  record.shareType = kCategoryShareType;
  record.name = record.htmlTitle = categoryName;
  record.passwordHash.clear();
  record.newPassword.reset();
  record.fullResolutionDownload = 1;
  record.recursive = 1;
}

void CShareHelper::CacheFolderShare(const std::string& path, std::int64_t shareId) {
  if (!hub_) return;
  if (const FolderPtr folder = hub_->GetFolder(path, nullptr, FolderPtr()))
    folder->SetShareDefinitionId(shareId);
}

void CShareHelper::CacheCategoryShare(std::int64_t categoryId, bool shared) {
  CCategoryManager* manager = hub_ ? hub_->GetCategoryManager() : nullptr;
  CCategoryTree* tree = manager ? manager->BuildCategoryTree() : nullptr;
  // The catalog was written before this call, so a missing manager, tree or node just ends the
  // cache update.
  if (!tree) return;
  if (CCategoryTreeNode* node = tree->FindNode(tree->GetRootNode(), categoryId, true))
    if (CCategory* category = CCategoryTreeNode::GetCategory(node)) category->SetShared(shared);
}

// ---------------------------------------------------------------- names

std::string LastLocationComponent(const std::string& location) {
  // "/photos/trip/" loses its last slash and gives "trip"; a text without a slash, such as a
  // category name, comes back whole, and "/" gives an empty string.
  std::string text = location;
  if (!text.empty() && text.back() == '/') text.pop_back();
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

void FillShareNamesFromPath(catalog::CDBShareDefinitionRec& record, const std::string& location) {
  const std::string last = LastLocationComponent(location);
  // Name and title are tested separately, so a title that was typed in survives an empty name.
  if (record.name.empty()) record.name = last;
  if (record.htmlTitle.empty()) record.htmlTitle = last;
}

// Undoes FillShareNamesFromPath: for "/photos/trip" the name "trip" is emptied and can be filled
// again from a later location, while "Summer" stays.
void ClearShareNamesFromPath(catalog::CDBShareDefinitionRec& record, const std::string& location) {
  const std::string last = LastLocationComponent(location);
  if (record.name == last) record.name.clear();
  if (record.htmlTitle == last) record.htmlTitle.clear();
}

}  // namespace share
