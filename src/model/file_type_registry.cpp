#include "model/file_type_registry.h"

#include "model/hub_services.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "platform/text_case.h"

std::int64_t FileTypeRegistry::GetFileTypeId(const std::string& extension) {
  const std::string key = platform::FoldCase(extension);
  {
    std::lock_guard lock(lock_);
    auto it = extensions_.find(key);
    if (it != extensions_.end()) return it->second;
  }
  // The hub's services are fetched without the registry's lock: making them may take the
  // hub's own lock, under which nothing may wait for this one.
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  if (!session) return 0;
  std::lock_guard lock(lock_);
  auto it = extensions_.find(key);
  if (it != extensions_.end()) return it->second;  // another thread made it meanwhile
  std::int64_t id = session->GetFileTypeIdForExtension(key);
  if (id == 0) {
    std::vector<std::int64_t> sets;
    for (int group : {1, 2}) {
      std::int64_t set = 0;
      if (manager && manager->GetGroupId(group, set) && set != 0) sets.push_back(set);
    }
    id = session->AddFileTypeWithFieldSets(key + " Files", key, sets);
  }
  // A refusal may be passing (a locked catalog): it is not kept, so the next item asks again.
  if (id != 0) extensions_.emplace(key, id);
  return id;
}

void FileTypeRegistry::GetFieldSets(std::int64_t fileTypeId, const std::int64_t*& ids, int& count) {
  ids = nullptr;
  count = 0;
  {
    std::lock_guard lock(lock_);
    auto it = fieldSets_.find(fileTypeId);
    if (it != fieldSets_.end()) {
      ids = it->second.data();
      count = int(it->second.size());
      return;
    }
  }
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  std::lock_guard lock(lock_);
  auto it = fieldSets_.find(fileTypeId);
  if (it == fieldSets_.end()) {
    std::vector<std::int64_t> sets;
    if (session) session->GetFieldSetDefnListForFileType(fileTypeId, sets);
    it = fieldSets_.emplace(fileTypeId, std::move(sets)).first;
  }
  ids = it->second.data();
  count = int(it->second.size());
}

void FileTypeRegistry::InstallServices() {
  DataManagerServices().fileTypeRegistry = [](ItemHub& hub) -> std::shared_ptr<FileTypeTable> {
    return std::make_shared<FileTypeRegistry>(&hub);
  };
}
