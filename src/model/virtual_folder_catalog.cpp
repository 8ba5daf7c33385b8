// The folder's link to the catalog: its volume's folder-root ID, its folder record (made
// with its parents when asked), its own asset as an entry of its parent, and its exclusion.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "model/catalog_ids.h"
#include "model/database_session.h"
#include "model/item_hub.h"
#include "model/virtual_folder.h"

namespace {

// Folders are entries of the type the catalog gives every folder.
constexpr std::int64_t kFolderFileType = 1;

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CDatabaseSession* Session(ItemHub* hub) {
  return hub ? hub->GetDatabase() : nullptr;
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The path of the directory itself when `path` comes back to it through a link that leads to
// the folder holding the link or to one above it ("selfdir -> .", "up -> .."); empty
// otherwise. A link that leads elsewhere (a home folder kept on another disk) keeps the path
// the user sees, as the rows catalogued under it so far do.
std::string RealPathThroughLinkBack(const std::string& path) {
  if (path.size() < 2 || path.front() != '/') return {};
  bool back = false;
  for (std::size_t slash = path.find('/', 1); !back; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat st {};
    if (part.size() > 1 && ::lstat(part.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      const std::string target = RealPath(part);
      const std::string holder =
          RealPath(part.substr(0, std::max<std::size_t>(part.find_last_of('/'), 1)));
      back = !target.empty() && !holder.empty() &&
             (holder == target || target == "/" || holder.starts_with(target + "/"));
    }
    if (slash == std::string::npos) break;
  }
  if (!back) return {};
  return RealPath(path);
}

}  // namespace

void CVirtualFolder::ResolveDatabaseId(ItemHub* hub) {
  std::lock_guard lock(lock_);
  if (!catalogIdUnresolved_) return;
  // Without a catalog there is no root to find: left unresolved for when one opens, and no
  // volume looked up on each of the many calls made meanwhile (every overlay of a repaint).
  const CDatabaseSession* session = Session(hub);
  if (!session || !session->GetHandle()) return;
  const std::string path = GetCatalogPath();
  catalog_ids::Volume volume;
  if (!catalog_ids::VolumeForPath(path, volume)) {
    catalogIdUnresolved_ = false;  // on no volume: no catalog ID, for good
    return;
  }
  catalogId_ = catalog_ids::CatalogIdForPath(path, hub);
  // Without a catalog (or when it refused the root) the next call tries again.
  if (catalogId_ != 0) catalogIdUnresolved_ = false;
}

void CVirtualFolder::ForgetCatalogLinks() {
  std::lock_guard lock(lock_);
  record_ = {};
  folderAssetId_ = 0;
  catalogId_ = 0;
  catalogIdUnresolved_ = true;
  recordNotFetched_ = true;
  rootFlag_ = 0;
  exclusionCache_ = 0;
}

bool CVirtualFolder::GetDatabaseId(std::int64_t* out, ItemHub* hub) {
  ResolveDatabaseId(hub);
  std::lock_guard lock(lock_);
  if (out) *out = catalogId_;
  return true;
}

bool CVirtualFolder::GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub* hub,
                                     bool create) {
  std::lock_guard lock(lock_);
  folderId = assetId = 0;
  if (recordNotFetched_) {
    if (GetKind() == kRootFolder || !IsOrdinaryFolder()) return false;
    ResolveDatabaseId(hub);
    if (catalogId_ == 0) {
      if (!catalogIdUnresolved_) recordNotFetched_ = false;
      return !catalogIdUnresolved_;
    }
    CDatabaseSession* session = Session(hub);
    if (!session) return false;
    const std::string full = GetCatalogPath();
    catalog_ids::Volume volume;
    catalog_ids::VolumeForPath(full, volume);
    const std::string below = catalog_ids::CatalogPathBelowRoot(full, volume);
    const bool top = below == "\\";
    const std::string name = NamePart(full);
    // A new row inherits the exclusion known now.
    const bool excluded = create && IsExcludedNoLookup(hub);

    std::int64_t parentId = 0;
    bool ok = false;
    catalog::CDBFolderRec rec;
    // A directory reached again through a link back to it is the directory itself: its
    // pictures keep the rows they have under its own path, never a second set under the link's.
    const std::string real = RealPathThroughLinkBack(full);
    catalog_ids::Volume realVolume;
    if (!real.empty() && catalog_ids::VolumeForPath(real, realVolume) &&
        catalog_ids::CatalogIdForPath(real, hub) == catalogId_) {
      const std::string realBelow = catalog_ids::CatalogPathBelowRoot(real, realVolume);
      ok = realBelow == "\\"
               ? session->GetFolderInfoByName(catalogId_, 0, "\\", create, excluded, rec)
               : session->GetFolderInfoByPath(catalogId_, realBelow, create, excluded, rec);
      if (!ok || rec.id == 0) return false;  // tried again next time
      const std::uint8_t known = record_.isExclude;
      record_ = rec;
      if (record_.isExclude == 0) record_.isExclude = known;
      rootFlag_ = realBelow == "\\" ? 1 : 0;
      std::int64_t own = 0;
      bool found = false;
      if (rec.parentId != 0) session->GetAssetID(rec.parentId, NamePart(real), own, found);
      folderAssetId_ = found ? own : 0;
      recordNotFetched_ = false;
      folderId = record_.id;
      assetId = folderAssetId_;
      return true;
    }
    if (top) {
      rootFlag_ = 1;
      ok = session->GetFolderInfoByName(catalogId_, 0, "\\", create, excluded, rec);
    } else {
      std::int64_t parentCatalogId = 0, parentAsset = 0;
      if (parent_) {
        parent_->GetDatabaseId(&parentCatalogId, hub);
        if (parentCatalogId == catalogId_)
          parent_->GetFolderRecord(parentId, parentAsset, hub, create);
      }
      if (parentId != 0)
        ok = session->GetFolderInfoByName(catalogId_, parentId, name, create, excluded, rec);
      else if (parent_ || IsSpecialShellFolder())
        ok = session->GetFolderInfoByPath(catalogId_, below, create, excluded, rec);
    }
    if (!ok || rec.id == 0) return false;  // tried again next time
    const std::uint8_t known = record_.isExclude;
    record_ = rec;
    if (record_.isExclude == 0) record_.isExclude = known;
    if (parentId != 0) {
      std::int64_t own = 0;
      bool found = false;
      session->GetAssetID(parentId, name, own, found);
      if (!found && create) session->AddAsset(name, parentId, own, kFolderFileType);
      folderAssetId_ = found || create ? own : 0;
    }
    recordNotFetched_ = false;
  }
  folderId = record_.id;
  assetId = folderAssetId_;
  return true;
}

bool CVirtualFolder::IsExcluded(ItemHub* hub, bool cachedOnly) {
  std::uint8_t state = 0;
  {
    std::lock_guard lock(lock_);
    state = exclusionCache_;
  }
  if (state == 0 && !cachedOnly) {
    std::int64_t folderId = 0, assetId = 0;
    GetFolderRecord(folderId, assetId, hub, false);
    {
      std::lock_guard lock(lock_);
      state = record_.isExclude;
    }
    if (state == 0) {
      const bool parentExcluded = parent_ && parent_->IsExcluded(hub, false);
      state = parentExcluded ? kExcludedYes : kExcludedNo;
    }
    std::lock_guard lock(lock_);
    exclusionCache_ = state;
  }
  return state == kExcludedYes;
}

bool CVirtualFolder::IsExcludedNoLookup(ItemHub* hub) {
  std::lock_guard lock(lock_);
  if (exclusionCache_ != 0) return exclusionCache_ == kExcludedYes;
  if (record_.isExclude != 0) {
    exclusionCache_ = record_.isExclude;
    return exclusionCache_ == kExcludedYes;
  }
  return parent_ && parent_->IsExcluded(hub, false);
}

bool CVirtualFolder::SetExcluded(const FolderPtr& self, ItemHub* hub, bool excluded) {
  std::int64_t folderId = 0, assetId = 0;
  GetFolderRecord(folderId, assetId, hub, true);
  CDatabaseSession* session = Session(hub);
  if (!session || folderId == 0 || !session->SetFolderExclusionState(folderId, excluded))
    return false;
  SetExcludedState(excluded);
  if (hub) hub->PropagateFolderExclusion(self, excluded ? 1 : 0);
  return true;
}

bool CVirtualFolder::GetFolderRecordFlag(ItemHub* hub) {
  std::int64_t folderId = 0, assetId = 0;
  GetFolderRecord(folderId, assetId, hub, true);
  std::lock_guard lock(lock_);
  return (record_.folderType & 1) != 0;
}

bool CVirtualFolder::SetFolderTypeFlag(bool on, ItemHub* hub) {
  std::int64_t folderId = 0;
  {
    std::lock_guard lock(lock_);
    folderId = record_.id;
  }
  CDatabaseSession* session = Session(hub);
  if (folderId == 0 || !session) return false;
  catalog::CDBFolderRec rec;
  if (!session->GetFolderInfo(folderId, rec)) return false;
  rec.folderType = on ? (rec.folderType | 1) : (rec.folderType & ~1);
  const bool ok = session->EditFolder(rec);
  if (ok) {
    std::lock_guard lock(lock_);
    record_.folderType = rec.folderType;
  }
  return ok;
}
