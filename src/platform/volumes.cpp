/*
 * Picks the mount that holds a path, describes it as a catalog volume, and rewrites paths relative
 * to that volume. CatalogPathBelowRoot needs a Volume that VolumeOfPath filled for the same path,
 * because it cuts the mount point off by length without comparing the text. Nothing is kept
 * between calls; the caller supplies the mounts.
 */
#include "platform/volumes.h"

namespace platform {
namespace {

// `path` is `prefix` or lies below it, at a component boundary.
bool IsBelow(const std::string& path, const std::string& prefix) {
  // "/" already ends in the separator, so the general test would want a second slash in "/home".
  if (prefix == "/") return path.starts_with('/');
  // "/media/usb2" is not below "/media/usb": the character after the prefix is "2".
  return path == prefix || (path.starts_with(prefix) && path[prefix.size()] == '/');
}

}  // namespace

bool VolumeOfPath(const std::string& path, const std::vector<MountPoint>& mounts, Volume& out) {
  if (!path.starts_with('/')) return false;
  const MountPoint* best = nullptr;
  for (const MountPoint& m : mounts) {
    if (m.pseudo || m.mountPoint.empty() || !IsBelow(path, m.mountPoint)) continue;
    // The longest mount point wins; of equal ones the later mount (it hides the earlier).
    if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = &m;
  }
  if (!best) return false;
  out = Volume{};
  out.mountPoint = best->mountPoint;
  out.serialText = VolumeSerialText(*best);
  const std::string server = ServerOfSource(best->source);
  if ((best->driveType == DRIVE_REMOTE || IsNetworkFileSystem(best->fsType)) && !server.empty()) {
    out.type = kVolumeRemote;
    out.key = out.systemPath = "//" + server;
    out.catalogRootPath = std::string(kVolumeRemote) + "\\" + server;
    const std::string& src = best->source;
    std::size_t share = std::string::npos;
    // "//nas/photos/" yields "/photos" and "nas:/export" yields "/export"; for "[fe80::1]:/export"
    // the search starts at the bracket, past the colons of the address.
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
  const bool removable = best->driveType == DRIVE_REMOVABLE || best->driveType == DRIVE_CDROM;
  out.type = removable ? kVolumeRemovable : kVolumeLocal;
  out.systemPath = best->mountPoint;
  out.catalogRootPath = out.type + "\\" + out.serialText;
  // A medium is known by its serial, not by where it happens to be mounted.
  out.key = removable ? out.catalogRootPath : out.systemPath;
  return true;
}

std::string CatalogPathBelowRoot(const std::string& path, const Volume& volume) {
  // With share "/export" mounted at /mnt/nas, /mnt/nas/a becomes "\export\a". A mount at "/" keeps
  // the whole path, since cutting one character would lose the separator.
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

}  // namespace platform
