#pragma once
// Per-request caches of what an asset record derives from its folder: the folder's native
// path and whether its root is removable. Many assets share a folder, so a request that
// returns many records reads each folder and its root once. A request makes them on the
// stack and drops them at its end; they are never invalidated meanwhile, so a folder
// renamed or moved while the request runs keeps its first path.
#include <cstdint>
#include <map>
#include <string>

namespace catalog {

class CDBConnectionCore;
class CDBAssetRec;

class FolderPathCache {
 public:
  explicit FolderPathCache(CDBConnectionCore* core) : core_(core) {}
  virtual ~FolderPathCache() = default;
  FolderPathCache(const FolderPathCache&) = delete;
  FolderPathCache& operator=(const FolderPathCache&) = delete;

  // Appends the folder's native path ("/media/card/DCIM/100/") to `path`; a cached path
  // replaces the text. kDbNotFound for a folder or root that is not there.
  int GetPath(std::int64_t folderId, std::string& path);
  // The record's full path from its folder; sets the full-path bit of its loaded mask.
  int FillAssetPath(CDBAssetRec& rec);

 private:
  CDBConnectionCore* core_;
  std::map<std::int64_t, std::string> paths_;
};

class FolderRootTypeCache {
 public:
  explicit FolderRootTypeCache(CDBConnectionCore* core) : core_(core) {}
  virtual ~FolderRootTypeCache() = default;
  FolderRootTypeCache(const FolderRootTypeCache&) = delete;
  FolderRootTypeCache& operator=(const FolderRootTypeCache&) = delete;

  // Whether the folder's root is "Removable" or "PhotoDisc" (any letter case).
  int IsRemovable(std::int64_t folderId, bool& removable);
  // The record's removable flag from its folder; sets the removable bit of its loaded mask.
  int FillAssetRemovable(CDBAssetRec& rec);

 private:
  CDBConnectionCore* core_;
  std::map<std::int64_t, bool> removable_;
};

}  // namespace catalog
