#include "model/catalog_ids.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "model/database_session.h"
#include "model/item_hub.h"
#include "platform/text_case.h"

namespace catalog_ids {
namespace {

struct State {
  std::mutex sourceLock;
  MountTableSource source;
  std::recursive_mutex mapLock;
  std::map<std::string, std::int64_t> ids;  // key → folder-root ID
  int registered = 0;
};
State& S() {
  static State state;
  return state;
}

std::vector<platform::MountPoint> MountTable() {
  MountTableSource source;
  {
    std::lock_guard lock(S().sourceLock);
    source = S().source;
  }
  return source ? source() : platform::ListMountPoints();
}

}  // namespace

void SetMountTableSource(MountTableSource source) {
  std::lock_guard lock(S().sourceLock);
  S().source = std::move(source);
}

bool VolumeForPath(const std::string& path, Volume& out) {
  return platform::VolumeOfPath(path, MountTable(), out);
}

std::int64_t CatalogIdForPath(const std::string& path, ItemHub* hub) {
  Volume volume;
  if (!VolumeForPath(path, volume)) return 0;
  std::lock_guard lock(S().mapLock);
  if (auto it = S().ids.find(volume.key); it != S().ids.end()) return it->second;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session) return 0;
  std::int64_t id = 0;
  if (volume.type == kRootTypeRemovable) {
    // A stick or disc met before keeps its root wherever it is mounted now.
    std::vector<catalog::CDBFolderRootRec> roots;
    if (session->GetFolderRootList(roots)) {
      for (const auto& root : roots) {
        if (root.rootType == kRootTypeRemovable && root.discId == volume.serialText) {
          id = root.id;
          break;
        }
      }
    }
  }
  if (id == 0) {
    std::int64_t rootId = 0;
    ++S().registered;
    if (!session->AddFolderRoot(volume.catalogRootPath, volume.systemPath, volume.serialText,
                                volume.type, rootId, nullptr))
      return 0;
    id = rootId;
  }
  if (id != 0) S().ids[volume.key] = id;
  return id;
}

void LoadCatalogIds(ItemHub* hub) {
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  std::lock_guard lock(S().mapLock);
  S().ids.clear();
  if (!session) return;
  std::vector<catalog::CDBFolderRootRec> roots;
  if (!session->GetFolderRootList(roots)) return;
  for (const auto& root : roots) {
    if (root.rootType == kRootTypeRemovable && !root.discId.empty())
      S().ids[std::string(kRootTypeRemovable) + "\\" + root.discId] = root.id;
    else if (!root.systemPath.empty())
      S().ids[root.systemPath] = root.id;
  }
}

void ClearCatalogIds() {
  std::lock_guard lock(S().mapLock);
  S().ids.clear();
  S().registered = 0;
}

int RegisteredRootCount() {
  std::lock_guard lock(S().mapLock);
  return S().registered;
}

}  // namespace catalog_ids
