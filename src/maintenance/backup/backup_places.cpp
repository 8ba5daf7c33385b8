#include "maintenance/backup/backup_places.h"

#include <algorithm>
#include <functional>

#include "platform/utf8.h"

namespace maintenance {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsBelow(const std::string& folder, const std::string& prefix) {
  return !prefix.empty() && folder.starts_with(prefix) &&
         (folder.size() == prefix.size() || folder[prefix.size()] == '/');
}

std::string AssetIdName(std::int64_t assetId, const std::string& name) {
  std::string renamed = std::to_string(assetId);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && platform::utf8::Count(name.substr(dot)) < 6)
    renamed += name.substr(dot);
  return renamed;
}

void MapFilesToPlaces(std::vector<BackupFileRec>& files, const std::string& rootFolder,
                      const std::vector<FolderPrefix>& special, const PlaceRule& place,
                      const std::function<void(std::string&)>& clean) {
  // The set's own tree keeps its folders below the root folder's parent; without one the
  // user's special folders keep theirs below their parents.
  std::vector<FolderPrefix> prefixes;
  const std::size_t slash = rootFolder.rfind('/');
  if (!rootFolder.empty() && slash != std::string::npos && slash + 1 < rootFolder.size())
    prefixes.push_back({rootFolder, rootFolder.substr(0, slash + 1)});
  else
    prefixes = special;

  // Folder by folder, so that a folder's files stay together (on one disc as far as they fit).
  std::stable_sort(files.begin(), files.end(), [](const BackupFileRec& a, const BackupFileRec& b) {
    if (a.source.empty() != b.source.empty()) return a.source.empty();
    const std::string fa = FolderOf(a.source), fb = FolderOf(b.source);
    return fa != fb ? fa < fb : a.source < b.source;
  });

  std::set<std::string> taken;
  for (BackupFileRec& f : files) {
    if (f.source.empty()) continue;
    std::string folder = FolderOf(f.source);
    bool matched = false;
    for (const FolderPrefix& p : prefixes) {
      if (!IsBelow(folder, p.folder)) continue;
      folder.erase(0, p.parent.size());
      matched = true;
      break;
    }
    // Any other folder keeps its whole path below the backup, its mount point included as a
    // drive letter would be.
    if (!matched)
      while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    const auto [target, name] = place(f, folder, NameOf(f.source));
    std::string location = target + name;
    if (clean) clean(location);
    // Two sources that map to one place: the later is stored under its asset id.
    if (taken.count(location)) {
      location = target + AssetIdName(f.assetId, name);
      if (clean) clean(location);
    }
    if (!taken.insert(location).second) {
      f.assetId = 0;
      f.source.clear();
      f.location.clear();
      continue;
    }
    f.location = std::move(location);
  }
}

}  // namespace maintenance
