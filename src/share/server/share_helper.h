#pragma once
// What the photo web server publishes: share definitions in the catalog (one catalogued
// folder or one category each, with a name, a page title, an optional password kept only as
// its hash, and two options), each linked from the folder's or category's own row.
// CShareHelper is the one place where shares are made, changed and removed; it works through
// the window's catalog session and keeps the hub's cached share states (folder objects,
// categories) in step. Made on the stack by each command and dialog that needs it.
#include <cstdint>
#include <string>

#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

class CDatabaseSession;
class DataManager;

namespace share {

inline constexpr std::int32_t kFolderShareType = 1;
inline constexpr std::int32_t kCategoryShareType = 2;

using ShareDefinitionList = foundation::CollectionClass<catalog::CDBShareDefinitionRec>;

// One line of the share dialogs' lists: the share, where it points (the folder's path or the
// category's name) and the folder's or category's catalog id.
struct ShareListEntry {
  catalog::CDBShareDefinitionRec share;
  std::string location;
  std::int64_t targetId = 0;
};

class CShareHelper {
 public:
  explicit CShareHelper(DataManager* hub);

  bool GetShareDefinitionList(ShareDefinitionList& out);
  // Name, title, options and (through its newPassword) the password of an existing share.
  bool EditShareDefinition(catalog::CDBShareDefinitionRec& record);
  bool GetShareFolderId(std::int64_t shareId, std::int64_t& folderId);
  bool GetShareCategoryId(std::int64_t shareId, std::int64_t& categoryId);
  // Empty when the share has no folder (category) or it cannot be read.
  std::string GetShareFolderPath(const catalog::CDBShareDefinitionRec& record);
  std::string GetShareCategoryName(const catalog::CDBShareDefinitionRec& record);

  // The catalog's folder root of the volume that holds the path; 0 when it has none.
  std::int64_t GetFolderRootId(const std::string& path);
  bool IsFolderPathShared(const std::string& path);
  // Makes the folder's record when it is missing; false when the folder has no share.
  bool GetFolderShareInfo(const std::string& path, std::int64_t& folderId, std::int64_t& shareId);
  // The same for any folder: `shareId` 0 when it has no share; false without a record.
  bool GetFolderRecordIds(const std::string& path, std::int64_t& folderId, std::int64_t& shareId);
  bool IsCategorySharedById(std::int64_t categoryId);
  bool GetCategoryShareId(std::int64_t categoryId, std::int64_t& shareId);

  // A new share of the folder (its record made when missing; refused when it is shared
  // already); `record` receives the new id.
  bool ShareFolder(catalog::CDBShareDefinitionRec& record, const std::string& path);
  // Callers ask IsCategorySharedById first.
  bool ShareCategory(catalog::CDBShareDefinitionRec& record, std::int64_t categoryId);
  // Unlinks the folder or category, then deletes the share; a share whose link cannot be
  // cleared stays, one whose folder or category is gone is deleted.
  bool Unshare(std::int64_t shareId);

  static void InitFolderShare(catalog::CDBShareDefinitionRec& record, const std::string& path);
  static void InitCategoryShare(catalog::CDBShareDefinitionRec& record,
                                const std::string& categoryName);

 private:
  // The folder's catalog record by its path; false when it has none (or it could not be made).
  bool FolderRecord(const std::string& path, bool create, catalog::CDBFolderRec& out);
  void CacheFolderShare(const std::string& path, std::int64_t shareId);
  void CacheCategoryShare(std::int64_t categoryId, bool shared);

  DataManager* hub_;
  CDatabaseSession* session_;
};

// The last component of a location (a trailing '/' dropped first).
std::string LastLocationComponent(const std::string& location);
// An empty name or title takes the location's last component; one equal to it is emptied
// again before storing, so a share named after its folder follows the folder.
void FillShareNamesFromPath(catalog::CDBShareDefinitionRec& record, const std::string& location);
void ClearShareNamesFromPath(catalog::CDBShareDefinitionRec& record, const std::string& location);

}  // namespace share
