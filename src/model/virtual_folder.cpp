/*
 * Reads and replaces the folder's plain values, each under one of two locks. Path, name, error
 * text and id list sit behind nameLock_, the catalog record, marker and exclusion behind lock_. No
 * accessor holds both, and results are copies that may be out of date once the lock is released.
 */
#include "model/virtual_folder.h"

CVirtualFolder::CVirtualFolder(FolderPtr parent, std::string path, std::string displayName,
                               int kind)
    : parent_(std::move(parent)),
      kind_(kind),
      path_(std::move(path)),
      displayName_(std::move(displayName)) {}

std::string CVirtualFolder::GetPath() const {
  std::lock_guard lock(nameLock_);
  return path_;
}

std::string CVirtualFolder::GetDisplayName() const {
  std::lock_guard lock(nameLock_);
  return displayName_;
}

void CVirtualFolder::SetPath(const std::string& path) {
  std::lock_guard lock(nameLock_);
  path_ = path;
}

void CVirtualFolder::SetDisplayName(const std::string& name) {
  std::lock_guard lock(nameLock_);
  displayName_ = name;
}

std::string CVirtualFolder::GetLastErrorText() const {
  std::lock_guard lock(nameLock_);
  return lastError_;
}

bool CVirtualFolder::IsSamePath(const FolderPtr& other) const {
  // Each GetPath locks and unlocks in turn, so two name locks are never held together, and
  // comparing a folder with itself cannot block on the non-recursive mutex.
  return other && other->GetPath() == GetPath();
}

PidlHolder CVirtualFolder::GetPidl() const {
  std::lock_guard lock(nameLock_);
  return pidl_;
}

void CVirtualFolder::SetPidl(const PidlHolder& list) {
  std::lock_guard lock(nameLock_);
  pidl_ = list;
}

bool CVirtualFolder::GetFolderRecord(FolderRecord& record) const {
  std::lock_guard lock(lock_);
  // Written even when the answer is false. A volume without a catalog ID counts as fetched with ID
  // 0, hence the second test.
  record.value = record_.id;
  return !recordNotFetched_ && record_.id > 0;
}

int CVirtualFolder::GetMarker() const {
  std::lock_guard lock(lock_);
  return rootFlag_;
}

std::int64_t CVirtualFolder::GetShareDefinitionId() const {
  std::lock_guard lock(lock_);
  return record_.shareDefinitionId;
}

void CVirtualFolder::SetShareDefinitionId(std::int64_t id) {
  std::lock_guard lock(lock_);
  record_.shareDefinitionId = id;
}

std::uint8_t CVirtualFolder::GetExcludedState() const {
  std::lock_guard lock(lock_);
  return record_.isExclude;
}

std::uint8_t CVirtualFolder::SetExcludedState(bool excluded) {
  std::lock_guard lock(lock_);
  // Both change together because IsExcluded trusts the kept state first and reads the record only
  // when that is 0.
  record_.isExclude = exclusionCache_ = excluded ? kExcludedYes : kExcludedNo;
  return exclusionCache_;
}
