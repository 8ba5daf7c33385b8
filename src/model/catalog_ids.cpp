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

// The id of the catalog's root for `volume` as the catalog holds it now; 0 when none.
std::int64_t StoredRootId(CDatabaseSession& session, const Volume& volume) {
  std::vector<catalog::CDBFolderRootRec> roots;
  if (!session.GetFolderRootList(roots)) return 0;
  for (const auto& root : roots) {
    // A stick or disc met before keeps its root wherever it is mounted now.
    if (volume.type == kRootTypeRemovable && root.rootType == kRootTypeRemovable &&
        root.discId == volume.serialText)
      return root.id;
    if (!RootKey(root).empty() && RootKey(root) == volume.key) return root.id;
  }
  return 0;
}

}  // namespace

std::string RootKey(const catalog::CDBFolderRootRec& root) {
  if (root.rootType == kRootTypeRemovable && !root.discId.empty())
    return std::string(kRootTypeRemovable) + "\\" + root.discId;
  return root.systemPath;
}

void SetMountTableSource(MountTableSource source) {
  std::lock_guard lock(S().sourceLock);
  S().source = std::move(source);
}

std::vector<platform::MountPoint> CurrentMountTable() {
  return MountTable();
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
  // The catalog as it stands now: another process (the one that made the catalog while this
  // one started, above all) may have added the root since the map was loaded.
  std::int64_t id = StoredRootId(*session, volume);
  if (id == 0) {
    std::int64_t rootId = 0;
    ++S().registered;
    if (session->AddFolderRoot(volume.catalogRootPath, volume.systemPath, volume.serialText,
                               volume.type, rootId, nullptr))
      id = rootId;
    else
      id = StoredRootId(*session, volume);  // added by another process a moment ago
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
  for (const auto& root : roots)
    if (const std::string key = RootKey(root); !key.empty()) S().ids[key] = root.id;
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
