// The folder's link to the catalog (until the session's folder calls stand).
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"

void CVirtualFolder::ResolveDatabaseId(DataManager*) {}
bool CVirtualFolder::GetDatabaseId(std::int64_t* out, DataManager*) {
  if (out) *out = 0;
  return true;
}
bool CVirtualFolder::GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, DataManager*,
                                     bool) {
  folderId = assetId = 0;
  return false;
}
bool CVirtualFolder::IsExcluded(DataManager*, bool) {
  std::lock_guard lock(lock_);
  return exclusionCache_ == kExcludedYes;
}
bool CVirtualFolder::IsExcludedNoLookup(DataManager* hub) {
  return IsExcluded(hub, true);
}
bool CVirtualFolder::SetExcluded(const FolderPtr&, DataManager*, bool) {
  return false;
}
bool CVirtualFolder::GetFolderRecordFlag(DataManager*) {
  return false;
}
bool CVirtualFolder::SetFolderTypeFlag(bool, DataManager*) {
  return false;
}
