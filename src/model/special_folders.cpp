#include "model/special_folders.h"

#include <algorithm>

#include "model/dir_entry.h"
#include "model/favorites_folder.h"
#include "platform/files.h"
#include "platform/folders.h"

CRootFolder::CRootFolder() : CVirtualFolder({}, kRootItemPath, kRootItemPath, kRootFolder) {}

bool CRootFolder::EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                                 std::vector<PidlHolder>& lists, ItemHub*, int) {
  std::vector<std::string> places;
  std::string favourites;
  if (GetFavoritesFolderPath(favourites)) places.push_back(favourites);
  places.push_back(platform::GetUserFolder(platform::UserFolder::kDesktop));
  places.push_back(platform::GetUserFolder(platform::UserFolder::kDocuments));
  places.push_back(platform::GetUserFolder(platform::UserFolder::kPictures));
  places.push_back("/");
  std::vector<std::string> seen;
  for (const std::string& place : places) {
    const std::string path = NormalizeItemPath(place);
    if (path.empty() || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    PidlHolder list;
    list.Set(foundation::PathToPidl(path), true);
    if (!list.IsValid()) continue;  // a folder that is not there is not shown
    seen.push_back(path);
    auto rec = std::make_unique<catalog::CDBAssetRec>();
    rec->fullPath = path;
    const std::size_t slash = path.find_last_of('/');
    rec->name = path == "/" ? path : path.substr(slash + 1);
    records.push_back(std::move(rec));
    lists.push_back(std::move(list));
  }
  return true;
}

CNullFolder::CNullFolder(FolderPtr parent, const std::string& path)
    : CVirtualFolder(std::move(parent), path, path, kNullFolder) {}
