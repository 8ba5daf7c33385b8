#include "model/catalog_ids.h"

#include <sys/statfs.h>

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

// `path` is `prefix` or lies below it, at a component boundary.
bool IsBelow(const std::string& path, const std::string& prefix) {
  if (prefix == "/") return path.starts_with('/');
  return path == prefix || (path.starts_with(prefix) && path[prefix.size()] == '/');
}

bool IsNetworkType(const std::string& fs) {
  return fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "smbfs" ||
         fs == "fuse.sshfs" || fs == "sshfs";
}

std::string SerialText(const platform::MountPoint& mount) {
  DWORD serial = mount.serial;
  if (serial == 0) {
    struct statfs st {};
    if (::statfs(mount.mountPoint.c_str(), &st) == 0) {
      int words[2];
      static_assert(sizeof(words) == sizeof(st.f_fsid));
      std::memcpy(words, &st.f_fsid, sizeof(words));
      serial = DWORD(words[0]) ^ DWORD(words[1]);
    }
  }
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", unsigned(serial));
  return text;
}

}  // namespace

void SetMountTableSource(MountTableSource source) {
  std::lock_guard lock(S().sourceLock);
  S().source = std::move(source);
}

std::string ServerOfSource(const std::string& source) {
  std::string server;
  if (source.starts_with("//") || source.starts_with("\\\\")) {
    const std::size_t end = source.find_first_of("/\\", 2);
    server = source.substr(2, end == std::string::npos ? std::string::npos : end - 2);
  } else if (source.starts_with('[')) {
    // An IPv6 address: "[addr]:/path".
    const std::size_t close = source.find(']');
    if (close == std::string::npos || close + 1 >= source.size() || source[close + 1] != ':')
      return {};
    server = source.substr(1, close - 1);
  } else {
    const std::size_t colon = source.find(':');
    if (colon == std::string::npos) return {};
    server = source.substr(0, colon);
    if (const std::size_t at = server.rfind('@'); at != std::string::npos)
      server = server.substr(at + 1);
  }
  for (char& c : server)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return server;
}

bool VolumeForPath(const std::string& path, Volume& out) {
  if (!path.starts_with('/')) return false;
  const platform::MountPoint* best = nullptr;
  const std::vector<platform::MountPoint> mounts = MountTable();
  for (const platform::MountPoint& m : mounts) {
    if (m.pseudo || m.mountPoint.empty() || !IsBelow(path, m.mountPoint)) continue;
    // The longest mount point wins; of equal ones the later mount (it hides the earlier).
    if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = &m;
  }
  if (!best) return false;
  out = Volume{};
  out.mountPoint = best->mountPoint;
  out.serialText = SerialText(*best);
  const std::string server = ServerOfSource(best->source);
  if ((best->driveType == platform::DRIVE_REMOTE || IsNetworkType(best->fsType)) &&
      !server.empty()) {
    out.type = kRootTypeRemote;
    out.key = out.systemPath = "//" + server;
    out.catalogRootPath = std::string(kRootTypeRemote) + "\\" + server;
    const std::string& src = best->source;
    std::size_t share = std::string::npos;
    if (src.starts_with("//") || src.starts_with("\\\\"))
      share = src.find_first_of("/\\", 2);
    else if (const std::size_t colon = src.find(':', src.starts_with('[') ? src.find(']') : 0);
             colon != std::string::npos)
      share = colon + 1;
    if (share != std::string::npos) out.sharePath = src.substr(share);
    while (out.sharePath.size() > 1 &&
           (out.sharePath.back() == '/' || out.sharePath.back() == '\\'))
      out.sharePath.pop_back();
    if (out.sharePath == "/") out.sharePath.clear();
    return true;
  }
  const bool removable =
      best->driveType == platform::DRIVE_REMOVABLE || best->driveType == platform::DRIVE_CDROM;
  out.type = removable ? kRootTypeRemovable : kRootTypeLocal;
  out.systemPath = best->mountPoint;
  out.catalogRootPath = out.type + "\\" + out.serialText;
  // A medium is known by its serial, not by where it happens to be mounted.
  out.key = removable ? out.catalogRootPath : out.systemPath;
  return true;
}

std::string CatalogPathBelowRoot(const std::string& path, const Volume& volume) {
  std::string rest = volume.sharePath;
  if (volume.mountPoint == "/")
    rest += path;
  else if (path.size() > volume.mountPoint.size())
    rest += path.substr(volume.mountPoint.size());
  std::string out;
  for (char c : rest) out += c == '/' ? '\\' : c;
  if (out.empty() || out.front() != '\\') out.insert(out.begin(), '\\');
  return out;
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
