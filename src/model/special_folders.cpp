#include "model/special_folders.h"

#include <algorithm>

#include "model/dir_entry.h"
#include "model/favorites_folder.h"
#include "platform/files.h"
#include "platform/folders.h"

CRootFolder::CRootFolder() : CVirtualFolder({}, kRootItemPath, kRootItemPath, kRootFolder) {}

bool CRootFolder::EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                                 std::vector<PidlHolder>& lists, ItemHub*, int) {
  // The user's desktop, documents and pictures folders and the file system's root first,
  // then the favourites, then the offline media.
  std::vector<std::string> places;
  places.push_back(platform::GetUserFolder(platform::UserFolder::kDesktop));
  places.push_back(platform::GetUserFolder(platform::UserFolder::kDocuments));
  places.push_back(platform::GetUserFolder(platform::UserFolder::kPictures));
  places.push_back("/");
  std::string favourites;
  if (GetFavoritesFolderPath(favourites)) places.push_back(favourites);
  std::vector<std::string> seen;
  for (const std::string& place : places) {
    const std::string path = NormalizeItemPath(place);
    if (path.empty() || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    PidlHolder list;
    list.Set(foundation::PathToPidl(path), true);
    // A record and its id list go in together or not at all: the two lists pair by index.
    if (!list.IsValid()) continue;
    seen.push_back(path);
    auto rec = std::make_unique<catalog::CDBAssetRec>();
    rec->fullPath = path;
    const std::size_t slash = path.find_last_of('/');
    rec->name = path == "/" ? path : path.substr(slash + 1);
    rec->columnMask |= catalog::kAssetMaskFullPath | catalog::kAssetMaskName;
    rec->changedMask |= catalog::kAssetMaskName;
    records.push_back(std::move(rec));
    lists.push_back(std::move(list));
  }
  auto offline = std::make_unique<catalog::CDBAssetRec>();
  offline->fullPath = kOfflineMediaPath;
  offline->name = kOfflineMediaPath;
  offline->columnMask |= catalog::kAssetMaskFullPath | catalog::kAssetMaskName;
  offline->changedMask |= catalog::kAssetMaskName;
  records.push_back(std::move(offline));
  return true;
}

namespace {

// The text after the last separator; "?" for a path without one.
std::string NullFolderName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("?") : path.substr(slash + 1);
}

}  // namespace

CNullFolder::CNullFolder(FolderPtr parent, const std::string& path)
    : CVirtualFolder(std::move(parent), path, NullFolderName(path), kNullFolder) {}
