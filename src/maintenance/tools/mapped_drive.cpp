// Network mounts name their source as "server:/export" (NFS, SSHFS) or "//server/share"
// (SMB); both become "//server/..." followed by the path below the mount.
#include "maintenance/tools/mapped_drive.h"

namespace maintenance {

namespace {

// "//server/export" for "server:/export", "user@server:/export" or "//server/share".
std::string RemoteBase(const std::string& source) {
  // A source already in this form is returned before the colon search, so a colon inside a share
  // name splits nothing.
  if (source.rfind("//", 0) == 0) return source;
  const std::size_t colon = source.find(':');
  // The empty result tells RemotePathOnMount to hand the path back unchanged.
  if (colon == std::string::npos || colon == 0) return {};
  std::string server = source.substr(0, colon);
  if (const std::size_t at = server.rfind('@'); at != std::string::npos) server.erase(0, at + 1);
  std::string exported = source.substr(colon + 1);
  if (exported.empty() || exported.front() != '/') exported.insert(0, "/");
  return "//" + server + exported;
}

}  // namespace

std::string RemotePathOnMount(const std::string& path, const platform::MountPoint& mount) {
  if (!platform::IsNetworkFileSystem(mount.fsType) || mount.mountPoint.empty()) return path;
  std::string point = mount.mountPoint;
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  // The character after the mount point must be a slash: with a mount at "/mnt/nas", "/mnt/nas/a"
  // is below it but "/mnt/nas2/a" is not.
  const bool below = point == "/" || path == point ||
                     (path.size() > point.size() && path.compare(0, point.size(), point) == 0 &&
                      path[point.size()] == '/');
  if (!below) return path;
  std::string base = RemoteBase(mount.source);
  if (base.empty()) return path;
  while (base.size() > 2 && base.back() == '/') base.pop_back();
  if (!mount.root.empty() && mount.root != "/") base += mount.root;
  // The rest keeps its leading slash as the separator: "/mnt/nas/a" with "server:/export" at
  // "/mnt/nas" gives "//server/export/a". For a mount at "/", the path's own first slash serves.
  const std::string rest = point == "/" ? path : path.substr(point.size());
  return base + rest;
}

bool GetMappedDriveRemotePath(const std::string& path, std::string& remote) {
  remote = path;
  const std::optional<platform::MountPoint> mount = platform::FindMountPoint(path);
  if (!mount) return false;
  remote = RemotePathOnMount(path, *mount);
  // RemotePathOnMount returns the path itself whenever it cannot convert, so a difference means
  // success.
  return remote != path;
}

}  // namespace maintenance
