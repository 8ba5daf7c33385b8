#include "model/data_manager.h"

bool DataManager::GetItem(DirEntryRefCountPtr& out, const std::string& path, const PidlHolder*,
                          const FolderPtr&, bool checkExistence, const FILETIME*) {
  out.reset();
  const std::string key = NormalizeItemPath(path);
  if (key.empty() || key.size() >= kMaxItemPath) return false;
  if (checkExistence && key.front() == '/' &&
      platform::GetFileAttributes(key) == platform::INVALID_FILE_ATTRIBUTES)
    return false;
  std::lock_guard lock(itemLock_);
  out = LookupItem(key);
  return out != nullptr;
}
